/*
 * Works out edits to a list of tests that the caller holds: storing one test, adding a receipt
 * record, taking in tests from another list and finding a reply to show again. Nothing is kept
 * between calls. Ids decide what counts as the same test, receipt or reply; the plan key and the
 * receipt hash tie a record or a reply to what it was made for.
 */
#include "app/model/LabEdits.h"

#include "lab/LabFreeze.h"

#include <algorithm>
#include <set>

namespace vitrel::LabEdits {

namespace {

// The given items first, then the stored ones whose id they lack, in time
// order (stable, so equal stamps keep that order).
template <typename T, typename Stamp>
std::vector<T> united(const std::vector<T>& given, const std::vector<T>& stored, Stamp stamp) {
    std::vector<T> out = given;
    std::set<QString> ids;
    for (const T& item : given)
        ids.insert(item.id);
    // Only the given ids are looked up, so on a shared id the given copy wins and the stored one
    // is dropped.
    for (const T& item : stored)
        if (!ids.contains(item.id)) out.push_back(item);
    std::stable_sort(out.begin(), out.end(), [&](const T& a, const T& b) { return stamp(a) < stamp(b); });
    return out;
}

} // namespace

QString previewKey(const QString& today, const LabChange& change) {
    return today + QLatin1Char('#') + rawValue(change.kind) + QLatin1Char(':') + change.key;
}

LabExperiment saved(const LabExperiment& given, const LabExperiment* stored, const QString& now) {
    LabExperiment out = given;
    if (stored) {
        out.receipts = united(given.receipts, stored->receipts,
                              [](const LabReceiptRecord& r) -> const QString& { return r.computedAt; });
        out.replies =
            united(given.replies, stored->replies, [](const LabReply& r) -> const QString& { return r.at; });
    }
    out.updatedAt = now;
    return out;
}

void putFirst(std::vector<LabExperiment>& tests, LabExperiment test) {
    // The old copies go first: after the insert this would erase the new test too.
    std::erase_if(tests, [&](const LabExperiment& t) { return t.id == test.id; });
    tests.insert(tests.begin(), std::move(test));
}

bool attach(std::vector<LabExperiment>& tests, const LabReceiptRecord& record, const QString& id,
            bool rerun) {
    const auto it =
        std::find_if(tests.begin(), tests.end(), [&](const LabExperiment& t) { return t.id == id; });
    if (it == tests.end()) return false;
    // Checked before `rerun`, so not even a rerun adds a record made for another plan.
    if (LabFreeze::planKey(*it) != record.planKey) return false;
    if (!rerun && LabFreeze::current(*it)) return false;
    it->receipts.push_back(record);
    return true;
}

void merge(std::vector<LabExperiment>& tests, const std::vector<LabExperiment>& incoming) {
    // Deleted tests in the list count as well, so an incoming copy does not bring one back.
    std::set<QString> ids;
    for (const LabExperiment& t : tests)
        ids.insert(t.id);
    for (const LabExperiment& t : incoming) {
        if (t.deleted || ids.contains(t.id)) continue;
        ids.insert(t.id);
        tests.push_back(t);
    }
}

std::optional<LabReply> savedReply(const LabExperiment& test, LabReply::Kind kind, const QString& receipt) {
    const QString hash = LabFreeze::hash(receipt);
    for (auto it = test.replies.rbegin(); it != test.replies.rend(); ++it)
        if (it->kind == kind && it->shown && it->receiptHash == hash) return *it;
    return std::nullopt;
}

QString userMessage(const QString& user, const QString& question) {
    return QStringLiteral("Health data:\n") + user + QStringLiteral("\n\nQuestion: ") + question;
}

} // namespace vitrel::LabEdits
