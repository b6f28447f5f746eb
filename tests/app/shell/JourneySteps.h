#pragma once
// Steps and readings the journeys share: a local Ollama's reply and the
// app's own client to it, the chat on screen and its answer rows, the page
// made from an answer, the document a page window shows, a control on show in
// any window, a routine by its name, a Lab test started from the wizard,
// Forget Everything from the File menu, and a window closed as the window
// manager closes it (Alt+F4).
#include "PersonInput.h"

#include "advisor/AdvisorClient.h"
#include "advisor/OllamaClient.h"
#include "app/MainWindow.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/chat/Conversation.h"
#include "app/chat/MessageRow.h"
#include "app/model/AppModel.h"
#include "report/records/ReportRoutine.h"
#include "stores/ChatSession.h"
#include "support/FakeHttpServer.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vitrel::test::journey {

// An Ollama reply to /api/chat.
inline HttpResponse ollamaReply(const QString& content) {
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    const QJsonObject body{{QStringLiteral("model"), QStringLiteral("llama3.2:3b")},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("done"), true}};
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The answers of the app's own model client, from the local server at `endpoint`.
inline AppModel::AnswerFunction answersFrom(const OllamaEndpoint& endpoint) {
    return [endpoint](AdvisorRequest request, AdvisorModelKind kind,
                      std::optional<QString> key) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        ModelServices services;
        services.endpoints.ollama = endpoint;
        co_return co_await AdvisorClient::answer(std::move(request), std::move(kind), std::move(key),
                                                 std::move(services));
    };
}

// A local Ollama on `server` with one model, "llama3.2:3b", that answers
// each chat with what `reply` gives for it; and the app's own model client
// to it: the list of its models and the answers, as a fixture's `ollama`
// and `answer`.
struct LocalModel {
    AppModel::OllamaModelsFunction models;
    AppModel::AnswerFunction answer;
};
inline LocalModel localModel(FakeHttpServer& server, std::function<HttpResponse(const HttpRequest&)> reply,
                             int chatTimeoutSeconds = 10) {
    server.setHandler([reply = std::move(reply)](const HttpRequest& r) {
        if (r.target == "/api/tags")
            return HttpResponse::json(QByteArray(R"({"models":[{"name":"llama3.2:3b"}]})"));
        if (r.target != "/api/chat") return HttpResponse::json(QByteArray("{}"), 404);
        return reply(r);
    });
    OllamaEndpoint endpoint;
    endpoint.base = server.base();
    endpoint.tagsTimeoutSeconds = 5;
    endpoint.chatTimeoutSeconds = chatTimeoutSeconds;
    return {[endpoint] { return OllamaClient::models(endpoint); }, answersFrom(endpoint)};
}

inline const QString kLongAnswer = QStringLiteral(
    "Your nights held steady over these two weeks: you slept a little over seven hours on most of "
    "them, and the evenings you went to bed earlier were the ones with the most deep sleep. "
    "Keeping the earlier bedtime looks worth a try.");

// The row of a turn in the chat on screen.
inline MessageRow* rowOf(const Conversation& chat, const QUuid& turn) {
    const QString id = turn.toString(QUuid::WithoutBraces);
    for (MessageRow* row : chat.findChildren<MessageRow*>())
        if (row->property("turnID").toString() == id) return row;
    return nullptr;
}

// The chat on screen as the model holds it; none before its first question.
inline const ChatSession* chatOnScreen(const AppModel& model, const MainWindow& window) {
    const QUuid id = window.conversation()->chat();
    for (const ChatSession& s : model.sessions())
        if (s.id == id) return &s;
    return nullptr;
}

// The page made from the last answer of the chat, once it is stored and no
// page is being made.
inline std::optional<QUuid> pageOfLastAnswer(const AppModel& model, const QUuid& chat) {
    if (model.pagingTurnID()) return std::nullopt;
    for (const ChatSession& s : model.sessions())
        if (s.id == chat && !s.messages.isEmpty()) return s.messages.back().artifactID;
    return std::nullopt;
}

// What an answer offers under it, as shown: "open", "making", "make" (with
// "(off)" while it cannot be clicked) and "copy", in that order.
inline QStringList offered(const MessageRow* row) {
    const std::pair<const char*, const char*> kinds[] = {
        {"openPage", "open"}, {"makingPage", "making"}, {"makePage", "make"}, {"copyAnswer", "copy"}};
    QStringList out;
    for (const auto& [name, word] : kinds) {
        const auto* w = row->findChild<QWidget*>(QString::fromLatin1(name));
        if (!w || !w->isVisible()) continue;
        out << (w->isEnabled() ? QString::fromLatin1(word)
                               : QString::fromLatin1(word) + QStringLiteral("(off)"));
    }
    return out;
}

