/*
 * Runs the advisor client against a fake HTTP server and a fake on-device model, and checks what
 * is sent, how often, and what comes back. A chat answer walks down a ladder of character budgets:
 * too long a prompt or an empty reply moves it to a smaller rung, while other errors end it,
 * except that Ollama gets one smaller try after a time-out. A single completion sends its request
 * once and unchanged. Both can be stopped by a check that the data still stand, and both log a
 * failure without private text. The last cases cover the chat text itself: history, user payload
 * and system prompt.
 */
#include "FakeOnDeviceModel.h"
#include "support/FakeHttpServer.h"
#include "support/LogCapture.h"

#include "advisor/AdvisorClient.h"
#include "advisor/AdvisorPrompts.h"
#include "advisor/PromptFit.h"
#include "common/Text.h"

#include <QJsonArray>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using test::FakeHttpServer;
using test::FakeOnDeviceModel;
using test::HttpRequest;
using test::HttpResponse;
using Kind = AdvisorModelKind;

// A chat message far larger than any budget: 400 day lines and a question.
QString bigMessage() {
    QStringList days;
    // Each line is 68 characters long whatever its number, which is padded to four digits. With
    // line breaks that makes about 27,600 characters, against 7372 for the largest rung checked
    // here, so the message has to be cut on all of them.
    for (int i = 0; i < 400; ++i)
        days << QStringLiteral("2025-%1 | sleep 7.1 h | hrv 48 ms | steps 9120 | resting hr 52 bpm")
                    .arg(i, 4, 10, QLatin1Char('0'));
    return QStringLiteral("Health data:\nPROFILE: 41, male\n") + days.join(u'\n') +
           QStringLiteral("\n\nQuestion: How was my sleep?");
}

// The system text is exactly 900 characters, a length the expected context sizes below are
// reckoned with.
AdvisorRequest chat(const QString& user, const QString& minimal = QStringLiteral("MINIMAL")) {
    AdvisorRequest r;
    r.system = QString(900, u's');
    r.user = user;
    r.minimalSystem = minimal;
    return r;
}

// The four HTTP providers share one server, so its request list shows whatever went out, and a
// count of it proves that nothing else was sent. The on-device model is a shared pointer, which
// lets a test set its reply and read its calls after the services have been handed over.
struct Fixture {
    std::shared_ptr<FakeOnDeviceModel> onDevice = std::make_shared<FakeOnDeviceModel>();
    FakeHttpServer server;

    // The time-out is in seconds. Tests that let the server hang pass 0.25 to stay quick.
    ModelServices services(double timeout = 5) {
        ModelServices s;
        s.endpoints.anthropic = ProviderEndpoint{server.base(), timeout};
        s.endpoints.openai = ProviderEndpoint{server.base(), timeout};
        s.endpoints.gemini = ProviderEndpoint{server.base(), timeout};
        s.endpoints.ollama.base = server.base();
        s.endpoints.ollama.chatTimeoutSeconds = timeout;
        // Made after the Ollama address is set, since it is built from that endpoint. Each call of
        // this method makes a new catalog, so no looked-up length carries over from an earlier
        // one.
        s.catalog = std::make_shared<OllamaClient::Catalog>(s.endpoints.ollama);
        s.onDevice = onDevice;
        return s;
    }

    // Catalog lookups go to the same server under another path. Leaving them out makes the size of
    // this list the number of calls to the model.
    QList<HttpRequest> chats() const {
        QList<HttpRequest> out;
        for (const HttpRequest& r : server.requests())
            if (r.target == "/api/chat") out << r;
        return out;
    }
};

// The content is pasted into the JSON as it is, so quotes and backslashes in it must already be
// escaped by the test.
HttpResponse ollamaReply(const char* content) {
    return HttpResponse::json(QByteArray(R"({"message":{"content":")") + content + "\"}}");
}

