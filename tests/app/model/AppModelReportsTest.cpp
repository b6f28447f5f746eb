#include "ModelFixture.h"

#include "common/Ids.h"
#include "report/runs/ReportBook.h"
#include "stores/CloudConsent.h"
#include "support/FakeHttpServer.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

using namespace std::chrono_literals;

namespace vitrel::test {
namespace {

// What the scripted runner saw of one run.
struct RunnerCall {
    QString routineID;
    ReportTrigger trigger = ReportTrigger::onDemand;
    std::optional<QString> modelName;
    bool cloud = false;
    bool hadSend = false;
};

// A runner that stands in for the real one: it reads the memory it is given,
// "calls the model" (waits), then records the routine as shown and counts one
// card against today, as the novelty gate does.
struct ScriptedRunner {
    std::vector<RunnerCall> calls;
    std::chrono::milliseconds modelTime{0};
    ReportRun::Status status = ReportRun::Status::generationFailed;
    // Absent: the runner's own note for a run without a model.
    std::optional<QString> note;
    bool keepNote = false;
    // The library revision of the boards each run read; none before any were built.
    std::vector<std::optional<quint64>> boardsRevisions;
    // Whether the runner asks the model through its send function (when it has one).
    bool asksModel = false;
};

QCoro::Task<RoutineRunner::Outcome> scriptedRun(ScriptedRunner* script, ReportRoutine routine,
                                                ReportMemory memory, ReportTrigger trigger, QString today,
                                                QString now, std::optional<QString> modelName, bool cloud,
                                                std::optional<ReportComposer::Send> send) {
    script->calls.push_back({routine.id, trigger, modelName, cloud, send.has_value()});
    if (script->modelTime.count() > 0) co_await QCoro::sleepFor(script->modelTime);
    if (script->asksModel && send) {
        AdvisorRequest request{QStringLiteral("Write the report."), QStringLiteral("facts")};
        (void)co_await (*send)(std::move(request));
    }
    memory.shown[routine.id] =
        ReportMemory::Entry{today, ReportCandidate::Direction::none, 1, QStringLiteral("c")};
    memory.daily[today] += 1;
    ReportRun run;
    run.id = newId();
    run.routineID = routine.id;
    run.routineName = routine.name;
    run.ranAt = now;
    run.status = script->status;
    if (script->keepNote)
        run.note = script->note;
    else if (!send)
        run.note = modelName.value_or(QString()) + QStringLiteral(" is not available.");
    co_return RoutineRunner::Outcome{run, memory};
}

class AppModelReports : public ModelFixture {
protected:
    ScriptedRunner script;
    // Where the local model server answers; its default address otherwise.
    std::optional<QUrl> ollamaBase;

    AppModel& makeScripted(bool loadLater = false) {
        AppModel::Dependencies d = deps();
        d.listener.loadLater = loadLater;
        if (ollamaBase) d.services.endpoints.ollama.base = *ollamaBase;
        model = std::make_unique<AppModel>(std::move(d));
        AppModel& m = *model;
        m.setReportRunner([this, &m](ReportRoutine routine, ReportInput, ReportMemory memory,
                                     ReportTrigger trigger, QString today, QString now, PhoneLibrary,
                                     std::optional<QString> modelName, bool cloud, ReportVisual::Profile,
                                     std::optional<ReportShell::Look>,
                                     std::optional<ReportComposer::Send> send) {
            const std::optional<BoardCache::Token>& token = m.boards().token();
            script.boardsRevisions.push_back(token ? std::optional(token->libraryRevision) : std::nullopt);
            return scriptedRun(&script, std::move(routine), std::move(memory), trigger, std::move(today),
                               std::move(now), std::move(modelName), cloud, std::move(send));
        });
        return m;
    }

    // A routine of the person's own, stored in the book.
    ReportRoutine ownRoutine(const QString& id, std::optional<QString> model,
                             ReportRoutine::Cadence cadence = ReportRoutine::Cadence::onDemand) {
        ReportRoutine r = ReportRoutine::builtIns().front().duplicate();
        r.id = id;
        r.name = QStringLiteral("Sleep check ") + id;
        r.model = std::move(model);
        r.cadence = cadence;
        return r;
    }

