#pragma once

#include "common/Result.h"
#include "lab/LabChange.h"
#include "lab/LabMetric.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The records a Lab result is made of. They are stored inside lab.json (in a
// test's frozen receipts), so their keys are a file format.
namespace vitrel {

namespace LabEngine {
// The least number of values a side needs before a comparison gives a size.
inline constexpr qint64 minimumPerSide = 5;
} // namespace LabEngine

// The side a day of a test belongs to.
enum class LabPart { without, gap, with };
QString rawValue(LabPart p);
std::optional<LabPart> labPart(QStringView raw);

// Whether and why a day counts. Stored in a one-key form:
// {"counted":{}}, {"notCounted":{"_0":"Left out"}}, {"toCome":{}}, {"gap":{}}.
struct LabDayState {
    enum class Case { counted, notCounted, toCome, gap };
    Case state = Case::counted;
    QString reason; // only for notCounted; shown to the person unchanged

    static LabDayState counted() { return {Case::counted, {}}; }
    static LabDayState notCounted(QString reason) { return {Case::notCounted, std::move(reason)}; }
    static LabDayState toCome() { return {Case::toCome, {}}; }
    static LabDayState gap() { return {Case::gap, {}}; }

    QJsonObject toJson() const;
    static Result<LabDayState> fromJson(const QJsonValue& value);
    bool operator==(const LabDayState&) const = default;
};

struct LabDay {
    QString date; // "yyyy-MM-dd"
    LabPart part = LabPart::without;
    LabDayState state;
    std::optional<double> value; // the watched number, on counted days that have one

    const QString& id() const { return date; }
    QJsonObject toJson() const;
    static Result<LabDay> fromJson(const QJsonValue& value);
    bool operator==(const LabDay&) const = default;
};

// In order of strength.
enum class LabVerdict { tooFew, none, small, moderate, clear };
QString rawValue(LabVerdict v);
std::optional<LabVerdict> labVerdict(QStringView raw);

// The comparison of one metric between the two sides.
struct LabMetricResult {
    LabMetric metric = LabMetric::deep;
    qint64 nWithout = 0;
    qint64 nWith = 0;
    std::optional<double> medianWithout;
    std::optional<double> medianWith;
    LabVerdict verdict = LabVerdict::tooFew;
    bool mixed = false;         // the halves of the test pointed different ways
    std::optional<double> size; // absent exactly when the verdict is tooFew

    QString id() const { return rawValue(metric); }
    // With minus without, whenever both medians are there.
    std::optional<double> difference() const;
    // The verdict in words: "Not enough days", "No clear link", "Small · mixed" ...
    QString strength() const;

    QJsonObject toJson() const;
    static Result<LabMetricResult> fromJson(const QJsonValue& value);
    bool operator==(const LabMetricResult&) const = default;
};

// Another logged change that differs between the sides, with counted days.
struct LabRival {
    LabChange change;
    qint64 without = 0;       // counted without days on which it was logged
    qint64 with = 0;          // counted with days on which it was logged
    qint64 remainWithout = 0; // counted without days on which it was not
    qint64 remainWith = 0;

    QString id() const { return change.id(); }
    // The shorter side if this rival's days were left out.
    qint64 shorterIfLeftOut() const { return std::min(remainWithout, remainWith); }
    bool canLeaveOut() const { return shorterIfLeftOut() >= LabEngine::minimumPerSide; }

    QJsonObject toJson() const;
    static Result<LabRival> fromJson(const QJsonValue& value);
    bool operator==(const LabRival&) const = default;
};

struct LabOtherLine {
    QString label;
    qint64 without = 0;
    qint64 with = 0;

    const QString& id() const { return label; }
    QJsonObject toJson() const;
    static Result<LabOtherLine> fromJson(const QJsonValue& value);
    bool operator==(const LabOtherLine&) const = default;
};

// One timing window: the comparison read at given day offsets after each counted day.
struct LabWindow {
    qint64 index = 1; // 1, 2 or 3
    QString title;
    std::vector<qint64> offsets;
    LabMetricResult result;
    qint64 missing = 0;         // counted days left out for want of a value
    qint64 sharedWithFirst = 0; // window 1: its reading days; others: those shared with window 1
    qint64 between = 0;         // other logged things between a counted day and its last reading

    qint64 id() const { return index; }
    QJsonObject toJson() const;
    static Result<LabWindow> fromJson(const QJsonValue& value);
    bool operator==(const LabWindow&) const = default;
};

// The result of a test.
struct LabResult {
    std::vector<LabDay> days; // the plan's days in calendar order
    LabMetricResult primary;
    std::vector<LabMetricResult> also; // in the test's order
    std::vector<LabRival> rivals;      // at most five
    std::vector<LabOtherLine> other;   // one line per rival
    qint64 countedWithout = 0;
    qint64 countedWith = 0;
    qint64 plannedWithout = 0;
    qint64 plannedWith = 0;
    QString firstDay;
    QString lastDay;
    bool isComplete = false;
    std::optional<QString> switchDay; // the first with day, when the plan has one
    QString headline;
    QString detail;
    QString dataUsed;
    std::optional<std::vector<LabWindow>> timing;

    // "Day 5 of 28": where today falls in the plan.
    QString dayLine(const QString& today) const;
    // "9 of 12 days counted so far".
    QString countedLine() const;

    QJsonObject toJson() const;
    static Result<LabResult> fromJson(const QJsonValue& value);
    bool operator==(const LabResult&) const = default;
};

} // namespace vitrel