// Answers /api/show with a context length and /api/chat with the given replies in turn.
void serveOllama(FakeHttpServer& server, std::optional<qint64> length, QList<HttpResponse> chatReplies) {
    // The handler outlives this function, so it shares ownership of the queue instead of pointing
    // at a local.
    auto queue = std::make_shared<QList<HttpResponse>>(std::move(chatReplies));
    server.setHandler([length, queue](const HttpRequest& req) {
        if (req.target == "/api/show")
            return length ? HttpResponse::json("{\"model_info\":{\"llama.context_length\":" +
                                               QByteArray::number(*length) + "}}")
                          : HttpResponse::json(R"({"error":"not found"})", 404);
        // The last reply stays in the queue and answers each further call, so a single entry
        // serves a whole ladder. The list must hold at least one reply, since taking the first of
        // an empty list isn't allowed.
        return queue->size() > 1 ? queue->takeFirst() : queue->first();
    });
}

// The fake refuses whatever it gets, so the calls it recorded are the whole ladder, and the error
// of the last one is what the caller sees.
TEST(AnswerLadder, OnDeviceOverflowWalksEveryRungThenFails) {
    Fixture f;
    const AdvisorError overflow =
        AdvisorError::platform(QStringLiteral("The context window size was exceeded."),
                               QStringLiteral("GenerationError.exceededContextWindowSize"));
    f.onDevice->reply = [overflow](const FakeOnDeviceModel::Call&) {
        return AdvisorResult<QString>(overflow);
    };
    const AdvisorResult<AdvisorAnswer> r =
        QCoro::waitFor(AdvisorClient::answer(chat(bigMessage()), Kind::apple(), std::nullopt, f.services()));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), overflow);

    // The first three budgets halve each time: 7372, 3686, 1843. They count graphemes, what a
    // reader sees as one character, not code units.
    const std::vector<qint64> rungs{7372, 3686, 1843, 1600, 700};
    ASSERT_EQ(f.onDevice->calls.size(), qsizetype(rungs.size()));
    for (size_t i = 0; i < rungs.size(); ++i) {
        const FakeOnDeviceModel::Call& call = f.onDevice->calls.at(qsizetype(i));
        EXPECT_EQ(call.prompt, PromptFit::fit(bigMessage(), rungs[i]));
        EXPECT_LE(graphemeCount(call.prompt), rungs[i]);
        // The full system text goes along on four rungs; just the last and smallest swaps it for
        // the minimal one.
        EXPECT_EQ(call.instructions, i + 1 < rungs.size() ? QString(900, u's') : QStringLiteral("MINIMAL"));
    }
}

TEST(AnswerLadder, WithoutAMinimalTextTheLastRungSendsTheStartOfTheSystemText) {
    Fixture f;
    f.onDevice->reply = [](const FakeOnDeviceModel::Call&) {
        return AdvisorResult<QString>(
            AdvisorError(QStringLiteral("Apple Intelligence returned an empty reply.")));
    };
    AdvisorRequest request = chat(bigMessage(), QString());
    // Each letter here is two code units but one grapheme, so the text has 800 graphemes in 1600
    // units. The last rung keeps 700 graphemes, which is 1400 units; a cut at 700 units would
    // leave half as many letters.
    request.system = QStringLiteral("e\u0301").repeated(800);
    const AdvisorResult<AdvisorAnswer> r =
        QCoro::waitFor(AdvisorClient::answer(request, Kind::apple(), std::nullopt, f.services()));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("Apple Intelligence returned an empty reply."));
    // An error that reports an empty reply steps down as an overflow does, so all five rungs are
    // tried.
    ASSERT_EQ(f.onDevice->calls.size(), 5);
    EXPECT_EQ(f.onDevice->calls.last().instructions, QStringLiteral("e\u0301").repeated(700));
}

