/*
 * Checks sending feedback at three levels: the static rules about a note's text, the coroutine
 * that posts it, and the sheet that drives both from its widgets. Requests go to a local fake
 * server, which is given its answer before a send and afterwards shows what arrived. The coroutine
 * tests block until the task ends, while the sheet tests wait for the sheet's finished signal. The
 * note's length limit is tested at all three levels.
 */
#include "support/FakeHttpServer.h"
#include "support/Printers.h"

#include "app/Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/shell/FeatureRequest.h"
#include "app/shell/FeedbackSheet.h"
#include "common/Settings.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using namespace std::chrono_literals;
using test::FakeHttpServer;
using test::HttpResponse;

// Both lines are compared with the static rule and with the label on the sheet, so a change of
// wording there has to be made here too.
const QString kTooLong = QStringLiteral("Keep it under 5,000 characters.");
const QString kFailed = QStringLiteral("Couldn't send your feedback. Please try again.");

TEST(FeedbackRules, WhatMaySendAndWhichLineShows) {
    const QString exact = QString(5000, QLatin1Char('a'));
    const QString over = QString(5001, QLatin1Char('a'));
    // "é" as e + combining accent: two UTF-16 units, one character as people count.
    QString accented;
    // This gives 10,000 UTF-16 units but 5,000 characters, so a limit taken from QString::size()
    // would wrongly refuse the note.
    for (int i = 0; i < 5000; ++i)
        accented += QStringLiteral("e\u0301");
    struct Case {
        QString text;
        bool submitting;
        bool failed;
        bool canSend;
        std::optional<QString> line;
    };
    // Surrounding white space is dropped before counting: the padded case holds 5,006 units, three
    // before and three after the 5,000 letters, and may still go. The last row shows that an
    // earlier failure does not block another try.
    const Case cases[] = {
        {QString(), false, false, false, std::nullopt},
        {QStringLiteral("   \n\t "), false, false, false, std::nullopt},
        {QStringLiteral("Hi\n"), false, false, true, std::nullopt},
        {QStringLiteral("Hi"), true, false, false, std::nullopt},
        {exact, false, false, true, std::nullopt},
        {QStringLiteral("  \n") + exact + QStringLiteral("\n\n "), false, false, true, std::nullopt},
        {accented, false, false, true, std::nullopt},
        {over, false, false, false, kTooLong},
        {over, false, true, false, kTooLong}, // the length line wins
        {QStringLiteral("Hi"), false, true, true, kFailed},
    };
    for (const Case& c : cases) {
        // The long notes all begin alike, so the size tells them apart in a failure message: 5000
        // for the exact one, 5001 for the one over.
        const std::string label = c.text.left(12).toStdString() + " #" + std::to_string(c.text.size());
        EXPECT_EQ(FeedbackSheet::canSend(c.text, c.submitting), c.canSend) << label;
        EXPECT_EQ(FeedbackSheet::statusLine(c.text, c.failed), c.line) << label;
    }
}

TEST(FeatureRequest, PostsTheTrimmedNoteWithTheAppTag) {
    FakeHttpServer server;
    // The answer is a 201 with an empty body, so success has to rest on the status and not on
    // parsing a reply.
    server.respond(HttpResponse::json("", 201));
    const QUrl url(server.base().toString() + QStringLiteral("/feature-request"));
    // waitFor runs an event loop until the task is done, so the request can be checked straight
    // afterwards.
    const Result<void> r = QCoro::waitFor(FeatureRequest::submit(QStringLiteral("Hi\n"), url));
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const test::HttpRequest& req = server.requests().first();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/feature-request");
    EXPECT_EQ(req.header("content-type"), "application/json");
    EXPECT_EQ(req.header("user-agent"), "Vitrel-Mac");
    const QJsonObject body = req.json();
    // The whole object is compared, so an extra field in the posted body fails the test as well as
    // a missing one.
    EXPECT_EQ(body, (QJsonObject{{QStringLiteral("app"), QStringLiteral("vitrel-macos")},
                                 {QStringLiteral("body"), QStringLiteral("Hi")}}));
}

