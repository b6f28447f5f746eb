/*
 * Runs OllamaClient against a fake HTTP server and checks both directions: the method, path and
 * JSON body it sends, and how it reads replies and failures. The calls are coroutines, and
 * QCoro::waitFor runs an event loop until each one finishes, so the tests read as straight code.
 * Usually a reply is set first, then the call is made, then the recorded requests are examined.
 * The Catalog test also counts requests, since avoiding repeated lookups is its purpose.
 */
#include "support/FakeHttpServer.h"

#include "advisor/OllamaClient.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using test::FakeHttpServer;
using test::HttpRequest;
using test::HttpResponse;

// Text that fails to parse, or whose top level is not an object, comes out as an empty object.
// Comparing parsed objects makes key order and spacing irrelevant.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Replaces only the base address, so the default timeouts of OllamaEndpoint stay in force.
OllamaEndpoint at(const FakeHttpServer& server) {
    OllamaEndpoint e;
    e.base = server.base();
    return e;
}

// The smallest request: no schema, format, temperature or context size, so a test sees the
// defaults unless it sets one of them.
AdvisorRequest request() {
    AdvisorRequest r;
    r.system = QStringLiteral("sys");
    r.user = QStringLiteral("usr");
    return r;
}

TEST(OllamaModels, ListsTheServersModelsInOrderWithoutEmptyNames) {
    FakeHttpServer server;
    // The entry with the empty name is skipped, and fields the client has no use for, such as size
    // and details, do no harm.
    server.respond(HttpResponse::json(
        R"({"models":[{"name":"qwen3:8b","size":1},{"name":""},{"name":"llama3.2:3b","details":{}}]})"));
    const AdvisorResult<QStringList> r = QCoro::waitFor(OllamaClient::models(at(server)));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (QStringList{QStringLiteral("qwen3:8b"), QStringLiteral("llama3.2:3b")}));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, "GET");
    EXPECT_EQ(server.requests().first().target, "/api/tags");
}

TEST(OllamaModels, EveryFailureReadsNotRunning) {
    // A nameless entry spoils the whole list, unlike an empty name, which is merely skipped. The
    // reply with status 201 has a valid body and still fails, so success means more than any 2xx
    // status.
    const std::vector<HttpResponse> replies{
        HttpResponse::json(R"({"error":"x"})"),
        HttpResponse::json(R"({"models":[{"name":"a"},{"size":3}]})"),
        HttpResponse::json(R"({"models":null})"),
        HttpResponse::json("not json"),
        HttpResponse::json(R"({"models":[]})", 201),
        HttpResponse::json(R"({"models":[]})", 500),
    };
    FakeHttpServer server;
    for (const HttpResponse& reply : replies) {
        server.respond(reply);
        const AdvisorResult<QStringList> r = QCoro::waitFor(OllamaClient::models(at(server)));
        ASSERT_FALSE(r.ok()) << reply.body.toStdString();
        EXPECT_EQ(r.error().description(), QStringLiteral("Ollama is not running."));
    }
    // No HTTP reply comes back at all here, yet the message must equal the one for a bad reply.
    OllamaEndpoint refused;
    refused.base = FakeHttpServer::refusingBase();
    const AdvisorResult<QStringList> r = QCoro::waitFor(OllamaClient::models(refused));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("Ollama is not running."));
}

TEST(OllamaModels, TheServerMustBeOnThisMachine) {
    OllamaEndpoint remote;
    // The first host is from a range reserved for documentation, and the second shows that HTTPS
    // does not make a remote host acceptable. Listing and chatting must both refuse it with the
    // same message.
    for (const char* base : {"http://192.0.2.7:11434", "https://ollama.example.com"}) {
        remote.base = QUrl(QString::fromLatin1(base));
        const AdvisorResult<QStringList> r = QCoro::waitFor(OllamaClient::models(remote));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().description(), QStringLiteral("Ollama is not running."));
        const AdvisorResult<QString> c =
            QCoro::waitFor(OllamaClient::complete(request(), QStringLiteral("m"), remote));
        ASSERT_FALSE(c.ok());
        EXPECT_EQ(c.error().description(), QStringLiteral("Ollama is not running."));
    }
}