TEST(AnswerLadder, AnOverflowWrittenAsAReplyIsNoAnswer) {
    Fixture f;
    f.onDevice->reply = [](const FakeOnDeviceModel::Call& call) {
        // Rungs 7372 and 3686 give prompts over 2000 characters and get the refusal as plain text.
        // The prompt for 1843 is the first below it, hence the three calls.
        return AdvisorResult<QString>(graphemeCount(call.prompt) > 2000
                                          ? QStringLiteral("Sorry, the prompt is too long.")
                                          : QStringLiteral("You slept well."));
    };
    const AdvisorResult<AdvisorAnswer> r =
        QCoro::waitFor(AdvisorClient::answer(chat(bigMessage()), Kind::apple(), std::nullopt, f.services()));
    ASSERT_TRUE(r.ok()) << r.error().description().toStdString();
    ASSERT_EQ(f.onDevice->calls.size(), 3);
    const QString fitted = PromptFit::fit(bigMessage(), 1843);
    // The answer carries the prompt that was really sent, not the long one asked for, and the
    // health text taken out of it. That part has neither the heading nor the question, so it shows
    // just the data the model saw.
    EXPECT_EQ(r.value(),
              (AdvisorAnswer{QStringLiteral("You slept well."), fitted, PromptFit::healthText(fitted)}));
    EXPECT_TRUE(r.value().sent.startsWith(QLatin1String("PROFILE: 41, male\n")));
    EXPECT_FALSE(r.value().sent.contains(QLatin1String("Question:")));

    // On the last rung such a reply is the error.
    f.onDevice->reply = [](const FakeOnDeviceModel::Call&) {
        return AdvisorResult<QString>(QStringLiteral("Input is too long for this model."));
    };
    const AdvisorResult<AdvisorAnswer> last =
        QCoro::waitFor(AdvisorClient::answer(chat(bigMessage()), Kind::apple(), std::nullopt, f.services()));
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(last.error().description(), QStringLiteral("Input is too long for this model."));
}

// The reported length is first brought into 2048 to 4096, and the ladder is built from the result:
// 131072 and an unknown length both end at 4096 and share their rungs, while 1024 is raised to
// 2048 and gets a shorter ladder of three.
TEST(AnswerLadder, OllamaWindowsComeFromTheCatalogClampedTo4096) {
    struct Case {
        std::optional<qint64> catalogLength;
        std::vector<qint64> rungs;
    };
    const std::vector<Case> cases{
        {131072, {6758, 3379, 1689, 700}},
        {std::nullopt, {6758, 3379, 1689, 700}}, // unknown: 8192
        {1024, {2252, 1600, 800}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The overflow comes as a plain 400 whose words tell what went wrong. It has to be
        // recognised by its text, or the ladder would stop after one call.
        serveOllama(f.server, c.catalogLength,
                    {HttpResponse::json(R"({"error":"input exceeds the context length"})", 400)});
        const AdvisorResult<AdvisorAnswer> r = QCoro::waitFor(AdvisorClient::answer(
            chat(bigMessage()), Kind::ollama(QStringLiteral("llama3.2:3b")), std::nullopt, f.services()));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(
            r.error().description(),
            QStringLiteral(
                "The provider refused the request (400). {\"error\":\"input exceeds the context length\"}"));
        const QList<HttpRequest> chats = f.chats();
        ASSERT_EQ(chats.size(), qsizetype(c.rungs.size()));
        const qint64 window = std::clamp<qint64>(c.catalogLength.value_or(8192), 2048, 4096);
        for (size_t i = 0; i < c.rungs.size(); ++i) {
            const QJsonObject body = chats.at(qsizetype(i)).json();
            // Message 0 is the system text and message 1 the user's.
            const QString user = body.value(QLatin1String("messages"))
                                     .toArray()
                                     .at(1)
                                     .toObject()
                                     .value(QLatin1String("content"))
                                     .toString();
            EXPECT_EQ(user, PromptFit::fit(bigMessage(), c.rungs[i]));
            const qint64 numCtx =
                body.value(QLatin1String("options")).toObject().value(QLatin1String("num_ctx")).toInteger();
            // The context asked for follows the size of what is sent: the 900 characters of system
            // text plus the fitted message, held to the clamped window. It is therefore worked out
            // anew on each rung.
            EXPECT_EQ(numCtx, PromptFit::numCtx(900 + graphemeCount(user), window));
            EXPECT_LE(numCtx, 4096);
        }
    }
}

TEST(AnswerLadder, OllamaGetsOneSmallerTryAfterATimeOut) {
    Fixture f;
    serveOllama(f.server, 4096, {HttpResponse::hang(), ollamaReply("Slept 7 h.")});
    AdvisorResult<AdvisorAnswer> r = QCoro::waitFor(AdvisorClient::answer(
        chat(bigMessage()), Kind::ollama(QStringLiteral("m")), std::nullopt, f.services(0.25)));
    ASSERT_TRUE(r.ok()) << r.error().description().toStdString();
    EXPECT_EQ(r.value().reply, QStringLiteral("Slept 7 h."));
    // The retry is the second rung, half of 6758, and not the same prompt again.
    EXPECT_EQ(r.value().user, PromptFit::fit(bigMessage(), 3379));

    Fixture g;
    serveOllama(g.server, 4096, {HttpResponse::hang()});
    r = QCoro::waitFor(AdvisorClient::answer(chat(bigMessage()), Kind::ollama(QStringLiteral("m")),
                                             std::nullopt, g.services(0.25)));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("The request timed out."));
    // The server would hang on each further call, but only one retry is given, so the wait is at
    // most two time-outs and not one for each of the four rungs.
    EXPECT_EQ(g.chats().size(), 2);
}

