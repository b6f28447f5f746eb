// Forget Everything with something half made in the main window, as a person
// does it: a plan at the Lab wizard's last step, a note being written in a
// test's "Add a note" sheet, a meal being made in the new-meal form, a goal
// typed into a routine's editor, a routine's new report on screen, a test
// just started from "Try this" whose days the local model (a fake Ollama on
// 127.0.0.1, asked through the app's own client) has read. The
// forget alert is answered "Forget Everything" with a click. After it the app
// runs on empty stores: the sheet or form is gone unsaved, the Lab opens on
// its empty home, nothing on show can start or save what was forgotten, and
// no store is written again; the routine editor reads the routine as stored
// now and the report of the forgotten run is gone. The pictures of the screen it ends on are saved in both
// looks at both sizes.
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "advisor/OllamaClient.h"
#include "app/Palettes.h"
#include "app/archive/WidgetArchiveDialogs.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/nutrition/NutritionPage.h"
#include "app/pages/reports/ReportPage.h"
#include "app/pages/routines/RoutineEditor.h"
#include "app/pages/routines/RoutinesPage.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vitrel::test::forgetjourney {
namespace {

// Declared here, so that these hide any helper of the same name in the batch.
using person::bringToFront;
using person::clickOn;
using person::saveLooks;
using person::settle;
using person::settleUntil;

// What is half made when the person forgets.
enum class HalfMade { plan, note, meal, routine, report, reading };

struct ForgetCase {
    const char* name;
    HalfMade what;
};

void PrintTo(const ForgetCase& c, std::ostream* out) {
    *out << c.name;
}

// The controls that store a plan, a note or a meal.
const QStringList storingControls = {QStringLiteral("startTestButton"), QStringLiteral("saveDraftButton"),
                                     QStringLiteral("noteAdd"), QStringLiteral("mealSave")};

class ForgetJourneyTest : public WindowFixture, public testing::WithParamInterface<ForgetCase> {
protected:
    QPalette original = QApplication::palette();
    QAction* forgetItem = nullptr;
    FakeHttpServer ollamaServer;

    void SetUp() override {
        hooks.page = PageFactory::make;
        // The File menu's command, as the app fills it.
        hooks.fillFileMenu = [this](QMenu* file, QWidget* parent) {
            model->setArchiveDialogs(std::make_shared<WidgetArchiveDialogs>(parent));
            forgetItem = file->addAction(QStringLiteral("Forget Everything on This Computer\u2026"),
                                         model.get(), [this] { model->forgetEverything(); });
            forgetItem->setObjectName(QStringLiteral("forgetAction"));
        };
    }

    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    // The window over four months of Lab data, light, at its default size;
    // with a local model found, when asked, that answers every question.
    void launch(bool withModel = false) {
        QApplication::setPalette(lightPalette());
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 120))));
        if (withModel) {
            ollamaServer.setHandler([](const HttpRequest& r) {
                if (r.target == "/api/tags")
                    return HttpResponse::json(QByteArray(R"({"models":[{"name":"llama3.2:3b"}]})"));
                if (r.target != "/api/chat") return HttpResponse::json(QByteArray("{}"), 404);
                const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                          {QStringLiteral("content"), QStringLiteral("Much as usual.")}};
                return HttpResponse::json(
                    QJsonDocument(QJsonObject{{QStringLiteral("model"), QStringLiteral("llama3.2:3b")},
                                              {QStringLiteral("message"), message},
                                              {QStringLiteral("done"), true}})
                        .toJson(QJsonDocument::Compact));
            });
            // The app's own clients, not a stand-in for them.
            AppModel::Dependencies d = deps();
            d.answer = {};
            d.ollamaModels = {};
            d.services.endpoints.ollama.base = ollamaServer.base();
            d.services.endpoints.ollama.tagsTimeoutSeconds = 5;
            d.services.endpoints.ollama.chatTimeoutSeconds = 30;
            model = std::make_unique<AppModel>(std::move(d));
        } else {
            make();
        }
        open();
        window->resize(1100, 720);
        ASSERT_TRUE(bringToFront(window.get()));
        if (withModel) {
            ASSERT_TRUE(settleUntil([this] { return model->modelReady(); }, 20'000)) << "the local model is found";
        }
    }

    LabPage* labPage() const { return window->findChild<LabPage*>(); }
    LabScreen screen() const { return labPage() ? labPage()->state().screen() : LabScreen::home(); }

    static QWidget* shown(const QString& name, const QString& label = QString()) {
        return journey::shown(name, label);
    }
    testing::AssertionResult use(const QString& name, const QString& label = QString()) {
        QWidget* w = shown(name, label);
        if (!w) return testing::AssertionFailure() << "not on show: " << name.toStdString();
        return clickOn(w);
    }

    // The dialog in front, once it has that name.
    static QDialog* sheetNamed(const QString& name) {
        QDialog* sheet = nullptr;
        settleUntil([&] {
            sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return sheet && sheet->isVisible() && sheet->objectName() == name;
        });
        return sheet && sheet->objectName() == name ? sheet : nullptr;
    }

    // Lab → Start → Magnesium and deep sleep → Next three times: step 4.
    void walkToStepFour() {
        click(QStringLiteral("lab"));
        settle();
        ASSERT_TRUE(settleUntil([] { return shown(QStringLiteral("startButton")) != nullptr; }));
        ASSERT_TRUE(use(QStringLiteral("startButton")));
        ASSERT_TRUE(use(QStringLiteral("changeCard"), QStringLiteral("Magnesium")));
        ASSERT_TRUE(use(QStringLiteral("metricCard"), QStringLiteral("Deep sleep")));
        for (int step = 2; step <= 4; ++step)
            ASSERT_TRUE(use(QStringLiteral("nextButton")));
        ASSERT_EQ(screen(), LabScreen::wizard(4));
        ASSERT_TRUE(labPage()->state().draft().change.has_value());
    }

    // Typed into the field, after a click on it.
    static void type(QWidget* field, const QString& text) {
        ASSERT_TRUE(clickOn(field));
        QTest::keyClicks(QApplication::focusWidget(), text);
        settle();
    }

    // File → "Forget Everything on This Computer…", the alert answered.
    void forget(bool byMenu) {
        QString asked;
        journey::forgetEverything(window.get(), forgetItem, byMenu, &asked);
        EXPECT_EQ(asked, QStringLiteral("forgetAlert"));
    }

    // The data folder as it is: what the app wrote into it.
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Nothing on show in any window can store what was forgotten.
    static QStringList storingOnShow() {
        QStringList out;
        for (const QString& name : storingControls)
            if (shown(name)) out << name;
        return out;
    }
};

