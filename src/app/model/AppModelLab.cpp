// The Lab's side of the app model: preview counts, live and frozen results,
// receipts, repeats, the edits of the Lab tests and the consented Lab sends.
#include "app/model/AppModel.h"
#include "app/model/DataGuard.h"
#include "app/model/BoardsOfTheData.h"

#include "app/model/LabEdits.h"
#include "common/Dates.h"
#include "common/Settings.h"
#include "lab/LabFreeze.h"
#include "lab/LabReceipt.h"
#include "stores/CloudConsent.h"

#include <QTimer>

#include <algorithm>

namespace vitrel {

namespace {

// Turns the Lab tests the model holds into previews, results and receipts, and writes each edit
// back through one path. Reads go from the boards' Lab days and log to the engine by way of two
// in-memory caches, and a frozen record on a test takes the place of the live result. Edits change
// a copy of the list, hand it to setLabExperiments and then call saveLabTests, so the write sees
// the new list. Sends to a model pass completeLab, which settles key and consent, before runLab
// makes the call. Both take a DataGuard and check it again after their waits, since the data or
// the test may go meanwhile.
const LabExperiment* findTest(const std::vector<LabExperiment>& tests, const QString& id) {
    const auto it =
        std::find_if(tests.begin(), tests.end(), [&](const LabExperiment& t) { return t.id == id; });
    return it == tests.end() ? nullptr : &*it;
}

} // namespace

// Counts are kept under a key made from today's day key and the change, so a new day gets a fresh
// count. The data counted are not part of the key: code that replaces the Lab days or the log has
// to empty this cache as well.
LabEngine::RecentCounts AppModel::labPreview(const LabChange& change) {
    const BoardCache& boards = this->boards();
    const QString today = LabEngine::dayKey(m_clock());
    const QString key = LabEdits::previewKey(today, change);
    if (const auto it = m_labPreviewCache.find(key); it != m_labPreviewCache.end()) return it->second;
    const LabEngine::RecentCounts counts =
        LabEngine::recentCounts(change, boards.labDays(), boards.labLog(), today);
    m_labPreviewCache.emplace(key, counts);
    return counts;
}

// One result is remembered per test id, and it is reused only if both the day and the whole test
// still match. A test evaluated on Monday and asked for on Tuesday, or edited under the same id,
// is worked out again.
LabResult AppModel::liveLabResult(const LabExperiment& experiment, const QDateTime& today) {
    const BoardCache& boards = this->boards();
    const QString day = LabEngine::dayKey(today);
    if (const auto it = m_labResultCache.find(experiment.id);
        it != m_labResultCache.end() && it->second.today == day && it->second.experiment == experiment)
        return it->second.result;
    LabResult result = LabEngine::evaluate(experiment, boards.labDays(), boards.labLog(), day);
    // Assignment replaces the outdated entry of this id; emplace would leave the old one in place
    // and each later call would miss.
    m_labResultCache[experiment.id] = LabResultMemo{experiment, day, result};
    return result;
}

// A frozen record wins outright, and `today` then plays no part. Otherwise the caller gets the
// live result at once, even when a freeze is queued here.
LabResult AppModel::labResult(const LabExperiment& experiment, const QDateTime& today) {
    if (const std::optional<LabReceiptRecord> frozen = LabFreeze::current(experiment)) return frozen->result;
    LabResult result = liveLabResult(experiment, today);
    // Only a result of the data as it is now is frozen: never one of the
    // stores not read yet, or of boards a worker is still replacing.
    if (LabFreeze::shouldFreeze(experiment, result) && !m_labFreezing.contains(experiment.id) &&
        boardsOfTheData(*this)) {
        // Marked before the timer is queued: if three views ask in one pass, the first queues the
        // freeze and the other two find the id here.
        m_labFreezing.insert(experiment.id);
        // Views ask while they draw: the record is attached on a later pass of
        // the event loop, never inside this call.
        QTimer::singleShot(0, this,
                           [this, record = labRecord(experiment, result), id = experiment.id,
                            guard = dataGuard().forTest(experiment.id)] {
                               // Cleared before the guard is checked, so a dropped freeze does not
                               // bar this id from being frozen later.
                               m_labFreezing.remove(id);
                               if (!guard.stillStands()) return; // forgotten or deleted meanwhile
                               attachLabRecord(record, id, false);
                           });
    }
    return result;
}

// labResult calls this before it queues its timer, so the night sources and the data's date are
// read along with the result and not on the later pass. With no update date in the corpus,
// dataUpTo stays empty.
LabReceiptRecord AppModel::labRecord(const LabExperiment& experiment, const LabResult& result) {
    const std::optional<LabSource> source =
        LabSource::make(experiment.metric, result, boards().labNightSources());
    std::optional<QString> dataUpTo;
    if (const std::optional<QDateTime> updated = m_listener->corpus().updatedDate())
        dataUpTo = utcStamp(*updated);
    return LabFreeze::record(experiment, result, source, dataUpTo, utcStamp(m_clock()));
}

// When LabEdits::attach reports false, the copy is thrown away and nothing is set or written.
void AppModel::attachLabRecord(const LabReceiptRecord& record, const QString& id, bool rerun) {
    std::vector<LabExperiment> next = m_labExperiments;
    if (!LabEdits::attach(next, record, id, rerun)) return;
    setLabExperiments(std::move(next));
    saveLabTests();
}

void AppModel::rerunLab(const QString& id) {
    const LabExperiment* stored = findTest(m_labExperiments, id);
    if (!stored) return;
    // Copied, because the pointer reaches into m_labExperiments and is good only until that list
    // is replaced.
    const LabExperiment experiment = *stored;
    // Without this, a second run on the same day would get the remembered result back, as id, day
    // and test all match. The live path is used next because labResult would return the frozen
    // one.
    m_labResultCache.erase(id);
    const LabResult result = liveLabResult(experiment, m_clock());
    attachLabRecord(labRecord(experiment, result), id, true);
}

QString AppModel::labReceiptText(const LabExperiment& experiment, const LabResult& result, bool countsOnly) {
    const ContextPack pack = m_model.pack();
    const std::optional<LabReceiptRecord> current = LabFreeze::current(experiment);
    std::optional<LabSource> source;
    if (current) {
        // A frozen record's source is taken even when it is empty; filling it from today's boards
        // would mix two states of the data in one receipt.
        source = current->source;
    } else {
        source = LabSource::make(experiment.metric, result, boards().labNightSources());
    }
    const QString rule = current ? current->rule : LabFreeze::rule(result.primary);
    std::optional<QString> repeatLine;
    if (const std::optional<LabRepeat::Group> group = labRepeat(experiment)) repeatLine = group->line;
    return LabReceipt::text(experiment, result, pack, countsOnly, source, rule, repeatLine);
}

std::optional<LabRepeat::Group> AppModel::labRepeat(const LabExperiment& experiment) {
    // Read once, so all tries in the group are judged at the same instant.
    const QDateTime now = m_clock();
    // A copy: working out a try's result may schedule a freeze, never change
    // the list while it is walked, but the list must not move under the walk.
    const std::vector<LabExperiment> all = m_labExperiments;
    return LabRepeat::group(
        experiment, all, [this, now](const LabExperiment& t) { return labResult(t, now); },
        [this](const LabExperiment& t, const LabResult& r) -> std::optional<QString> {
            if (const std::optional<LabReceiptRecord> current = LabFreeze::current(t))
                return current->source ? current->source->main() : std::nullopt;
            const std::optional<LabSource> source = LabSource::make(t.metric, r, boards().labNightSources());
            return source ? source->main() : std::nullopt;
        });
}

// Replies are appended without a check for duplicates, so saving the same one twice keeps two. An
// unknown id writes nothing.
void AppModel::saveLabReply(const LabReply& reply, const QString& id) {
    std::vector<LabExperiment> next = m_labExperiments;
    const auto it =
        std::find_if(next.begin(), next.end(), [&](const LabExperiment& t) { return t.id == id; });
    if (it == next.end()) return;
    it->replies.push_back(reply);
    setLabExperiments(std::move(next));
    saveLabTests();
}

void AppModel::saveLab(const LabExperiment& experiment) {
    // findTest gives null for a test not stored yet. Its pointer is used up here, before the list
    // is replaced below.
    LabExperiment out =
        LabEdits::saved(experiment, findTest(m_labExperiments, experiment.id), utcStamp(m_clock()));
    std::vector<LabExperiment> next = m_labExperiments;
    LabEdits::putFirst(next, std::move(out));
    setLabExperiments(std::move(next));
    saveLabTests();
}

// An unknown id removes nothing, but the list is still written, which also retries an earlier
// failed save.
void AppModel::deleteLab(const QString& id) {
    std::vector<LabExperiment> next = m_labExperiments;
    std::erase_if(next, [&](const LabExperiment& t) { return t.id == id; });
    setLabExperiments(std::move(next));
    saveLabTests();
    // A reading of the test waiting on the consent sheet goes with it, unasked.
    dropFallenConsent();
}

void AppModel::mergeLab(const std::vector<LabExperiment>& tests) {
    std::vector<LabExperiment> next = m_labExperiments;
    LabEdits::merge(next, tests);
    setLabExperiments(std::move(next));
    saveLabTests();
}

void AppModel::saveLabTests() {
    // A failed write keeps the change in memory; the next edit writes it again.
    const Result<void> saved = m_labStore->save(m_labExperiments);
    // A successful write clears the message, so a failure is shown no longer than until the next
    // good save.
    if (saved)
        setSaveMessage(std::nullopt);
    else
        setSaveMessage(QStringLiteral("Your Lab tests could not be saved: ") + saved.error());
}

std::optional<LabReply> AppModel::savedLabReply(const LabExperiment& experiment, LabReply::Kind kind,
                                                const QString& receipt) const {
    return LabEdits::savedReply(experiment, kind, receipt);
}

// Local kinds are judged by the notes already held, without a wait; the cloud kinds share the
// keyring lookup at the end.
QCoro::Task<bool> AppModel::labModelReady() {
    const AdvisorModelKind kind = m_model;
    switch (kind.kind()) {
    case AdvisorModelKind::Case::Apple:
        co_return !m_appleNote.has_value();
    case AdvisorModelKind::Case::Ollama:
        co_return !kind.ollamaName().isEmpty() && !m_ollamaNote.has_value();
    case AdvisorModelKind::Case::Anthropic:
    case AdvisorModelKind::Case::OpenAI:
    case AdvisorModelKind::Case::Gemini:
        break;
    }
    co_return co_await m_keychain->has(kind.keyAccount().value_or(QString()));
}

// An empty result covers a missing key, fallen data and a failed call alike, so the caller cannot
// tell them apart. The texts are taken by value because the coroutine outlives the call that
// started it.
QCoro::Task<std::optional<QString>> AppModel::completeLab(QString user, QString system, QString title,
                                                          std::optional<QString> extraConsent,
                                                          QString question, std::optional<DataGuard> guard) {
    // Taken before the first wait, so that a forget during the keyring lookup is noticed.
    const DataGuard standing = guard.value_or(dataGuard());
    if (!standing.stillStands()) co_return std::nullopt;
    // The model chosen now answers, even when the choice changes while the
    // consent sheet is up.
    const AdvisorModelKind kind = m_model;
    if (!kind.isCloud()) co_return co_await runLab(user, system, question, kind, standing);

    const QString provider = kind.keyAccount().value_or(QString());
    const bool hasKey = co_await m_keychain->has(provider);
    // Forgotten, or the test deleted, while the keyring answered: no sheet, no call.
    if (!hasKey || !standing.stillStands()) co_return std::nullopt;

    std::optional<QString> extraKey;
    // The extra consent is kept per provider: "x" with provider "p" is looked up as "x.p", so a
    // yes for one provider does not cover another. Both consents are needed to skip the sheet.
    if (extraConsent) extraKey = *extraConsent + QLatin1Char('.') + provider;
    const bool allowed = CloudConsent::allows(*m_settings, provider) &&
                         (!extraKey || CloudConsent::allows(*m_settings, *extraKey));
    if (allowed) co_return co_await runLab(user, system, question, kind, standing);

    PendingSend send;
    send.id = QUuid::createUuid();
    send.sessionID = QUuid::createUuid();
    send.question = title;
    send.context = SelectedContext{QStringLiteral("Lab"), user, {}};
    // The sheet shows the message exactly as it is sent, question included.
    send.payload = LabEdits::userMessage(user, question);
    send.provider = provider;
    // User text and question stay apart, as runLab joins them itself; given the joined payload, it
    // would add the question twice.
    send.lab = LabConsent{system, user, extraKey, question};
    send.report = false;
    send.model = kind;
    send.guard = standing;
    const ConsentWait<std::optional<QString>> wait = waitForLabConsent(std::move(send));
    co_return co_await wait;
}

QCoro::Task<std::optional<QString>> AppModel::runLab(QString user, QString system, QString question,
                                                     std::optional<AdvisorModelKind> model,
                                                     std::optional<DataGuard> guard) {
    const DataGuard standing = guard.value_or(dataGuard());
    if (!standing.stillStands()) co_return std::nullopt;
    const AdvisorModelKind kind = model.value_or(m_model);
    AdvisorRequest request;
    request.system = system;
    request.user = LabEdits::userMessage(user, question);
    std::optional<QString> key;
    if (kind.isCloud()) {
        key = co_await m_keychain->get(kind.keyAccount().value_or(QString()));
        // Nothing of forgotten data, or of a deleted test, goes out after the keyring.
        if (!standing.stillStands()) co_return std::nullopt;
    }
    // The guard travels with the call and is checked once more after it, so a reply that arrives
    // after the test was deleted is dropped.
    const AdvisorResult<AdvisorAnswer> answer =
        co_await callAnswer(std::move(request), kind, std::move(key), standing);
    if (!answer || !standing.stillStands()) co_return std::nullopt;
    co_return QString(answer->reply);
}

} // namespace vitrel
