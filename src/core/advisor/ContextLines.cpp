/*
 * Writes days of the corpus as compact text lines: one day with its fields, the averages of
 * several days, or a note on which days a request carries. The group filter is applied where a
 * field is written, so a closed group leaves no trace in a day or weekly line. A missing value is
 * left out and not shown as zero. A line without any content is returned as nothing, which spares
 * the caller a bare date or heading.
 */
#include "advisor/ContextLines.h"

#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <cmath>
#include <functional>

namespace vitrel::ContextSelector {

namespace {

const QString kSep = QStringLiteral(" | ");

// No filter opens every group, whereas a filter that is present but empty closes them all.
bool open(const GroupFilter& groups, FieldGroup g) {
    return !groups || groups->count(g) > 0;
}

// Rounded half away from zero; a value beyond the integer range keeps one decimal.
QString rounded(double value) {
    if (auto n = roundedInt(value)) return QString::number(*n);
    return fixed(value, 1);
}

QString integer(qint64 n) {
    return QString::number(n);
}

std::optional<double> kcalOf(const AdvisorDay& d) {
    return d.nutrition ? d.nutrition->kcal : std::nullopt;
}

// Lifts a whole-number field to the type `average` works with and keeps an absent value absent.
std::optional<double> real(const std::optional<qint64>& v) {
    return v ? std::optional<double>(double(*v)) : std::nullopt;
}

using Field = std::function<std::optional<double>(const AdvisorDay&)>;

// Divides by the number of days that have the value, not by all days: 8, nothing and 6 give 7.
// When no day has it the result is empty, which also avoids a division by zero.
std::optional<double> average(const std::vector<AdvisorDay>& days, const Field& field) {
    double sum = 0;
    qint64 count = 0;
    for (const AdvisorDay& d : days) {
        if (auto v = field(d)) {
            sum += *v;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / double(count);
}

// For values where a decimal matters, such as hours of sleep: an average of 7.4 stays "7.4".
std::optional<QString> mean(const std::vector<AdvisorDay>& days, const Field& field) {
    if (auto m = average(days, field)) return format(*m);
    return std::nullopt;
}

// For large quantities such as steps, where 8123.4 is written "8123".
std::optional<QString> roundedMean(const std::vector<AdvisorDay>& days, const Field& field) {
    if (auto m = average(days, field)) return rounded(*m);
    return std::nullopt;
}

} // namespace

QString format(double value) {
    // The test is made on the value itself, not on its written form: 8.0 gives "8", but 6.96 is
    // not whole and gives "7.0". A whole value beyond the integer range falls through to the
    // decimal form.
    if (value == std::round(value)) {
        if (auto n = roundedInt(value)) return QString::number(*n);
    }
    return fixed(value, 1);
}

// The parts come in a fixed order and without separators, which are left to the caller. Several
// fields can share one group, and each is still tested for its own presence.
QStringList fieldParts(const AdvisorDay& d, const GroupFilter& groups) {
    QStringList p;
    if (open(groups, FieldGroup::sleep)) {
        if (d.sleepHours) p << QStringLiteral("Sleep ") + format(*d.sleepHours) + QStringLiteral("h");
        if (d.deepMinutes) p << QStringLiteral("Deep ") + integer(*d.deepMinutes) + QStringLiteral("m");
        if (d.remMinutes) p << QStringLiteral("REM ") + integer(*d.remMinutes) + QStringLiteral("m");
        if (d.coreMinutes) p << QStringLiteral("Core ") + integer(*d.coreMinutes) + QStringLiteral("m");
        if (d.awakeMinutes) p << QStringLiteral("Awake ") + integer(*d.awakeMinutes) + QStringLiteral("m");
    }
    if (open(groups, FieldGroup::hrv) && d.hrv) p << QStringLiteral("HRV ") + format(*d.hrv);
    if (open(groups, FieldGroup::heartRate)) {
        if (d.restingHeartRate) p << QStringLiteral("RHR ") + format(*d.restingHeartRate);
        if (d.heartRate) p << QStringLiteral("HR ") + format(*d.heartRate);
    }
    if (open(groups, FieldGroup::temperature) && d.temperature)
        p << QStringLiteral("Temp ") + format(*d.temperature);
    if (open(groups, FieldGroup::body)) {
        if (d.weight) p << QStringLiteral("Weight ") + format(*d.weight);
        if (d.bmi) p << QStringLiteral("BMI ") + format(*d.bmi);
        if (d.bodyFat) p << QStringLiteral("Fat ") + format(*d.bodyFat) + QStringLiteral("%");
    }
    if (open(groups, FieldGroup::activity)) {
        if (d.steps) p << QStringLiteral("Steps ") + integer(*d.steps);
        if (d.pushes) p << QStringLiteral("Pushes ") + integer(*d.pushes);
        if (d.activeEnergy)
            p << QStringLiteral("Active ") + rounded(*d.activeEnergy) + QStringLiteral("kcal");
        if (d.vo2) p << QStringLiteral("VO2 ") + format(*d.vo2);
        // A list that is present but empty is treated like a missing one, so the label does not
        // stand alone. Two entries read "Workouts: run(30min), swim(45min)".
        if (d.workouts && !d.workouts->empty()) {
            QStringList each;
            for (const AdvisorWorkout& w : *d.workouts)
                each << w.type + QStringLiteral("(") + integer(w.minutes) + QStringLiteral("min)");
            p << QStringLiteral("Workouts: ") + each.join(QStringLiteral(", "));
        }
    }
    // Blood pressure is already text and is passed on unformatted.
    if (open(groups, FieldGroup::bloodPressure) && d.bloodPressure)
        p << QStringLiteral("BP ") + *d.bloodPressure;
    if (open(groups, FieldGroup::oxygen) && d.spo2) p << QStringLiteral("SpO2 ") + format(*d.spo2);
    if (open(groups, FieldGroup::nutrition) && d.nutrition) {
        // Energy and protein are gathered first because a nutrition record may hold neither, and
        // then "Food " must not appear. With both, the part reads "Food 2100kcal P:120g".
        QStringList food;
        if (d.nutrition->kcal) food << rounded(*d.nutrition->kcal) + QStringLiteral("kcal");
        if (d.nutrition->protein)
            food << QStringLiteral("P:") + rounded(*d.nutrition->protein) + QStringLiteral("g");
        if (!food.isEmpty()) p << QStringLiteral("Food ") + food.join(QLatin1Char(' '));
    }
    return p;
}

std::optional<QString> dayLine(const AdvisorDay& day, const GroupFilter& groups) {
    const QStringList parts = fieldParts(day, groups);
    if (parts.isEmpty()) return std::nullopt;
    return day.date + kSep + parts.join(kSep);
}

std::optional<QString> weeklyLine(const std::vector<AdvisorDay>& days, const GroupFilter& groups) {
    if (days.empty()) return std::nullopt;
    QStringList p;
    // The average is computed before this call, so a closed group saves no work; it merely keeps
    // the value out of the line.
    auto add = [&](FieldGroup g, const char* head, const std::optional<QString>& value, const char* unit) {
        if (open(groups, g) && value) p << QLatin1String(head) + *value + QLatin1String(unit);
    };
    using D = const AdvisorDay&;
    // Each average has its own divisor: sleep may rest on five days and HRV on seven in the same
    // line.
    add(FieldGroup::sleep, "Sleep ", mean(days, [](D d) { return d.sleepHours; }), "h");
    add(FieldGroup::hrv, "HRV ", mean(days, [](D d) { return d.hrv; }), "");
    add(FieldGroup::heartRate, "RHR ", mean(days, [](D d) { return d.restingHeartRate; }), "");
    add(FieldGroup::heartRate, "HR ", mean(days, [](D d) { return d.heartRate; }), "");
    add(FieldGroup::activity, "Steps ", roundedMean(days, [](D d) { return real(d.steps); }), "");
    add(FieldGroup::activity, "Active ", roundedMean(days, [](D d) { return d.activeEnergy; }), "kcal");
    // `kcalOf` is needed because the nutrition record itself is optional, as well as the energy
    // within it.
    add(FieldGroup::nutrition, "Food ", roundedMean(days, kcalOf), "kcal");
    add(FieldGroup::body, "Weight ", mean(days, [](D d) { return d.weight; }), "");
    if (p.isEmpty()) return std::nullopt;
    return QStringLiteral("WEEK avg | ") + p.join(kSep);
}

QString spelled(const QString& day) {
    // A time after the first ten characters is ignored in the spelled form, but a text that cannot
    // be read is returned whole.
    const QStringList pieces = graphemePrefix(day, 10).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    std::vector<qint64> numbers;
    for (const QString& piece : pieces)
        if (auto n = parseInt64(piece)) numbers.push_back(*n);
    // A piece that is no number is missing from the list, so the count of three also proves that
    // each piece was readable. The month is checked here, before it is used to look up its name;
    // the day is not checked against the month's length.
    if (numbers.size() != 3 || numbers[1] < 1 || numbers[1] > 12) return day;
    // The pieces are written in reverse order, day first, and as numbers, so a day of "07" loses
    // its leading zero.
    return QString::number(numbers[2]) + QLatin1Char(' ') + monthAbbreviation(numbers[1]) +
           QLatin1Char(' ') + QString::number(numbers[0]);
}

std::optional<QString> coverageLine(const std::vector<AdvisorDay>& all,
                                    const std::vector<AdvisorDay>& slice) {
    if (all.empty() || slice.empty()) return std::nullopt;
    // The note appears when the corpus starts before the slice. A slice that begins on the first
    // day gives none, even if it ends early. Both lists must be in ascending date order, since
    // their first and last elements are taken as the range.
    if (!scalarLess(all.front().date, slice.front().date)) return std::nullopt;
    // The number of days is the number of entries in the corpus, so gaps between its first and
    // last date are not counted.
    return QStringLiteral("DATA ON THIS MAC: ") + spelled(all.front().date) + QStringLiteral(" to ") +
           spelled(all.back().date) + QStringLiteral(", ") + QString::number(all.size()) +
           QStringLiteral(" days. This request carries ") + spelled(slice.front().date) +
           QStringLiteral(" to ") + spelled(slice.back().date) +
           QStringLiteral(
               " only. If the answer needs older days, say they are on this Mac and suggest asking "
               "for a longer period, such as \"the last 6 months\" or \"all my history\".");
}

} // namespace vitrel::ContextSelector
