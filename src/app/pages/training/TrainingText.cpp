/*
 * Turns a session and the figures worked out from it into the words, numbers and simple ranges the
 * Training page shows; nothing here draws. Functions build on each other: heroFacts() asks
 * primary() which number leads, zoneRows() shares out zoneTotal(), and zoneBands() cuts the zones
 * to the range from heartDomain(). Four floors part five zones, whose indexes count from 0 while
 * their labels count from 1. A value that is absent or can't be shown becomes an empty optional or
 * the dash, and sums of minutes stop at the limits of their type.
 */
#include "app/pages/training/TrainingText.h"

#include "app/kit/format/HealthFormat.h"
#include "common/Days.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vitrel::TrainingText {

namespace {

const QString kSep = QStringLiteral(" · ");

// The sum of outside numbers, held at the ends of qint64 instead of wrapping.
qint64 saturatedAdd(qint64 a, qint64 b) {
    qint64 out = 0;
    // The builtin returns true on overflow. That takes two numbers of the same sign, so the sign
    // of `b` alone tells which end was passed.
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// A whole number, or the dash when the value does not fit.
QString whole(double x) {
    const auto n = roundedInt(x);
    return n ? QString::number(*n) : dash();
}

QString fixedOrDash(double x, int decimals) {
    // Catches infinities and NaN, which have no decimals to print.
    return std::isfinite(x) ? fixed(x, decimals) : dash();
}

// "%02d:%02d" of a clock "h:m" plus `minutes`, wrapping past midnight; none
// unless the clock is exactly two whole numbers.
std::optional<QString> endTime(const QString& clock, qint64 minutes) {
    // Counts in minutes since midnight: "23:50" plus 30 is 1430 + 30 = 1460, which gives hour 24,
    // wrapped to 0, and minute 20, so "00:20".
    std::vector<qint64> numbers;
    for (const QString& piece : clock.split(u':', Qt::SkipEmptyParts))
        if (const auto n = parseInt64(piece)) numbers.push_back(*n);
    if (numbers.size() != 2) return std::nullopt;
    qint64 t = 0;
    // The numbers come from outside, so each step is checked; one that overflows gives no end time
    // instead of a wrong one.
    if (__builtin_mul_overflow(numbers[0], qint64(60), &t) || __builtin_add_overflow(t, numbers[1], &t) ||
        __builtin_add_overflow(t, minutes, &t))
        return std::nullopt;
    // In C++ the remainder takes the sign of the dividend; adding m and taking it again brings the
    // result into 0 to m - 1, so -1 of 24 becomes 23.
    const auto positive = [](qint64 x, qint64 m) { return ((x % m) + m) % m; };
    return QString::asprintf("%02lld:%02lld", positive(t / 60, 24), positive(t, 60));
}

} // namespace

const QString& dash() {
    // Made on the first call and then shared, so callers can hold the reference.
    static const QString text = QStringLiteral("—");
    return text;
}

const QString& minus() {
    static const QString text = QStringLiteral("−");
    return text;
}

// ---- The list ----

QString monthTitle(const QString& key) {
    return kit::HealthFormat::month(key);
}

QString monthDetail(const TrainingModel::Month& month) {
    return QString::number(qint64(month.sessions.size())) + kSep + kit::HealthFormat::duration(month.minutes);
}

QString subtitle(const TrainingSession& session) {
    // Joining a list, rather than appending, leaves no stray separator when the clock or the heart
    // rate is absent.
    QStringList parts{kit::HealthFormat::day(session.date)};
    if (!session.clock.isEmpty()) parts << session.clock;
    if (session.avgHr) parts << QString::number(*session.avgHr) + QStringLiteral(" bpm");
    return parts.join(kSep);
}

QString filterTitle(const QString& filter) {
    return filter == TrainingModel::kAll ? QStringLiteral("All workouts") : filter;
}

// ---- The hero and the frame ----

bool isDistanceSport(const QString& name) {
    // Names must match exactly, case included; any other name leads with its time, however long
    // its distance.
    static const QStringList sports{QStringLiteral("Running"), QStringLiteral("Walking"),
                                    QStringLiteral("Cycling"), QStringLiteral("Hiking"),
                                    QStringLiteral("Swimming")};
    return sports.contains(name);
}

// Distance leads for a distance sport from 0.5 km up: 5 km reads "5.00" and 12 km "12.0".
// Otherwise time leads: 45 minutes read "45" min, 75 minutes "1:15" h.
Primary primary(const TrainingSession& session) {
    if (session.distanceKm && std::isfinite(*session.distanceKm) && *session.distanceKm >= 0.5 &&
        isDistanceSport(session.name)) {
        const double km = *session.distanceKm;
        return {fixed(km, km < 10 ? 2 : 1), QStringLiteral("km")};
    }
    const qint64 m = session.minutes;
    if (m < 60) return {QString::number(m), QStringLiteral("min")};
    return {QString::asprintf("%lld:%02lld", m / 60, m % 60), QStringLiteral("h")};
}

std::vector<Fact> heroFacts(const TrainingSession& session) {
    std::vector<Fact> facts;
    // A unit of "km" proves that distanceKm is present, finite and at least 0.5, so it can be read
    // and divided by below. A change to the conditions in primary() has to keep that.
    if (primary(session).unit == QLatin1String("km")) {
        const double km = *session.distanceKm;
        facts.push_back({QStringLiteral("TIME"), kit::HealthFormat::duration(session.minutes), std::nullopt});
        // No time, no pace: a pace of zero seconds or a speed past all bounds
        // would read as a fact.
        if (session.minutes > 0) {
            const double minutes = double(session.minutes);
            if (session.name != QLatin1String("Cycling")) {
                // Whole seconds per kilometre, cut and not rounded: 50 minutes over 10 km are 3000
                // / 10 = 300 seconds, shown as "5:00".
                const double pace = std::trunc(minutes * 60 / km);
                // The bound keeps the cast to qint64 within its range.
                if (std::isfinite(pace) && pace < 1e12) {
                    const auto p = qint64(pace);
                    facts.push_back({QStringLiteral("AVG PACE"),
                                     QString::asprintf("%lld:%02lld", p / 60, p % 60),
                                     QStringLiteral("/km")});
                }
            } else if (const double speed = km / (minutes / 60); std::isfinite(speed)) {
                // Minutes become hours first: 30 km in 90 minutes are 30 / 1.5 = 20.0 km/h.
                facts.push_back({QStringLiteral("AVG SPEED"), fixed(speed, 1), QStringLiteral("km/h")});
            }
        }
    } else if (session.distanceKm && *session.distanceKm > 0 && std::isfinite(*session.distanceKm)) {
        // Reached when time leads, so a distance too short for the headline, or one from another
        // sport, still appears: a walk of 0.3 km shows "0.30".
        facts.push_back({QStringLiteral("DISTANCE"), fixed(*session.distanceKm, 2), QStringLiteral("km")});
    }
    if (session.avgHr) {
        std::optional<QString> note;
        // The maximum is a note to the average and doesn't appear without one.
        if (session.maxHr) note = QStringLiteral("max ") + QString::number(*session.maxHr);
        facts.push_back({QStringLiteral("AVG HR"), QString::number(*session.avgHr), note});
    }
    // The limit is tested before rounding, so 0.6 minutes aren't rounded up into a fact.
    if (session.highIntensityMinutes && *session.highIntensityMinutes >= 1)
        if (const auto m = roundedInt(*session.highIntensityMinutes))
            facts.push_back({QStringLiteral("IN Z4+"), kit::HealthFormat::duration(*m), std::nullopt});
    if (session.activeKcal)
        facts.push_back(
            {QStringLiteral("ACTIVE"), QString::number(*session.activeKcal), QStringLiteral("kcal")});
    return facts;
}

QString when(const TrainingSession& session, const QLocale& locale) {
    const auto date = Days::day(session.date);
    // A date that can't be read is shown as it was stored, without the clock.
    if (!date) return session.date;
    QString text = locale.toString(*date, QStringLiteral("ddd d MMM"));
    if (session.clock.isEmpty()) return text;
    text += kSep + session.clock;
    // "07:30" and 45 minutes read "07:30–08:15"; if no end can be worked out, the start stands
    // alone.
    if (const auto end = endTime(session.clock, session.minutes)) text += u'–' + *end;
    return text;
}

QString source(const TrainingSession& session) {
    return session.fromHealth ? QStringLiteral("Apple Health") : QStringLiteral("Logged by you");
}

std::optional<QString> loadBadge(const TrainingSession& session) {
    if (!session.load) return std::nullopt;
    QString text = QStringLiteral("LOAD ") + kit::HealthFormat::number(*session.load);
    if (session.loadEstimated) text += QStringLiteral(" · EST");
    return text;
}

QString question(const TrainingSession& session) {
    return QStringLiteral("Tell me about my ") + session.name.toLower() + QStringLiteral(" on ") +
           kit::HealthFormat::day(session.date) + QStringLiteral(": how hard was it and how did I recover?");
}

bool showsFelt(const TrainingSession& session) {
    return session.rpe || (session.notes && !session.notes->isEmpty());
}

QString effortText(qint64 rpe) {
    return QStringLiteral("Effort ") + QString::number(rpe) + QStringLiteral("/10");
}

// ---- The effort card ----

std::vector<QPointF> points(const TrainingSession& session) {
    std::vector<QPointF> out;
    const bool timed = !session.sparkMinutes.empty();
    // Values and minutes are paired up to the shorter list: 10 values with 8 minutes give 8
    // points.
    const size_t n =
        timed ? std::min(session.spark.size(), session.sparkMinutes.size()) : session.spark.size();
    out.reserve(n);
    // Without recorded minutes the position in the list serves as x, so the first value lies at 0.
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(timed ? session.sparkMinutes[i] : double(i), session.spark[i]);
    return out;
}

qint64 zoneTotal(const TrainingSession& session) {
    qint64 total = 0;
    for (const qint64 m : session.zoneMinutes)
        total = saturatedAdd(total, m);
    return total;
}

bool showsEffort(const TrainingSession& session) {
    // Two points are also what TrainingCharts::heartSpec needs for a curve; a minute in the zones
    // is enough by itself.
    return points(session).size() >= 2 || zoneTotal(session) >= 1;
}

std::optional<QString> averageText(const TrainingSession& session) {
    if (!session.avgHr) return std::nullopt;
    return QStringLiteral("avg ") + QString::number(*session.avgHr);
}

std::optional<QString> peakText(const TrainingSession& session) {
    if (!session.maxHr) return std::nullopt;
    // Opens with the dot so that it reads on from averageText().
    return QStringLiteral("· max ") + QString::number(*session.maxHr) + QStringLiteral(" bpm");
}

QString maxHrNote(qint64 maximum) {
    return QStringLiteral("max HR ") + QString::number(maximum) +
           QStringLiteral(" · estimated from your age");
}

QString zoneName(qsizetype index) {
    switch (index) {
    case 0:
        return QStringLiteral("Recovery");
    case 1:
        return QStringLiteral("Aerobic");
    case 2:
        return QStringLiteral("Tempo");
    case 3:
        return QStringLiteral("Threshold");
    // Index 4 and any index outside 0 to 4 end here.
    default:
        return QStringLiteral("VO₂max");
    }
}

QString zoneLabel(qsizetype index) {
    return QStringLiteral("Zone ") + QString::number(index + 1) + kSep + zoneName(index);
}

// With floors 100, 120, 140 and 160, index 0 reads "under 100 bpm", index 1 "100–119 bpm" and
// index 4 "160+ bpm". A zone ends one below the next floor, so neighbours don't overlap.
std::optional<QString> zoneRange(qsizetype index, const Floors& floors) {
    if (index < 0 || index > 4) return std::nullopt;
    if (index == 4) return QString::number(floors[3]) + QStringLiteral("+ bpm");
    if (index == 0) return QStringLiteral("under ") + QString::number(floors[0]) + QStringLiteral(" bpm");
    return QString::number(floors[size_t(index - 1)]) + u'–' + QString::number(floors[size_t(index)] - 1) +
           QStringLiteral(" bpm");
}

QStringList zoneLine(double bpm, const std::optional<Floors>& floors) {
    if (!floors) return {};
    // The number of floors reached is the zone's index: with floors 100, 120, 140 and 160, a
    // reading of 125 reaches two, hence "Zone 3". A reading equal to a floor belongs to the zone
    // above it.
    const auto k =
        std::count_if(floors->begin(), floors->end(), [bpm](qint64 f) { return bpm >= double(f); });
    return {zoneLabel(k)};
}

std::vector<ZoneRow> zoneRows(const TrainingSession& session, const std::optional<Floors>& floors) {
    const qint64 total = zoneTotal(session);
    std::vector<ZoneRow> rows;
    for (size_t k = 0; k < session.zoneMinutes.size(); ++k) {
        const qint64 n = session.zoneMinutes[k];
        ZoneRow row;
        row.index = qsizetype(k);
        row.label = zoneLabel(row.index);
        if (floors) row.range = zoneRange(row.index, *floors);
        row.minutes = n;
        row.minutesText = QString::number(n) + QStringLiteral(" min");
        // 30 of 120 minutes give "25%". Shares are made whole one by one, so they need not add up
        // to 100.
        row.percentText = total > 0 ? whole(double(n) / double(total) * 100) + u'%' : dash();
        // The divisor is at least 1, so a session without zone minutes gives 0 and not a division
        // by zero; the clamp keeps the share within 0 to 1 for odd input too.
        row.fraction = std::clamp(double(n) / double(std::max<qint64>(total, 1)), 0.0, 1.0);
        row.faded = n == 0;
        rows.push_back(row);
    }
    return rows;
}

Domain heartDomain(const std::vector<QPointF>& points) {
    if (points.empty()) return {};
    const auto [lo, hi] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    // The margin of 8 on both sides also gives a flat curve some height: a steady 120 yields 112
    // to 128.
    return {lo->y() - 8, hi->y() + 8};
}

// With floors 100, 120, 140 and 160 and a domain of 110 to 150, zone 1 is cut to 110–120, zone 2
// stays 120–140, zone 3 is cut to 140–150 and zone 4 falls away. Nothing is made below the first
// floor or above the maximum.
std::vector<Band> zoneBands(const Floors& floors, qint64 maximum, const Domain& domain) {
    std::vector<Band> bands;
    for (size_t i = 0; i < 4; ++i) {
        const double lo = double(floors[i]);
        const double hi = double(i < 3 ? floors[i + 1] : maximum);
        // The comparisons are strict, so a zone that merely touches the domain's edge gives no
        // band of zero height.
        if (domain.lower < hi && domain.upper > lo)
            bands.push_back({qsizetype(i + 1), std::max(domain.lower, lo), std::min(domain.upper, hi)});
    }
    return bands;
}

QString minuteText(double minute) {
    const double t = std::trunc(minute);
    // 9e18 lies just inside the range of qint64; casting a larger value, or NaN, would be
    // undefined.
    if (!std::isfinite(t) || std::fabs(t) >= 9e18) return dash();
    return QString::number(qint64(t)) + QStringLiteral(" min");
}

// ---- Cost and recovery ----

QString costValue(const WorkoutInsights::CostRow& row, double x, bool withUnit) {
    // Zero decimals take the whole-number path; other counts are held to 0 to 10 before they reach
    // the formatter.
    const QString text =
        row.decimals != 0 ? fixedOrDash(x, int(std::clamp<qint64>(row.decimals, 0, 10))) : whole(x);
    return withUnit ? text + u' ' + row.unit : text;
}

QString costDifference(const WorkoutInsights::CostRow& row) {
    const double d = row.value - row.baseline;
    // The amount is formatted without its sign and the sign put in front, so a fall gets the
    // typographic minus: 52 against 55 reads "−3" in whole numbers.
    return (d >= 0 ? QStringLiteral("+") : minus()) + costValue(row, std::fabs(d), false);
}

// Returns the lower end and the span, not the upper end. A value of 60 against 50 gives 50 * 0.8 =
// 40 and 60 * 1.15 = 69, so a span of 29. Two zeros would give no span at all, and the least span
// of 0.001 leaves something to divide by.
CostScale costScale(const WorkoutInsights::CostRow& row) {
    const double lo = std::min(row.value, row.baseline) * 0.8;
    const double hi = std::max(row.value, row.baseline) * 1.15;
    const double span = hi - lo;
    return {lo, span <= 0.001 ? 0.001 : span};
}

QString recoveryDrop(qint64 drop) {
    return minus() + QString::number(drop);
}

QString recoverySentence(qint64 drop) {
    // Tested from the highest limit down: 20 gets the first sentence, 12 to 19 the second, 11 and
    // less the last.
    if (drop >= 20) return QStringLiteral("A drop of 20 or more is a sign of good fitness.");
    if (drop >= 12) return QStringLiteral("Within the usual range.");
    return QStringLiteral("On the slow side. One reading means little; watch the trend.");
}

QString recoveryReason(const std::optional<QString>& reason) {
    // An empty optional equals no string, so a missing reason falls through to the general
    // sentence, as an unknown one does.
    if (reason == QLatin1String("effort_low"))
        return QStringLiteral(
            "Not measured: the session didn't get hard enough for a recovery reading to mean anything.");
    if (reason == QLatin1String("no_tail") || reason == QLatin1String("no_samples"))
        return QStringLiteral("Not measured: the watch stopped recording heart rate when the workout ended.");
    return QStringLiteral("No recovery reading for this session.");
}

// ---- Comparison and week ----

QString compareTitle(const TrainingSession& session) {
    return QStringLiteral("Vs your other ") + session.name.toLower() + QStringLiteral(" sessions");
}

std::vector<CompareRow> compareRows(const TrainingSession& session,
                                    const WorkoutInsights::Comparison& comparison) {
    const auto load = [](const std::optional<double>& x) {
        return x ? kit::HealthFormat::number(*x) : dash();
    };
    std::vector<CompareRow> rows;
    rows.push_back(
        {QStringLiteral("This one"), load(session.load), kit::HealthFormat::duration(session.minutes)});
    // The average may hold a fraction, while the duration is written from whole minutes; one that
    // doesn't fit gives the dash.
    const auto avgMinutes = roundedInt(comparison.avgMinutes);
    rows.push_back({QStringLiteral("Average (") + QString::number(comparison.count) + u')',
                    load(comparison.avgLoad),
                    avgMinutes ? kit::HealthFormat::duration(*avgMinutes) : dash()});
    if (const auto& hardest = comparison.hardest)
        rows.push_back({QStringLiteral("Hardest · ") + kit::HealthFormat::day(hardest->date),
                        load(hardest->load), kit::HealthFormat::duration(hardest->minutes)});
    return rows;
}

QString weekDetail(const std::vector<WorkoutInsights::DayLoad>& days) {
    double load = 0;
    qint64 minutes = 0;
    for (const auto& d : days) {
        load += d.load;
        // Minutes are whole numbers and could wrap, so they go through saturatedAdd(); the load is
        // a double and needs no such care.
        minutes = saturatedAdd(minutes, d.minutes);
    }
    return kit::HealthFormat::number(load) + QStringLiteral(" total · ") +
           kit::HealthFormat::duration(minutes);
}

std::vector<WeekTip> weekTips(const std::vector<WorkoutInsights::DayLoad>& days) {
    std::vector<WeekTip> tips;
    for (const auto& d : days) {
        // TrainingCharts::weekSpec leaves out the same days, so no tip is made without a bar.
        if (!Days::day(d.date)) continue;
        QStringList lines;
        // Minutes decide what a rest day is, not the load.
        if (d.minutes >= 1)
            lines << QStringLiteral("Load ") + kit::HealthFormat::number(d.load)
                  << kit::HealthFormat::duration(d.minutes);
        else
            lines << QStringLiteral("Rest day");
        // The id is the date exactly as stored, because TrainingCharts::weekTips finds the day
        // again by comparing this text.
        tips.push_back({d.date, kit::HealthFormat::day(d.date), lines});
    }
    return tips;
}

} // namespace vitrel::TrainingText
