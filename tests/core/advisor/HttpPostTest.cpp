#include "support/FakeHttpServer.h"

#include "advisor/HttpPost.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using test::FakeHttpServer;
using test::HttpResponse;

AdvisorResult<QByteArray> postTo(const QUrl& url, double timeout = 5) {
    return QCoro::waitFor(Http::post(url, "{\"a\":1}", {{"content-type", "application/json"}}, timeout));
}

TEST(HttpPost, SendsOnePostWithBodyAndHeaders) {
    FakeHttpServer server;
    server.respond(HttpResponse::json("{\"ok\":true}"));
    const QUrl url(server.base().toString() + QStringLiteral("/v1/x"));
    const AdvisorResult<QByteArray> r = QCoro::waitFor(
        Http::post(url, "{\"a\":1}", {{"content-type", "application/json"}, {"x-api-key", "k-123"}}, 5));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), "{\"ok\":true}");
    ASSERT_EQ(server.requests().size(), 1);
    const test::HttpRequest& req = server.requests().first();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/v1/x");
    EXPECT_EQ(req.body, "{\"a\":1}");
    EXPECT_EQ(req.header("content-type"), "application/json");
    EXPECT_EQ(req.headerCount("content-type"), 1);
    EXPECT_EQ(req.header("x-api-key"), "k-123");
}

TEST(HttpPost, SuccessIsAnyStatusFrom200To299WhateverTheBody) {
    FakeHttpServer server;
    server.respond(HttpResponse::json(""));
    AdvisorResult<QByteArray> r = postTo(server.base());
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().isEmpty());

    server.respond(HttpResponse::json("not json", 299));
    r = postTo(server.base());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), "not json");
}

TEST(HttpPost, OtherStatusesAreRefusalsQuotingTheStartOfTheBody) {
    struct Case {
        int status;
        QByteArray body;
        QString expected;
    };
    const QByteArray ascii300(300, 'x');
    // 279 ASCII bytes and a two-byte "é": the 280-byte cut splits the "é".
    const QByteArray splitChar = QByteArray(279, 'a') + "\xC3\xA9" + "tail";
    const QByteArray wholeChar = QByteArray(278, 'a') + "\xC3\xA9" + "tail";
    const std::vector<Case> cases{
        {300, "moved", QStringLiteral("The provider refused the request (300). moved")},
        {401, "{\"error\":\"bad key\"}",
         QStringLiteral("The provider refused the request (401). {\"error\":\"bad key\"}")},
        {500, ascii300, QStringLiteral("The provider refused the request (500). ") + QString(280, u'x')},
        {429, splitChar, QStringLiteral("The provider refused the request (429). ")},
        {400, wholeChar,
         QStringLiteral("The provider refused the request (400). ") + QString(278, u'a') + u'\u00E9'},
    };
    FakeHttpServer server;
    for (const Case& c : cases) {
        server.respond(HttpResponse::json(c.body, c.status));
        const AdvisorResult<QByteArray> r = postTo(server.base());
        ASSERT_FALSE(r.ok()) << c.status;
        EXPECT_EQ(r.error().description(), c.expected) << c.status;
        EXPECT_FALSE(r.error().isPlatform());
    }
}

TEST(HttpPost, ATimeOutReadsTimedOutAndComesBackQuickly) {
    FakeHttpServer server;
    server.respond(HttpResponse::hang());
    const AdvisorResult<QByteArray> r = postTo(server.base(), 0.3);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("The request timed out."));
    EXPECT_TRUE(r.error().isPlatform());
    EXPECT_TRUE(r.error().ladderText().contains(QLatin1String("timed out")));
}

TEST(HttpPost, AConnectionRefusedIsATransportError) {
    const AdvisorResult<QByteArray> r = postTo(FakeHttpServer::refusingBase());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("Could not connect to the server."));
    EXPECT_TRUE(r.error().isPlatform());
}

TEST(HttpPost, AReplyWithoutStatusIsNoAnswer) {
    Http::Outcome out;
    const AdvisorResult<QByteArray> r = Http::postResult(out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("The provider did not answer."));
}

