/*
 * Maps measures to their stored names, display names and values on a corpus day. One constant
 * table holds both kinds of name and is indexed by the enum's numeric value, so a compile-time
 * check ties its rows to the enum order. Names are read by index, a stored name is turned back
 * into a measure by walking the same table, and values come from a switch because the day keeps
 * them in differently typed fields.
 */
#include "advisor/MetricID.h"

#include <iterator>

namespace vitrel {

namespace {

struct Row {
    MetricID id;
    const char16_t* raw;
    const char16_t* chip;
};

// U+2082 SUBSCRIPT TWO in the two chip names.
constexpr Row kRows[] = {
    {MetricID::vo2max, u"vo2max", u"VO\u2082max"},
    {MetricID::hrv, u"hrv", u"HRV"},
    {MetricID::restingHeartRate, u"restingHeartRate", u"Resting HR"},
    {MetricID::heartRate, u"heartRate", u"Heart rate"},
    {MetricID::sleep, u"sleep", u"Sleep"},
    {MetricID::deep, u"deep", u"Deep sleep"},
    {MetricID::rem, u"rem", u"REM"},
    {MetricID::steps, u"steps", u"Steps"},
    {MetricID::activeEnergy, u"activeEnergy", u"Active energy"},
    {MetricID::weight, u"weight", u"Weight"},
    {MetricID::bmi, u"bmi", u"BMI"},
    {MetricID::bodyFat, u"bodyFat", u"Body fat"},
    {MetricID::spo2, u"spo2", u"SpO\u2082"},
    {MetricID::temperature, u"temperature", u"Temperature"},
    {MetricID::foodKcal, u"foodKcal", u"Food"},
    {MetricID::protein, u"protein", u"Protein"},
};

// The length is tested as well as the order: a table with its last rows missing would still pass
// the loop.
constexpr bool inCaseOrder() {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<size_t>(kRows[i].id) != i) return false;
    return std::size(kRows) == 16;
}
static_assert(inCaseOrder(), "the rows follow the case order");

// There is no range check, so the measure must be a real enumerator; a number cast from elsewhere
// has to go through metricID by name instead.
const Row& row(MetricID m) {
    return kRows[static_cast<size_t>(m)];
}

// Widens whole-number fields to the common type; an absent value stays absent and does not become
// 0.
std::optional<double> real(const std::optional<qint64>& v) {
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
}

} // namespace

const std::array<MetricID, 16>& allMetricIDs() {
    static const std::array<MetricID, 16> all = [] {
        std::array<MetricID, 16> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = kRows[i].id;
        return a;
    }();
    return all;
}

QString rawValue(MetricID m) {
    return QString::fromUtf16(row(m).raw);
}

std::optional<MetricID> metricID(QStringView raw) {
    // Only stored names are compared, so the chip text "Resting HR" finds nothing while
    // "restingHeartRate" does.
    for (const Row& r : kRows)
        if (raw == QStringView(r.raw)) return r.id;
    return std::nullopt;
}

QString chipName(MetricID m) {
    return QString::fromUtf16(row(m).chip);
}

std::optional<double> value(MetricID m, const AdvisorDay& day) {
    switch (m) {
    case MetricID::vo2max:
        return day.vo2;
    case MetricID::hrv:
        return day.hrv;
    case MetricID::restingHeartRate:
        return day.restingHeartRate;
    case MetricID::heartRate:
        return day.heartRate;
    case MetricID::sleep:
        return day.sleepHours;
    case MetricID::deep:
        return real(day.deepMinutes);
    case MetricID::rem:
        return real(day.remMinutes);
    case MetricID::steps:
        return real(day.steps);
    case MetricID::activeEnergy:
        return day.activeEnergy;
    case MetricID::weight:
        return day.weight;
    case MetricID::bmi:
        return day.bmi;
    case MetricID::bodyFat:
        return day.bodyFat;
    case MetricID::spo2:
        return day.spo2;
    case MetricID::temperature:
        return day.temperature;
    case MetricID::foodKcal:
        // Two things can be absent here, the day's nutrition as a whole or this one figure in it,
        // and both give no value.
        return day.nutrition ? day.nutrition->kcal : std::nullopt;
    case MetricID::protein:
        return day.nutrition ? day.nutrition->protein : std::nullopt;
    }
    // Reached only by a number that is no enumerator. Without a default label, compilers can warn
    // when a new measure has no case.
    return std::nullopt;
}

} // namespace vitrel