// The single smaller try is for Ollama. Here the first time-out is final, although the ladder has
// rungs left.
TEST(AnswerLadder, ACloudTimeOutEndsTheAnswer) {
    Fixture f;
    f.server.respond(HttpResponse::hang());
    const AdvisorResult<AdvisorAnswer> r = QCoro::waitFor(
        AdvisorClient::answer(chat(bigMessage()), Kind::openai(), QStringLiteral("key"), f.services(0.25)));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("The request timed out."));
    EXPECT_EQ(f.server.requests().size(), 1);
}

TEST(AnswerLadder, EmptyRepliesStepDownUntilTheLastRung) {
    Fixture f;
    // A reply of just a space counts as empty, as the second one does. The third call is the 1689
    // rung and its answer is kept.
    serveOllama(f.server, 4096, {ollamaReply(" "), ollamaReply(""), ollamaReply("Fine.")});
    AdvisorResult<AdvisorAnswer> r = QCoro::waitFor(AdvisorClient::answer(
        chat(bigMessage()), Kind::ollama(QStringLiteral("m")), std::nullopt, f.services()));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().user, PromptFit::fit(bigMessage(), 1689));
    EXPECT_EQ(f.chats().size(), 3);

    Fixture g;
    g.server.respond(HttpResponse::json(R"({"candidates":[{"content":{"parts":[]}}]})"));
    r = QCoro::waitFor(
        AdvisorClient::answer(chat(bigMessage()), Kind::gemini(), QStringLiteral("key"), g.services()));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("Gemini returned an empty reply."));
    // A cloud ladder has five rungs, and on the last the empty reply becomes the error.
    EXPECT_EQ(g.server.requests().size(), 5);
}

TEST(AnswerLadder, OtherErrorsEndTheAnswerAtOnce) {
    Fixture f;
    f.server.respond(HttpResponse::json(R"({"error":"invalid key"})", 401));
    AdvisorResult<AdvisorAnswer> r = QCoro::waitFor(
        AdvisorClient::answer(chat(bigMessage()), Kind::anthropic(), QStringLiteral("sk-test-1"), f.services()));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(),
              QStringLiteral("The provider refused the request (401). {\"error\":\"invalid key\"}"));
    // A smaller prompt can't mend a refused key, so one request is all that goes out.
    EXPECT_EQ(f.server.requests().size(), 1);

    for (const std::optional<QString>& key :
         {std::optional<QString>(), std::optional(QStringLiteral(" \n\t"))}) {
        r = QCoro::waitFor(AdvisorClient::answer(chat(bigMessage()), Kind::gemini(), key, f.services()));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().description(), QStringLiteral("Add an API key for this provider."));
    }
    // Still the one request from above: a missing key, or one of nothing but white space, is found
    // before anything is sent.
    EXPECT_EQ(f.server.requests().size(), 1);
}

