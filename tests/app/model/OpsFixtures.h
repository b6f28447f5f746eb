#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabFreeze.h"

#include <QString>

namespace vitrel::test {

// A Lab test about magnesium and HRV with a plan of 14 days each way.
inline LabExperiment labTest(const QString& id,
                             LabExperiment::Status status = LabExperiment::Status::running) {
    LabExperiment t;
    t.id = id;
    t.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
    t.metric = LabMetric::hrv;
    t.name = LabExperiment::defaultName(t.change, t.metric);
    t.mode = LabExperiment::Mode::fresh;
    t.start = QStringLiteral("2026-03-01");
    t.withoutDays = 14;
    t.withDays = 14;
    t.status = status;
    t.createdAt = QStringLiteral("2026-02-28T20:00:00Z");
    t.updatedAt = t.createdAt;
    return t;
}

// A frozen record of the test's present plan.
inline LabReceiptRecord labRecord(const LabExperiment& test, const QString& id, const QString& at) {
    LabReceiptRecord r;
    r.id = id;
    r.computedAt = at;
    r.planKey = LabFreeze::planKey(test);
    r.rule = QStringLiteral("Size from 0.5");
    return r;
}

inline LabReply labReply(const QString& id, LabReply::Kind kind, const QString& receiptHash, bool shown,
                         const QString& at) {
    LabReply r;
    r.id = id;
    r.kind = kind;
    r.model = QStringLiteral("Claude");
    r.cloud = true;
    r.prompt = QStringLiteral("lab-explain-3");
    r.receiptHash = receiptHash;
    r.reply = QStringLiteral("Reply ") + id;
    r.shown = shown;
    r.at = at;
    return r;
}

} // namespace vitrel::test