    static QString builtIn(size_t i) { return ReportRoutine::builtIns().at(i).id; }
};

TEST_F(AppModelReports, AnOfflineModelNeverStopsARun) {
    AppModel& m = makeScripted();
    m.setOllamaNote(std::nullopt);
    m.setOllamaModels({QStringLiteral("qwen2.5:7b")});
    m.saveRoutine(ownRoutine(QStringLiteral("R1"), QStringLiteral("ollama:llama3.1:8b")));

    const auto run = QCoro::waitFor(m.runRoutine(QStringLiteral("R1"), ReportTrigger::onDemand, false));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, ReportRun::Status::generationFailed);
    EXPECT_EQ(run->note, QStringLiteral("llama3.1:8b is not pulled in Ollama."));
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_FALSE(script.calls[0].hadSend);
    EXPECT_EQ(m.reportBook().runs.front(), *run);
    EXPECT_TRUE(m.runningRoutines().isEmpty());
    // Stored: the book and the memory, together.
    const ReportBook onDisk = ReportBook::load(m.filePath(ReportBook::fileName), systemClock()).book;
    EXPECT_EQ(onDisk.runs.front().id, run->id);
    EXPECT_EQ(ReportMemoryStore(m.dataFolder(), systemClock()).load().memory, m.reportMemory());
    EXPECT_EQ(m.reportMemory().shown.count(QStringLiteral("R1")), 1u);
}

TEST_F(AppModelReports, ModelProblems) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("openai")}] = "sk-test";
    onDeviceReady = true; // a computer with an on-device model, switched off
    AppModel& m = make();
    m.setAppleNote(QStringLiteral("Apple Intelligence is not available on this computer."));
    m.setOllamaModels({QStringLiteral("qwen2.5:7b")});
    m.setOllamaNote(std::nullopt);
    struct Case {
        AdvisorModelKind kind;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {AdvisorModelKind::apple(), QStringLiteral("Apple Intelligence is not available on this computer.")},
        {AdvisorModelKind::openai(), std::nullopt},
        {AdvisorModelKind::anthropic(), QStringLiteral("Add an API key for ") +
                                            AdvisorModelKind::anthropic().menuTitle() +
                                            QStringLiteral(" in Settings.")},
        {AdvisorModelKind::ollama(QStringLiteral("qwen2.5:7b")), std::nullopt},
        {AdvisorModelKind::ollama(QStringLiteral("Qwen2.5:7b")),
         QStringLiteral("Qwen2.5:7b is not pulled in Ollama.")},
        {AdvisorModelKind::ollama(QString()), QStringLiteral("Ollama is not running.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCoro::waitFor(m.reportModelProblem(c.kind)), c.problem)
            << c.kind.storageID().toStdString();
    m.setOllamaNote(QStringLiteral("Ollama is running, with no models pulled."));
    EXPECT_EQ(QCoro::waitFor(m.reportModelProblem(AdvisorModelKind::ollama(QStringLiteral("qwen2.5:7b")))),
              QStringLiteral("Ollama is running, with no models pulled."));
}

TEST_F(AppModelReports, ConsentRefusedOrNotAskedStoresTheNeedsYourOKNote) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    AppModel& m = makeScripted();
    m.saveRoutine(ownRoutine(QStringLiteral("R1"), QStringLiteral("anthropic")));
    const QString needsOK = AdvisorModelKind::anthropic().menuTitle() +
                            QStringLiteral(" needs your OK before facts are sent. Run it once with Run now.");

    // The routine loop: nobody is there to ask.
    auto quiet = QCoro::waitFor(m.runRoutine(QStringLiteral("R1"), ReportTrigger::daily, false));
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->note, needsOK);
    EXPECT_FALSE(m.pending());

    // Run now: the sheet shows the facts; Cancel runs on without a model.
    auto asked = m.runRoutine(QStringLiteral("R1"), ReportTrigger::onDemand, true);
    settle(5);
    ASSERT_TRUE(m.pending());
    EXPECT_TRUE(m.pending()->report);
    EXPECT_EQ(m.pending()->question, QStringLiteral("Sleep check R1 report"));
    EXPECT_TRUE(m.pending()->payload.startsWith(QStringLiteral("Facts for Sleep check R1:\n")));
    EXPECT_TRUE(
        m.pending()->payload.endsWith(QStringLiteral("\n\nNo chart points, notes or raw days are sent.")));
    EXPECT_TRUE(m.runningRoutines().contains(QStringLiteral("R1")));
    m.cancelPending();
    auto refused = QCoro::waitFor(asked);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->note, needsOK);
    EXPECT_FALSE(CloudConsent::allows(*settings, QStringLiteral("anthropic")));

    // Send: the consent is kept and the model is given a send function.
    auto allowed = m.runRoutine(QStringLiteral("R1"), ReportTrigger::onDemand, true);
    settle(5);
    ASSERT_TRUE(m.pending());
    m.confirmPending();
    ASSERT_TRUE(QCoro::waitFor(allowed));
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("anthropic")));
    ASSERT_EQ(script.calls.size(), 3u);
    EXPECT_FALSE(script.calls[0].hadSend);
    EXPECT_FALSE(script.calls[1].hadSend);
    EXPECT_TRUE(script.calls[2].hadSend);
    EXPECT_TRUE(script.calls[2].cloud);
    EXPECT_EQ(m.reportBook().runs.size(), 3u);
}