// The caller's check is asked before every call of the ladder, each smaller
// try and a time-out's retry included, and after every reply: once it says the
// data went, the ladder stops at once, with no further call and no warning,
// since nothing of it is to be shown or kept.
TEST(AnswerLadder, StopsAtOnceWhenTheDataGo) {
    const HttpResponse overflow =
        HttpResponse::json(R"({"error":"the prompt exceeds the context window of this model"})", 400);
    struct Case {
        const char* name;
        HttpResponse reply; // every chat call's answer
        double timeout;
        // The data go once this many calls reached the server; absent: they stay.
        std::optional<qsizetype> goneAt;
        qsizetype calls; // the chat calls that reach the server
    };
    const Case cases[] = {
        {"overflow, gone before the first call", overflow, 5, 0, 0},
        {"overflow, gone at the first call", overflow, 5, 1, 1},
        {"overflow, gone at the second call", overflow, 5, 2, 2},
        {"overflow, gone at the third call", overflow, 5, 3, 3},
        {"overflow, standing", overflow, 5, std::nullopt, 4},
        {"overflow written as a reply, gone at the first call",
         ollamaReply("The prompt is too long for the context window."), 5, 1, 1},
        {"empty reply, gone at the second call", ollamaReply(""), 5, 2, 2},
        {"time-out, gone at the first call", HttpResponse::hang(), 0.25, 1, 1},
        {"time-out, standing", HttpResponse::hang(), 0.25, std::nullopt, 2},
        {"an answer, gone at the first call", ollamaReply("Slept 7 h."), 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        serveOllama(f.server, 4096, {c.reply});
        // True while the data stand. With 1 as the limit it holds before the first call, when no
        // chat has arrived (0 < 1), and fails once that call's reply is back (1 < 1 is false).
        // With 0 it fails at the very first question, so no call goes out.
        const AdvisorClient::StillStands stillStands = [&f, goneAt = c.goneAt] {
            return !goneAt || f.chats().size() < *goneAt;
        };
        test::LogCapture log;
        const AdvisorResult<AdvisorAnswer> r =
            QCoro::waitFor(AdvisorClient::answer(chat(bigMessage()), Kind::ollama(QStringLiteral("m")),
                                                 std::nullopt, f.services(c.timeout), stillStands));
        // Even the case with a good answer must fail: a reply that arrives after the data went is
        // withheld.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(f.chats().size(), c.calls);
        EXPECT_EQ(AdvisorClient::isDataGone(r.error()), c.goneAt.has_value())
            << r.error().description().toStdString();
        // A ladder that fails by itself leaves one warning for the whole walk, not one a rung: the
        // standing overflow makes four calls and logs once.
        EXPECT_EQ(log.warnings(QStringLiteral("vitrel.advisor")).size(), c.goneAt ? 0u : 1u);
    }
}

// A failed call leaves one warning: the model and the first sentence the
// person sees, never the key, the prompt or the reply that may echo them.
TEST(AnswerLadder, AFailedCallLogsOneWarningWithoutTheKeyThePromptOrTheReply) {
    Fixture f;
    f.server.respond(HttpResponse::json(R"({"error":"sk-test-1 sent How was my sleep? hrv 48 ms"})", 401));
    {
        // Each block has a capture of its own, so the warnings of one failure can't be counted
        // with the other's.
        test::LogCapture log;
        const AdvisorResult<AdvisorAnswer> r = QCoro::waitFor(AdvisorClient::answer(
            chat(bigMessage()), Kind::anthropic(), QStringLiteral("sk-test-1"), f.services()));
        ASSERT_FALSE(r.ok());
        // The error's description goes on with the server's body, which here echoes the key, the
        // question and a reading. The warning ends after the first sentence, before any of that.
        EXPECT_EQ(log.warnings(QStringLiteral("vitrel.advisor")),
                  std::vector<QString>{QStringLiteral(
                      "The call to anthropic failed: The provider refused the request (401).")});
    }
    {
        // The network layer's own words come with a transport failure.
        test::LogCapture log;
        ModelServices services = f.services();
        // Just this endpoint is turned to an address that refuses connections, so the failure
        // comes from the transport and there is no reply to quote.
        services.endpoints.openai.base = FakeHttpServer::refusingBase();
        const AdvisorResult<QString> r = QCoro::waitFor(AdvisorClient::complete(
            chat(QStringLiteral("hrv 48 ms")), Kind::openai(), QStringLiteral("sk-test-2"), services));
        ASSERT_FALSE(r.ok());
        const std::vector<QString> warnings = log.warnings(QStringLiteral("vitrel.advisor"));
        ASSERT_EQ(warnings.size(), 1u);
        // Transport detail holds no provider text, so it is added in brackets for whoever reads
        // the log.
        EXPECT_EQ(warnings.front(),
                  QStringLiteral("The call to openai failed: Could not connect to the server. (") +
                      r.error().detail() + QLatin1Char(')'));
        EXPECT_FALSE(warnings.front().contains(QStringLiteral("sk-test-2")));
    }
}

TEST(OneShotCompletion, SendsTheRequestAsGiven) {
    Fixture f;
    // Escaped twice: the C++ literal yields backslash and quote, which the JSON string turns into
    // a plain quote.
    f.server.respond(ollamaReply("{\\\"blocks\\\":[]}"));
    AdvisorRequest report = chat(bigMessage());
    report.contextTokens = 8192;
    report.jsonSchema = QStringLiteral("{}");
    report.temperature = 0;
    const AdvisorResult<QString> r = QCoro::waitFor(
        AdvisorClient::complete(report, Kind::ollama(QStringLiteral("m")), std::nullopt, f.services()));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), QStringLiteral("{\"blocks\":[]}"));
    // A single call takes its context size from the request, so 8192 goes out without the 4096
    // limit of the ladder, and the long message isn't cut either.
    ASSERT_EQ(f.server.requests().size(), 1); // no catalog lookup
    const QJsonObject body = f.server.requests().first().json();
    EXPECT_EQ(body.value(QLatin1String("options")).toObject().value(QLatin1String("num_ctx")).toInteger(),
              8192);
    EXPECT_EQ(body.value(QLatin1String("messages"))
                  .toArray()
                  .at(1)
                  .toObject()
                  .value(QLatin1String("content"))
                  .toString(),
              bigMessage());
}

