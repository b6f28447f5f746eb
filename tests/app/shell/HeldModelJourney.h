#pragma once
// The app in its real main window over a local model (a fake Ollama on
// 127.0.0.1, reached through the app's own client) that holds its replies
// when asked, as a slow model holds them, for the journeys that act while a
// model writes: a library whose last month has short nights, so that "Month
// in review" finds a change and asks the model, and "Run now" on it, held.
#include "../../../bench/BenchLibrary.h"
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "advisor/OllamaClient.h"
#include "app/Palettes.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "lab/LabExperiment.h"
#include "report/records/ReportRoutine.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QTest>

#include <optional>
#include <utility>

namespace vitrel::test {

// The realistic library with an hour and a half less sleep on each night
// of its last month: "Month in review" finds a change and asks the model.
inline PhoneLibrary nightsCutLastMonth(const QDate& last) {
    return nightsCut(bench::realisticLibrary(120, last), last);
}

class HeldModelJourney : public WindowFixture {
protected:
    // Long enough for a reply from the local server on a busy machine, in
    // the sanitizer build too.
    static constexpr int kHeldWait = 20'000;

    FakeHttpServer ollamaServer;
    QPalette original = QApplication::palette();

    void SetUp() override {
        hooks.page = PageFactory::make;
        // Words that are no report, so a run keeps what its rules wrote, and
        // an answer for a chat.
        ollamaServer.setHandler([](const HttpRequest& r) {
            if (r.target == "/api/tags")
                return HttpResponse::json(
                    QByteArray(R"({"models":[{"name":"llama3.2:3b"},{"name":"qwen2.5:7b"}]})"));
            if (r.target != "/api/chat") return HttpResponse::json(QByteArray("{}"), 404);
            return journey::ollamaReply(QStringLiteral("Much as usual."));
        });
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
        person::settle();
    }

    // The app with the local model found, in front at its default size, in
    // the light or the dark look; the library as the phone sent it (or as an
    // archive of this computer's, which the Lab reads as the phone's own).
    MainWindow& start(const PhoneLibrary& library, bool archive, bool dark) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        EXPECT_TRUE(writeAll(path(QStringLiteral("library.json")),
                             archive ? archiveFile(library) : libraryFile(library)));
        OllamaEndpoint endpoint;
        endpoint.base = ollamaServer.base();
        endpoint.tagsTimeoutSeconds = 20; // on a busy machine the list of models comes late
        endpoint.chatTimeoutSeconds = 30;
        ollama = [endpoint] { return OllamaClient::models(endpoint); };
        answer = journey::answersFrom(endpoint);
        AppModel::Dependencies d = deps();
        d.services.endpoints.ollama = endpoint;
        model = std::make_unique<AppModel>(std::move(d));
        MainWindow& w = open();
        w.resize(1100, 720);
        EXPECT_TRUE(person::bringToFront(&w));
        EXPECT_TRUE(QTest::qWaitFor([this] { return model->modelReady(); }, kHeldWait))
            << "the local model is found";
        person::settle();
        return w;
    }

    template <typename T = QWidget> T* shown(const QString& name) const {
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

    // A draft of a look back over magnesium, stored.
    LabExperiment labDraft() {
        const LabCatalog& catalog = model->boards().labCatalog();
        LabExperiment draft = magnesiumLookBack(catalog, now.date(), QStringLiteral("DRAFT"),
                                                QStringLiteral("Magnesium, a draft"));
        draft.status = LabExperiment::Status::draft;
        model->saveLab(draft);
        return draft;
    }
    // The Lab, on the page of that test.
    void showLabTest(const QString& id) {
        click(QStringLiteral("lab"));
        person::settle();
        auto* page = qobject_cast<LabPage*>(window->currentPage());
        ASSERT_TRUE(page);
        page->state().setScreen(LabScreen::detail(id));
        person::settle();
    }

    // The id of the built-in "Month in review".
    QString monthInReview() const {
        const std::optional<ReportRoutine> month =
            journey::routineNamed(*model, QStringLiteral("Month in review"));
        EXPECT_TRUE(month);
        return month ? month->id : QString();
    }

    // Routines → "Month in review" (or the routine of that id) → "Run now",
    // while the model is slow to answer.
    void holdRunNow(const QString& routineID = QString()) {
        click(QStringLiteral("routines"));
        person::settle();
        const QString month = routineID.isEmpty() ? monthInReview() : routineID;
        ASSERT_FALSE(month.isEmpty());
        ASSERT_TRUE(person::clickOn(shown(QStringLiteral("routineRow-") + month)));
        ASSERT_EQ(model->selectedRoutineID(), month);
        ollamaServer.hold("/api/chat");
        ASSERT_TRUE(person::clickOn(shown(QStringLiteral("routineRunNow"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaServer.held() > 0; }, kHeldWait))
            << "Run now asks the model";
        person::settle();
    }
};

} // namespace vitrel::test
