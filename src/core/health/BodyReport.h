#pragma once

#include "health/HealthRows.h"
#include "health/MetricPoint.h"
#include "health/PersonProfile.h"
#include "phone/PhoneLibrary.h"

#include <QJsonValue>
#include <QString>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace vitrel {

// One day of body measures: the working record of the report.
struct BodyPoint {
    QString date;
    std::optional<double> weight; // kg
    std::optional<double> fat;    // body fat, percent
    std::optional<double> lean;   // lean mass, kg
    std::optional<double> bmi;    // as the phone stored it, never computed here
    bool operator==(const BodyPoint&) const = default;
};

// The body-composition reading behind the BMI page: the latest weight with BMI,
// body fat, lean mass, FFMI and waist-to-height, the signals BMI cannot show,
// and a paragraph on what the BMI means next to them. Kilograms, metres, percent.
struct BodyReport {
    // The colour class of a band; Ok and Low mark a signal that needs attention.
    enum class Tone { Under, Good, Ok, Low };
    // "under", "good", "ok", "low".
    static QString rawValue(Tone tone);

    // One band of a scale: the values from the previous band's `to` (inclusive)
    // up to its own `to` (exclusive); the last band of a list reaches +inf.
    struct Band {
        double to = std::numeric_limits<double>::infinity();
        QString label;
        Tone tone = Tone::Good;
        bool operator==(const Band&) const = default;
    };

    struct Range {
        double lower = 0;
        double upper = 0;
        bool operator==(const Range&) const = default;
    };

    struct Signal {
        QString id; // "whtr", "bodyFat" or "ffmi"
        QString label;
        double value = 0;
        QString unit;
        qint64 decimals = 0;
        Range scale; // what the page draws the bands over
        std::vector<Band> bands;
        QString verdict; // the label of the value's band
        Tone tone = Tone::Good;
        QString note;
        bool derived = false; // computed here from other measures rather than measured
        bool operator==(const Signal&) const = default;
    };

    // Distance to the healthy BMI band: direction "in", "over" or "under", the
    // BMI points to go, and the kilograms to the nearest target one tenth inside
    // the band (negative: weight to gain).
    struct ToHealthy {
        QString direction;
        double points = 0;
        std::optional<double> kg;
        bool operator==(const ToHealthy&) const = default;
    };

    double weight = 0;
    std::optional<double> bodyFat;
    std::optional<double> fatMass;
    std::optional<double> leanMass;
    std::optional<double> heightM;
    std::optional<double> bmi;
    std::optional<double> ffmi;
    std::optional<double> whtr;
    std::optional<double> startBmi;    // absent with a single weighed day
    std::optional<double> startWeight; // absent with a single weighed day
    std::vector<Signal> signals;       // waist-to-height, body fat, FFMI, each when it can be made
    QString meaning;
    std::vector<MetricPoint> bmiSeries;
    std::vector<MetricPoint> leanSeries;

    bool operator==(const BodyReport&) const = default;

    // Nothing without day rows or without a weighed day.
    static std::optional<BodyReport> make(const PhoneLibrary& library, const PersonProfile& profile);
    static std::optional<BodyReport> make(const std::vector<DayRow>& rows, const PersonProfile& profile);

    // The signals of a report whose numbers are set.
    static std::vector<Signal> signalsFor(const BodyReport& report, const PersonProfile& profile);
    // The paragraph on the BMI, given the first and last days with weight and fat.
    static QString meaningFor(const BodyReport& report, const std::optional<BodyPoint>& firstFat,
                              const std::optional<BodyPoint>& lastFat);

    // The first band whose `to` is above the value, else (NaN included) the last.
    static const Band& band(double value, const std::vector<Band>& bands);

    static const std::vector<Band>& bmiBands();
    static Range scale() { return {16, 36}; }

    ToHealthy toHealthy() const;

    // A number, true/false as 1/0, or an object's "avg" (when it has that
    // member) else its "value"; texts are never parsed.
    static std::optional<double> number(const QJsonValue& value);
};

} // namespace vitrel