// A single call asks the check too: before it goes out, and once its reply
// (or its failure) is back.
TEST(OneShotCompletion, GivesNothingOnceTheDataAreGone) {
    // The three moments at which the check can turn: before the call, while it is under way, or
    // not at all.
    enum class Gone { before, during, never };
    for (const Gone gone : {Gone::before, Gone::during, Gone::never}) {
        SCOPED_TRACE(int(gone));
        Fixture f;
        f.server.respond(HttpResponse::json(R"({"error":"the model is busy"})", 503));
        test::LogCapture log;
        const AdvisorResult<QString> r = QCoro::waitFor(AdvisorClient::complete(
            chat(QStringLiteral("hrv 48 ms")), Kind::ollama(QStringLiteral("m")), std::nullopt, f.services(),
            [&f, gone] {
                // For the middle case the check holds until the server has seen a request, so it
                // passes before sending and fails when the 503 is back. The caller then gets the
                // data-gone error in place of the server's, and nothing is logged.
                return gone == Gone::never || (gone == Gone::during && f.server.requests().isEmpty());
            }));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(f.server.requests().size(), gone == Gone::before ? 0 : 1);
        EXPECT_EQ(AdvisorClient::isDataGone(r.error()), gone != Gone::never);
        EXPECT_EQ(log.warnings(QStringLiteral("vitrel.advisor")).size(), gone == Gone::never ? 1u : 0u);
    }
}