TEST_F(AppModelReports, TwoOverlappingRunsKeepBothMemories) {
    AppModel& m = makeScripted();
    script.modelTime = 40ms;
    auto a = m.runRoutine(builtIn(0), ReportTrigger::onDemand, false);
    auto b = m.runRoutine(builtIn(1), ReportTrigger::onDemand, false);
    EXPECT_EQ(m.runningRoutines().size(), 2);
    ASSERT_TRUE(QCoro::waitFor(a));
    ASSERT_TRUE(QCoro::waitFor(b));
    EXPECT_EQ(m.reportMemory().shown.count(builtIn(0)), 1u);
    EXPECT_EQ(m.reportMemory().shown.count(builtIn(1)), 1u);
    EXPECT_EQ(m.reportMemory().daily.at(QStringLiteral("2026-12-14")), 2);
    EXPECT_EQ(m.reportBook().runs.size(), 2u);
    EXPECT_EQ(ReportMemoryStore(m.dataFolder(), systemClock()).load().memory, m.reportMemory());
}

TEST_F(AppModelReports, ARunningOrMissingRoutineIsNotRunAgain) {
    AppModel& m = makeScripted();
    script.modelTime = 20ms;
    ReportRoutine gone = ownRoutine(QStringLiteral("R9"), std::nullopt);
    gone.deleted = true;
    m.saveRoutine(gone);
    EXPECT_FALSE(QCoro::waitFor(m.runRoutine(QStringLiteral("R9"), ReportTrigger::onDemand, true)));
    EXPECT_FALSE(QCoro::waitFor(m.runRoutine(QStringLiteral("none"), ReportTrigger::onDemand, true)));
    EXPECT_TRUE(m.routine(QStringLiteral("R9")));
    EXPECT_EQ(m.routines().size(), ReportRoutine::builtIns().size());

    // On the routine's page, where its report takes the window.
    m.setSelectedRoutineID(builtIn(0));
    m.setPlace(Place::routines());
    auto first = m.runRoutineNow(builtIn(0));
    auto second = m.runRoutineNow(builtIn(0)); // already running: nothing
    QCoro::waitFor(second);
    EXPECT_EQ(m.place(), Place::routines());
    QCoro::waitFor(first);
    ASSERT_EQ(m.reportBook().runs.size(), 1u);
    EXPECT_EQ(m.place(), Place::report(m.reportBook().runs.front().id));
    EXPECT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(m.runs(builtIn(0)).size(), 1u);
    EXPECT_TRUE(m.run(m.reportBook().runs.front().id));
}

TEST_F(AppModelReports, CheckRoutinesRunsDueAndAfterSyncRoutinesOneByOne) {
    {
        AppModel& empty = makeScripted();
        empty.saveRoutine(ownRoutine(QStringLiteral("S1"), std::nullopt, ReportRoutine::Cadence::afterSync));
        QCoro::waitFor(empty.checkRoutines(true));
        EXPECT_TRUE(script.calls.empty()); // no days, no nights
        model.reset();
    }
    ASSERT_TRUE(writeAll(path(QStringLiteral("corpus.json")),
                         R"({"schema":1,"profile":"","updatedAt":"2026-12-14T08:00:00Z",
                             "days":[{"date":"2026-12-13","steps":8421,"hrv":41.7,"workouts":[]}]})"));
    AppModel& m = makeScripted();
    ASSERT_EQ(m.listener().corpus().days.size(), 1u);
    m.saveRoutine(ownRoutine(QStringLiteral("O1"), std::nullopt, ReportRoutine::Cadence::onDemand));

    // The scheduled built-ins never ran, so each is due, with its cadence's
    // trigger, in book order; the after-sync and on-demand ones wait.
    std::vector<std::pair<QString, ReportTrigger>> due;
    for (const ReportRoutine& r : m.routines())
        if (r.cadence != ReportRoutine::Cadence::onDemand && r.cadence != ReportRoutine::Cadence::afterSync)
            due.emplace_back(r.id, ReportRoutine::trigger(r.cadence));
    ASSERT_FALSE(due.empty());
    QCoro::waitFor(m.checkRoutines(false));
    std::vector<std::pair<QString, ReportTrigger>> ran;
    for (const RunnerCall& c : script.calls)
        ran.emplace_back(c.routineID, c.trigger);
    EXPECT_EQ(ran, due);

    // After a sync only the after-sync routine runs: the others ran this morning.
    script.calls.clear();
    QCoro::waitFor(m.checkRoutines(true));
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(script.calls[0].routineID, QStringLiteral("S1"));
    EXPECT_EQ(script.calls[0].trigger, ReportTrigger::afterSync);
    EXPECT_EQ(m.runs(QStringLiteral("O1")).size(), 0u);
}

