// A session with a cloud model as a person has one: an Anthropic key saved
// through Settings → Cloud Keys into the keyring (the test run's own Secret
// Service when there is one), Anthropic chosen as the default model, then
// three questions (the first through the consent sheet, a follow-up in the
// same chat, one in a new chat), a page made from an answer, a routine's "Run
// now" and a Lab reading. Each goes through the app's own cloud client to a
// loopback server standing in for the provider, and each must carry the key:
// the key read for the first send has to be there for every later one.
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "advisor/AdvisorModelKind.h"
#include "advisor/ModelEndpoints.h"
#include "app/Palettes.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/chat/MessageRow.h"
#include "app/chat/PayloadSheet.h"
#include "app/pages/PageFactory.h"
#include "app/shell/SettingsWindow.h"
#include "artifacts/PageNarrative.h"
#include "common/Ids.h"
#include "common/Settings.h"
#include "lab/LabReceipt.h"
#include "platform/SecretServiceKeyring.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "report/runs/ReportBook.h"
#include "stores/ChatStore.h"
#include "stores/Keyring.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"
#include "support/OwnKeyring.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vitrel::test::cloudkeyjourney {
namespace {

// Declared here, so that these hide any helper of the same name in the batch.
using journey::kLongAnswer;
using journey::rowOf;
using journey::shown;
using person::bringToFront;
using person::clickOn;
using person::press;
using person::settle;
using person::settleUntil;

// Long enough for a reply from the local server on a busy machine, in the
// sanitizer build too.
constexpr int kAnswerWait = 20'000;

const QString kAccount = QStringLiteral("anthropic");
const QString kLabReading = QStringLiteral("The evenings so far look calm and regular.");

// What the provider was asked for.
enum class Asked { question, page, report, reading };

const char* nameOf(Asked kind) {
    switch (kind) {
    case Asked::question:
        return "a question";
    case Asked::page:
        return "a page's words";
    case Asked::report:
        return "a report";
    case Asked::reading:
        return "a Lab reading";
    }
    return "";
}

// A reply as Anthropic's messages endpoint writes it.
HttpResponse anthropicReply(const QString& text) {
    const QJsonObject block{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    const QJsonObject body{{QStringLiteral("content"), QJsonArray{block}}};
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

class CloudKeyJourney : public WindowFixture {
protected:
    FakeHttpServer provider;
    // The keyring the app keeps its keys in, under a service of this test's own.
    std::shared_ptr<Keyring> ring = keyring;
    const QString service = QStringLiteral("com.vitrel.advisor.test.") + newId();
    const QString key = QStringLiteral("sk-ant-journey-") + newId();
    // Each request the provider had, with the key it carried.
    std::vector<std::pair<Asked, QByteArray>> asked;

    void SetUp() override {
        QApplication::setPalette(lightPalette());
        // Four months of days, the last month's nights cut short: enough for the
        // Lab, for a page with charts and for a report with something to say.
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")),
                             archiveFile(nightsCut(labHistory(now.date(), 120), now.date()))));
        provider.setHandler([this](const HttpRequest& r) {
            if (r.target != "/v1/messages") return HttpResponse::json(QByteArray("{}"), 404);
            const QJsonObject body = r.json();
            const QString system = body.value(QStringLiteral("system")).toString();
            Asked kind = Asked::question;
            QString reply = kLongAnswer;
            if (system == PageBuilder::narrativePrompt) {
                kind = Asked::page;
                reply = QStringLiteral(
                    R"({"title":"Your sleep, two weeks","summary":"Your nights held steady, and the earlier evenings brought the most deep sleep.","points":["Bedtime moved earlier"],"next":["Keep the earlier bedtime"]})");
            } else if (system == LabReceipt::system) {
                kind = Asked::reading;
                reply = kLabReading;
            } else if (body.value(QStringLiteral("output_config"))
                           .toObject()
                           .contains(QStringLiteral("format"))) {
                // A reply out of the report's format: the rules write the report.
                kind = Asked::report;
                reply = QStringLiteral("{}");
            }
            asked.emplace_back(kind, r.header("x-api-key"));
            return anthropicReply(reply);
        });
        hooks.page = PageFactory::make;
        hooks.openSettings = [this] { SettingsWindow::open(*model, window.get()); };

        // The provider's address as the app reads it from its settings; no
        // local model (nothing else is asked).
        settings->setString(ModelEndpoints::kAnthropicBaseKey, provider.base().toString());
        settings->setString(ModelEndpoints::kOllamaBaseKey, FakeHttpServer::refusingBase().toString());
        if (onOwnKeyring()) ring = std::make_shared<SecretServiceKeyring>(std::chrono::seconds(60));
        AppModel::Dependencies d = deps();
        d.answer = nullptr;
        d.keyring = ring;
        d.keyringService = service;
        d.services.endpoints = ModelEndpoints::fromSettings(*settings);
        model = std::make_unique<AppModel>(std::move(d));
    }

    void TearDown() override {
        WindowFixture::TearDown();
        if (onOwnKeyring()) (void)QCoro::waitFor(ring->remove(service, kAccount));
    }

    static SettingsWindow* settingsOnScreen() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<SettingsWindow*>(top); s && s->isVisible()) return s;
        return nullptr;
    }

    const ChatSession* chatOnScreen() const { return journey::chatOnScreen(*model, *window); }

    // Ctrl+, → Cloud Keys → the key typed into Anthropic's field → Save; then
    // General → Default model → Anthropic's model; Escape.
    void saveTheKeyAndChooseAnthropic() {
        ASSERT_TRUE(clickOn(window->sidebar()->findChild<QWidget*>(QStringLiteral("newChat"))));
        press(Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_TRUE(settleUntil([] { return settingsOnScreen() != nullptr; })) << "Settings did not open";
        SettingsWindow* s = settingsOnScreen();
        ASSERT_TRUE(bringToFront(s));
        QTabBar* sections = s->tabs()->tabBar();
        QTest::mouseClick(sections, Qt::LeftButton, {}, sections->tabRect(1).center());
        settle();
        ASSERT_EQ(s->tabs()->tabText(s->tabs()->currentIndex()), QStringLiteral("Cloud Keys"));
        auto* field = s->findChild<QLineEdit*>(QStringLiteral("key-") + kAccount);
        ASSERT_TRUE(clickOn(field));
        QTest::keyClicks(field, key);
        ASSERT_TRUE(clickOn(s->findChild<QPushButton*>(QStringLiteral("save-") + kAccount)));
        ASSERT_TRUE(settleUntil(
            [&] {
                const auto* saved = s->findChild<QWidget*>(QStringLiteral("saved-") + kAccount);
                return saved && saved->isVisible();
            },
            kAnswerWait))
            << "the key is not saved";
        person::saveShot(s, QStringLiteral("cloud-key/settings-key-saved"));
        const KeyringReply stored = QCoro::waitFor(ring->read(service, kAccount));
        ASSERT_TRUE(stored.ok());
        EXPECT_EQ(stored.secret, key.toUtf8()) << "the keyring holds the key";

        QTest::mouseClick(sections, Qt::LeftButton, {}, sections->tabRect(0).center());
        settle();
        auto* picker = s->findChild<QComboBox*>(QStringLiteral("defaultModel"));
        const int anthropic = picker->findData(AdvisorModelKind::anthropic().storageID());
        ASSERT_GE(anthropic, 0);
        ASSERT_TRUE(clickOn(picker));
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(settleUntil([&] { return list->isVisible(); }));
        for (int step = 0; step < picker->count() && list->currentIndex().row() != anthropic; ++step)
            QTest::keyClick(list, list->currentIndex().row() < anthropic ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        settle();
        EXPECT_EQ(model->model(), AdvisorModelKind::anthropic());
        EXPECT_EQ(model->effectiveDefault(), AdvisorModelKind::anthropic());

        ASSERT_TRUE(bringToFront(s));
        press(Qt::Key_Escape);
        ASSERT_TRUE(settleUntil([] { return settingsOnScreen() == nullptr; })) << "Escape left Settings open";
        ASSERT_TRUE(bringToFront(window.get()));
    }

    // The question typed into the chat on screen and Return, the consent
    // sheet answered with Send when it comes up; its answer stored and shown.
    void ask(const QString& question, bool consent) {
        Conversation* chat = window->conversation();
        ASSERT_EQ(window->currentPage(), chat);
        const int before = chatOnScreen() ? int(chatOnScreen()->messages.size()) : 0;
        auto* field = chat->findChild<QuestionField*>(QStringLiteral("questionField"));
        ASSERT_TRUE(clickOn(field));
        QTest::keyClicks(field, question);
        QTest::keyClick(field, Qt::Key_Return);
        if (consent) {
            ASSERT_TRUE(settleUntil([this] { return window->consentSheet() != nullptr; }, kAnswerWait))
                << "no consent sheet before the first send";
            PayloadSheet* sheet = window->consentSheet();
            const auto* title = sheet->findChild<QLabel*>(QStringLiteral("payloadTitle"));
            EXPECT_EQ(title ? title->text() : QString(), PayloadSheet::title(kAccount));
            ASSERT_TRUE(clickOn(sheet->findChild<QPushButton*>(QStringLiteral("payloadSend"))));
        }
        ASSERT_TRUE(settleUntil(
            [&] {
                const ChatSession* c = chatOnScreen();
                return model->waitingIDs().isEmpty() && c && c->messages.size() == before + 2;
            },
            kAnswerWait))
            << "no answer; the chat says: " << model->banner().value_or(QString()).toStdString();
        const ChatSession* c = chatOnScreen();
        EXPECT_EQ(c->messages[before].content, question);
        EXPECT_EQ(c->messages.back().content, kLongAnswer);
        EXPECT_TRUE(rowOf(*chat, c->messages.back().id)) << "the answer is on screen";
        EXPECT_FALSE(model->banner()) << model->banner().value_or(QString()).toStdString();
    }

    int count(Asked kind) const {
        int n = 0;
        for (const auto& [what, carried] : asked)
            if (what == kind) ++n;
        return n;
    }
};

} // namespace

