// Report routine runs on the app model: the read accessors of the report
// pages, whether a model can write a report now, one run from the stored data
// to a stored report, the consent wait, "Run now" and the check after a sync.
#include "app/model/AppModel.h"
#include "app/model/DataGuard.h"
#include "app/model/BoardsOfTheData.h"

#include "common/Dates.h"
#include "common/Log.h"
#include "common/Settings.h"
#include "common/SignalWait.h"
#include "lab/LabEngine.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeInput.h"
#include "report/compute/ReportSources.h"
#include "report/records/ReportFinite.h"
#include "report/records/ReportVisual.h"
#include "report/runs/RoutineSchedule.h"
#include "stores/CloudConsent.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <utility>

namespace vitrel {

namespace {

// In the window's mode the boards come from a worker, and at start they are
// not built yet: a run waits for those of the data as it is now, never reading
// the empty ones. False when the model went, or after a minute without them.
QCoro::Task<bool> waitForBoardsOfTheData(QPointer<AppModel> model) {
    constexpr qint64 kLongest = 60'000;
    QElapsedTimer waited;
    waited.start();
    while (model && !boardsOfTheData(*model)) {
        const qint64 left = kLongest - waited.elapsed();
        if (left <= 0) co_return false;
        // Forget Everything, a sync or an import emits this more than once in
        // a pass; the wait ends once and survives the model going.
        co_await SignalWait(model.data(), &AppModel::boardInputsChanged, std::chrono::milliseconds(left));
    }
    co_return !model.isNull();
}

// What a send of a run whose data went gives: the model is not called.
QCoro::Task<AdvisorResult<QString>> refusedSend() {
    co_return AdvisorError(QStringLiteral("The data of this report are gone."));
}

} // namespace

void AppModel::loadReportBook() {
    ReportBook::Loaded loaded = ReportBook::load(m_reportsPath, m_clock);
    noteStoreProblem(loaded.error);
    m_reportBook = std::move(loaded.book);
}

void AppModel::setReportBook(ReportBook value) {
    if (m_reportBook == value) return;
    m_reportBook = std::move(value);
    const bool moved = followReadyReports();
    Q_EMIT reportBookChanged();
    if (moved) Q_EMIT readyReportsChanged();
}

std::optional<QString> AppModel::newestToOpen(const QString& routineID, const QString& waiting) const {
    // The book holds the newest runs first.
    for (const ReportRun& r : m_reportBook.runs) {
        if (r.routineID != routineID) continue;
        if (r.id == waiting) return r.seen || r.hidden ? std::nullopt : std::optional<QString>(r.id);
        // A run that shows no report (silent, hidden) stands in for nothing.
        if (!r.surfaces()) continue;
        return r.seen ? std::nullopt : std::optional<QString>(r.id);
    }
    return std::nullopt;
}

bool AppModel::followReadyReports() {
    // The mark names the report the routine's row and Home card open: a newer
    // run of the routine takes it over, and it goes once that run or a newer
    // one is opened (seen), or the runs are hidden or gone. Otherwise the row
    // would open an older report than the card shows, or say one waits after
    // a newer one was read.
    bool moved = false;
    for (auto it = m_readyReports.begin(); it != m_readyReports.end();) {
        const std::optional<QString> next = newestToOpen(it.key(), it.value());
        if (!next) {
            it = m_readyReports.erase(it);
            moved = true;
            continue;
        }
        if (*next != it.value()) {
            it.value() = *next;
            moved = true;
        }
        ++it;
    }
    return moved;
}

std::optional<QString> AppModel::readyReport(const QString& routineID) const {
    const auto it = m_readyReports.constFind(routineID);
    if (it == m_readyReports.constEnd()) return std::nullopt;
    return *it;
}

bool AppModel::showsRoutine(const QString& id) const {
    switch (m_place.kind()) {
    case Place::Kind::routines:
        return m_selectedRoutineID == id;
    case Place::Kind::report: {
        const std::optional<ReportRun> shown = run(m_place.reportID());
        return shown && shown->routineID == id;
    }
    default:
        return false;
    }
}

std::vector<ReportRoutine> AppModel::routines() const {
    std::vector<ReportRoutine> out;
    for (const ReportRoutine& r : m_reportBook.routines)
        if (!r.deleted) out.push_back(r);
    return out;
}

std::optional<ReportRoutine> AppModel::routine(const QString& id) const {
    for (const ReportRoutine& r : m_reportBook.routines)
        if (r.id == id) return r;
    return std::nullopt;
}

std::optional<ReportRun> AppModel::run(const QString& id) const {
    for (const ReportRun& r : m_reportBook.runs)
        if (r.id == id) return r;
    return std::nullopt;
}

std::vector<ReportRun> AppModel::runs(const QString& routineID) const {
    std::vector<ReportRun> out;
    for (const ReportRun& r : m_reportBook.runs)
        if (r.routineID == routineID) out.push_back(r);
    return out;
}

namespace {

// The problem of a model that needs no key; nothing for the cloud kinds.
// `onDevice`: whether this computer has an on-device model. Without one, the
// on-device kind only stands for "no model answers": the local server's state
// says why, and the on-device model is named nowhere.
std::optional<QString> localProblem(const AdvisorModelKind& kind, bool onDevice,
                                    const std::optional<QString>& appleNote,
                                    const std::optional<QString>& ollamaNote,
                                    const QStringList& ollamaModels) {
    if (kind.kind() == AdvisorModelKind::Case::Apple) {
        if (onDevice) return appleNote;
        return ollamaNote.value_or(QStringLiteral("Ollama is not running."));
    }
    if (kind.kind() != AdvisorModelKind::Case::Ollama) return std::nullopt;
    if (!kind.ollamaName().isEmpty() && !ollamaNote) {
        if (ollamaModels.contains(kind.ollamaName())) return std::nullopt;
        return kind.ollamaName() + QStringLiteral(" is not pulled in Ollama.");
    }
    return ollamaNote.value_or(QStringLiteral("Ollama is not running."));
}

} // namespace

QCoro::Task<std::optional<QString>> AppModel::reportModelProblem(AdvisorModelKind kind) {
    // One co_return at the end: g++ 12 loses the frame of a coroutine that
    // returns a text from more than one place.
    std::optional<QString> problem =
        localProblem(kind, onDeviceOffered(), m_appleNote, m_ollamaNote, m_ollamaModels);
    if (kind.isCloud()) {
        const bool hasKey = co_await m_keychain->has(kind.keyAccount().value_or(QString()));
        if (!hasKey)
            problem =
                QStringLiteral("Add an API key for ") + kind.menuTitle() + QStringLiteral(" in Settings.");
    }
    co_return problem;
}

ReportComposer::Send AppModel::reportSend(const AdvisorModelKind& model, const std::optional<QString>& key,
                                          const DataGuard& guard) const {
    const CompleteFunction complete = m_complete;
    const ModelServices services = m_services;
    return [complete, services, model, key,
            guard](AdvisorRequest request) -> QCoro::Task<AdvisorResult<QString>> {
        // Checked before every call, the repair included: a reply that came
        // after a forget or the routine's deletion is never followed by another call.
        if (!guard.stillStands()) return refusedSend();
        if (complete) return complete(std::move(request), model, key);
        return AdvisorClient::complete(std::move(request), model, key, services,
                                       [guard] { return guard.stillStands(); });
    };
}

QCoro::Task<std::optional<ReportRun>> AppModel::runRoutine(QString id, ReportTrigger trigger,
                                                           bool interactive) {
    const std::optional<ReportRoutine> found = routine(id);
    if (!found || found->deleted || m_runningRoutines.contains(id)) co_return std::nullopt;
    // A copy whose name is being typed, blank as it starts, runs under the
    // name it is shown by: its run, its sheet and its news are never nameless.
    ReportRoutine named = *found;
    named.name = named.shownName();
    const ReportRoutine routine = std::move(named);

    QPointer<AppModel> self(this);
    {
        QSet<QString> running = m_runningRoutines;
        running.insert(id);
        setRunningRoutines(std::move(running));
    }
    const auto release = qScopeGuard([self, id] {
        if (!self) return;
        QSet<QString> running = self->m_runningRoutines;
        running.remove(id);
        self->setRunningRoutines(std::move(running));
    });
    // Everything forgotten, or the routine deleted (or marked deleted), during
    // any wait below: nothing of the run is shown, asked, sent or kept, so
    // deleting a routine leaves none of its runs, whenever they end.
    const DataGuard guard = dataGuard().forRoutine(id);
    finishLoading();
    const bool ready = co_await waitForBoardsOfTheData(self);
    if (!ready || !guard.stillStands()) co_return std::nullopt;

    const QString today = LabEngine::dayKey(m_clock());
    const BoardCache& boards = this->boards();
    const PhoneDataPtr data = boards.data();
    static const PhoneData noData;
    const ReportSources sources =
        ReportSources::make(boards.health().nights, boards.labDays(), data ? *data : noData, boards.labLog());
    const ReportInput input = ReportCompute::input(routine, sources, today);
    const PhoneLibrary library = m_listener->library();

    const AdvisorModelKind model = routineModel(routine);

    std::optional<QString> problem = co_await reportModelProblem(model);
    if (!guard.stillStands()) co_return std::nullopt;
    if (!problem && model.isCloud()) {
        const QString provider = model.keyAccount().value_or(QString());
        if (!CloudConsent::allows(*m_settings, provider)) {
            const QString needsOK =
                model.menuTitle() +
                QStringLiteral(" needs your OK before facts are sent. Run it once with Run now.");
            if (!interactive) {
                problem = needsOK;
            } else {
                const bool allowed = co_await askReportConsent(routine, input, provider, library, model, guard);
                if (!guard.stillStands()) co_return std::nullopt;
                if (!allowed) problem = needsOK;
            }
        }
    }

    std::optional<ReportComposer::Send> send;
    if (!problem) {
        std::optional<QString> key;
        if (model.isCloud()) {
            key = co_await m_keychain->get(model.keyAccount().value_or(QString()));
            if (!guard.stillStands()) co_return std::nullopt;
        }
        send = reportSend(model, key, guard);
    }

    // From reading the memory to storing the run, one run at a time: two runs
    // that both started from the same memory would each store their own and
    // lose the other's shown keys and daily count.
    AsyncQueue::Turn turn = co_await m_reportQueue.next();
    if (!guard.stillStands()) co_return std::nullopt;

    const QString stamp = utcStamp(m_clock());
    const QString modelName = model.menuTitle();
    const RunnerFunction runner = m_runner ? m_runner : RunnerFunction(&RoutineRunner::run);
    RoutineRunner::Outcome outcome =
        co_await runner(routine, input, m_reportMemory, trigger, today, stamp, library, modelName,
                        model.isCloud(), ReportVisual::profile(model), m_reportBook.lastLook(id), send);
    // Everything was forgotten, or the routine deleted, while the model
    // wrote: nothing of the run is kept, and nothing opens.
    if (!guard.stillStands()) co_return std::nullopt;

    ReportRun stored = std::move(outcome.run);
    if (stored.status == ReportRun::Status::generationFailed && problem &&
        (!stored.note || *stored.note == modelName + QStringLiteral(" is not available.")))
        stored.note = problem;
    if (stored.status == ReportRun::Status::generationFailed)
        qCWarning(logAppModel).noquote()
            << QStringLiteral("The %1 report was written by the rules: %2")
                   .arg(routine.shownName(), firstSentence(stored.note.value_or(QString())));

    ReportBook book = m_reportBook;
    book.add(stored);
    setReportBook(std::move(book));
    m_reportMemory = std::move(outcome.memory);
    saveReports();
    co_return stored;
}

QCoro::Task<bool> AppModel::askReportConsent(ReportRoutine routine, ReportInput input, QString provider,
                                             PhoneLibrary library, AdvisorModelKind model, DataGuard guard) {
    // The facts exactly as the runner gives them to a model: numbers that are
    // not finite dropped, switched-off categories left out and personal names replaced.
    const ReportRegistry registry =
        ReportFinite::input(std::move(input)).registryForModel(library, m_clock());
    QStringList lines;
    for (const ReportFact& fact : registry.facts)
        lines << fact.line();
    const QString facts = lines.join(QLatin1Char('\n'));

    PendingSend send;
    send.id = QUuid::createUuid();
    send.sessionID = QUuid::createUuid();
    send.question = routine.shownName() + QStringLiteral(" report");
    send.context = SelectedContext{QStringLiteral("Routine"), facts, {}};
    send.payload = QStringLiteral("Facts for ") + routine.shownName() + QStringLiteral(":\n") + facts +
                   QStringLiteral("\n\nNo chart points, notes or raw days are sent.");
    send.provider = provider;
    send.report = true;
    send.model = model;
    send.guard = std::move(guard);
    QPointer<AppModel> self(this);
    const ConsentWait<bool> wait = waitForReportConsent(std::move(send));
    const bool allowed = co_await wait;
    // The answer on the sheet belongs to the asking: a "Run now" still waits
    // for its report after it.
    if (self)
        if (const auto asked = self->m_runNowAsked.find(routine.id); asked != self->m_runNowAsked.end())
            asked->inputs = self->m_personInputs;
    co_return allowed;
}

void AppModel::notePersonInput() {
    ++m_personInputs;
}

bool AppModel::stillWaits(const RunNowAsked& asked) const {
    return asked.place == m_place && asked.selected == m_selectedRoutineID && asked.inputs == m_personInputs;
}

QCoro::Task<> AppModel::runRoutineNow(QString id) {
    QPointer<AppModel> self(this);
    // A routine already running runs no second time (and keeps its first asking).
    const bool asks = !m_runningRoutines.contains(id);
    if (asks) m_runNowAsked.insert(id, RunNowAsked{m_place, m_selectedRoutineID, m_personInputs});
    const std::optional<ReportRun> stored = co_await runRoutine(id, ReportTrigger::onDemand, true);
    if (!self || !asks) co_return;
    const RunNowAsked asked = self->m_runNowAsked.take(id);
    if (!stored) co_return;
    // The person may have typed, picked or gone on while the model wrote:
    // the report takes the window only while they still wait for it where
    // they asked, having pressed nothing since. Otherwise its routine's row
    // and its Home card say it is ready.
    if (self->stillWaits(asked) && self->showsRoutine(id)) {
        self->setPlace(Place::report(stored->id));
        // The newest report of the routine is open: none of it waits (its
        // page marks it seen once it shows).
        if (self->m_readyReports.remove(id)) Q_EMIT self->readyReportsChanged();
        co_return;
    }
    self->m_readyReports.insert(id, stored->id);
    Q_EMIT self->readyReportsChanged();
    if (const std::optional<ReportRoutine> done = self->routine(id))
        Q_EMIT self->news(QStringLiteral("Report ready: ") + done->shownName());
}

QCoro::Task<> AppModel::checkRoutines(bool afterSync) {
    QPointer<AppModel> self(this);
    const DataGuard guard = dataGuard();
    finishLoading();
    const bool ready = co_await waitForBoardsOfTheData(self);
    if (!ready || !guard.stillStands()) co_return;
    if (m_listener->corpus().days.empty() && boards().health().nights.empty()) co_return;
    for (const ReportRoutine& routine : routines()) {
        // After "Forget Everything" the pass ends: its routines belong to the forgotten book.
        if (!guard.stillStands()) co_return;
        if (afterSync && routine.cadence == ReportRoutine::Cadence::afterSync) {
            co_await runRoutine(routine.id, ReportTrigger::afterSync, false);
            continue;
        }
        std::optional<QDateTime> lastRun;
        if (const std::optional<ReportRun> last = m_reportBook.lastRun(routine.id))
            lastRun = parseInstant(last->ranAt, Fraction::Refused);
        if (RoutineSchedule::isDue(routine, lastRun, m_clock()))
            co_await runRoutine(routine.id, ReportRoutine::trigger(routine.cadence), false);
    }
}

} // namespace vitrel
