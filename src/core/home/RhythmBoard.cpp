/*
 * Builds the board for one day: sleep arcs, marks on a dial of hours, hourly curves and the usual
 * values to compare them with. It first chooses the day from the shown rows, then the night that
 * ended on it, and gathers marks from workouts, events and that night for the day and the day
 * before. Hourly lists are brought to 24 entries before they are stored or compared. The
 * statistics and the headline are made last because they are given the board itself. Rows and
 * events are held by pointer while building, so the caller's data must stay in place until the
 * board is returned.
 */
#include "home/RhythmBoard.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Json.h"
#include "common/LocalZone.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthRows.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"
#include "home/DayKeys.h"
#include "home/Fmt.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vitrel {

using Mark = RhythmBoard::Mark;
using MarkKind = RhythmBoard::MarkKind;
using Hourly = RhythmBoard::Hourly;

namespace {

// The rows shown whose dates are real days; all rows shown when none is, so
// that a single malformed date cannot stand in for the latest day.
std::vector<const DayRow*> realDayRows(const std::vector<DayRow>& rows, const Days::Shown& shown) {
    // The result points into the given rows and keeps their order, so it is valid only as long as
    // they are.
    std::vector<const DayRow*> real, all;
    real.reserve(rows.size());
    for (const DayRow& r : rows)
        if (isDayKey(r.date) && shown(r.date)) real.push_back(&r);
    if (!real.empty()) return real;
    for (const DayRow& r : rows)
        if (shown(r.date)) all.push_back(&r);
    return all;
}

bool hasHourly(const DayRow& row) {
    // Hourly energy is not considered, so a row that has nothing else by the hour does not count.
    return row.heartRateHourly.sent || row.stepsHourly.sent;
}

// The whole part of a number as digits, or empty when it has none.
QString wholePart(double v) {
    // Cutting the fraction off first makes 7.9 read as 7, not 8.
    const auto n = roundedInt(std::trunc(v));
    return n ? QString::number(*n) : QString();
}

QString subtypeTitle(const QString& subtype) {
    if (subtype.isEmpty()) return QStringLiteral("Event");
    // The replacement works in place, so it is done on a copy; a subtype such as deep_work has its
    // underscore turned into a space.
    return firstUpper(QString(subtype).replace(u'_', u' '));
}

// A moment `minutes` after `t`; none when the offset does not fit.
std::optional<QDateTime> after(const QDateTime& t, double minutes) {
    // An offset of 1.5 minutes becomes 90000 milliseconds.
    const auto ms = roundedInt(minutes * 60000);
    if (!ms) return std::nullopt;
    return t.addMSecs(*ms);
}

std::vector<Mark> workoutMarks(std::span<const TrainingSession> sessions, const QString& day, bool before) {
    std::vector<Mark> out;
    for (const TrainingSession& s : sessions) {
        if (s.date != day) continue;
        const auto hour = RhythmBoard::clockHours(s.clock);
        // A session whose clock text cannot be read has no place on the dial and gets no mark.
        if (!hour) continue;
        QString detail = QString::number(s.minutes) + QStringLiteral(" min");
        // Distances up to 0.1 km are left out, and the detail then shows the minutes alone.
        if (s.distanceKm && *s.distanceKm > 0.1)
            detail = fixed(*s.distanceKm, 1) + QStringLiteral(" km \u00B7 ") + detail;
        out.push_back(Mark{QStringLiteral("w-") + s.id, *hour, MarkKind::Workout, s.name, detail,
                           double(s.minutes), before, s.id});
    }
    return out;
}

// An event with its local day and hour worked out once, so that both passes over the days can use
// them. The event itself belongs to the phone data.
struct PlacedEvent {
    QString day;
    double hour = 0;
    const PhoneEvent* event = nullptr;
};

std::vector<Mark> eventMarks(const std::vector<PlacedEvent>& events, const QString& day, bool before) {
    std::vector<Mark> out;
    for (const PlacedEvent& e : events) {
        if (e.day != day) continue;
        if (auto m = RhythmBoard::mark(*e.event, e.hour)) {
            // mark() sees just the event and its hour, so the flag for the day before has to be
            // set here.
            m->before = before;
            out.push_back(std::move(*m));
        }
    }
    return out;
}

// Either end of the night may be missing, and the other still gets its mark. Both marks count as
// the day's own, even when the person fell asleep the evening before; dialKey() puts such an
// evening in its place.
std::vector<Mark> nightMarks(const SleepNight& night) {
    std::vector<Mark> out;
    if (night.start) {
        const QString detail =
            night.hours ? Fmt::minutes(*night.hours * 60) + QStringLiteral(" asleep") : QString();
        out.push_back(Mark{QStringLiteral("asleep"), Days::hour(*night.start), MarkKind::Asleep,
                           QStringLiteral("Asleep"), detail, std::nullopt, false, std::nullopt});
    }
    if (night.end) {
        const QString detail =
            night.recovery ? QStringLiteral("recovery ") + QString::number(night.recovery->score) : QString();
        out.push_back(Mark{QStringLiteral("awake"), Days::hour(*night.end), MarkKind::Awake,
                           QStringLiteral("Awake"), detail, std::nullopt, false, std::nullopt});
    }
    return out;
}

// An evening "Asleep" comes before the morning's marks.
double dialKey(const Mark& m) {
    // Falling asleep at 23 sorts as -1, ahead of an awake mark at 7, while falling asleep at 0.5
    // stays where it is.
    return m.kind == MarkKind::Asleep && m.hour >= 12 ? m.hour - 24 : m.hour;
}

// The mean "timeInDaylight" of the up to 30 rows before the last one.
std::optional<double> usualDaylight(const std::vector<const DayRow*>& rows) {
    const qsizetype n = qsizetype(rows.size());
    double sum = 0;
    qsizetype count = 0;
    // With 40 rows this reads indexes 9 to 38, which is 30 rows. The count is signed so that a
    // single row gives an end of -1 and the loop does not run.
    for (qsizetype i = std::max<qsizetype>(0, n - 31); i <= n - 2; ++i) {
        if (const auto& v = rows[size_t(i)]->timeInDaylight) {
            sum += *v;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / double(count);
}

} // namespace

QString RhythmBoard::Arc::id() const {
    // The start hour tells apart several arcs of the same stage.
    return stage + u'-' + shortestText(start);
}

QString RhythmBoard::id(MarkKind kind) {
    switch (kind) {
    case MarkKind::Workout:
        return QStringLiteral("workout");
    case MarkKind::Session:
        return QStringLiteral("session");
    case MarkKind::Caffeine:
        return QStringLiteral("caffeine");
    case MarkKind::Alcohol:
        return QStringLiteral("alcohol");
    case MarkKind::Checkin:
        return QStringLiteral("checkin");
    case MarkKind::Sunlight:
        return QStringLiteral("sunlight");
    case MarkKind::Other:
        return QStringLiteral("other");
    case MarkKind::Asleep:
        return QStringLiteral("asleep");
    case MarkKind::Awake:
        return QStringLiteral("awake");
    }
    return {};
}

const RhythmBoard& RhythmBoard::empty() {
    static const RhythmBoard board;
    return board;
}

RhythmBoard RhythmBoard::make(const PhoneLibrary& library, std::span<const SleepNight> nights,
                              std::span<const TrainingSession> sessions) {
    return make(PhoneData::read(library), HealthRows::daily(library), nights, sessions);
}

RhythmBoard RhythmBoard::make(const PhoneData& data, const std::vector<DayRow>& allRows,
                              std::span<const SleepNight> nights, std::span<const TrainingSession> sessions,
                              const Days::Shown& shown) {
    const std::vector<const DayRow*> rows = realDayRows(allRows, shown);
    if (rows.empty()) return empty();
    // The last row is the fallback; the search from the back prefers the latest row that has
    // hourly heart rate or steps. This takes the rows to be in date order, oldest first.
    const DayRow* dayRow = rows.back();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (hasHourly(**it)) {
            dayRow = *it;
            break;
        }
    }

    RhythmBoard board;
    board.date = dayRow->date;

    // The system zone read once for the whole build.
    const LocalZone zone;
    const SleepNight* night = nullptr;
    for (const SleepNight& n : nights) {
        // A night belongs to the day on which it ended in local time, so one from 23:00 to 07:00
        // goes with the morning. The first match is taken.
        if (n.end && Days::dayKey(*n.end, zone) == board.date) {
            night = &n;
            break;
        }
    }
    if (night) {
        board.sleep = arcs(*night);
        board.nightDate = night->date;
    }

    // Only the events of the day and the day before make marks: an instant
    // more than three days from the day's noon is on neither in any zone, and
    // is passed by without turning it into local time.
    std::optional<qint64> noonMs;
    if (const auto noon = Days::date(board.date)) noonMs = noon->toMSecsSinceEpoch();
    constexpr qint64 kThreeDaysMs = 3 * 24 * 3600 * qint64(1000);
    std::vector<PlacedEvent> dayEvents;
    for (const PhoneEvent& e : data.events.entries) {
        if (!e.at) continue;
        // When the board's date cannot be read there is no noon to measure from, and every event
        // that has a time is converted.
        if (noonMs && std::llabs(e.at->toMSecsSinceEpoch() - *noonMs) > kThreeDaysMs) continue;
        const LocalZone::Wall local = zone.wall(*e.at);
        const QTime& t = local.time;
        // A time of 7:30:36 becomes 7.51 hours.
        dayEvents.push_back(PlacedEvent{dayKey(local.date), t.hour() + t.minute() / 60.0 + t.second() / 3600.0, &e});
    }
    const QString yesterday = Days::shift(board.date, -1);
    // Both days go through the same steps, and the flag marks what happened the day before, so
    // that the two can be told apart once they are sorted together by hour.
    for (const auto& [day, before] : {std::pair{board.date, false}, std::pair{yesterday, true}}) {
        for (Mark& m : workoutMarks(sessions, day, before))
            board.marks.push_back(std::move(m));
        for (Mark& m : eventMarks(dayEvents, day, before))
            board.marks.push_back(std::move(m));
    }
    if (night)
        for (Mark& m : nightMarks(*night))
            board.marks.push_back(std::move(m));
    // Marks at the same hour keep the order in which they were added: the day's workouts and
    // events, then those of the day before, then the night.
    std::stable_sort(board.marks.begin(), board.marks.end(),
                     [](const Mark& a, const Mark& b) { return dialKey(a) < dialKey(b); });

    board.nights = nightRowsOf(nights, sessions, data);
    std::vector<double> midpoints;
    for (const NightRow& r : board.nights)
        midpoints.push_back((r.sleep.start + r.sleep.end) / 2);
    // The median keeps one unusual night from shifting the usual midpoint; without any nights it
    // is absent.
    board.usualMidpoint = median(midpoints);

    board.heart = hourly(dayRow->heartRateHourly);
    board.steps = hourly(dayRow->stepsHourly);
    board.energy = hourly(dayRow->activeEnergyHourly);
    board.nightsNote = nightsNoteFor(board.nights);
    const auto daylightUsual = usualDaylight(rows);

    const DayRow* before = nullptr;
    // The row must carry yesterday's exact date. The previous row in the list will not do, since
    // days can be missing between them.
    for (const DayRow* r : rows) {
        if (r->date == yesterday) {
            before = r;
            break;
        }
    }
    // An empty row stands in for a missing yesterday, so the three lists below are still made with
    // 24 entries.
    const DayRow none;
    board.heartBefore = hourly((before ? *before : none).heartRateHourly);
    board.stepsBefore = hourly((before ? *before : none).stepsHourly);
    board.energyBefore = hourly((before ? *before : none).activeEnergyHourly);

    std::vector<Hourly> priorHeart;
    std::vector<Hourly> priorSteps;
    if (const auto noon = Days::date(board.date)) {
        const QDate cut = noon->date().addDays(-14);
        if (cut.isValid()) {
            const QString cutOff = dayKey(cut);
            for (const DayRow* r : rows) {
                const QString& t = r->date;
                // Day keys in year, month, day order sort as text in date order. For a board on
                // the 20th the cut falls on the 6th, so the rows of the 6th to the 19th count and
                // the board's own day does not.
                if (textLess(t, cutOff) || !textLess(t, board.date)) continue;
                priorHeart.push_back(hourly(r->heartRateHourly));
                priorSteps.push_back(hourly(r->stepsHourly));
            }
        }
    }
    board.heartUsual = hourlyMedian(priorHeart);
    board.stepsUsual = hourlyMedian(priorSteps);
    board.daylight = dayRow->timeInDaylight;

    // The fields above must be filled before this point, since both calls take the board as their
    // input, and the headline is made after the statistics are in place.
    board.stats = statsFor(board, board.daylight, daylightUsual);
    board.headline = headlineFor(board);
    return board;
}

Hourly RhythmBoard::hourly(const DayHourly& list) {
    // A list of any other length cannot be matched to hours, so it is replaced as a whole by 24
    // absent values.
    return list.hours.size() == 24 ? list.hours : Hourly(24);
}

Hourly RhythmBoard::hourly(const QJsonValue& value) {
    // The value is wrapped in a one-field row so that it passes through the same reader as stored
    // rows. The heart rate field is merely the slot used to carry it.
    return hourly(PhoneDayRows::row(QJsonObject{{QStringLiteral("heartRateHourly"), value}}).heartRateHourly);
}

Hourly RhythmBoard::hourlyMedian(const std::vector<Hourly>& lists) {
    Hourly out(24);
    for (size_t h = 0; h < 24; ++h) {
        std::vector<double> values;
        for (const Hourly& l : lists)
            if (l.size() == 24 && l[h]) values.push_back(*l[h]);
        // An hour needs at least three values to have a usual one; with fewer it stays absent,
        // although other hours of the same list may be present.
        if (values.size() > 2) out[h] = median(std::move(values));
    }
    return out;
}

// Takes its own copy because it sorts. The values 1, 3 and 10 give 3, while 1, 3, 4 and 10 give
// 3.5.
std::optional<double> RhythmBoard::median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n % 2 == 1) return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<double> RhythmBoard::clockHours(const QString& text) {
    std::vector<double> numbers;
    for (const QString& piece : text.split(u':', Qt::SkipEmptyParts))
        if (const auto v = parseDouble(piece)) numbers.push_back(*v);
    // Hours and minutes are both required: "7:30" gives 7.5, and "7:30:45" gives the same because
    // seconds are ignored.
    if (numbers.size() < 2) return std::nullopt;
    return numbers[0] + numbers[1] / 60;
}

