#pragma once

#include "lab/LabChange.h"
#include "lab/LabExperiment.h"
#include "lab/LabReceiptRecord.h"

#include <QString>

#include <optional>
#include <vector>

// The edits the app model makes to its list of Lab tests, as pure functions
// over the list, so the rules hold the same for every caller.
namespace vitrel::LabEdits {

// The memo key of a preview: today, "#", the change's kind, ":" and its key.
QString previewKey(const QString& today, const LabChange& change);

// The test as it is to be stored: the given one stamped `now`, with the
// stored copy's receipts and replies that the given one lacks (a page may hold
// an older copy), each list ordered by its time stamp.
LabExperiment saved(const LabExperiment& given, const LabExperiment* stored, const QString& now);

// Puts the test at the front, in place of every stored test of its id.
void putFirst(std::vector<LabExperiment>& tests, LabExperiment test);

// Adds the record to the test of that id, unless the test's plan changed
// since the record was made or (without `rerun`) it already has a record for
// its plan. True when it was added.
bool attach(std::vector<LabExperiment>& tests, const LabReceiptRecord& record, const QString& id, bool rerun);

// Adds the tests whose ids are new and that are not deleted, in their order.
void merge(std::vector<LabExperiment>& tests, const std::vector<LabExperiment>& incoming);

// The last reply of that kind shown for exactly this receipt text.
std::optional<LabReply> savedReply(const LabExperiment& test, LabReply::Kind kind, const QString& receipt);

// The user message of a Lab request: the data and the question, exactly as
// sent and as the consent sheet shows it.
QString userMessage(const QString& user, const QString& question);

} // namespace vitrel::LabEdits