TEST(OneShotCompletion, TrimsTheKeyAndNeverPutsItInTheAddress) {
    Fixture f;
    f.server.respond(HttpResponse::json(R"({"output_text":"ok"})"));
    const AdvisorResult<QString> r = QCoro::waitFor(AdvisorClient::complete(
        chat(QStringLiteral("q")), Kind::openai(), QStringLiteral("  sk-1\n"), f.services()));
    ASSERT_TRUE(r.ok());
    // The pasted spaces and line break must go, since a header value can't hold a line break.
    EXPECT_EQ(f.server.requests().first().header("authorization"), "Bearer sk-1");
    EXPECT_FALSE(f.server.requests().first().target.contains("sk-1"));
}

TEST(OneShotCompletion, RoutesOnDeviceReportRequestsByTheirFields) {
    Fixture f;
    ModelServices services = f.services();
    QStringList forms;
    // The parameters are taken by value, so the coroutine's own frame keeps them alive however
    // long it is suspended.
    services.onDeviceNarrow = [&forms](AdvisorRequest, std::shared_ptr<OnDeviceModel>)
        -> QCoro::Task<AdvisorResult<QString>> {
        forms << QStringLiteral("narrow");
        co_return QStringLiteral("{}");
    };
    services.onDeviceReport = [&forms](AdvisorRequest, std::shared_ptr<OnDeviceModel>)
        -> QCoro::Task<AdvisorResult<QString>> {
        forms << QStringLiteral("report");
        co_return QStringLiteral("{}");
    };
    AdvisorRequest r = chat(QStringLiteral("q"));
    r.format = QStringLiteral(R"({"properties":{"headline":{"type":"string"}}})");
    r.jsonSchema = QStringLiteral("{}");
    ASSERT_TRUE(QCoro::waitFor(AdvisorClient::complete(r, Kind::apple(), std::nullopt, services)).ok());
    // With the format gone the schema alone still marks a report request, but it now takes the
    // report form instead of the narrow one.
    r.format.reset();
    ASSERT_TRUE(QCoro::waitFor(AdvisorClient::complete(r, Kind::apple(), std::nullopt, services)).ok());
    EXPECT_EQ(forms, QStringList({QStringLiteral("narrow"), QStringLiteral("report")}));
    // Without the report layer's forms a report request fails rather than
    // reaching the model as free text.
    const AdvisorResult<QString> bare =
        QCoro::waitFor(AdvisorClient::complete(r, Kind::apple(), std::nullopt, f.services()));
    ASSERT_FALSE(bare.ok());
    EXPECT_EQ(bare.error().description(),
              QStringLiteral("Apple Intelligence is not available on this computer."));
    r.jsonSchema.reset();
    ASSERT_TRUE(QCoro::waitFor(AdvisorClient::complete(r, Kind::apple(), std::nullopt, f.services())).ok());
    // One call in all: the request without schema or format reached the model directly, and the
    // report requests before it did not.
    ASSERT_EQ(f.onDevice->calls.size(), 1);
    EXPECT_EQ(f.onDevice->calls.at(0).kind, QStringLiteral("plain"));
    EXPECT_TRUE(f.server.requests().isEmpty());
}

// Role and content are what the history is built from; a chip, when given and not empty, is shown
// as the data the turn was about.
ChatTurn turn(const char* role, const QString& content, std::optional<QString> chip = std::nullopt) {
    ChatTurn t;
    t.id = QUuid::createUuid();
    t.role = QString::fromLatin1(role);
    t.content = content;
    t.chip = std::move(chip);
    t.createdAt = QStringLiteral("2026-03-05T08:00:00Z");
    return t;
}