// The window's start: the stores are read after the first paint and the
// boards built on a worker. A routine pass right then reads the stores first
// and waits for their boards, never running on the empty ones.
TEST_F(AppModelReports, ARunAtStartWaitsForTheBoardsOfTheStoredData) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("corpus.json")),
                         R"({"schema":1,"profile":"","updatedAt":"2026-12-14T08:00:00Z",
                             "days":[{"date":"2026-12-13","steps":8421,"hrv":41.7,"workouts":[]}]})"));
    AppModel& m = makeScripted(true);
    m.setBoardsInBackground(true);
    ASSERT_FALSE(m.storesLoaded());
    QCoro::waitFor(m.checkRoutines(false));
    ASSERT_FALSE(script.calls.empty()) << "the scheduled built-ins are due";
    for (const std::optional<quint64>& revision : script.boardsRevisions)
        EXPECT_EQ(revision, m.listener().libraryRevision());
}

// Where this computer has no on-device model its kind only stands for "no
// model answers": the problem a routine shows is the local server's, and the
// on-device model is named nowhere, neither in the editor nor in a run's note.
TEST_F(AppModelReports, WithoutAnOnDeviceModelTheProblemIsTheLocalServers) {
    AppModel& m = make();
    ASSERT_FALSE(m.onDeviceOffered());
    ASSERT_TRUE(m.appleNote().has_value());
    const struct {
        std::optional<QString> ollamaNote;
        QString problem;
    } rows[] = {
        {QStringLiteral("Ollama is not running."), QStringLiteral("Ollama is not running.")},
        {QStringLiteral("Ollama is running, with no models pulled."),
         QStringLiteral("Ollama is running, with no models pulled.")},
        {std::nullopt, QStringLiteral("Ollama is not running.")}, // before the first look
    };
    for (const auto& row : rows) {
        m.setOllamaNote(row.ollamaNote);
        EXPECT_EQ(QCoro::waitFor(m.reportModelProblem(AdvisorModelKind::apple())), row.problem);
    }

    m.setOllamaNote(QStringLiteral("Ollama is not running."));
    m.setReportRunner([](ReportRoutine routine, ReportInput, ReportMemory memory, ReportTrigger, QString,
                         QString now, PhoneLibrary, std::optional<QString> modelName, bool,
                         ReportVisual::Profile, std::optional<ReportShell::Look>,
                         std::optional<ReportComposer::Send>) -> QCoro::Task<RoutineRunner::Outcome> {
        ReportRun run;
        run.id = newId();
        run.routineID = routine.id;
        run.routineName = routine.name;
        run.ranAt = now;
        run.status = ReportRun::Status::generationFailed;
        run.note = modelName.value_or(QString()) + QStringLiteral(" is not available.");
        co_return RoutineRunner::Outcome{run, memory};
    });
    const auto run = QCoro::waitFor(m.runRoutine(builtIn(0), ReportTrigger::onDemand, true));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->note, QStringLiteral("Ollama is not running."));
}

