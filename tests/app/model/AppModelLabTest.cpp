/*
 * Drives the Lab side of AppModel through its public calls and checks three outcomes: what the
 * model holds in memory, what a fresh read of the Lab file returns, and what reached the scripted
 * advisor. Work that the model finishes later, such as attaching a receipt or raising the consent
 * sheet, shows only after settle() has let the event loop run. A request that waits for consent is
 * therefore kept as a task, answered through confirmPending() or cancelPending(), and only then
 * awaited. Keyring entries and consents are set up before the request that depends on them.
 */
#include "ModelFixture.h"
#include "OpsFixtures.h"

#include "app/model/LabEdits.h"
#include "lab/LabFreeze.h"
#include "lab/LabStore.h"
#include "stores/CloudConsent.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace vitrel::test {
namespace {

// Reads the file through a LabStore of its own, so a comparison with labExperiments() shows that a
// change was written and not only held in memory.
std::vector<LabExperiment> stored(const AppModel& model) {
    return LabStore(model.filePath(LabStore::fileName), systemClock()).load().tests;
}

class AppModelLab : public ModelFixture {
protected:
    // Model replies recorded as they were asked for.
    QStringList asked;

    void SetUp() override {
        answer = [this](AdvisorRequest r, AdvisorModelKind k,
                        std::optional<QString> key) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            // Each entry is the model's storage id, the key or "-", a line break and the user
            // text. Sending "q" to a keyed cloud model gives "anthropic key=sk-test" on the first
            // line. The system text is not recorded.
            asked << k.storageID() + QStringLiteral(" key=") + key.value_or(QStringLiteral("-")) +
                         QStringLiteral("\n") + r.user;
            co_return AdvisorAnswer{QStringLiteral("It went up."), r.user, r.user};
        };
    }
};

TEST_F(AppModelLab, AFinishedTestIsFrozenOnceWhileTwoViewsAsk) {
    AppModel& m = make();
    m.saveLab(labTest(QStringLiteral("E1"), LabExperiment::Status::ended));
    // A copy taken before any record exists. It is used again below as the stale copy, so it must
    // not be refreshed.
    const LabExperiment test = m.labExperiments().front();

    // Two views ask in one pass: both get the live result, one record is made.
    const LabResult first = m.labResult(test, now);
    const LabResult second = m.labResult(test, now);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(m.labExperiments().front().receipts.empty()); // attached on a later pass
    settle(5);
    ASSERT_EQ(m.labExperiments().front().receipts.size(), 1u);
    const LabReceiptRecord record = m.labExperiments().front().receipts.front();
    // The key is computed from the old copy, which works because attaching a record leaves the
    // plan itself unchanged.
    EXPECT_EQ(record.planKey, LabFreeze::planKey(test));
    EXPECT_EQ(record.computedAt, QStringLiteral("2026-12-14T09:30:00Z"));
    EXPECT_EQ(stored(m).front().receipts.size(), 1u);

    // From now on the frozen result answers, and no second record comes.
    EXPECT_EQ(m.labResult(m.labExperiments().front(), now), record.result);
    // This copy has no receipts, so looking at the argument alone would freeze the result a second
    // time. The count below stays at one only if the stored experiment is consulted.
    m.labResult(test, now); // a view still holding the copy without the record
    settle(5);
    EXPECT_EQ(m.labExperiments().front().receipts.size(), 1u);

    // Run again adds a further record for the same plan.
    m.rerunLab(QStringLiteral("E1"));
    // No settle() here: a rerun has its record in place when the call returns, unlike the first
    // freeze.
    EXPECT_EQ(m.labExperiments().front().receipts.size(), 2u);
    m.rerunLab(QStringLiteral("nope"));
    EXPECT_EQ(stored(m).front().receipts.size(), 2u);
}

TEST_F(AppModelLab, ARecordForAPlanEditedBeforeItsAttachIsDropped) {
    AppModel& m = make();
    m.saveLab(labTest(QStringLiteral("E1"), LabExperiment::Status::ended));
    m.labResult(m.labExperiments().front(), now);
    LabExperiment edited = m.labExperiments().front();
    edited.withDays = 21;
    // The edit has to land before settle(), while the record asked for above is still waiting.
    // Once attached, the record would belong to the old plan and the case would not be tested.
    m.saveLab(edited);
    settle(5);
    EXPECT_TRUE(m.labExperiments().front().receipts.empty());
    EXPECT_EQ(m.labExperiments().front().withDays, 21);
}