std::vector<RhythmBoard::Arc> RhythmBoard::arcs(const SleepNight& night) {
    if (!night.start) return {};
    struct Piece {
        QString stage;
        QDateTime begin;
        QDateTime end;
    };
    std::vector<Piece> pieces;
    QDateTime cursor = *night.start;
    for (const SleepSegment& s : night.segments) {
        // A segment's own start counts in minutes from the start of the night. Without one, the
        // segment follows directly on the last one that was placed.
        const auto begin = s.start ? after(*night.start, *s.start) : std::optional<QDateTime>(cursor);
        const auto end = begin ? after(*begin, s.minutes) : std::nullopt;
        // A segment whose times do not fit is dropped, and the cursor stays where it was for the
        // next one.
        if (!end) continue;
        pieces.push_back(Piece{s.stage, *begin, *end});
        cursor = *end;
    }
    // A night without usable segments becomes a single piece from start to end, which needs the
    // end to be known.
    if (pieces.empty()) {
        if (!night.end) return {};
        pieces.push_back(Piece{QStringLiteral("ASLEEP"), *night.start, *night.end});
    }
    std::vector<Arc> out;
    for (const Piece& p : pieces) {
        const double begin = Days::hour(p.begin);
        double end = Days::hour(p.end);
        // A piece that ends exactly at midnight reads as hour 0. Setting it to 24 keeps 23 to 24
        // as one arc instead of adding an empty one from 0 to 0. A piece of no length at midnight
        // is left at 0.
        if (end == 0 && p.end > p.begin) end = 24;
        if (begin <= end) {
            out.push_back(Arc{p.stage, begin, end});
        } else {
            // A piece that crosses midnight is split so that no arc runs backwards: 23:30 to 01:15
            // becomes 23.5 to 24 and 0 to 1.25.
            out.push_back(Arc{p.stage, begin, 24});
            out.push_back(Arc{p.stage, 0, end});
        }
    }
    return out;
}