TEST_F(AppModelReports, TheRealRunnerStoresAQuietRunWithoutAnyModel) {
    AppModel& m = make(); // no scripted runner: the real one, on no data
    m.setAppleNote(QStringLiteral("Apple Intelligence is not available on this computer."));
    const auto run = QCoro::waitFor(m.runRoutine(builtIn(0), ReportTrigger::onDemand, true));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, ReportRun::Status::insufficientData);
    EXPECT_EQ(run->routineID, builtIn(0));
    EXPECT_EQ(run->ranAt, QStringLiteral("2026-12-14T09:30:00Z"));
    EXPECT_FALSE(m.pending());
    EXPECT_EQ(ReportBook::load(m.filePath(ReportBook::fileName), systemClock()).book.runs.front(), *run);
    EXPECT_TRUE(QFile::exists(m.filePath(ReportMemory::fileName)));
}

TEST_F(AppModelReports, ARoutineWithoutAKnownModelRunsWithTheSavedDefault) {
    settings->setString(QStringLiteral("advisor.defaultModel"), QStringLiteral("ollama:qwen2.5:7b"));
    AppModel& m = makeScripted();
    m.setModel(AdvisorModelKind::anthropic()); // the chat's choice is not the routine's
    m.setOllamaNote(std::nullopt);
    m.setOllamaModels({QStringLiteral("qwen2.5:7b")});
    m.saveRoutine(ownRoutine(QStringLiteral("R1"), QStringLiteral("gpt-who")));
    m.saveRoutine(ownRoutine(QStringLiteral("R2"), std::nullopt));
    ASSERT_TRUE(QCoro::waitFor(m.runRoutine(QStringLiteral("R1"), ReportTrigger::onDemand, false)));
    ASSERT_TRUE(QCoro::waitFor(m.runRoutine(QStringLiteral("R2"), ReportTrigger::onDemand, false)));
    ASSERT_EQ(script.calls.size(), 2u);
    for (const RunnerCall& call : script.calls) {
        EXPECT_EQ(call.modelName, AdvisorModelKind::ollama(QStringLiteral("qwen2.5:7b")).menuTitle());
        EXPECT_TRUE(call.hadSend);
        EXPECT_FALSE(call.cloud);
    }
}

// A routine deleted (or marked deleted) while the model writes its report
// leaves no run: the model's reply, once it comes, is dropped, nothing of the
// run reaches the book or the memory on disk, and the window stays where the
// person went meanwhile. A routine that stays gets its run and its report.
TEST_F(AppModelReports, ARoutineDeletedWhileTheModelWritesLeavesNoRun) {
    enum class Meanwhile { deleted, markedDeleted, kept };
    for (const Meanwhile meanwhile : {Meanwhile::deleted, Meanwhile::markedDeleted, Meanwhile::kept}) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        FakeHttpServer server;
        server.setHandler([](const HttpRequest& r) {
            if (r.target != "/api/chat") return HttpResponse::json(QByteArray("{}"), 404);
            return HttpResponse::json(QByteArray(
                R"({"model":"qwen2.5:7b","message":{"role":"assistant","content":"{}"},"done":true})"));
        });
        server.hold("/api/chat");
        ollamaBase = server.base();
        script = ScriptedRunner{};
        script.asksModel = true;
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        AppModel& m = makeScripted();
        m.setOllamaNote(std::nullopt);
        m.setOllamaModels({QStringLiteral("qwen2.5:7b")});
        const QString id = QStringLiteral("R1");
        m.saveRoutine(ownRoutine(id, AdvisorModelKind::ollama(QStringLiteral("qwen2.5:7b")).storageID()));
        const ReportMemory memoryBefore = m.reportMemory();

        auto running = m.runRoutineNow(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.held() == 1; }, 10'000)) << "the model is asked";
        m.setPlace(Place::sleep()); // the person goes on elsewhere
        if (meanwhile == Meanwhile::deleted) m.deleteRoutine(id);
        if (meanwhile == Meanwhile::markedDeleted) {
            ReportRoutine marked = *m.routine(id);
            marked.deleted = true;
            m.saveRoutine(marked);
        }
        server.release();
        QCoro::waitFor(running);

        ASSERT_EQ(script.calls.size(), 1u);
        EXPECT_TRUE(m.runningRoutines().isEmpty());
        const ReportBook stored = ReportBook::load(m.filePath(ReportBook::fileName), systemClock()).book;
        const std::vector<ReportRun> runs = m.runs(id);
        const bool ranOn = std::any_of(stored.runs.begin(), stored.runs.end(),
                                       [&](const ReportRun& r) { return r.routineID == id; });
        if (meanwhile == Meanwhile::kept) {
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_TRUE(ranOn);
            // Elsewhere, the report waits to be opened.
            EXPECT_EQ(m.place(), Place::sleep());
            EXPECT_EQ(m.readyReport(id), runs.front().id);
            EXPECT_EQ(m.reportMemory().shown.count(id), 1u);
        } else {
            EXPECT_TRUE(runs.empty());
            EXPECT_FALSE(ranOn) << "a run of the deleted routine is stored";
            EXPECT_TRUE(m.reportBook().runs.empty());
            EXPECT_EQ(m.place(), Place::sleep());
            EXPECT_TRUE(m.readyReports().isEmpty());
            EXPECT_EQ(m.reportMemory(), memoryBefore);
            EXPECT_EQ(ReportMemoryStore(m.dataFolder(), systemClock()).load().memory, memoryBefore);
        }
        model.reset();
    }
}

