/*
 * Names, groups, steps, day values and display texts for the Lab metrics all hang on the position
 * of a `LabMetric` case. That position indexes one table for the names and steps, and range
 * comparisons on it decide the lag, which metrics can define a day and how a missing value is
 * read. Reordering the enum therefore changes behaviour here as well as in the table. `value`
 * yields a number in the metric's own unit, and `format` and `formatDifference` expect that same
 * unit back.
 */
#include "lab/LabMetric.h"

#include "common/Numbers.h"

#include <cmath>

namespace vitrel {

namespace {

// The texts must stay within Latin-1, since they are converted with `fromLatin1`.
struct Row {
    const char* raw;
    const char* label;
    const char* group;
    double step;
};

// In case order.
constexpr Row rows[] = {
    {"deep", "Deep sleep", "Sleep", 5},
    {"sleep", "Sleep length", "Sleep", 5},
    {"awake", "Time awake", "Sleep", 5},
    {"rem", "REM sleep", "Sleep", 5},
    {"hrv", "HRV", "Heart", 5},
    {"restingHeartRate", "Resting heart rate", "Heart", 5},
    {"recovery", "Recovery score", "Heart", 5},
    {"steps", "Steps", "Activity", 1000},
    {"activeEnergy", "Active energy", "Activity", 50},
    {"workoutMinutes", "Workout time", "Training", 5},
    {"workoutCount", "Workouts", "Training", 1},
    {"hardMinutes", "Hard minutes", "Training", 5},
    {"zone1", "Zone 1 time", "Training", 5},
    {"zone2", "Zone 2 time", "Training", 5},
    {"zone3", "Zone 3 time", "Training", 5},
    {"zone4", "Zone 4 time", "Training", 5},
    {"zone5", "Zone 5 time", "Training", 5},
    {"distance", "Workout distance", "Training", 1},
    {"trainingLoad", "Training load", "Training", 10},
    {"energy", "Energy check-in", "Feel", 5},
    {"mood", "Mood check-in", "Feel", 5},
    {"stress", "Stress check-in", "Feel", 5},
};
// Checks the number of rows only. Two swapped rows still compile and would give both metrics the
// wrong name, group and step.
static_assert(std::size(rows) == 22);

// The index is unchecked, so `m` must be one of the declared cases.
const Row& row(LabMetric m) {
    return rows[size_t(m)];
}

// Sleep length is absent because its value is in hours. A new metric held in minutes has to be
// added here, or it is formatted as a plain whole number.
bool isMinutes(LabMetric m) {
    switch (m) {
    case LabMetric::deep:
    case LabMetric::awake:
    case LabMetric::rem:
    case LabMetric::workoutMinutes:
    case LabMetric::hardMinutes:
    case LabMetric::zone1:
    case LabMetric::zone2:
    case LabMetric::zone3:
    case LabMetric::zone4:
    case LabMetric::zone5:
        return true;
    default:
        return false;
    }
}

// Values come from finite day data; a value that cannot be a whole number
// (never expected) shows as a dash rather than a made-up figure.
const QString missing = QStringLiteral("\u2013");

QString whole(double v) {
    const auto n = roundedInt(v);
    return n ? QString::number(*n) : missing;
}

QString grouped(double v) {
    const auto n = roundedInt(v);
    return n ? narrowGrouped(*n) : missing;
}

// Rounds before splitting, so the minutes part can't reach 60. 45 gives "45 min"; 65 gives 65 / 60
// = 1 and 65 % 60 = 5, shown as "1 h 05 min".
QString minutesText(double v) {
    const auto m = roundedInt(v);
    if (!m) return missing;
    if (*m < 60) return QString::number(*m) + QStringLiteral(" min");
    return QString::number(*m / 60) + QStringLiteral(" h ") + QString::asprintf("%02lld", *m % 60) +
           QStringLiteral(" min");
}

// Takes hours: 7.05 * 60 rounds to 423, then 423 - 60 * 7 leaves 3, giving "7 h 3 min". The
// minutes are not padded, unlike in `minutesText`.
QString hoursText(double v) {
    const auto m = roundedInt(v * 60);
    if (!m) return missing;
    const qint64 h = *m / 60;
    return QString::number(h) + QStringLiteral(" h ") + QString::number(*m - 60 * h) + QStringLiteral(" min");
}

std::optional<double> asDouble(const std::optional<qint64>& v) {
    if (!v) return std::nullopt;
    return double(*v);
}

} // namespace

const std::array<LabMetric, 22>& allLabMetrics() {
    static const std::array<LabMetric, 22> all = [] {
        std::array<LabMetric, 22> a{};
        // The cast relies on the enum running from 0 without gaps.
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = LabMetric(i);
        return a;
    }();
    return all;
}

QString rawValue(LabMetric m) {
    // Made once: the day values look names up for every metric of every day.
    static const std::array<QString, std::size(rows)> names = [] {
        std::array<QString, std::size(rows)> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = QString::fromLatin1(rows[i].raw);
        return out;
    }();
    return names[size_t(m)];
}

// The inverse of `rawValue`: the index of the matching row is itself the case.
std::optional<LabMetric> labMetric(QStringView raw) {
    for (size_t i = 0; i < std::size(rows); ++i)
        if (raw == QLatin1String(rows[i].raw)) return LabMetric(i);
    return std::nullopt;
}

QString label(LabMetric m) {
    return QString::fromLatin1(row(m).label);
}

QString group(LabMetric m) {
    return QString::fromLatin1(row(m).group);
}

// Covers `deep` to `recovery` by position, so a case inserted before `recovery` also gets a lag of
// one day.
qint64 lagDays(LabMetric m) {
    return m <= LabMetric::recovery ? 1 : 0;
}

// Both ends are included, and a case placed between them becomes eligible without any change here.
bool canDefineADay(LabMetric m) {
    return m >= LabMetric::steps && m <= LabMetric::trainingLoad;
}

double stepSize(LabMetric m) {
    return row(m).step;
}

// Either pointer may be null. Without a day row the metrics in the switch give nothing, while the
// others can still be found in the extra values.
std::optional<double> value(LabMetric m, const AdvisorDay* day, const LabExtras* extra) {
    switch (m) {
    case LabMetric::deep:
        return day ? asDouble(day->deepMinutes) : std::nullopt;
    case LabMetric::sleep:
        return day ? day->sleepHours : std::nullopt;
    case LabMetric::awake:
        return day ? asDouble(day->awakeMinutes) : std::nullopt;
    case LabMetric::rem:
        return day ? asDouble(day->remMinutes) : std::nullopt;
    case LabMetric::hrv:
        return day ? day->hrv : std::nullopt;
    case LabMetric::restingHeartRate:
        return day ? day->restingHeartRate : std::nullopt;
    case LabMetric::steps:
        return day ? asDouble(day->steps) : std::nullopt;
    case LabMetric::activeEnergy:
        return day ? day->activeEnergy : std::nullopt;
    default:
        break;
    }
    if (extra) {
        const auto it = extra->find(rawValue(m));
        if (it != extra->end()) return it->second;
    }
    // For recovery and the check-ins, absence means unknown, so it must not become 0. With a day
    // row but no extra entry, `mood` gives nothing while `workoutMinutes` gives 0. A case added
    // after `stress` falls under this rule too.
    if (m == LabMetric::recovery || m >= LabMetric::energy) return std::nullopt;
    // A day with data and no logged training trained for zero minutes.
    return day ? std::optional<double>(0) : std::nullopt;
}

QString format(LabMetric m, double v) {
    if (isMinutes(m)) return minutesText(v);
    switch (m) {
    case LabMetric::sleep:
        return hoursText(v);
    case LabMetric::hrv:
        return whole(v) + QStringLiteral(" ms");
    case LabMetric::restingHeartRate:
        return whole(v) + QStringLiteral(" bpm");
    case LabMetric::steps:
        return grouped(v);
    case LabMetric::activeEnergy:
        return grouped(v) + QStringLiteral(" kcal");
    case LabMetric::distance:
        return fixed(v, 1) + QStringLiteral(" km");
    case LabMetric::energy:
    case LabMetric::mood:
    case LabMetric::stress:
        return fixed(v, 1);
    default: // recovery, trainingLoad, workoutCount
        return whole(v);
    }
}

// Differences stay in minutes instead of being split into hours: 81 reads "81 min" here but "1 h
// 21 min" in `format`. A sleep difference of -0.5 hours becomes 0.5 * 60, so "30 min".
QString formatDifference(LabMetric m, double v) {
    const double d = std::fabs(v);
    if (isMinutes(m)) return whole(d) + QStringLiteral(" min");
    switch (m) {
    case LabMetric::sleep:
        return whole(d * 60) + QStringLiteral(" min");
    case LabMetric::hrv:
        return whole(d) + QStringLiteral(" ms");
    case LabMetric::restingHeartRate:
        return whole(d) + QStringLiteral(" bpm");
    case LabMetric::steps:
        return grouped(d) + QStringLiteral(" steps");
    case LabMetric::activeEnergy:
        return grouped(d) + QStringLiteral(" kcal");
    case LabMetric::distance:
        return fixed(d, 1) + QStringLiteral(" km");
    case LabMetric::energy:
    case LabMetric::mood:
    case LabMetric::stress:
        return fixed(d, 1);
    default:
        return whole(d);
    }
}

// The two wordings complement each other: a value equal to the threshold belongs to "or more", not
// to "under". The threshold is shown as `format` rounds it.
QString thresholdLabel(LabMetric m, bool atLeast, double v) {
    if (atLeast) return label(m) + QStringLiteral(" of ") + format(m, v) + QStringLiteral(" or more");
    return label(m) + QStringLiteral(" under ") + format(m, v);
}

} // namespace vitrel
