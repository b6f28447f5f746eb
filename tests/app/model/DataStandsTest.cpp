// Every flow that carries the person's data across a wait (the keyring, the
// consent sheet, its turn in the report queue, a model reply) checks after it
// that the data still stand: once everything is forgotten, or its chat,
// routine or Lab test deleted, it shows, asks, sends and stores nothing more.
#include "ModelFixture.h"
#include "OpsFixtures.h"

#include "app/model/AppModel.h"
#include "app/model/ArchiveDialogs.h"
#include "app/model/ConsentWait.h"
#include "app/model/HomeModel.h"
#include "app/model/LabDetailModel.h"
#include "app/model/LabPageModel.h"
#include "artifacts/ArtifactStore.h"
#include "common/Ids.h"
#include "common/Settings.h"
#include "report/runs/RoutineRunner.h"
#include "stores/CloudConsent.h"
#include "support/FakeHttpServer.h"
#include "support/LogCapture.h"
#include "support/MemoryKeyring.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vitrel::test {
namespace {

const QString kProvider = QStringLiteral("anthropic");
const QString kQuestion = QStringLiteral("How did I sleep this week?");
const QString kRoutineID = QStringLiteral("R1");
const QString kRoutineName = QStringLiteral("Sleep check R1");
const QString kTestID = QStringLiteral("E1");
const QString kTestName = QStringLiteral("Magnesium at night");
const QString kLocalName = QStringLiteral("llama3.2:3b");
// Long enough for the test to act between the call going out and its end, and
// short enough that a call that is never answered ends in a moment.
constexpr double kLocalTimeout = 0.5;

// Says yes to "Forget Everything"; no other panel is used here.
class ForgetConfirmed final : public ArchiveDialogs {
public:
    std::optional<QString> savePath(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openPath(const QString&) override { return std::nullopt; }
    void alert(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&, const QString&) override { return true; }
};

// Marks the task's end, so a test can wait for it without holding its result.
QCoro::Task<> ending(QCoro::Task<> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// A stand-in for the report runner: the model's first reply fails the checks,
// so it asks once more for a repaired one. The run of `blocking` first waits
// for `gate`, holding the report queue meanwhile.
QCoro::Task<RoutineRunner::Outcome> repairingRun(ReportRoutine routine, ReportMemory memory, QString stamp,
                                                 std::optional<ReportComposer::Send> send, QString blocking,
                                                 std::shared_ptr<ConsentWait<bool>> gate) {
    if (routine.id == blocking) co_await *gate;
    if (send) {
        // Named, as a request made in the statement that awaits would be destroyed twice.
        AdvisorRequest write{QStringLiteral("Write the report."), QStringLiteral("facts")};
        (void)co_await (*send)(std::move(write));
        AdvisorRequest repair{QStringLiteral("Repair the report."), QStringLiteral("facts")};
        (void)co_await (*send)(std::move(repair));
    }
    ReportRun run;
    run.id = newId();
    run.routineID = routine.id;
    run.routineName = routine.name;
    run.ranAt = stamp;
    co_return RoutineRunner::Outcome{run, memory};
}

enum class Flow {
    chat,         // a chat answer, the provider already allowed
    chatAsking,   // a chat question the provider is not allowed for yet
    page,         // making a page of an answer
    report,       // "Run now", the provider already allowed
    reportAsking, // "Run now", the provider not allowed yet
    labDays,      // "Ask about the days so far", the provider already allowed
    labAsking,    // the same, the provider not allowed yet
    describing,   // a test described in a sentence
};
enum class Wait { keyring, secondKeyring, sheet, queue, reply };
enum class Gone { forgotten, deleted };
// The model that answers: a cloud provider that writes its reply, or a local
// one whose replies say the prompt overflowed its window, or that never
// answers until the call times out. Either of the local ones makes the app try
// again with less.
enum class Answers { reply, overflow, timeout };

struct Case {
    const char* name;
    Flow flow;
    Wait wait;
    Gone gone;
    Answers answers = Answers::reply;
};

class DataStands : public ModelFixture {
protected:
    FakeHttpServer server;
    std::shared_ptr<ForgetConfirmed> dialogs = std::make_shared<ForgetConfirmed>();
    std::shared_ptr<ConsentWait<bool>> queueGate = std::make_shared<ConsentWait<bool>>();

    void SetUp() override {
        server.respond(HttpResponse::json(QByteArray(R"({"content":[{"type":"text","text":"A reply."}]})")));
        keyring->items[{QStringLiteral("vitrel.test"), kProvider}] = "sk-test";
    }

    // The model calls reach the fake provider, not a script.
    AppModel& makeCalling() {
        AppModel::Dependencies d = deps();
        d.answer = {};
        d.services.endpoints.anthropic.base = server.base();
        d.services.endpoints.ollama.base = server.base();
        d.services.endpoints.ollama.chatTimeoutSeconds = kLocalTimeout;
        model = std::make_unique<AppModel>(std::move(d));
        AppModel& m = *model;
        m.setArchiveDialogs(dialogs);
        m.setReportRunner([this](ReportRoutine routine, ReportInput, ReportMemory memory, ReportTrigger,
                                 QString, QString stamp, PhoneLibrary, std::optional<QString>, bool,
                                 ReportVisual::Profile, std::optional<ReportShell::Look>,
                                 std::optional<ReportComposer::Send> send) {
            return repairingRun(std::move(routine), std::move(memory), std::move(stamp), std::move(send),
                                ReportRoutine::builtIns().front().id, queueGate);
        });
        return m;
    }

    // Every file of the data folder with its bytes.
    QMap<QString, QByteArray> stored() const {
        QMap<QString, QByteArray> out;
        for (const QString& name : filesIn(dir.path()))
            out.insert(name, readAll(path(name)));
        return out;
    }

    bool anyFileHolds(const QString& text) const {
        for (const QByteArray& bytes : stored())
            if (bytes.contains(text.toUtf8())) return true;
        return false;
    }
};

TEST_F(DataStands, NothingGoneIsShownAskedSentOrKeptAfterAWait) {
    const Case cases[] = {
        {"chat, keyring, forgotten", Flow::chat, Wait::keyring, Gone::forgotten},
        {"chat, keyring, chat deleted", Flow::chat, Wait::keyring, Gone::deleted},
        {"chat, keyring before the call, forgotten", Flow::chat, Wait::secondKeyring, Gone::forgotten},
        {"chat, keyring before the call, chat deleted", Flow::chat, Wait::secondKeyring, Gone::deleted},
        {"chat, reply, forgotten", Flow::chat, Wait::reply, Gone::forgotten},
        {"chat, reply, chat deleted", Flow::chat, Wait::reply, Gone::deleted},
        {"chat asking, keyring, forgotten", Flow::chatAsking, Wait::keyring, Gone::forgotten},
        {"chat asking, sheet, forgotten", Flow::chatAsking, Wait::sheet, Gone::forgotten},
        {"chat asking, sheet, chat deleted", Flow::chatAsking, Wait::sheet, Gone::deleted},
        {"page, keyring, forgotten", Flow::page, Wait::keyring, Gone::forgotten},
        {"page, keyring, chat deleted", Flow::page, Wait::keyring, Gone::deleted},
        {"page, keyring before the call, forgotten", Flow::page, Wait::secondKeyring, Gone::forgotten},
        {"page, reply, chat deleted", Flow::page, Wait::reply, Gone::deleted},
        {"report, keyring, forgotten", Flow::report, Wait::keyring, Gone::forgotten},
        {"report, keyring before the call, routine deleted", Flow::report, Wait::secondKeyring,
         Gone::deleted},
        {"report, queue, forgotten", Flow::report, Wait::queue, Gone::forgotten},
        {"report, queue, routine deleted", Flow::report, Wait::queue, Gone::deleted},
        {"report, first reply, forgotten", Flow::report, Wait::reply, Gone::forgotten},
        {"report, first reply, routine deleted", Flow::report, Wait::reply, Gone::deleted},
        {"report asking, keyring, forgotten", Flow::reportAsking, Wait::keyring, Gone::forgotten},
        {"report asking, keyring, routine deleted", Flow::reportAsking, Wait::keyring, Gone::deleted},
        {"report asking, sheet, forgotten", Flow::reportAsking, Wait::sheet, Gone::forgotten},
        {"report asking, sheet, routine deleted", Flow::reportAsking, Wait::sheet, Gone::deleted},
        {"Lab days, keyring, forgotten", Flow::labDays, Wait::keyring, Gone::forgotten},
        {"Lab days, keyring, test deleted", Flow::labDays, Wait::keyring, Gone::deleted},
        {"Lab days, keyring before the call, forgotten", Flow::labDays, Wait::secondKeyring, Gone::forgotten},
        {"Lab days, reply, test deleted", Flow::labDays, Wait::reply, Gone::deleted},
        {"Lab asking, keyring, forgotten", Flow::labAsking, Wait::keyring, Gone::forgotten},
        {"Lab asking, sheet, test deleted", Flow::labAsking, Wait::sheet, Gone::deleted},
        {"describing, keyring, forgotten", Flow::describing, Wait::keyring, Gone::forgotten},
        {"describing, reply, forgotten", Flow::describing, Wait::reply, Gone::forgotten},
        // A local model that would try again with less: the data go at its first call.
        {"chat, overflow, forgotten", Flow::chat, Wait::reply, Gone::forgotten, Answers::overflow},
        {"chat, overflow, chat deleted", Flow::chat, Wait::reply, Gone::deleted, Answers::overflow},
        {"chat, time-out, forgotten", Flow::chat, Wait::reply, Gone::forgotten, Answers::timeout},
        {"chat, time-out, chat deleted", Flow::chat, Wait::reply, Gone::deleted, Answers::timeout},
        {"page, overflow, forgotten", Flow::page, Wait::reply, Gone::forgotten, Answers::overflow},
        {"page, overflow, chat deleted", Flow::page, Wait::reply, Gone::deleted, Answers::overflow},
        {"page, time-out, forgotten", Flow::page, Wait::reply, Gone::forgotten, Answers::timeout},
        {"page, time-out, chat deleted", Flow::page, Wait::reply, Gone::deleted, Answers::timeout},
        {"report, overflow, forgotten", Flow::report, Wait::reply, Gone::forgotten, Answers::overflow},
        {"report, overflow, routine deleted", Flow::report, Wait::reply, Gone::deleted, Answers::overflow},
        {"report, time-out, forgotten", Flow::report, Wait::reply, Gone::forgotten, Answers::timeout},
        {"Lab days, overflow, forgotten", Flow::labDays, Wait::reply, Gone::forgotten, Answers::overflow},
        {"Lab days, overflow, test deleted", Flow::labDays, Wait::reply, Gone::deleted, Answers::overflow},
        {"Lab days, time-out, forgotten", Flow::labDays, Wait::reply, Gone::forgotten, Answers::timeout},
        {"Lab days, time-out, test deleted", Flow::labDays, Wait::reply, Gone::deleted, Answers::timeout},
        {"describing, overflow, forgotten", Flow::describing, Wait::reply, Gone::forgotten,
         Answers::overflow},
        {"describing, time-out, forgotten", Flow::describing, Wait::reply, Gone::forgotten, Answers::timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        settings = Settings::inMemory();
        queueGate = std::make_shared<ConsentWait<bool>>();
        const bool local = c.answers != Answers::reply;
        if (c.answers == Answers::overflow)
            server.respond(HttpResponse::json(
                R"({"error":"the prompt exceeds the context window of this model"})", 400));
        else if (c.answers == Answers::timeout)
            server.respond(HttpResponse::hang());
        else
            server.respond(
                HttpResponse::json(QByteArray(R"({"content":[{"type":"text","text":"A reply."}]})")));
        if (local)
            ollama = []() -> QCoro::Task<AdvisorResult<QStringList>> { co_return QStringList{kLocalName}; };
        else
            ollama = []() -> QCoro::Task<AdvisorResult<QStringList>> {
                co_return AdvisorError(QStringLiteral("Ollama is not running."));
            };
        AppModel& m = makeCalling();
        const AdvisorModelKind chosen =
            local ? AdvisorModelKind::ollama(kLocalName) : AdvisorModelKind::anthropic();
        if (local) {
            m.setOllamaModels({kLocalName});
            m.setOllamaNote(std::nullopt);
        }
        m.setModel(chosen);
        const bool allowed =
            c.flow != Flow::chatAsking && c.flow != Flow::reportAsking && c.flow != Flow::labAsking;
        if (allowed) CloudConsent::allow(*settings, kProvider);

        // What the flow works on, and the text that names it in a store.
        QString marker;
        std::optional<ChatSession> chat;
        std::unique_ptr<LabDetailModel> detail;
        std::unique_ptr<LabPageModel> lab;
        std::optional<QUuid> answerID;
        if (c.flow == Flow::page) {
            ChatSession s = chatNamed(QStringLiteral("Steps"));
            ChatTurn question = turn(QStringLiteral("user"), QStringLiteral("Show a chart of my steps"));
            question.sent =
                QStringLiteral("2026-12-11 | Steps 6000\n2026-12-12 | Steps 7000\n2026-12-13 | Steps 8000\n");
            ChatTurn reply = turn(QStringLiteral("assistant"), QStringLiteral("Your steps rose each day."));
            answerID = reply.id;
            s.messages = {question, reply};
            m.setSessions({s});
            m.setActiveID(s.id);
            chat = s;
            marker = QStringLiteral("Steps 7000");
        }
        if (c.flow == Flow::chat || c.flow == Flow::chatAsking) marker = kQuestion;
        if (c.flow == Flow::report || c.flow == Flow::reportAsking) {
            ReportRoutine r = ReportRoutine::builtIns().front().duplicate();
            r.id = kRoutineID;
            r.name = kRoutineName;
            r.model = local ? chosen.storageID() : kProvider;
            m.saveRoutine(r);
            marker = QStringLiteral("\"") + kRoutineID + QStringLiteral("\"");
        }
        if (c.flow == Flow::labDays || c.flow == Flow::labAsking) {
            LabExperiment t = labTest(kTestID);
            t.name = kTestName;
            m.saveLab(t);
            detail = std::make_unique<LabDetailModel>(m, kTestID);
            marker = kTestName;
        }
        if (c.flow == Flow::describing) {
            lab = std::make_unique<LabPageModel>(m);
            marker = QStringLiteral("Explain this.");
        }
        settle(5);

        // Everything from here on waits where the test says.
        keyring->hold();
        server.hold();
        auto done = std::make_shared<bool>(false);
        std::function<bool()> finished = [done] { return *done; };
        switch (c.flow) {
        case Flow::chat:
        case Flow::chatAsking:
            m.setDraft(kQuestion);
            (void)ending(m.sendAsk(), done);
            break;
        case Flow::page:
            (void)ending(m.makePage(*answerID), done);
            break;
        case Flow::report:
        case Flow::reportAsking:
            if (c.wait == Wait::queue) {
                keyring->release();
                (void)m.runRoutine(ReportRoutine::builtIns().front().id, ReportTrigger::onDemand, false);
            }
            (void)ending(m.runRoutineNow(kRoutineID), done);
            break;
        case Flow::labDays:
        case Flow::labAsking: {
            const LabExperiment t = *detail->test();
            detail->askDays(detail->result(t));
            LabDetailModel* d = detail.get();
            finished = [d] { return !d->steward().waiting; };
            break;
        }
        case Flow::describing: {
            // The reading says when it starts and when it ends, and the
            // forget once more in between.
            auto said = std::make_shared<int>(0);
            QObject::connect(lab.get(), &LabPageModel::describingChanged, lab.get(), [said] { ++*said; });
            ASSERT_TRUE(lab->describe(QStringLiteral("I started something new on Tuesday evenings")));
            finished = [said] { return *said >= 3; };
            break;
        }
        }

        // Up to the wait.
        const auto heldRead = [&] { return QTest::qWaitFor([&] { return keyring->held() == 1; }, 10'000); };
        switch (c.wait) {
        case Wait::keyring:
            ASSERT_TRUE(heldRead());
            break;
        case Wait::secondKeyring:
            ASSERT_TRUE(heldRead());
            keyring->pass();
            ASSERT_TRUE(heldRead());
            break;
        case Wait::sheet:
            keyring->release();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m.pending().has_value(); }, 10'000));
            break;
        case Wait::queue:
            ASSERT_TRUE(QTest::qWaitFor([&] { return m.runningRoutines().contains(kRoutineID); }, 10'000));
            settle(20);
            ASSERT_FALSE(queueGate->resumed());
            break;
        case Wait::reply:
            keyring->release();
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.held() == 1; }, 10'000));
            break;
        }
        const qsizetype calls = server.requests().size();
        const bool consentBefore = CloudConsent::allows(*settings, kProvider);

        // The data go.
        std::optional<LogCapture> log;
        log.emplace();
        if (c.gone == Gone::forgotten) {
            m.forgetEverything();
        } else if (chat) {
            m.deleteChat(chat->id);
        } else if (c.flow == Flow::chat || c.flow == Flow::chatAsking) {
            ASSERT_FALSE(m.sessions().isEmpty());
            const QUuid asked = m.sessions().front().id;
            m.deleteChat(asked);
        } else if (detail) {
            m.deleteLab(kTestID);
        } else {
            m.deleteRoutine(kRoutineID);
        }
        const QMap<QString, QByteArray> afterGoing = stored();
        bool sheet = false;
        QObject::connect(&m, &AppModel::pendingChanged, &m,
                         [&] { sheet = sheet || m.pending().has_value(); });

        // Everything answers.
        keyring->release();
        server.release();
        queueGate->resume(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished() || m.pending().has_value(); }, 10'000));
        settle(10);
        // A sheet still up gets the person's Send, as a sheet over the empty
        // page would.
        sheet = sheet || m.pending().has_value();
        if (m.pending()) m.confirmPending();
        ASSERT_TRUE(QTest::qWaitFor(finished, 10'000));
        settle(10);

        EXPECT_FALSE(sheet) << "a consent sheet showed what went";
        EXPECT_TRUE(log->warnings(QStringLiteral("vitrel.advisor")).empty())
            << "a failure of what went is logged";
        log.reset();
        EXPECT_EQ(server.requests().size(), calls) << "the model was called after the data went";
        EXPECT_EQ(CloudConsent::allows(*settings, kProvider), consentBefore) << "a consent was saved";
        if (c.gone == Gone::forgotten) {
            EXPECT_EQ(stored(), afterGoing) << "a store was written after the forget";
            EXPECT_TRUE(m.sessions().isEmpty());
            EXPECT_TRUE(m.reportBook().runs.empty());
        }
        EXPECT_FALSE(anyFileHolds(marker)) << "a store keeps what went";
        if (chat) {
            const QList<AdvisorArtifact> pages = ArtifactStore(dir.path(), systemClock()).load().pages;
            EXPECT_TRUE(std::none_of(pages.begin(), pages.end(), [&](const AdvisorArtifact& p) {
                return p.sessionID == chat->id;
            })) << "a page of the deleted chat is kept";
        }
        EXPECT_FALSE(m.pagingTurnID());
        EXPECT_TRUE(m.runningRoutines().isEmpty());
        EXPECT_TRUE(m.waitingIDs().isEmpty());
        EXPECT_EQ(keyring->held(), 0);
        EXPECT_EQ(server.held(), 0);

        detail.reset();
        lab.reset();
        model.reset();
    }
}

// The hidden brief is made of the brief's lines (last night's sleep, the
// recovery score): it goes with everything else, from the file too, while
// the page's own picks stay.
TEST_F(DataStands, ForgetRemovesTheHiddenBriefFromTheSettings) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QStringLiteral("settings.ini"));
    const QString brief = QStringLiteral(
        "night:5 h 40 last night, 1 h 59 under your need of 7 h 39.|recovery:72, good, usual 75.");
    settings = Settings::inFile(file);
    AppModel& m = makeCalling();
    HomeModel& home = m.feature<HomeModel>();
    home.setHiddenBrief(brief);
    home.setView(HomeModel::View::day);
    settings->sync();
    ASSERT_TRUE(readAll(file).contains("5 h 40"));

    m.forgetEverything();
    EXPECT_EQ(home.hiddenBrief(), QString());
    EXPECT_EQ(home.view(), HomeModel::View::day) << "the view picked is not health data";
    for (const QString& key : AppModel::healthSettingKeys())
        EXPECT_FALSE(settings->contains(key)) << key.toStdString();
    EXPECT_FALSE(readAll(file).contains("5 h 40")) << "the file keeps the brief";

    // Opened again, as after a restart.
    model.reset();
    settings = Settings::inFile(file);
    EXPECT_FALSE(settings->contains(HomeModel::kHiddenBriefKey));
    EXPECT_EQ(settings->string(HomeModel::kViewKey), QStringLiteral("day"));
}

} // namespace
} // namespace vitrel::test