TEST(ChatPayload, HistoryLeavesOutTheCurrentQuestionAndCutsLongTurns) {
    const QList<ChatTurn> turns{
        turn("user", QStringLiteral("How did I sleep")),
        turn("assistant", QStringLiteral("Well.")),
        turn("user", QStringLiteral("And my  HRV?\nThanks"), QStringLiteral("HRV \u00B7 7 days")),
        turn("assistant", QString(700, u'a')),
        turn("user", QStringLiteral("  how did i SLEEP?  ")),
    };
    // The question is matched without regard to case, outer spaces or a closing question mark.
    // That drops the last turn and also the first, which asked the same, together with its answer
    // "Well.". In what remains a line break becomes a space while the double space stays, and the
    // 700 letters are cut to 600 and an ellipsis.
    EXPECT_EQ(AdvisorClient::historyBlock(turns, QStringLiteral("How did I sleep?"), 6, 600),
              QStringLiteral("User (data: HRV \u00B7 7 days): And my  HRV? Thanks\nVitrel: ") +
                  QString(600, u'a') + QChar(0x2026));
    // Without a question nothing is left out; empty turns take a place but give no line.
    const QList<ChatTurn> withBlanks{
        turn("user", QStringLiteral("one")),
        turn("assistant", QStringLiteral("two"), QString()),
        turn("user", QStringLiteral(" \n ")),
        turn("assistant", QString()),
        turn("user", QStringLiteral("three"), QString()),
    };
    // The last three turns are the two blank ones and "three", so one line is left; the limit is
    // applied before the blanks are dropped.
    EXPECT_EQ(AdvisorClient::historyBlock(withBlanks, std::nullopt, 3, 600), QStringLiteral("User: three"));
    EXPECT_EQ(AdvisorClient::historyBlock(withBlanks, std::nullopt, 6, 600),
              QStringLiteral("User: one\nVitrel: two\nUser: three"));
}

TEST(ChatPayload, UserPayloadShapes) {
    // Without earlier turns the history section is left out, heading included.
    EXPECT_EQ(AdvisorClient::userPayload(QStringLiteral("DATA"), QStringLiteral("Why?"), {}),
              QStringLiteral("Health data:\nDATA\n\nQuestion: Why?"));
    const QList<ChatTurn> turns{
        turn("user", QStringLiteral("Before")), turn("assistant", QStringLiteral("Answer")),
        turn("user", QStringLiteral("Steps?"), QStringLiteral("Steps \u00B7 7 days")),
        turn("assistant", QStringLiteral("8k.")), turn("user", QStringLiteral("why"))};
    // The closing turn "why" is the question being asked, so it appears once, at the end, and not
    // in the history as well.
    EXPECT_EQ(AdvisorClient::userPayload(QStringLiteral("DATA"), QStringLiteral("Why?"), turns),
              QStringLiteral("Health data:\nDATA\n\nEarlier in this chat:\nUser: Before\nVitrel: Answer\n"
                             "User (data: Steps \u00B7 7 days): Steps?\nVitrel: 8k.\n\nQuestion: Why?"));
}

TEST(ChatPayload, SystemPromptByKind) {
    // A fixed instant, so both sides of each comparison are built for the same moment.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    EXPECT_EQ(AdvisorClient::systemPrompt(Kind::openai(), now, std::nullopt),
              AdvisorPrompts::system(AdvisorPrompts::Rung::Cloud, now, std::nullopt));
    // The models that run locally, Ollama and the on-device one, get the guarded text, and the
    // cloud provider gets the other. The optional second time is passed on unchanged.
    EXPECT_EQ(AdvisorClient::systemPrompt(Kind::ollama(QStringLiteral("m")), now, now),
              AdvisorPrompts::system(AdvisorPrompts::Rung::Guarded, now, now));
    EXPECT_EQ(AdvisorClient::systemPrompt(Kind::apple(), now, std::nullopt),
              AdvisorPrompts::system(AdvisorPrompts::Rung::Guarded, now, std::nullopt));
}

} // namespace
} // namespace vitrel