TEST_F(AppModelLab, EditsSaveTheWholeList) {
    AppModel& m = make();
    QSignalSpy changed(&m, &AppModel::labExperimentsChanged);
    m.saveLab(labTest(QStringLiteral("E1")));
    m.saveLab(labTest(QStringLiteral("E2")));
    EXPECT_EQ(m.labExperiments().front().id, QStringLiteral("E2"));
    EXPECT_EQ(m.labExperiments().front().updatedAt, QStringLiteral("2026-12-14T09:30:00Z"));
    m.saveLab(labTest(QStringLiteral("E1"))); // moves to the front
    EXPECT_EQ(m.labExperiments().front().id, QStringLiteral("E1"));

    // E2 is second in the list at this point, so the reply has to find its experiment by id and
    // not by position.
    m.saveLabReply(labReply(QStringLiteral("P1"), LabReply::Kind::explain, QStringLiteral("h"), true,
                            QStringLiteral("2026-12-14T09:31:00Z")),
                   QStringLiteral("E2"));
    // An unknown id must not fall back to another experiment: E2 still has one reply when the file
    // is read below.
    m.saveLabReply(labReply(QStringLiteral("P2"), LabReply::Kind::explain, QStringLiteral("h"), true,
                            QStringLiteral("2026-12-14T09:31:00Z")),
                   QStringLiteral("nope"));
    m.deleteLab(QStringLiteral("E1"));
    const std::vector<LabExperiment> onDisk = stored(m);
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk.front().id, QStringLiteral("E2"));
    EXPECT_EQ(onDisk.front().replies.size(), 1u);
    EXPECT_EQ(onDisk, m.labExperiments());

    // A merge that adds nothing still writes the file.
    QFile::remove(m.filePath(LabStore::fileName));
    LabExperiment gone = labTest(QStringLiteral("E3"));
    gone.deleted = true;
    // E2 is already known and E3 arrives deleted, so the list stays at one. The file was removed
    // first, so its presence afterwards can only come from this call.
    m.mergeLab({labTest(QStringLiteral("E2")), gone});
    EXPECT_TRUE(QFile::exists(m.filePath(LabStore::fileName)));
    EXPECT_EQ(m.labExperiments().size(), 1u);
    // Three saves, one reply to a known id and one deletion make five. The bound is open upwards,
    // so the unknown reply and the merge may signal or not.
    EXPECT_GE(changed.count(), 5);
}

TEST_F(AppModelLab, OnDeviceAndLocalModelsAnswerWithoutConsent) {
    AppModel& m = make();
    m.setModel(AdvisorModelKind::ollama(QStringLiteral("llama3.1:8b")));
    const auto reply =
        QCoro::waitFor(m.completeLab(QStringLiteral("[m.with] HRV: 47"), QStringLiteral("sys"),
                                     QStringLiteral("Explain"), std::nullopt, QStringLiteral("Why?")));
    EXPECT_EQ(reply, QStringLiteral("It went up."));
    ASSERT_EQ(asked.size(), 1);
    // The user text is built from the data and the last argument; the title "Explain" is not part
    // of it.
    EXPECT_EQ(asked[0],
              QStringLiteral("ollama:llama3.1:8b key=-\nHealth data:\n[m.with] HRV: 47\n\nQuestion: Why?"));
    EXPECT_FALSE(m.pending());
}

TEST_F(AppModelLab, ACloudModelWithoutAKeyGetsNothingAndAsksNothing) {
    AppModel& m = make();
    m.setModel(AdvisorModelKind::anthropic());
    const auto reply =
        QCoro::waitFor(m.completeLab(QStringLiteral("data"), QStringLiteral("sys"), QStringLiteral("Explain"),
                                     std::nullopt, QStringLiteral("Why?")));
    EXPECT_FALSE(reply);
    // The missing key ends the request before the advisor is called and before a sheet is raised,
    // so the person is not asked to approve something that cannot be sent.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(m.pending());
    EXPECT_FALSE(QCoro::waitFor(m.labModelReady()));
}

TEST_F(AppModelLab, TheConsentSheetShowsExactlyWhatIsSent) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    AppModel& m = make();
    m.setModel(AdvisorModelKind::anthropic());
    EXPECT_TRUE(QCoro::waitFor(m.labModelReady()));

    // Not awaited yet: the task finishes only once the sheet is answered, so waiting here would
    // block for good.
    auto task = m.completeLab(QStringLiteral("[m.with] HRV: 47"), QStringLiteral("sys"),
                              QStringLiteral("Explain"), QStringLiteral("lab-notes"), QStringLiteral("Why?"));
    settle(5);
    ASSERT_TRUE(m.pending());
    // A copy, because the payload is compared with what was sent after the sheet has been
    // answered.
    const AppModel::PendingSend pending = *m.pending();
    EXPECT_EQ(pending.question, QStringLiteral("Explain"));
    EXPECT_EQ(pending.provider, QStringLiteral("anthropic"));
    EXPECT_EQ(pending.context.chip, QStringLiteral("Lab"));
    EXPECT_EQ(pending.payload, QStringLiteral("Health data:\n[m.with] HRV: 47\n\nQuestion: Why?"));
    EXPECT_FALSE(pending.report);
    ASSERT_TRUE(pending.lab);
    // The extra consent is kept per provider: "lab-notes" and "anthropic" join to
    // "lab-notes.anthropic", so a yes for one provider does not cover another.
    EXPECT_EQ(pending.lab->extraKey, QStringLiteral("lab-notes.anthropic"));

    // A model switch while the sheet is up does not change who gets the data.
    m.setModel(AdvisorModelKind::openai());
    m.confirmPending();
    EXPECT_EQ(QCoro::waitFor(task), QStringLiteral("It went up."));
    ASSERT_EQ(asked.size(), 1);
    // What left is exactly what the sheet showed.
    EXPECT_EQ(asked[0], QStringLiteral("anthropic key=sk-test\n") + pending.payload);
    // One confirmation stores both consents, the provider's and the extra one.
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("anthropic")));
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("lab-notes.anthropic")));
}

