#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// The vocabulary of every report: the numbers the desktop worked out (facts),
// chart series and their points, logged events, the actions a checklist may
// offer and the comparisons set up between facts. A model may cite a number
// only as a "{{fact_id}}" token naming one of these facts.
//
// JSON: keys are the field names; optional fields are left out when absent and
// read as absent when missing or null. A missing or null required key, or any
// present key of the wrong type, fails the record and whatever contains it.
namespace vitrel {

struct ReportFact {
    QString id; // the word a draft cites
    QString label;
    QString display; // already formatted for the person
    std::optional<double> value;
    QString unit; // empty when none
    qint64 precision = 0;
    QString source;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<qint64> samples;
    QString calc;                    // ends in a version word: "mean of nights v1"
    std::optional<QString> category; // data-gate names, comma-separated
    std::optional<QString> series;   // the series the fact sits on
    std::optional<QString> date;     // the day of that series it marks

    // "[id] label: display", for a prompt or a consent sheet.
    QString line() const;

    bool operator==(const ReportFact&) const = default;
    QJsonObject toJson() const;
    static std::optional<ReportFact> fromJson(const QJsonValue& value);
};

struct ReportPoint {
    QString date; // also the point's identity within its series
    std::optional<double> value;
    std::optional<double> x; // present on a paired series, drawn as a scatter
    std::optional<QString> group;

    bool operator==(const ReportPoint&) const = default;
    QJsonObject toJson() const;
    static std::optional<ReportPoint> fromJson(const QJsonValue& value);
};

struct ReportSeries {
    QString id;
    QString label;
    QString unit;
    QString format;                  // "hours", "clock", "share", "count", or a rounded whole
    std::vector<ReportPoint> points; // in day order
    std::optional<QString> currentFrom;
    std::optional<QString> previousTo;
    std::optional<double> bandLow;
    std::optional<double> bandHigh;
    std::optional<QString> category;
    std::optional<QString> xFormat;
    std::optional<QString> xLabel;
    std::optional<double> trendSlope; // value = trendIntercept + trendSlope * x
    std::optional<double> trendIntercept;
    std::optional<QString> source;
    std::optional<QString> aggregation;
    std::optional<QString> bandLabel;

    // The points of "current" (from currentFrom on), "previous" (up to
    // previousTo) or, for any other word, all of them.
    std::vector<ReportPoint> pointsIn(const QString& part) const;
    // "[id] label, n points from first to last", n counting points with a value.
    QString line() const;

    bool operator==(const ReportSeries&) const = default;
    QJsonObject toJson() const;
    static std::optional<ReportSeries> fromJson(const QJsonValue& value);
};

struct ReportEvent {
    QString date;
    std::optional<double> minute; // minutes after midnight of `date`
    QString kind;                 // "caffeine", "workout", "note" ...
    QString label;

    // "date#kind#minute#label", the minute in shortest form with a fraction
    // ("510.0"), -1.0 when absent.
    QString id() const;
    // The label, followed by the clock time when there is a minute.
    QString text() const;
    // The data-gate category of the kind; empty for kinds that belong to none.
    QString category() const;

    bool operator==(const ReportEvent&) const = default;
    QJsonObject toJson() const;
    static std::optional<ReportEvent> fromJson(const QJsonValue& value);
};

struct ReportAction {
    QString id;
    QString label;

    bool operator==(const ReportAction&) const = default;
    QJsonObject toJson() const;
    static std::optional<ReportAction> fromJson(const QJsonValue& value);
};

size_t qHash(const ReportAction& action, size_t seed = 0);

struct ReportPair {
    QString left; // fact ids
    QString right;
    QString delta;

    bool operator==(const ReportPair&) const = default;
    QJsonObject toJson() const;
    static std::optional<ReportPair> fromJson(const QJsonValue& value);
};

} // namespace vitrel