// "Run now" while the person waits, or goes on: its report takes the window
// only while they are still where they asked (its routine's editor, or one
// of its reports, as "Run again" leaves it) and pressed nothing since (a key
// typed, a picker opened, a click); otherwise the window stays, and the
// report waits among the ready ones until it is opened, hidden or forgotten.
TEST_F(AppModelReports, RunNowsReportTakesTheWindowOnlyWhileThePersonWaitsForIt) {
    enum class Then { opened, hidden, forgotten };
    const auto editor = [](AppModel&) { return Place::routines(); };
    const auto itsReport = [](AppModel& m) { return Place::report(m.runs(QStringLiteral("R1")).front().id); };
    const struct {
        const char* name;
        std::function<Place(AppModel&)> from;
        std::function<Place(AppModel&)> goTo;
        bool pressed;
        bool opens;
        Then then;
    } rows[] = {
        {"waiting on its routine's editor", editor, editor, false, true, Then::opened},
        {"waiting on one of its reports", itsReport, itsReport, false, true, Then::opened},
        {"typing on its routine's editor", editor, editor, true, false, Then::opened},
        {"pressing on one of its reports", itsReport, itsReport, true, false, Then::hidden},
        {"gone to another routine's editor", editor,
         [](AppModel& m) {
             m.setSelectedRoutineID(builtIn(1));
             return Place::routines();
         },
         false, false, Then::opened},
        {"gone to one of its reports", editor, itsReport, false, false, Then::opened},
        {"gone to a report of another routine", editor,
         [](AppModel& m) { return Place::report(m.runs(builtIn(0)).front().id); }, false, false,
         Then::hidden},
        {"gone to the Lab", editor, [](AppModel&) { return Place::lab(); }, false, false, Then::forgotten},
        {"gone to a chat", editor, [](AppModel&) { return Place::chat(QUuid::createUuid()); }, false, false,
         Then::opened},
        {"gone Home", itsReport, [](AppModel&) { return Place::home(); }, false, false, Then::hidden},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        AppModel& m = makeScripted();
        const QString id = QStringLiteral("R1");
        m.saveRoutine(ownRoutine(id, std::nullopt));
        // A report of each routine to stand on.
        ASSERT_TRUE(QCoro::waitFor(m.runRoutine(id, ReportTrigger::onDemand, true)));
        ASSERT_TRUE(QCoro::waitFor(m.runRoutine(builtIn(0), ReportTrigger::onDemand, true)));
        m.setSelectedRoutineID(id);
        m.setPlace(row.from(m));

        script.modelTime = 20ms;
        auto running = m.runRoutineNow(id);
        const Place there = row.goTo(m);
        m.setPlace(there);
        if (row.pressed) m.notePersonInput();
        QCoro::waitFor(running);
        const ReportRun newest = m.runs(id).front();
        ASSERT_EQ(m.runs(id).size(), 2u);
        if (row.opens) {
            EXPECT_EQ(m.place(), Place::report(newest.id));
            EXPECT_TRUE(m.readyReports().isEmpty());
            model.reset();
            continue;
        }
        EXPECT_EQ(m.place(), there) << "the report took the window";
        EXPECT_EQ(m.readyReport(id), newest.id);
        EXPECT_EQ(m.readyReports().size(), 1);
        // Another run of the routine, newer: the mark names it now, as the
        // routine's Home card shows it.
        const std::optional<ReportRun> newer =
            QCoro::waitFor(m.runRoutine(id, ReportTrigger::onDemand, false));
        ASSERT_TRUE(newer);
        EXPECT_EQ(m.readyReport(id), newer->id);
        switch (row.then) {
        case Then::opened:
            m.markReportSeen(newer->id); // as its page does once it shows
            break;
        case Then::hidden:
            m.hideReport(newer->id);
            break;
        case Then::forgotten:
            m.forgetLocalFiles(); // what Forget Everything does once asked
            break;
        }
        EXPECT_TRUE(m.readyReports().isEmpty()) << "the report still waits";
        model.reset();
    }
}