TEST_F(AppModelLab, AnExtraConsentIsAskedUntilItIsGivenAndCancelGivesNothing) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    CloudConsent::allow(*settings, QStringLiteral("anthropic"));
    AppModel& m = make();
    m.setModel(AdvisorModelKind::anthropic());

    // The provider alone is allowed: no sheet without the extra key.
    EXPECT_EQ(QCoro::waitFor(m.completeLab(QStringLiteral("d"), QStringLiteral("s"), QStringLiteral("t"),
                                           std::nullopt, QStringLiteral("q"))),
              QStringLiteral("It went up."));
    EXPECT_FALSE(m.pending());

    // Same provider, already allowed; only the extra key differs from the call above, so it alone
    // brings up the sheet.
    auto task = m.completeLab(QStringLiteral("d"), QStringLiteral("s"), QStringLiteral("t"),
                              QStringLiteral("lab-notes"), QStringLiteral("q"));
    settle(5);
    ASSERT_TRUE(m.pending());
    m.cancelPending();
    EXPECT_FALSE(QCoro::waitFor(task));
    // Still the one request from the first call: the cancelled one never reached the advisor.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(CloudConsent::allows(*settings, QStringLiteral("lab-notes.anthropic")));
}

TEST_F(AppModelLab, AModelErrorGivesNothing) {
    answer = [](AdvisorRequest, AdvisorModelKind,
                std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        co_return AdvisorError(QStringLiteral("Ollama is not running."));
    };
    AppModel& m = make();
    m.setModel(AdvisorModelKind::ollama(QStringLiteral("llama3.1:8b")));
    // The error's text is not handed on; the caller sees an empty result, just as after a refused
    // consent.
    EXPECT_FALSE(QCoro::waitFor(m.runLab(QStringLiteral("d"), QStringLiteral("s"), QStringLiteral("q"))));
}

TEST_F(AppModelLab, ReadinessFollowsTheChosenModel) {
    AppModel& m = make();
    m.setModel(AdvisorModelKind::apple());
    m.setAppleNote(QStringLiteral("Apple Intelligence is not available on this computer."));
    EXPECT_FALSE(QCoro::waitFor(m.labModelReady()));
    m.setAppleNote(std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(m.labModelReady()));
    // An empty model name is not ready even when the server has no problem to report. Both
    // conditions are needed, as the last check shows from the other side with a named model and a
    // note.
    m.setModel(AdvisorModelKind::ollama(QString()));
    m.setOllamaNote(std::nullopt);
    EXPECT_FALSE(QCoro::waitFor(m.labModelReady()));
    m.setModel(AdvisorModelKind::ollama(QStringLiteral("qwen")));
    EXPECT_TRUE(QCoro::waitFor(m.labModelReady()));
    m.setOllamaNote(QStringLiteral("Ollama is not running."));
    EXPECT_FALSE(QCoro::waitFor(m.labModelReady()));
}

TEST_F(AppModelLab, ReceiptTextAndSavedReplyMatchByHash) {
    AppModel& m = make();
    m.saveLab(labTest(QStringLiteral("E1")));
    const LabExperiment test = m.labExperiments().front();
    const LabResult result = m.labResult(test, now);
    const QString receipt = m.labReceiptText(test, result, false);
    EXPECT_TRUE(receipt.contains(QStringLiteral("[")));
    m.saveLabReply(labReply(QStringLiteral("P1"), LabReply::Kind::explain, LabFreeze::hash(receipt), true,
                            QStringLiteral("2026-12-14T09:31:00Z")),
                   QStringLiteral("E1"));
    // The lookup takes the receipt's text and matches it with the hash saved in the reply, so a
    // receipt that reads differently would not find P1. The experiment is fetched again because
    // the earlier copy predates the reply.
    EXPECT_EQ(m.savedLabReply(m.labExperiments().front(), LabReply::Kind::explain, receipt)->id,
              QStringLiteral("P1"));
    EXPECT_FALSE(m.labRepeat(test)); // one try is no repeat
}

} // namespace
} // namespace vitrel::test