TEST_F(CloudKeyJourney, ThreeQuestionsAPageARunAndALabReadingEachCarryTheSavedKey) {
    open();
    window->resize(1100, 720);
    ASSERT_TRUE(bringToFront(window.get()));
    saveTheKeyAndChooseAnthropic();
    if (HasFatalFailure()) return;

    // The first question through the consent sheet, a follow-up in the same
    // chat, and one in a new chat.
    ask(QStringLiteral("How was my sleep in the last two weeks?"), /*consent=*/true);
    if (HasFatalFailure()) return;
    const QUuid firstChat = window->conversation()->chat();
    ask(QStringLiteral("And on the weekends?"), /*consent=*/false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(window->conversation()->chat(), firstChat) << "the follow-up is in the same chat";
    ASSERT_TRUE(clickOn(window->sidebar()->findChild<QWidget*>(QStringLiteral("newChat"))));
    ask(QStringLiteral("How was my deep sleep in the last two weeks?"), /*consent=*/false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(count(Asked::question), 3);

    // "Make a page" under the last answer.
    const ChatSession last = *chatOnScreen();
    MessageRow* row = rowOf(*window->conversation(), last.messages.back().id);
    ASSERT_TRUE(row);
    ASSERT_TRUE(clickOn(row->findChild<QPushButton*>(QStringLiteral("makePage"))));
    std::optional<QUuid> pageID;
    ASSERT_TRUE(settleUntil([&] { return (pageID = journey::pageOfLastAnswer(*model, last.id)).has_value(); },
                            kAnswerWait))
        << "the page is made";
    EXPECT_EQ(count(Asked::page), 1) << "the page's words were not asked of the model";
    ASSERT_TRUE(model->artifact(*pageID)) << "the page is stored";
    EXPECT_EQ(model->artifact(*pageID)->title, QStringLiteral("Your sleep, two weeks"))
        << "the model's words";

    // Routines → "Month in review" → Run now.
    click(QStringLiteral("routines"));
    settle();
    const std::optional<ReportRoutine> month =
        journey::routineNamed(*model, QStringLiteral("Month in review"));
    ASSERT_TRUE(month);
    const ReportRoutine routine = *month;
    ASSERT_TRUE(clickOn(shown(QStringLiteral("routineRow-") + routine.id)));
    ASSERT_TRUE(clickOn(shown(QStringLiteral("routineRunNow"))));
    ASSERT_TRUE(settleUntil(
        [&] { return !model->runs(routine.id).empty() && model->runningRoutines().isEmpty(); }, kAnswerWait))
        << "the run is not stored";
    const ReportRun run = model->runs(routine.id).front();
    EXPECT_GE(count(Asked::report), 1) << "the report was not asked of the model";
    // The model was reached and answered: the rules wrote the report only
    // because the reply was out of its format.
    EXPECT_EQ(run.status, ReportRun::Status::fromTemplate) << run.note.value_or(QString()).toStdString();
    settle();

    // Lab → a test started from the wizard → "Ask about the days so far".
    click(QStringLiteral("lab"));
    settle();
    journey::startMagnesiumTest();
    if (HasFatalFailure()) return;
    ASSERT_EQ(model->labExperiments().size(), 1u);
    ASSERT_TRUE(clickOn(shown(QStringLiteral("askDays"))));
    ASSERT_TRUE(settleUntil([] { return shown(QStringLiteral("stewardReply")) != nullptr; }, kAnswerWait))
        << "the reading is not shown";
    person::saveShot(window.get(), QStringLiteral("cloud-key/lab-reading"));
    EXPECT_EQ(count(Asked::reading), 1);
    ASSERT_EQ(model->labExperiments().size(), 1u);
    EXPECT_EQ(model->labExperiments().front().replies.size(), 1u) << "the reading is kept with its test";

    // Every request carried the key; the app lives and kept what it made.
    for (const auto& [kind, carried] : asked)
        EXPECT_EQ(QString::fromUtf8(carried), key) << nameOf(kind) << " went without the key";
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(QCoro::waitFor(ring->read(service, kAccount)).secret, key.toUtf8())
        << "the key left the keyring";
    const QList<ChatSession> chats = ChatStore(dir.path(), systemClock()).load().chats;
    ASSERT_EQ(chats.size(), 2) << "the two chats are stored";
    std::map<QUuid, qsizetype> turns;
    for (const ChatSession& c : chats)
        turns[c.id] = c.messages.size();
    EXPECT_EQ(turns[firstChat], 4) << "the question and its follow-up, with their answers";
    EXPECT_EQ(turns[last.id], 2);
    EXPECT_TRUE(readAll(path(ReportBook::fileName)).contains(run.id.toUtf8())) << "the run is stored";
}

} // namespace vitrel::test::cloudkeyjourney
