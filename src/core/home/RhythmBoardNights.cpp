/*
 * Turns sleep nights, training sessions and logged caffeine into night rows, and those rows into
 * the stats and sentences the board shows. The row builders differ only in how they gather the
 * caffeine instants; they meet in nightRowsWith, which places everything in hours from the
 * evening's noon. The note reads the rows directly, while the headline reads the warn flags of
 * board.stats, so the nights and the usual midpoint must be set before statsFor runs, and the
 * stats before headlineFor.
 */
#include "home/RhythmBoard.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Numbers.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"
#include "home/Fmt.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace vitrel {

using NightRow = RhythmBoard::NightRow;
using Span = RhythmBoard::Span;
using Stat = RhythmBoard::Stat;

namespace {

// Elapsed time, not a difference of clock readings: across a clock change the two differ by the
// hour gained or lost. Negative when `to` lies before `from`.
double hoursBetween(const QDateTime& from, const QDateTime& to) {
    return double(from.msecsTo(to)) / 3600000.0;
}

// Training sessions between the evening's noon and the next noon.
std::vector<Span> workoutSpans(std::span<const TrainingSession> sessions, const QString& evening) {
    const QString morning = Days::shift(evening, 1);
    std::vector<Span> out;
    for (const TrainingSession& s : sessions) {
        const bool sameDay = s.date == evening;
        if (!sameDay && s.date != morning) continue;
        const auto hour = RhythmBoard::clockHours(s.clock);
        if (!hour) continue;
        // Moves clock hours to hours from noon: 18:00 on the evening's date gives 6, 07:30 the
        // next morning gives 19.5. A session before noon on the evening's date comes out negative
        // and one from noon on the next day reaches 24, so both fail the range test below. A
        // session running past the second noon is cut at 24.
        const double position = sameDay ? *hour - 12 : *hour + 12;
        if (position >= 0 && position < 24)
            out.push_back(Span{position, std::min(position + double(s.minutes) / 60, 24.0)});
    }
    return out;
}

// The returned pointer leads into `stats` and holds only while that vector is unchanged.
const Stat* findStat(const std::vector<Stat>& stats, const char* label) {
    for (const Stat& s : stats)
        if (s.label == QLatin1String(label)) return &s;
    return nullptr;
}

// A stat that was left out for want of data counts as no warning.
bool warns(const std::vector<Stat>& stats, const char* label) {
    const Stat* s = findStat(stats, label);
    return s && s->warn;
}

QString count(size_t n) {
    return QString::number(qulonglong(n));
}

bool isCaffeine(const PhoneEvent& event) {
    return event.kind == u"event" && event.subtype == u"caffeine";
}

// `caffeine`: the instants of the logged caffeine, as UTC milliseconds.
std::vector<NightRow> nightRowsWith(std::span<const SleepNight> nights, std::span<const TrainingSession> sessions,
                                    const std::vector<qint64>& caffeine);

} // namespace

std::vector<NightRow> RhythmBoard::nightRows(std::span<const SleepNight> nights,
                                             std::span<const TrainingSession> sessions,
                                             const std::vector<EventLog::Timed>& events) {
    // Instants compared as UTC milliseconds: comparing a local time with
    // another QDateTime asks the C library for the zone every time.
    std::vector<qint64> caffeine;
    for (const EventLog::Timed& e : events)
        if (isCaffeine(e.event)) caffeine.push_back(e.at.toMSecsSinceEpoch());
    return nightRowsWith(nights, sessions, caffeine);
}

namespace {

// Entries without an instant can't be placed on a night and are left out. The list keeps the log's
// order, since nightRowsWith looks for the latest instant itself.
std::vector<qint64> caffeineOf(const PhoneEventLog& log) {
    std::vector<qint64> caffeine;
    for (const PhoneEvent& e : log.entries)
        if (e.at && isCaffeine(e)) caffeine.push_back(e.at->toMSecsSinceEpoch());
    return caffeine;
}

struct CaffeineTimes {
    std::vector<qint64> ms;
};

} // namespace

std::vector<NightRow> RhythmBoard::nightRowsOf(std::span<const SleepNight> nights,
                                               std::span<const TrainingSession> sessions, const PhoneEventLog& log) {
    return nightRowsWith(nights, sessions, caffeineOf(log));
}

std::vector<NightRow> RhythmBoard::nightRowsOf(std::span<const SleepNight> nights,
                                               std::span<const TrainingSession> sessions, const PhoneData& data) {
    // The lambda reads nothing but data.events. What is kept with the snapshot must not depend on
    // the nights or sessions, which can differ from call to call.
    const auto& caffeine = data.derived<CaffeineTimes>([&data] { return CaffeineTimes{caffeineOf(data.events)}; }).ms;
    return nightRowsWith(nights, sessions, caffeine);
}