TEST(FeatureRequest, FailsOnOtherStatusesTransportErrorsAndTheTimeOut) {
    FakeHttpServer server;
    // A redirect counts as a failure just like a client or server error: the note is reported as
    // sent only when it was accepted.
    for (int status : {400, 503, 302}) {
        server.respond(HttpResponse::json("", status));
        EXPECT_FALSE(QCoro::waitFor(FeatureRequest::submit(QStringLiteral("x"), server.base())).ok())
            << status;
    }
    EXPECT_FALSE(
        QCoro::waitFor(FeatureRequest::submit(QStringLiteral("x"), FakeHttpServer::refusingBase())).ok());
    // With no answer coming, only the 300 ms limit passed in can end the call. The 5 s bound
    // leaves room for a slow machine and still catches a limit that is ignored.
    server.respond(HttpResponse::hang());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(QCoro::waitFor(FeatureRequest::submit(QStringLiteral("x"), server.base(), 300ms)).ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(FeatureRequest, AnEmptyOrOverlongNoteNeverReachesTheNetwork) {
    FakeHttpServer server;
    // An answer is set so that a note which got out could be served; the empty request list then
    // shows that both were stopped beforehand.
    server.respond(HttpResponse::json(""));
    EXPECT_FALSE(QCoro::waitFor(FeatureRequest::submit(QStringLiteral(" \n "), server.base())).ok());
    EXPECT_FALSE(QCoro::waitFor(FeatureRequest::submit(QString(5001, QLatin1Char('a')), server.base())).ok());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(FeatureRequest, TheEndpointIsASettingWithTheMakersAsDefault) {
    auto settings = Settings::inMemory();
    EXPECT_EQ(FeatureRequest::endpoint(*settings), FeatureRequest::defaultEndpoint());
    EXPECT_EQ(FeatureRequest::defaultEndpoint().scheme(), QStringLiteral("https"));
    EXPECT_EQ(FeatureRequest::defaultEndpoint().path(), QStringLiteral("/feature-request"));
    settings->setString(QString::fromLatin1(FeatureRequest::kEndpointSetting),
                        QStringLiteral("http://127.0.0.1:8/feature-request"));
    EXPECT_EQ(FeatureRequest::endpoint(*settings),
              QUrl(QStringLiteral("http://127.0.0.1:8/feature-request")));
    // This text parses as a URL, so the fallback to the default needs more than a validity check.
    settings->setString(QString::fromLatin1(FeatureRequest::kEndpointSetting),
                        QStringLiteral("javascript:x"));
    EXPECT_EQ(FeatureRequest::endpoint(*settings), FeatureRequest::defaultEndpoint());
}

// The sheet owns these widgets, so the pointers last only as long as it does. One is null if no
// child has the expected name and type.
struct SheetParts {
    QPlainTextEdit* editor;
    QPushButton* send;
    QPushButton* cancel;
    QLabel* status;
};

// The values are matched to the fields by position. Send and cancel have the same type, so
// swapping them would still compile.
SheetParts partsOf(FeedbackSheet& sheet) {
    return {sheet.findChild<QPlainTextEdit*>(QStringLiteral("note")),
            sheet.findChild<QPushButton*>(QStringLiteral("send")),
            sheet.findChild<QPushButton*>(QStringLiteral("cancel")),
            sheet.findChild<QLabel*>(QStringLiteral("status"))};
}

TEST(FeedbackSheet, ASendGoesThroughSendingToThanks) {
    FakeHttpServer server;
    server.respond(HttpResponse::json("", 201));
    FeedbackSheet sheet(server.base());
    // A child counts as visible only when its window is shown, so the visibility check at the end
    // depends on this.
    sheet.show();
    const SheetParts p = partsOf(sheet);
    ASSERT_TRUE(p.editor && p.send && p.cancel && p.status);
    EXPECT_FALSE(p.send->isEnabled());
    EXPECT_EQ(p.editor->placeholderText(), QStringLiteral("What would you like to see in Vitrel?"));
    p.editor->setPlainText(QStringLiteral("  More charts\n"));
    EXPECT_TRUE(p.send->isEnabled());

    // The spy is connected before the click so that it cannot miss the signal. The checks before
    // the wait run without returning to the event loop, and so see the sheet while it is still
    // sending.
    QSignalSpy finished(&sheet, &FeedbackSheet::sendFinished);
    p.send->click();
    EXPECT_TRUE(sheet.isSubmitting());
    EXPECT_FALSE(p.send->isEnabled());
    EXPECT_FALSE(p.cancel->isEnabled());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(sheet.isSent());
    EXPECT_FALSE(sheet.isSubmitting());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().json().value(QStringLiteral("body")).toString(),
              QStringLiteral("More charts"));
    auto* thanked = sheet.findChild<QWidget*>(QStringLiteral("thanked"));
    ASSERT_TRUE(thanked);
    EXPECT_TRUE(thanked->isVisible());
}

TEST(FeedbackSheet, TheHintReadsOnTheNotesFillInBothLooks) {
    const QPalette original = QApplication::palette();
    for (const QPalette& look : {test::lightPalette(), test::darkPalette()}) {
        // Set before the sheet is made, so that it takes its colours from this look. The palette
        // belongs to the whole application, hence the restore after the loop.
        QApplication::setPalette(look);
        FeedbackSheet sheet(QUrl(QStringLiteral("http://127.0.0.1:8/feature-request")));
        const QPlainTextEdit* editor = partsOf(sheet).editor;
        ASSERT_TRUE(editor);
        // The fill is blended with the window colour first, because contrast has to be measured
        // against the colour that ends up behind the hint.
        const QColor ground =
            kit::Design::blended(kit::Design::fill(sheet.palette()), sheet.palette().color(QPalette::Window));
        EXPECT_GE(kit::Design::contrast(editor->palette().color(QPalette::PlaceholderText), ground), 4.5)
            << (look.color(QPalette::Window).lightness() < 128 ? "dark" : "light");
    }
    QApplication::setPalette(original);
}

TEST(FeedbackSheet, AFailedSendKeepsTheNoteAndShowsTheFailureLine) {
    FakeHttpServer server;
    server.respond(HttpResponse::json("", 503));
    FeedbackSheet sheet(server.base());
    sheet.show();
    const SheetParts p = partsOf(sheet);
    p.editor->setPlainText(QStringLiteral("Dark mode"));
    QSignalSpy finished(&sheet, &FeedbackSheet::sendFinished);
    sheet.send();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(sheet.isSent());
    EXPECT_TRUE(sheet.hasFailed());
    EXPECT_TRUE(p.status->isVisible());
    EXPECT_EQ(p.status->text(), kFailed);
    EXPECT_EQ(p.editor->toPlainText(), QStringLiteral("Dark mode"));
    EXPECT_TRUE(p.send->isEnabled());
    EXPECT_TRUE(p.cancel->isEnabled());

    // The next send clears the failure line while it runs.
    server.respond(HttpResponse::json("", 200));
    sheet.send();
    EXPECT_FALSE(sheet.hasFailed());
    EXPECT_FALSE(p.status->isVisible());
    // The same spy serves both sends: wait returns true only for a new signal, so the one from the
    // failed send does not satisfy it.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(sheet.isSent());
}

TEST(FeedbackSheet, AnOverlongNoteShowsTheLimitAndCannotBeSent) {
    FakeHttpServer server;
    FeedbackSheet sheet(server.base());
    sheet.show();
    const SheetParts p = partsOf(sheet);
    p.editor->setPlainText(QString(5001, QLatin1Char('a')));
    EXPECT_FALSE(p.send->isEnabled());
    EXPECT_TRUE(p.status->isVisible());
    EXPECT_EQ(p.status->text(), kTooLong);
    // Called directly to get past the disabled button: send() must itself refuse a note that is
    // too long.
    sheet.send();
    EXPECT_FALSE(sheet.isSubmitting());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace vitrel