std::optional<Mark> RhythmBoard::mark(const QJsonObject& event, double hour) {
    // The event goes through the log's own reader as a list of one, so both overloads see the same
    // fields. If it cannot be written out, the empty list yields no entry and therefore no mark.
    const auto log = PhoneEventLog::read(QString::fromUtf8(json::writeCompact(QJsonArray{event}).value_or("[]")));
    if (log.entries.empty()) return std::nullopt;
    return mark(log.entries.front(), hour);
}

std::optional<Mark> RhythmBoard::mark(const PhoneEvent& event, double hour) {
    Mark m;
    m.id = event.id.value_or(QString());
    m.hour = hour;
    const QString kind = event.kindText();
    const QString subtype = event.subtypeText();
    if (kind == QLatin1String("session")) {
        m.kind = MarkKind::Session;
        m.title = subtypeTitle(subtype);
        m.minutes = event.durationMinutes;
        if (m.minutes) {
            const QString whole = wholePart(*m.minutes);
            if (!whole.isEmpty()) m.detail = whole + QStringLiteral(" min");
        }
        return m;
    }
    if (kind == QLatin1String("checkin")) {
        m.kind = MarkKind::Checkin;
        m.title = QStringLiteral("Check-in");
        const auto rating = [&event](const char* name) -> std::optional<double> {
            if (!event.ratings) return std::nullopt;
            const auto it = event.ratings->find(QLatin1String(name));
            return it == event.ratings->end() ? std::nullopt : it->second;
        };
        const auto mood = rating("mood");
        const auto energy = rating("energy");
        // Mood takes precedence and energy is shown only without it; with neither, the detail
        // stays empty but the check-in still gets its mark.
        if (mood)
            m.detail = QStringLiteral("mood ") + wholePart(*mood) + QStringLiteral(" of 10");
        else if (energy)
            m.detail = QStringLiteral("energy ") + wholePart(*energy) + QStringLiteral(" of 10");
        return m;
    }
    if (kind == QLatin1String("event")) {
        if (subtype == QLatin1String("caffeine"))
            m.kind = MarkKind::Caffeine;
        else if (subtype == QLatin1String("alcohol"))
            m.kind = MarkKind::Alcohol;
        else if (subtype == QLatin1String("sunlight"))
            m.kind = MarkKind::Sunlight;
        else
            m.kind = MarkKind::Other;
        // Trimming removes the space left at the end when the event has no unit.
        if (const auto quantity = event.quantity)
            m.detail = trimWhitespace(Fmt::integer(*quantity) + u' ' + event.unit.value_or(QString()));
        const QString label = event.label.value_or(QString());
        // The event's own label wins over a title made from its subtype.
        m.title = label.isEmpty() ? subtypeTitle(subtype) : label;
        return m;
    }
    // Any other kind gets no mark, and eventMarks() passes over it.
    return std::nullopt;
}

} // namespace vitrel