// The mark names the routine's newest report to open: a newer run takes it
// over (the row then opens what the Home card shows), opening an older
// report leaves it, and it goes once the newest is opened, or a newer run of
// its routine is: "Run now" again, waited for, opens its report at once.
TEST_F(AppModelReports, TheReadyMarkFollowsTheRoutinesNewestRun) {
    AppModel& m = makeScripted();
    const QString id = QStringLiteral("R1");
    m.saveRoutine(ownRoutine(id, std::nullopt));
    m.setSelectedRoutineID(id);
    m.setPlace(Place::routines());
    script.modelTime = 20ms;
    const auto runNowWhileTyping = [&] {
        auto running = m.runRoutineNow(id);
        m.notePersonInput();
        QCoro::waitFor(running);
        return m.runs(id).front();
    };

    const ReportRun first = runNowWhileTyping();
    ASSERT_EQ(m.readyReport(id), first.id);
    // Another routine's run leaves it.
    ASSERT_TRUE(QCoro::waitFor(m.runRoutine(builtIn(0), ReportTrigger::daily, false)));
    EXPECT_EQ(m.readyReport(id), first.id);
    // The routine's scheduled run, newer: the mark names it; the older one
    // opened leaves it there.
    const std::optional<ReportRun> scheduled = QCoro::waitFor(m.runRoutine(id, ReportTrigger::daily, false));
    ASSERT_TRUE(scheduled);
    EXPECT_EQ(m.readyReport(id), scheduled->id);
    m.markReportSeen(first.id);
    EXPECT_EQ(m.readyReport(id), scheduled->id);
    m.markReportSeen(scheduled->id);
    EXPECT_FALSE(m.readyReport(id)) << "the opened report still waits";

    // Ready again; then "Run now" again on its editor, waited for: the newer
    // report opens, and no mark is left on the older one.
    const ReportRun again = runNowWhileTyping();
    ASSERT_EQ(m.readyReport(id), again.id);
    ASSERT_EQ(m.place(), Place::routines());
    auto waited = m.runRoutineNow(id);
    QCoro::waitFor(waited);
    const ReportRun newest = m.runs(id).front();
    ASSERT_NE(newest.id, again.id);
    EXPECT_EQ(m.place(), Place::report(newest.id));
    EXPECT_TRUE(m.readyReports().isEmpty()) << "the older report is still said to be ready";
    // Opened by its page, as it shows; the older one stays unmarked.
    m.markReportSeen(newest.id);
    EXPECT_TRUE(m.readyReports().isEmpty());
    ASSERT_TRUE(m.run(again.id));
    EXPECT_FALSE(m.run(again.id)->seen);
}

// A cloud model asks for the person's OK before a "Run now" sends facts: the
// presses that answer the sheet are part of the asking, and the report still
// opens for the person who waits for it.
TEST_F(AppModelReports, TheConsentSheetsAnswerKeepsRunNowsReportOpening) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    AppModel& m = makeScripted();
    const QString id = QStringLiteral("R1");
    m.saveRoutine(ownRoutine(id, QStringLiteral("anthropic")));
    m.setSelectedRoutineID(id);
    m.setPlace(Place::routines());
    auto running = m.runRoutineNow(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.pending().has_value(); }, 10'000)) << "no consent asked";
    m.notePersonInput(); // the click on the sheet's button
    m.confirmPending();
    QCoro::waitFor(running);
    ASSERT_EQ(m.runs(id).size(), 1u);
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("anthropic")));
    EXPECT_EQ(m.place(), Place::report(m.runs(id).front().id));
    EXPECT_TRUE(m.readyReports().isEmpty());
}

