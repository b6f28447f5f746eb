/*
 * Checks the update feed against a local fake HTTP server, then the prompt that offers what the
 * feed gave. Each feed test sets the server's response and calls check(), which blocks until the
 * fetch coroutine ends. Bad text, a bad status, a refused connection and a timeout all come back
 * as the same empty optional. The prompt tests pass in a function that receives the page address,
 * so no browser is needed. Several expected values rest on 0.2.7 being the running version.
 */
#include "support/FakeHttpServer.h"
#include "support/Printers.h"

#include "app/shell/UpdateCheck.h"
#include "app/shell/UpdatePrompt.h"
#include "common/Settings.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace vitrel {
namespace {

using namespace std::chrono_literals;
using test::FakeHttpServer;
using test::HttpResponse;

HttpResponse text(const QByteArray& body, int status = 200) {
    HttpResponse r{status, body};
    r.contentType = "text/plain";
    return r;
}

// waitFor runs an event loop until the task completes, so network events and the timeout are still
// delivered while the test blocks.
std::optional<QString> check(const QUrl& url, std::chrono::milliseconds timeout = 5000ms) {
    return QCoro::waitFor(UpdateCheck::fetch(url, timeout));
}

TEST(UpdateCheck, OffersOnlyANewerVersionTextFromTheFeed) {
    struct Case {
        QByteArray body;
        std::optional<QString> offered;
    };
    const Case cases[] = {
        {"0.2.7\n", std::nullopt},            // the running version: not newer
        {"0.2.10", QStringLiteral("0.2.10")}, // numeric, not textual
        {"  0.3 \n", QStringLiteral("0.3")},  // trimmed
        {"0.3-beta", std::nullopt},           // not a version text
        {"1.2.3.4.5.6.7.8.9", std::nullopt},  // 17 characters
        {"0.2.7.1", QStringLiteral("0.2.7.1")},
        {"0.2.7.0", std::nullopt},
        {"0..3", std::nullopt}, // 0.0.3
        {"", std::nullopt},
        {"\xff\xfe"
         "1.0",
         std::nullopt}, // not UTF-8
    };
    FakeHttpServer server;
    for (const Case& c : cases) {
        server.respond(text(c.body));
        EXPECT_EQ(check(server.base()), c.offered) << c.body.toStdString();
    }
}

TEST(UpdateCheck, AsksTheFeedWithItsOwnUserAgent) {
    FakeHttpServer server;
    server.respond(text("9.0"));
    const QUrl feed(server.base().toString() + QStringLiteral("/mac/binaries/latest.t"));
    EXPECT_EQ(check(feed), QStringLiteral("9.0"));
    // Stops the test here if nothing arrived, since first() needs a non-empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const test::HttpRequest& req = server.requests().first();
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.target, "/mac/binaries/latest.t");
    EXPECT_EQ(req.header("user-agent"), "Vitrel-Mac");
}

TEST(UpdateCheck, AnyFailureOffersNothing) {
    FakeHttpServer server;
    // The body would be offered with status 200, so only the status can cause the empty result.
    for (int status : {404, 500, 301, 199}) {
        server.respond(text("9.0", status));
        EXPECT_EQ(check(server.base()), std::nullopt) << status;
    }
    EXPECT_EQ(check(FakeHttpServer::refusingBase()), std::nullopt);
}

TEST(UpdateCheck, ASilentFeedTimesOutWithNothing) {
    FakeHttpServer server;
    server.respond(HttpResponse::hang());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(check(server.base(), 300ms), std::nullopt);
    // Far looser than 300 ms to allow for a slow machine, yet still below the 5000 ms that check()
    // uses by default.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(UpdateCheck, TheFeedAddressIsASettingWithTheSiteAsDefault) {
    auto settings = Settings::inMemory();
    EXPECT_EQ(UpdateCheck::latestURL(*settings),
              QUrl(QStringLiteral("https://vitrel.app/mac/binaries/latest.t")));
    EXPECT_EQ(UpdateCheck::pageURL(), QUrl(QStringLiteral("https://vitrel.app/mac/")));
    settings->setString(QString::fromLatin1(UpdateCheck::kFeedSetting),
                        QStringLiteral("http://127.0.0.1:9/feed"));
    EXPECT_EQ(UpdateCheck::latestURL(*settings), QUrl(QStringLiteral("http://127.0.0.1:9/feed")));
    // Each value replaces the one before, and the default must come back, not the last good
    // address.
    for (const char* bad : {"file:///etc/passwd", "not a url", "ftp://example.com/x", ""}) {
        settings->setString(QString::fromLatin1(UpdateCheck::kFeedSetting), QString::fromLatin1(bad));
        EXPECT_EQ(UpdateCheck::latestURL(*settings), UpdateCheck::defaultLatestURL()) << bad;
    }
}

TEST(UpdatePrompt, StatesBothVersionsAndThePhoneRequirement) {
    EXPECT_EQ(
        UpdatePrompt::message(QStringLiteral("0.3.0")),
        QStringLiteral("This computer has 0.2.7. Needs Vitrel 2.11.21 or later on iPhone. Version 0.3.0 is "
                       "ready to download."));
    UpdatePrompt prompt(QStringLiteral("0.3.0"), nullptr, [](const QUrl&) {});
    auto* message = prompt.findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), UpdatePrompt::message(QStringLiteral("0.3.0")));
    auto* download = prompt.findChild<QPushButton*>(QStringLiteral("download"));
    ASSERT_TRUE(download);
    // A dialog's default button is the one Enter presses.
    EXPECT_TRUE(download->isDefault());
}

TEST(UpdatePrompt, DownloadOpensThePageAndClosesNotNowOnlyCloses) {
    // Declared outside the block because the prompt's callback holds a reference to it.
    QList<QUrl> opened;
    {
        UpdatePrompt prompt(QStringLiteral("0.3.0"), nullptr, [&](const QUrl& u) { opened.append(u); });
        prompt.show();
        prompt.findChild<QPushButton*>(QStringLiteral("download"))->click();
        EXPECT_EQ(prompt.result(), QDialog::Accepted);
        EXPECT_FALSE(prompt.isVisible());
    }
    EXPECT_EQ(opened, QList<QUrl>{UpdateCheck::pageURL()});
    // Emptied so that the last check speaks for the second prompt alone.
    opened.clear();
    UpdatePrompt prompt(QStringLiteral("0.3.0"), nullptr, [&](const QUrl& u) { opened.append(u); });
    prompt.show();
    prompt.findChild<QPushButton*>(QStringLiteral("notNow"))->click();
    // Rejected is also a dialog's result before it closes, so the visibility check is what shows
    // that the click closed it.
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace vitrel