// The heading of the document a page window shows, once it has one.
inline QString shownHeading(PageWindow* w) {
    QString heading;
    const bool shown = QTest::qWaitFor(
        [&] {
            // The answer may come after this wait gave up: it writes into its own copy.
            auto got = std::make_shared<std::optional<QString>>();
            w->webView()->page()->runJavaScript(
                QStringLiteral(
                    "document.querySelector('h1') ? document.querySelector('h1').textContent : ''"),
                [got](const QVariant& v) { *got = v.toString(); });
            if (!QTest::qWaitFor([&] { return got->has_value(); }, 5000)) return false;
            heading = **got;
            return !heading.isEmpty();
        },
        20000);
    EXPECT_TRUE(shown) << "the page's document loaded";
    return heading;
}

// The control on show in any window by that name (and accessible name or text).
inline QWidget* shown(const QString& name, const QString& label = QString()) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>(name))
            if (w->isVisible() &&
                (label.isEmpty() || w->accessibleName() == label ||
                 (qobject_cast<QAbstractButton*>(w) && qobject_cast<QAbstractButton*>(w)->text() == label)))
                return w;
    return nullptr;
}

// The routine of that name, if the model has one.
inline std::optional<ReportRoutine> routineNamed(const AppModel& model, const QString& name) {
    const std::vector<ReportRoutine> routines = model.routines();
    const auto found = std::find_if(routines.begin(), routines.end(),
                                    [&](const ReportRoutine& r) { return r.name == name; });
    if (found == routines.end()) return std::nullopt;
    return *found;
}

// The Lab's wizard from its first button to "Start test", with the Lab on
// screen: magnesium watched against deep sleep, the rest as it offers.
inline void startMagnesiumTest() {
    ASSERT_TRUE(person::settleUntil([] { return shown(QStringLiteral("startButton")) != nullptr; }));
    ASSERT_TRUE(person::clickOn(shown(QStringLiteral("startButton"))));
    ASSERT_TRUE(person::clickOn(shown(QStringLiteral("changeCard"), QStringLiteral("Magnesium"))));
    ASSERT_TRUE(person::clickOn(shown(QStringLiteral("metricCard"), QStringLiteral("Deep sleep"))));
    for (int step = 2; step <= 4; ++step)
        ASSERT_TRUE(person::clickOn(shown(QStringLiteral("nextButton"))));
    ASSERT_TRUE(person::clickOn(shown(QStringLiteral("startTestButton"))));
}

// File → "Forget Everything on This Computer…" (`item`), the alert answered
// with a click on "Forget Everything"; the alert's name, once it was asked.
// By the menu bar with the pointer, or (a sheet open on the window holds its
// menu bar from the pointer) as the same item all the same.
inline void forgetEverything(QMainWindow* window, QAction* item, bool byMenu, QString* asked) {
    QObject waiting; // what waits for the alert lives as long as this step
    person::whenModal<QMessageBox>(&waiting, [asked](QMessageBox* alert) {
        *asked = alert->objectName();
        for (QAbstractButton* b : alert->buttons())
            if (b->text() == QStringLiteral("Forget Everything")) {
                EXPECT_TRUE(person::clickOn(b));
                break;
            }
        if (alert->isVisible()) {
            ADD_FAILURE() << "the alert did not close";
            alert->reject();
        }
    });
    ASSERT_TRUE(item);
    if (byMenu) {
        QMenuBar* bar = window->menuBar();
        auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
        ASSERT_TRUE(bar && fileMenu);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
        ASSERT_TRUE(person::settleUntil([&] { return fileMenu->isVisible(); }));
        QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(item).center());
    } else {
        item->trigger();
    }
    person::settle(8);
}

// Alt+F4: the window manager asks the window to close, as it does for the
// key, the title bar's button or the window list. Qt gets that request as a
// close event on the window's handle, from outside the app's own calls.
inline ::testing::AssertionResult closeAsAltF4Does(QWidget* window) {
    if (!window || !window->windowHandle())
        return ::testing::AssertionFailure() << "no window on screen to close";
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    person::settle();
    return ::testing::AssertionSuccess();
}

} // namespace vitrel::test::journey
