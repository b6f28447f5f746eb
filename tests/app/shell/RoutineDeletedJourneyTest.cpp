// A routine deleted while its report is being written, driven as a person
// drives it in the real main window: a copy of a built-in routine is run
// with "Run now" while the local model (a fake Ollama on 127.0.0.1) holds
// its reply, the copy is deleted, and the person goes on to Sleep. When the
// model answers at last, nothing of the run is stored and the window stays
// on Sleep. Pictures of where it ends are saved in light and dark.
#include "HeldModelJourney.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "advisor/OllamaClient.h"
#include "app/pages/PageFactory.h"
#include "app/pages/routines/RoutineEditor.h"
#include "app/pages/routines/RoutinesPage.h"
#include "report/runs/ReportBook.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace vitrel::test::deletedrun {

// Declared here, so that these hide any helper of the same name in the batch.
using person::bringToFront;
using person::clickOn;
using person::saveLooks;
using person::settle;

constexpr int kDeletedRunWait = 20'000;

namespace {

class RoutineDeletedJourney : public WindowFixture {
protected:
    FakeHttpServer ollamaServer;

    void SetUp() override {
        hooks.page = PageFactory::make;
        ASSERT_TRUE(
            writeAll(path(QStringLiteral("library.json")), libraryFile(nightsCutLastMonth(now.date()))));
        ollamaServer.setHandler([](const HttpRequest& r) {
            if (r.target == "/api/tags")
                return HttpResponse::json(QByteArray(R"({"models":[{"name":"llama3.2:3b"}]})"));
            if (r.target != "/api/chat") return HttpResponse::json(QByteArray("{}"), 404);
            // Words that are no report: the run would keep what the rules wrote.
            const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                      {QStringLiteral("content"), QStringLiteral("{}")}};
            const QJsonObject body{{QStringLiteral("model"), QStringLiteral("llama3.2:3b")},
                                   {QStringLiteral("message"), message},
                                   {QStringLiteral("done"), true}};
            return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
        });
    }

    // The app with the local model found, in front at its default size.
    MainWindow& start() {
        OllamaEndpoint endpoint;
        endpoint.base = ollamaServer.base();
        endpoint.tagsTimeoutSeconds = 5;
        endpoint.chatTimeoutSeconds = 30;
        ollama = [endpoint] { return OllamaClient::models(endpoint); };
        AppModel::Dependencies d = deps();
        d.services.endpoints.ollama = endpoint;
        model = std::make_unique<AppModel>(std::move(d));
        MainWindow& w = open();
        w.resize(1100, 720);
        EXPECT_TRUE(bringToFront(&w));
        EXPECT_TRUE(QTest::qWaitFor([this] { return model->modelReady(); }, kDeletedRunWait))
            << "the local model is found";
        settle();
        return w;
    }

    template <typename T = QWidget> T* named(const QString& name) const {
        settle();
        return window->findChild<T*>(name);
    }

    // Whether the book on disk holds a run of the routine.
    bool storedRunOf(const QString& routineID) const {
        QFile file(path(ReportBook::fileName));
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QJsonArray runs =
            QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("runs")).toArray();
        return std::any_of(runs.begin(), runs.end(), [&](const QJsonValue& run) {
            return run.toObject().value(QStringLiteral("routineID")).toString() == routineID;
        });
    }
};

} // namespace

TEST_F(RoutineDeletedJourney, ARoutineDeletedWhileTheModelWritesLeavesNoRunAndSleepStays) {
    MainWindow& w = start();
    click(QStringLiteral("routines"));
    settle();
    auto* routines = qobject_cast<RoutinesPage*>(w.currentPage());
    ASSERT_TRUE(routines);
    const auto builtIns = ReportRoutine::builtIns();
    const auto month = std::find_if(builtIns.begin(), builtIns.end(), [](const ReportRoutine& r) {
        return r.routineTemplate == ReportRoutine::Template::monthReview;
    });
    ASSERT_NE(month, builtIns.end());

    // "Month in review", then a copy of it.
    ASSERT_TRUE(clickOn(named<QWidget>(QStringLiteral("routineRow-") + month->id)));
    ASSERT_EQ(model->selectedRoutineID(), month->id);
    ASSERT_TRUE(clickOn(named<QPushButton>(QStringLiteral("routineDuplicate"))));
    const QString copyID = model->selectedRoutineID().value_or(QString());
    ASSERT_NE(copyID, month->id);
    ASSERT_TRUE(routines->editor());
    ASSERT_EQ(routines->editor()->draft().id, copyID);

    // Run now, while the model is slow to answer.
    ollamaServer.hold("/api/chat");
    ASSERT_TRUE(clickOn(named<QPushButton>(QStringLiteral("routineRunNow"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaServer.held() > 0; }, kDeletedRunWait))
        << "the run asks the model";
    ASSERT_TRUE(model->runningRoutines().contains(copyID));

    // The copy deleted, and Sleep picked.
    ASSERT_TRUE(clickOn(named<QPushButton>(QStringLiteral("routineDelete"))));
    ASSERT_FALSE(model->routine(copyID)) << "the copy is still there";
    click(QStringLiteral("sleep"));
    settle();
    ASSERT_EQ(model->place(), Place::sleep());
    QWidget* sleep = w.currentPage();
    ASSERT_TRUE(sleep);

    // The model answers at last: the run is dropped and Sleep stays.
    ollamaServer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->runningRoutines().isEmpty(); }, kDeletedRunWait));
    settle();
    EXPECT_EQ(model->place(), Place::sleep());
    EXPECT_EQ(w.currentPage(), sleep) << "the window left Sleep";
    EXPECT_EQ(w.sidebar()->current(), QStringLiteral("sleep"));
    EXPECT_TRUE(model->runs(copyID).empty());
    EXPECT_FALSE(model->routine(copyID));
    EXPECT_FALSE(storedRunOf(copyID)) << "the stored book holds a run of the deleted routine";
    EXPECT_TRUE(QFile::exists(path(ReportBook::fileName)));
    EXPECT_TRUE(w.isVisible());
    saveLooks(&w, QStringLiteral("journeys/deleted-routine-run-sleep"));
}

} // namespace vitrel::test::deletedrun