// A run that waits for its turn behind another one while its routine is
// deleted never reaches the model.
TEST_F(AppModelReports, ARoutineDeletedWhileItsRunWaitsIsNeverRun) {
    AppModel& m = makeScripted();
    script.modelTime = 40ms;
    const QString id = QStringLiteral("R1");
    m.saveRoutine(ownRoutine(id, std::nullopt));
    auto first = m.runRoutine(builtIn(0), ReportTrigger::onDemand, false);
    auto second = m.runRoutineNow(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.calls.size() == 1u; }, 10'000));
    m.deleteRoutine(id);
    ASSERT_TRUE(QCoro::waitFor(first));
    QCoro::waitFor(second);
    ASSERT_EQ(script.calls.size(), 1u) << "the deleted routine was run";
    EXPECT_EQ(script.calls.front().routineID, builtIn(0));
    EXPECT_TRUE(m.runs(id).empty());
    EXPECT_EQ(m.place(), Place::home());
    EXPECT_TRUE(m.runningRoutines().isEmpty());
    EXPECT_EQ(ReportBook::load(m.filePath(ReportBook::fileName), systemClock()).book.runs.size(), 1u);
}

// A copied routine run while its name is blank (the person cleared it to
// type another): the run, the news of it and the sheet that asks before facts
// leave are named by the routine's template, as the built-in one is, by the
// real runner and by any other; a name typed again names the next run.
TEST_F(AppModelReports, ARunOfARoutineWithABlankNameIsNeverNameless) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    for (const bool real : {false, true}) {
        SCOPED_TRACE(real ? "the real runner" : "a scripted runner");
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        AppModel& m = real ? make() : makeScripted();
        m.setAppleNote(QStringLiteral("Apple Intelligence is not available on this computer."));
        const ReportRoutine month = *m.routine(QStringLiteral("builtin.month_review"));
        m.duplicateRoutine(month.id);
        ReportRoutine copy = *m.routine(*m.selectedRoutineID());
        for (const QString& blank : {QString(), QStringLiteral("  ")}) {
            copy.name = blank;
            m.saveRoutine(copy);
            // Asked from Home's side: the report waits behind its mark, told.
            m.setPlace(Place::home());
            QSignalSpy news(&m, &AppModel::news);
            auto running = m.runRoutineNow(copy.id);
            QCoro::waitFor(running);
            ASSERT_FALSE(m.runs(copy.id).empty());
            EXPECT_EQ(m.runs(copy.id).front().routineName, QStringLiteral("Month in review"));
            ASSERT_EQ(news.size(), 1);
            EXPECT_EQ(news.value(0).value(0).toString(), QStringLiteral("Report ready: Month in review"));
        }
        // Asked before facts leave for a cloud model: named too.
        copy.model = QStringLiteral("anthropic");
        m.saveRoutine(copy);
        auto asking = m.runRoutineNow(copy.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.pending().has_value(); }, 10'000)) << "no consent asked";
        EXPECT_TRUE(m.pending()->payload.startsWith(QStringLiteral("Facts for Month in review:\n")))
            << m.pending()->payload.toStdString();
        m.cancelPending();
        QCoro::waitFor(asking);
        copy.model.reset();
        copy.name = QStringLiteral("My month");
        m.saveRoutine(copy);
        ASSERT_TRUE(QCoro::waitFor(m.runRoutine(copy.id, ReportTrigger::onDemand, true)));
        EXPECT_EQ(m.runs(copy.id).front().routineName, QStringLiteral("My month"));
        model.reset();
    }
}

// A report that waits behind its mark is news as the mark is set, once,
// named by its routine; one that opens by itself, in its routine's place,
// is no news: the window shows it.
TEST_F(AppModelReports, AReportReadyBehindItsMarkIsToldAsTheMarkIsSet) {
    for (const bool stay : {false, true}) {
        SCOPED_TRACE(stay ? "its routine shows" : "elsewhere");
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        AppModel& m = makeScripted();
        const QString id = QStringLiteral("R1");
        m.saveRoutine(ownRoutine(id, std::nullopt));
        m.setSelectedRoutineID(id);
        m.setPlace(Place::routines());
        QSignalSpy news(&m, &AppModel::news);
        QSignalSpy marks(&m, &AppModel::readyReportsChanged);
        script.modelTime = 20ms;
        auto running = m.runRoutineNow(id);
        if (!stay) m.setPlace(Place::home());
        QCoro::waitFor(running);
        ASSERT_EQ(m.runs(id).size(), 1u);
        EXPECT_EQ(m.readyReport(id).has_value(), !stay);
        ASSERT_EQ(news.size(), marks.size()) << "told as often as the mark is set";
        if (!stay) {
            EXPECT_EQ(news.value(0).value(0).toString(), QStringLiteral("Report ready: Sleep check R1"));
        }
        model.reset();
    }
}

} // namespace
} // namespace vitrel::test