// The key may carry a prefix such as "llama." but must end in context_length, so embedding_length
// and context_length_hint don't count. Fractions are cut off, 40960.9 giving 40960. Zero, negative
// numbers, strings and booleans are passed over, and so is 1e300, which no 64-bit integer can
// hold; the 2048 beside it still counts.
TEST(OllamaContextLength, TakesTheLargestPositiveContextLength) {
    struct Case {
        const char* description;
        std::optional<qint64> expected;
    };
    const std::vector<Case> cases{
        {R"({"model_info":{"llama.context_length":131072,"general.context_length":8192,"x.embedding_length":9}})",
         131072},
        {R"({"model_info":{"qwen3.context_length":40960.9}})", 40960},
        {R"({"model_info":{"context_length":0}})", std::nullopt},
        {R"({"model_info":{"a.context_length":-5,"b.context_length":"4096","c.context_length":true}})",
         std::nullopt},
        {R"({"model_info":{"a.context_length":1e300,"b.context_length":2048}})", 2048},
        {R"({"model_info":{"context_length_hint":4096}})", std::nullopt},
        {R"({"model_info":"llama"})", std::nullopt},
        {R"({"parameters":"num_ctx 4096"})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OllamaClient::contextLength(object(c.description)), c.expected) << c.description;
}

TEST(OllamaCatalog, LooksUpEachNameOnceAndRemembersFailuresAs8192) {
    FakeHttpServer server;
    // Answers by the model named in the request body, so one server can play a known model and an
    // unknown one.
    server.setHandler([](const HttpRequest& req) {
        if (req.json().value(QLatin1String("model")).toString() == QLatin1String("big"))
            return HttpResponse::json(R"({"model_info":{"llama.context_length":131072}})");
        return HttpResponse::json(R"({"error":"model not found"})", 404);
    });
    OllamaClient::Catalog catalog(at(server));

    // An empty name gets the fallback length at once, without a request and without an entry in
    // the cache.
    EXPECT_EQ(QCoro::waitFor(catalog.length(QString())), 8192);
    EXPECT_EQ(catalog.size(), 0u);
    EXPECT_TRUE(server.requests().isEmpty());

    EXPECT_EQ(QCoro::waitFor(catalog.length(QStringLiteral("big"))), 131072);
    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest& show = server.requests().first();
    EXPECT_EQ(show.method, "POST");
    EXPECT_EQ(show.target, "/api/show");
    EXPECT_EQ(show.header("content-type"), "application/json");
    EXPECT_EQ(show.json(), object(R"({"model":"big"})"));

    // The second lookup is answered from the cache: the request count stays at 1.
    EXPECT_EQ(QCoro::waitFor(catalog.length(QStringLiteral("big"))), 131072);
    EXPECT_EQ(server.requests().size(), 1);

    // The 404 is turned into 8192 and stored like a real answer. A model that can't be looked up
    // therefore costs one request, not one per call, and the count ends at 2.
    EXPECT_EQ(QCoro::waitFor(catalog.length(QStringLiteral("missing"))), 8192);
    EXPECT_EQ(catalog.cached(QStringLiteral("missing")), 8192);
    EXPECT_EQ(QCoro::waitFor(catalog.length(QStringLiteral("missing"))), 8192);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(OllamaComplete, ChatFormBody) {
    FakeHttpServer server;
    server.respond(HttpResponse::json(R"({"message":{"content":"hi"}})"));
    AdvisorRequest r = request();
    r.temperature = 0.9; // only the structured form sends one
    // Called twice with one prepared reply: the server keeps giving the last reply until another
    // is set.
    ASSERT_TRUE(QCoro::waitFor(OllamaClient::complete(r, QStringLiteral("llama3.2:3b"), at(server))).ok());
    // An explicit size replaces the default of 4096 even when it is smaller.
    r.contextTokens = 3072;
    ASSERT_TRUE(QCoro::waitFor(OllamaClient::complete(r, QStringLiteral("llama3.2:3b"), at(server))).ok());

    ASSERT_EQ(server.requests().size(), 2);
    const HttpRequest& first = server.requests().at(0);
    EXPECT_EQ(first.target, "/api/chat");
    EXPECT_EQ(first.header("content-type"), "application/json");
    // The entire body is compared, so an extra key fails the test. That is how the temperature set
    // above is shown to be left out.
    EXPECT_EQ(first.json(), object(R"({"model":"llama3.2:3b","stream":false,"think":false,
        "messages":[{"role":"system","content":"sys"},{"role":"user","content":"usr"}],
        "options":{"num_ctx":4096,"num_predict":1024}})"));
    // The reply limit num_predict stays at 1024 when the context size changes.
    EXPECT_EQ(server.requests().at(1).json().value(QLatin1String("options")).toObject(),
              object(R"({"num_ctx":3072,"num_predict":1024})"));
}

TEST(OllamaComplete, StructuredFormBody) {
    struct Case {
        std::optional<QString> format;
        std::optional<double> temperature;
        std::optional<qint64> contextTokens;
        // JSON text, so a plain string carries its own quotes.
        const char* expectedFormat;
        const char* expectedOptions;
    };
    // Without a format, or with one that isn't valid JSON, the body asks for plain "json". A valid
    // schema is sent as a JSON object, not as a string. The second case has a temperature of 0,
    // which must reach the server and not be taken for unset and replaced by 0.2.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, std::nullopt, R"("json")",
         R"({"num_ctx":4096,"num_predict":1536,"temperature":0.2})"},
        {QStringLiteral(R"({"type":"object","properties":{"headline":{"type":"string"}}})"), 0.0, 8192,
         R"({"type":"object","properties":{"headline":{"type":"string"}}})",
         R"({"num_ctx":8192,"num_predict":1536,"temperature":0})"},
        {QStringLiteral("not json"), 0.5, 8192, R"("json")",
         R"({"num_ctx":8192,"num_predict":1536,"temperature":0.5})"},
    };
    FakeHttpServer server;
    server.respond(HttpResponse::json(R"({"message":{"content":"{}"}})"));
    for (const Case& c : cases) {
        AdvisorRequest r = request();
        // Setting jsonSchema is what selects the structured form, with its reply limit of 1536
        // instead of 1024. Its text is never sent, and the distinctive wording lets the check at
        // the end of the loop search the raw body for it.
        r.jsonSchema = QStringLiteral("{\"schema\":\"not sent\"}");
        r.format = c.format;
        r.temperature = c.temperature;
        r.contextTokens = c.contextTokens;
        ASSERT_TRUE(QCoro::waitFor(OllamaClient::complete(r, QStringLiteral("qwen3:8b"), at(server))).ok());
        const QJsonObject body = server.requests().last().json();
        // QJsonDocument accepts only an object or an array at the top level, so a bare string such
        // as "json" would not parse. Wrapping the text in an array and taking the first element
        // handles strings and objects alike.
        const QJsonValue expectedFormat =
            QJsonDocument::fromJson(QByteArray("[") + c.expectedFormat + "]").array().first();
        EXPECT_EQ(body.value(QLatin1String("format")), expectedFormat);
        EXPECT_EQ(body.value(QLatin1String("options")).toObject(), object(c.expectedOptions));
        EXPECT_EQ(body.value(QLatin1String("stream")), QJsonValue(false));
        EXPECT_EQ(body.value(QLatin1String("think")), QJsonValue(false));
        EXPECT_FALSE(server.requests().last().body.contains("not sent"));
    }
}

TEST(OllamaComplete, RepliesThatAreNoText) {
    struct Case {
        const char* reply;
        QString error;
    };
    const QString empty = QStringLiteral("Ollama returned an empty reply. Try again, or pick another model.");
    const QString unreadable =
        QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    // What is absent or null counts as an empty reply, and thoughts without content do too. What
    // is present with the wrong type counts as unreadable, even a bad thinking field beside good
    // content.
    const std::vector<Case> cases{
        {R"({})", empty},
        {R"({"message":null})", empty},
        {R"({"message":{"thinking":"only thoughts"}})", empty},
        {R"({"message":"hi"})", unreadable},
        {R"({"message":{"content":42}})", unreadable},
        {R"({"message":{"content":"x","thinking":1}})", unreadable},
        {R"(["hi"])", unreadable},
    };
    FakeHttpServer server;
    for (const Case& c : cases) {
        // Replaces the reply of the previous round, so each case gets its own.
        server.respond(HttpResponse::json(c.reply));
        const AdvisorResult<QString> r =
            QCoro::waitFor(OllamaClient::complete(request(), QStringLiteral("m"), at(server)));
        ASSERT_FALSE(r.ok()) << c.reply;
        EXPECT_EQ(r.error().description(), c.error) << c.reply;
    }
}

} // namespace
} // namespace vitrel
