/*
 * Builds lab receipt records and model replies for tests, with the fields a test varies as
 * parameters and the rest fixed.
 */
#pragma once

#include "core/lab/LabFixtures.h"
#include "lab/LabExperiment.h"
#include "lab/LabFreeze.h"

#include <QString>

namespace vitrel::test {

// A frozen record of the test's present plan.
inline LabReceiptRecord labRecord(const LabExperiment& test, const QString& id, const QString& at) {
    LabReceiptRecord r;
    r.id = id;
    r.computedAt = at;
    // Computed from the plan at this moment; changing the test afterwards does not change the
    // record's key.
    r.planKey = LabFreeze::planKey(test);
    r.rule = QStringLiteral("Size from 0.5");
    return r;
}

// The hash is stored as given and checked against no record, so a caller can pair a reply with a
// matching receipt or with another one.
inline LabReply labReply(const QString& id, LabReply::Kind kind, const QString& receiptHash, bool shown,
                         const QString& at) {
    LabReply r;
    r.id = id;
    r.kind = kind;
    r.model = QStringLiteral("Claude");
    r.cloud = true;
    r.prompt = QStringLiteral("lab-explain-3");
    r.receiptHash = receiptHash;
    // Made from the id, so replies can be told apart by text: id "a" gives "Reply a".
    r.reply = QStringLiteral("Reply ") + id;
    r.shown = shown;
    r.at = at;
    return r;
}

} // namespace vitrel::test