namespace {

std::vector<NightRow> nightRowsWith(std::span<const SleepNight> nights, std::span<const TrainingSession> sessions,
                                    const std::vector<qint64>& caffeine) {
    // A fixed locale keeps labels like "Fri 7" the same whatever the system language is.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);

    std::vector<const SleepNight*> complete;
    for (const SleepNight& n : nights)
        if (n.start && n.end) complete.push_back(&n);
    // The rows must run oldest first, because statsFor takes the last one as the latest night.
    // Nights with equal ends keep the order they came in.
    std::stable_sort(complete.begin(), complete.end(),
                     [](const SleepNight* a, const SleepNight* b) { return *a->end < *b->end; });
    // The cut comes before the checks in the loop below, so a night skipped there isn't replaced
    // by an older one and fewer than 14 rows can result.
    if (complete.size() > 14) complete.erase(complete.begin(), complete.end() - 14);

    std::vector<NightRow> rows;
    for (const SleepNight* n : complete) {
        // Twelve hours back puts a start before or after midnight on the same evening: 23:30 on
        // the 7th becomes 11:30 on the 7th, and 01:00 on the 8th becomes 13:00 on the 7th.
        const QString evening = Days::dayKey(n->start->addSecs(-12 * 3600));
        const auto anchor = Days::date(evening);
        if (!anchor) continue;
        NightRow row;
        // When the clocks go back overnight, a start at 11:30 less twelve hours is 00:30 of the
        // same day, which puts it half an hour before that day's noon; the clamp keeps it on the
        // row.
        row.sleep.start = std::max(hoursBetween(*anchor, *n->start), 0.0);
        row.sleep.end = std::min(hoursBetween(*anchor, *n->end), 24.0);
        // Drops a night with no length left after clamping, such as one whose end isn't after its
        // start.
        if (row.sleep.start >= row.sleep.end) continue;
        row.workouts = workoutSpans(sessions, evening);
        const qint64 from = anchor->toMSecsSinceEpoch();
        const qint64 to = n->start->toMSecsSinceEpoch();
        std::optional<qint64> last;
        // Takes the latest instant from noon up to, but not including, the start of sleep. The
        // list needn't be sorted, so it is scanned whole; morning caffeine never counts.
        for (const qint64 c : caffeine)
            if (from <= c && c < to && (!last || *last < c)) last = c;
        if (last) row.lastCaffeine = double(*last - from) / 3600000.0;
        row.label = locale.toString(anchor->toLocalTime().date(), QStringLiteral("ddd d"));
        row.id = evening;
        // The night's own figure, not the length of the span, so it can differ from end minus
        // start.
        row.asleepHours = n->hours;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::optional<qint64> RhythmBoard::spreadMinutes(const std::vector<double>& hours) {
    if (hours.size() < 3) return std::nullopt;
    const double m = *mean(hours);
    double squares = 0;
    for (double h : hours)
        squares += (h - m) * (h - m);
    return roundedInt(std::sqrt(squares / double(hours.size())) * 60);
}

QString RhythmBoard::nightsNoteFor(const std::vector<NightRow>& rows) {
    if (rows.size() < 5)
        return QStringLiteral("A few more nights are needed to compare weekdays and weekends.");
    std::vector<double> weekend;
    std::vector<double> weekday;
    for (const NightRow& r : rows) {
        const auto noon = Days::date(r.id);
        // The weekday is that of the evening, not of the morning the night ended on. An id that
        // doesn't read as a day gets 0 and falls in with the weekdays.
        const int wd = noon ? calendarWeekday(noon->date()) : 0;
        (wd == 6 || wd == 7 ? weekend : weekday).push_back(r.sleep.start);
    }
    const auto spread = spreadMinutes(weekday);
    // With one side empty there is nothing to compare. If all the rows are weekend nights there is
    // no weekday spread either, and the note stays empty.
    if (weekend.empty() || weekday.empty()) {
        if (!spread) return {};
        return QStringLiteral("Bedtimes line up within ") + QString::number(*spread) +
               QStringLiteral(" minutes.");
    }
    const QString tail = spread ? QStringLiteral(" Weekdays line up within ") + QString::number(*spread) +
                                      QStringLiteral(" minutes.")
                                : QString();
    // Positive when weekend nights start later: means of 12.5 and 11.75 give 45 minutes later.
    // Differences under 30 minutes count as about the same.
    const auto difference = roundedInt((*mean(weekend) - *mean(weekday)) * 60).value_or(0);
    if (std::llabs(difference) > 29)
        return QStringLiteral("Weekend nights start about ") + Fmt::minutes(double(std::llabs(difference))) +
               u' ' + (difference > 0 ? QStringLiteral("later") : QStringLiteral("earlier")) + u'.' + tail;
    return QStringLiteral("Weekend and weekday nights start at about the same time.") + tail;
}

std::vector<Stat> RhythmBoard::statsFor(const RhythmBoard& board, std::optional<double> today,
                                        std::optional<double> daylightUsual) {
    std::vector<Stat> out;
    const NightRow* last = board.nights.empty() ? nullptr : &board.nights.back();
    if (last && board.usualMidpoint) {
        // Sleep from 11 to 19 has its midpoint at 15, shown as clock hour 27, which is 03:00.
        // Against a usual of 14 it is a full hour off and warns, the limit being 0.75 hours.
        const double mid = (last->sleep.start + last->sleep.end) / 2;
        out.push_back({QStringLiteral("Sleep midpoint"), Fmt::clockFromHours(mid + 12),
                       QStringLiteral("usual ") + Fmt::clockFromHours(*board.usualMidpoint + 12),
                       std::fabs(mid - *board.usualMidpoint) > 0.75});
    }
    std::vector<double> bedtimes;
    for (const NightRow& r : board.nights)
        bedtimes.push_back(r.sleep.start);
    if (const auto spread = spreadMinutes(bedtimes))
        out.push_back({QStringLiteral("Bedtime spread"),
                       QStringLiteral("\u00B1 ") + QString::number(*spread) + QStringLiteral(" min"),
                       QStringLiteral("over ") + count(board.nights.size()) + QStringLiteral(" nights"),
                       *spread > 45});
    std::optional<double> lowest;
    int lowestHour = 0;
    // Looks only at the hours from 00:00 to 09:00, and at fewer if the curve is shorter or empty.
    // The strict comparison keeps the earlier hour on a tie.
    for (size_t h = 0; h < std::min<size_t>(10, board.heart.size()); ++h) {
        if (board.heart[h] && (!lowest || *board.heart[h] < *lowest)) {
            lowest = board.heart[h];
            lowestHour = int(h);
        }
    }
    if (lowest)
        out.push_back({QStringLiteral("Lowest heart rate"), Fmt::whole(*lowest) + QStringLiteral(" bpm"),
                       QString::asprintf("around %02d:00, hourly average", lowestHour), false});
    if (today) {
        const QString hint = daylightUsual ? QStringLiteral("usual ") + Fmt::minutes(*daylightUsual) +
                                                 QStringLiteral(" \u00B7 watch estimate")
                                           : QStringLiteral("watch estimate");
        // Warns below three quarters of the usual: with a usual of 60 minutes, 40 warns and 45
        // does not. Without a usual it never warns.
        out.push_back({QStringLiteral("Time in daylight"), Fmt::minutes(*today), hint,
                       daylightUsual && *today < 0.75 * *daylightUsual});
    }
    if (last && last->lastCaffeine) {
        // Above zero, since nightRowsWith takes only caffeine from before the start of sleep.
        // Caffeine at 17:00 is 5 and sleep at 23:00 is 11; that gap of 6 hours just avoids the
        // warning.
        const double gap = last->sleep.start - *last->lastCaffeine;
        out.push_back({QStringLiteral("Last caffeine"), Fmt::clockFromHours(*last->lastCaffeine + 12),
                       Fmt::minutes(gap * 60) + QStringLiteral(" before sleep"), gap < 6});
    }
    return out;
}

QString RhythmBoard::headlineFor(const RhythmBoard& board) {
    if (board.nights.size() < 3) return QStringLiteral("A few more nights are needed to read your rhythm.");
    // The labels must match those written by statsFor letter for letter; a renamed stat would
    // silently stop changing the headline.
    QString out = warns(board.stats, "Sleep midpoint") || warns(board.stats, "Bedtime spread")
                      ? QStringLiteral("Your sleep timing moved around this week.")
                      : QStringLiteral("Your body clock is steady.");
    if (board.stats.empty()) return out;
    // At most one remark is added, and caffeine goes before daylight when both warn.
    if (warns(board.stats, "Last caffeine"))
        out += QStringLiteral(" Late caffeine is the one thing to watch.");
    else if (warns(board.stats, "Time in daylight"))
        out += QStringLiteral(" Daylight reads low, though a sleeve can hide the watch's sensor.");
    return out;
}

} // namespace vitrel