TEST_P(ForgetJourneyTest, WhatWasHalfMadeGoesWithEverythingAndNothingIsStoredAgain) {
    const ForgetCase& c = GetParam();
    launch(c.what == HalfMade::reading);
    if (HasFatalFailure()) return;

    switch (c.what) {
    case HalfMade::plan:
        walkToStepFour();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(shown(QStringLiteral("startTestButton")));
        break;
    case HalfMade::note: {
        walkToStepFour();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(use(QStringLiteral("startTestButton")));
        ASSERT_EQ(screen().kind, LabScreen::Kind::detail);
        ASSERT_TRUE(use(QStringLiteral("addNote")));
        QDialog* sheet = sheetNamed(QStringLiteral("noteSheet"));
        ASSERT_TRUE(sheet);
        type(sheet->findChild<QPlainTextEdit*>(QStringLiteral("noteField")),
             QStringLiteral("Late dinner out"));
        break;
    }
    case HalfMade::meal: {
        click(QStringLiteral("nutrition"));
        settle();
        ASSERT_TRUE(settleUntil([] { return shown(QStringLiteral("nutritionNewMeal")) != nullptr; }));
        ASSERT_TRUE(use(QStringLiteral("nutritionNewMeal")));
        QDialog* form = sheetNamed(QStringLiteral("mealForm"));
        ASSERT_TRUE(form);
        type(form->findChild<QLineEdit*>(QStringLiteral("mealName")), QStringLiteral("Oats with milk"));
        type(form->findChild<QLineEdit*>(QStringLiteral("mealCalories")), QStringLiteral("420"));
        ASSERT_TRUE(shown(QStringLiteral("mealSave")) && shown(QStringLiteral("mealSave"))->isEnabled());
        break;
    }
    case HalfMade::routine: {
        click(QStringLiteral("routines"));
        settle();
        auto* goal = qobject_cast<QLineEdit*>(shown(QStringLiteral("routineGoal")));
        ASSERT_TRUE(goal);
        type(goal, QStringLiteral(" Sleep before eleven"));
        ASSERT_NE(model->routine(ReportRoutine::builtIns().front().id)->goal,
                  ReportRoutine::builtIns().front().goal);
        break;
    }
    case HalfMade::report:
        // No model answers here: the rules write the report, and it takes the window.
        click(QStringLiteral("routines"));
        settle();
        ASSERT_TRUE(use(QStringLiteral("routineRunNow")));
        ASSERT_TRUE(settleUntil([this] { return model->place().kind() == Place::Kind::report; }, 20'000));
        ASSERT_TRUE(qobject_cast<ReportPage*>(window->currentPage()));
        break;
    case HalfMade::reading: {
        // Lab → Try this → Start from now → Next → Next → Start on …
        click(QStringLiteral("lab"));
        settle();
        ASSERT_TRUE(settleUntil([] { return shown(QStringLiteral("tryThis")) != nullptr; }));
        ASSERT_TRUE(use(QStringLiteral("tryThis")));
        ASSERT_TRUE(use(QStringLiteral("modeFresh")));
        ASSERT_TRUE(use(QStringLiteral("nextButton")));
        ASSERT_TRUE(use(QStringLiteral("nextButton")));
        ASSERT_EQ(screen(), LabScreen::wizard(4));
        ASSERT_TRUE(use(QStringLiteral("startTestButton")));
        ASSERT_EQ(screen().kind, LabScreen::Kind::detail);
        // "Ask about the days so far", answered.
        ASSERT_TRUE(settleUntil([] { return shown(QStringLiteral("askDays")) != nullptr; }, 20'000));
        ASSERT_TRUE(use(QStringLiteral("askDays")));
        ASSERT_TRUE(settleUntil(
            [this] {
                const std::vector<LabExperiment>& tests = model->labExperiments();
                return tests.size() == 1 && !tests.front().replies.empty() &&
                       shown(QStringLiteral("askDays")) && shown(QStringLiteral("askDays"))->isEnabled();
            },
            20'000))
            << "the days are not read";
        break;
    }
    }
    if (HasFatalFailure()) return;

    forget(/*byMenu=*/c.what != HalfMade::note && c.what != HalfMade::meal);
    if (HasFatalFailure()) return;

    // Every file went, the app is alive on Home, and nothing half made is open.
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(model->place(), Place::home());
    EXPECT_EQ(entries(), QStringList());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a sheet or form is still open";
    EXPECT_EQ(storingOnShow(), QStringList());
    EXPECT_EQ(window->findChildren<ReportPage*>().size(), 0) << "a report of a forgotten run is kept";
    // Nothing of a forgotten test shows, not even that it is gone.
    for (const QString& name : {QStringLiteral("labDetail"), QStringLiteral("testGone"),
                                QStringLiteral("stewardReply"), QStringLiteral("askDays")})
        EXPECT_FALSE(shown(name)) << name.toStdString();
    if (auto* nutrition = window->findChild<NutritionPage*>()) {
        EXPECT_FALSE(nutrition->mealForm());
    }

    // The Lab opens on its empty home, the plan gone with the data.
    click(QStringLiteral("lab"));
    settle(8);
    ASSERT_TRUE(labPage());
    EXPECT_EQ(window->currentPage(), labPage());
    EXPECT_EQ(screen(), LabScreen::home());
    EXPECT_TRUE(shown(QStringLiteral("labHome")));
    EXPECT_FALSE(shown(QStringLiteral("labWizard")));
    EXPECT_FALSE(labPage()->state().draft().change.has_value());
    EXPECT_EQ(storingOnShow(), QStringList());

    // Nothing was stored after: no test, no note, no meal.
    settle(8);
    EXPECT_TRUE(model->labExperiments().empty());
    EXPECT_TRUE(model->macFavorites().empty());
    EXPECT_EQ(entries(), QStringList());

    // The routine's editor shows it as stored now, not the copy it held.
    if (c.what == HalfMade::routine) {
        click(QStringLiteral("routines"));
        settle(8);
        auto* routines = qobject_cast<RoutinesPage*>(window->currentPage());
        ASSERT_TRUE(routines && routines->editor());
        EXPECT_EQ(routines->editor()->draft(), ReportRoutine::builtIns().front());
        auto* goal = qobject_cast<QLineEdit*>(shown(QStringLiteral("routineGoal")));
        ASSERT_TRUE(goal);
        EXPECT_EQ(goal->text(), ReportRoutine::builtIns().front().goal);
        EXPECT_EQ(entries(), QStringList());
    }
    EXPECT_TRUE(window->isVisible());
    saveLooks(window.get(), QStringLiteral("forget-journeys/%1").arg(QLatin1String(c.name)));
}

const ForgetCase cases[] = {
    {"PlanAtStepFour", HalfMade::plan},   {"NoteSheetOpen", HalfMade::note},
    {"MealFormOpen", HalfMade::meal},     {"RoutineGoalTyped", HalfMade::routine},
    {"ReportOnScreen", HalfMade::report}, {"LabReadingAnswered", HalfMade::reading},
};

INSTANTIATE_TEST_SUITE_P(Forget, ForgetJourneyTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ForgetCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vitrel::test::forgetjourney