TEST(HttpPost, SixtySecondsOrLessUseTheSharedManagerLongerTheLongWaitOne) {
    EXPECT_EQ(&Http::managerFor(60), &Http::sharedManager());
    EXPECT_EQ(&Http::managerFor(0.5), &Http::sharedManager());
    EXPECT_EQ(&Http::managerFor(60.5), &Http::LongWait::manager());
    EXPECT_EQ(&Http::managerFor(180), &Http::LongWait::manager());
    EXPECT_NE(&Http::sharedManager(), &Http::LongWait::manager());
    EXPECT_EQ(Http::LongWait::manager().transferTimeout(), 180000);
}

TEST(HttpPost, AReplyOverTheCapFailsWhileItDownloads) {
    struct Case {
        const char* name;
        qint64 bytes;
        bool announced;
        bool fails;
    };
    const std::vector<Case> cases{
        {"endless, no length", qint64(1) << 30, false, true},
        {"1 GiB announced", qint64(1) << 30, true, true},
        {"one byte over, no length", Http::kMaxReplyBytes + 1, false, true},
        {"exactly at the cap", Http::kMaxReplyBytes, true, false},
    };
    for (const Case& c : cases) {
        // A server of its own per case: a cut-off stream's server would otherwise
        // keep pushing its gigabyte into the next case's download.
        FakeHttpServer server;
        server.respond(HttpResponse::stream(c.bytes, c.announced));
        const AdvisorResult<QByteArray> r = postTo(server.base(), 20);
        if (!c.fails) {
            ASSERT_TRUE(r.ok()) << c.name << ' ' << r.error().description().toStdString();
            EXPECT_EQ(r.value().size(), c.bytes) << c.name;
            continue;
        }
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().description(), QStringLiteral("The reply was too large (over 16 MB).")) << c.name;
        EXPECT_TRUE(r.error().isPlatform()) << c.name;
    }
}

TEST(HttpPost, ARefusalEchoingTheRequestNeverCarriesTheKey) {
    const QByteArray key = "sk-ant-SECRET-0123456789abcdef";
    FakeHttpServer server;
    // The refusal quotes everything it was sent, the key in its headers first;
    // the key again where the 280-byte cut would split it.
    server.setHandler([&](const test::HttpRequest& request) {
        QByteArray echo;
        for (const auto& [name, value] : request.headers)
            echo += name + ": " + value + '\n';
        echo = echo.left(270 - key.size()).leftJustified(270 - key.size(), ' ') + key + key;
        return HttpResponse::json(echo, 401);
    });
    const std::vector<Http::Headers> requests{
        {{"content-type", "application/json"}, {"x-api-key", key}},
        {{"content-type", "application/json"}, {"x-goog-api-key", key}},
        {{"content-type", "application/json"}, {"Authorization", "Bearer " + key}},
    };
    for (const Http::Headers& headers : requests) {
        const AdvisorResult<QByteArray> r =
            QCoro::waitFor(Http::post(server.base(), "{\"echo\":1}", headers, 5));
        ASSERT_FALSE(r.ok());
        const QString text = r.error().description();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The provider refused the request (401). ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u'\u2026')) << text.toStdString();
        // Not the key, nor any 8-character piece of it.
        for (qsizetype i = 0; i + 8 <= key.size(); ++i)
            EXPECT_FALSE(text.contains(QString::fromLatin1(key.mid(i, 8)))) << text.toStdString();
    }
}

} // namespace
} // namespace vitrel

namespace vitrel {
namespace {

// Qt's network thread stops handing on a reply's bytes once its read buffer is
// full, so an oversized reply costs about the cap, not what the server pushes
// before the abort lands: the body is taken out as it arrives, and the reply
// holds no more than a small buffer besides.
TEST(HttpPost, EveryReplyReadsIntoASmallBuffer) {
    FakeHttpServer server;
    server.respond(HttpResponse::json("{\"ok\":true}"));
    qint64 bound = -1;
    const QMetaObject::Connection watch =
        QObject::connect(&Http::sharedManager(), &QNetworkAccessManager::finished,
                         [&bound](QNetworkReply* reply) { bound = reply->readBufferSize(); });
    const AdvisorResult<QByteArray> r = postTo(server.base());
    QObject::disconnect(watch);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(bound, Http::kReplyBufferBytes);
    EXPECT_LE(bound, Http::kMaxReplyBytes / 16);
}

} // namespace
} // namespace vitrel
