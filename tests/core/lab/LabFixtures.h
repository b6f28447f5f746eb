/*
 * Builders for Lab values that tests can compare or write out and read back: a plan, a metric
 * result, a full result, a receipt around that result and a reply. fullReceipt takes its result
 * from fullResult, which takes its metrics from metricResult, so a changed number there shows up
 * in all three. The values are set by hand and not computed, so they need not agree with what the
 * engine would work out. Two small helpers turn JSON text into a value and an object into bytes.
 */
#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabReceiptRecord.h"
#include "lab/LabResult.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vitrel::test {

// A Lab test about magnesium and HRV with a plan of 14 days each way.
inline LabExperiment labTest(const QString& id,
                             LabExperiment::Status status = LabExperiment::Status::running) {
    LabExperiment t;
    t.id = id;
    t.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
    t.metric = LabMetric::hrv;
    // Built from the change and the metric, so both have to be set before this line.
    t.name = LabExperiment::defaultName(t.change, t.metric);
    t.mode = LabExperiment::Mode::fresh;
    t.start = QStringLiteral("2026-03-01");
    t.withoutDays = 14;
    t.withDays = 14;
    t.status = status;
    t.createdAt = QStringLiteral("2026-02-28T20:00:00Z");
    // Equal stamps make a test that has not been edited since it was created.
    t.updatedAt = t.createdAt;
    return t;
}

// Text that is not an array comes back as an object, and that includes text that does not parse:
// it gives an empty object, not an error. Check the text itself when a test meets an unexpected
// {}.
inline QJsonValue parsed(const char* text) {
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(text));
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

inline QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline LabMetricResult metricResult(LabMetric m, LabVerdict v, bool mixed = false) {
    // The values go in by position. The effect size is left out for tooFew, because a verdict
    // without enough days has no size to show; the other verdicts get 0.62.
    return {m,    12, 9,     41.5,
            47.0, v,  mixed, v == LabVerdict::tooFew ? std::nullopt : std::optional<double>(0.62)};
}

// A result with every part present: days in all four states, an also-watched
// metric, a rival, a line, the timing windows, a label holding a slash.
inline LabResult fullResult() {
    LabResult r;
    r.days = {{QStringLiteral("2026-03-01"), LabPart::without, LabDayState::counted(), 44.0},
              {QStringLiteral("2026-03-02"),
               LabPart::without,
               LabDayState::notCounted(QStringLiteral("Travel")),
               {}},
              {QStringLiteral("2026-03-03"), LabPart::gap, LabDayState::gap(), {}},
              {QStringLiteral("2026-03-04"), LabPart::with, LabDayState::counted(), 51.25},
              {QStringLiteral("2026-03-05"),
               LabPart::with,
               LabDayState::notCounted(QStringLiteral("Left out")),
               {}},
              {QStringLiteral("2026-03-06"), LabPart::with, LabDayState::toCome(), {}}};
    r.primary = metricResult(LabMetric::hrv, LabVerdict::moderate, true);
    r.also = {metricResult(LabMetric::deep, LabVerdict::tooFew)};
    // The numbers fit the counts below: 2 of 12 days without and 6 of 9 with had the tag, which
    // leaves 10 and 3.
    r.rivals = {{{LabChange::Kind::tag, QStringLiteral("custom:a/b"), QStringLiteral("a/b")}, 2, 6, 10, 3}};
    r.other = {{QStringLiteral("a/b"), 2, 6}};
    r.countedWithout = 12;
    r.countedWith = 9;
    r.plannedWithout = 14;
    r.plannedWith = 14;
    r.firstDay = QStringLiteral("2026-03-01");
    r.lastDay = QStringLiteral("2026-03-06");
    // Agrees with the counts above, as 12 and 9 are both short of the planned 14.
    r.isComplete = false;
    r.switchDay = QStringLiteral("2026-03-04");
    r.headline = QStringLiteral("HRV was higher on magnesium days");
    r.detail = QStringLiteral("Median 47 ms against 42 ms.");
    r.dataUsed = QStringLiteral("Nights from the phone");
    // The three closing numbers differ within each window, so two of them swapped would show in a
    // comparison.
    r.timing = std::vector<LabWindow>{
        {1, QStringLiteral("Next morning"), {1}, metricResult(LabMetric::hrv, LabVerdict::small), 1, 20, 0},
        {2, QStringLiteral("Two days on"), {1, 2}, metricResult(LabMetric::hrv, LabVerdict::none), 3, 15, 4}};
    return r;
}

inline LabReceiptRecord fullReceipt() {
    LabSource source{{{QStringLiteral("Watch"), 12}, {QStringLiteral("Ring"), 9}},
                     QStringLiteral("Watch"),
                     QStringLiteral("Ring")};
    // The plan key is a fixed text and not the form LabFreeze::planKey builds, so
    // LabFreeze::current would not pick this record for the plan from labTest.
    return {QStringLiteral("7BC2014A-E971-4305-84FB-8B5A8720CAB9"),
            LabReceiptRecord::currentSchema,
            QStringLiteral("2026-03-07T08:00:00Z"),
            QStringLiteral("2026-03-07T06:12:00Z"),
            QStringLiteral("fresh|2026-03-01|14|0|14"),
            fullResult(),
            source,
            QStringLiteral("Size from 0.5")};
}

// Only the kind varies. Two replies made here share one id, so a test that needs them apart by id
// has to set it.
inline LabReply reply(LabReply::Kind kind) {
    return {QStringLiteral("A1B2C3D4-0000-4000-8000-000000000001"),
            kind,
            QStringLiteral("Claude"),
            true,
            QStringLiteral("explain-v2"),
            QStringLiteral("af63dc4c8601ec8c"),
            QStringLiteral("Your HRV was higher."),
            true,
            QStringLiteral("2026-03-07T08:01:00Z")};
}

} // namespace vitrel::test
