/*
 * Talks to an Ollama server over three paths: `/api/tags` for the model names, `/api/show` for a
 * model's context length and `/api/chat` for an answer. Each request first gets its URL under the
 * loopback-only rule, then is sent once and its JSON reply decoded. Failures differ by call:
 * `models` folds them into one message, `lookup` returns nothing, and `complete` passes on the
 * error of the request or the decoding. `Catalog` sits on top of `lookup` and remembers a length
 * per model name, the fallback included.
 */
#include "advisor/OllamaClient.h"

#include "advisor/HttpPost.h"
#include "advisor/ReplyJson.h"
#include "common/Json.h"
#include "common/Text.h"

#include <QJsonArray>

#include <cmath>

namespace vitrel::OllamaClient {

namespace {

const QString kNotRunning = QStringLiteral("Ollama is not running.");
const QString kEmptyReply =
    QStringLiteral("Ollama returned an empty reply. Try again, or pick another model.");

// The model list: "models" must be an array of objects that each hold a text
// "name"; one entry that does not fails the whole list.
std::optional<QStringList> decodeTags(const QByteArray& body) {
    const Result<QJsonObject> top = json::parseObject(body);
    if (!top) return std::nullopt;
    const std::optional<QList<QJsonObject>> entries = ReplyJson::objects(top->value(QLatin1String("models")));
    if (!entries) return std::nullopt;
    QStringList names;
    for (const QJsonObject& entry : *entries) {
        const QJsonValue name = entry.value(QLatin1String("name"));
        if (!name.isString()) return std::nullopt;
        if (!name.toString().isEmpty()) names << name.toString();
    }
    return names;
}

// The chat reply: "message" and its "content" and "thinking" may each be
// missing or null, but a value of another type fails the reading.
AdvisorResult<QString> decodeChatReply(const QByteArray& body) {
    const AdvisorResult<QJsonValue> json = ReplyJson::parse(body);
    if (!json) return json.error();
    auto typeError = [](const char* what) {
        return AdvisorError::platform(
            QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format."),
            QStringLiteral("type mismatch at ") + QLatin1String(what));
    };
    if (!json.value().isObject()) return typeError("the top level");
    const QJsonValue message = json.value().toObject().value(QLatin1String("message"));
    // A reply without a message reads as empty text here, not as a failure; `complete` turns empty
    // text into its own error.
    if (message.isUndefined() || message.isNull()) return QString();
    if (!message.isObject()) return typeError("\"message\"");
    const QJsonObject m = message.toObject();
    const QJsonValue thinking = m.value(QLatin1String("thinking"));
    // "thinking" is only checked for its type and then ignored, but a wrong type fails the reply
    // even when "content" is good.
    if (!thinking.isUndefined() && !thinking.isNull() && !thinking.isString())
        return typeError("\"message.thinking\"");
    const QJsonValue content = m.value(QLatin1String("content"));
    if (content.isUndefined() || content.isNull()) return QString();
    if (!content.isString()) return typeError("\"message.content\"");
    return content.toString();
}

QJsonArray chatMessages(const AdvisorRequest& request) {
    return QJsonArray{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                    {QStringLiteral("content"), request.system}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                    {QStringLiteral("content"), request.user}},
    };
}

QJsonObject chatBody(const AdvisorRequest& request, const QString& model) {
    // Streaming is off so that the server answers with one JSON object, which `decodeChatReply`
    // parses whole.
    QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("messages"), chatMessages(request)},
        {QStringLiteral("stream"), false},
        {QStringLiteral("think"), false},
    };
    // The context window is the caller's, or 4096 tokens when it gave none. Without a schema the
    // request is plain chat: no "format", no temperature, and at most 1024 tokens of answer
    // against 1536 in the structured form.
    const qint64 numCtx = request.contextTokens.value_or(4096);
    if (!request.jsonSchema) {
        body.insert(QStringLiteral("options"),
                    QJsonObject{{QStringLiteral("num_ctx"), numCtx}, {QStringLiteral("num_predict"), 1024}});
        return body;
    }
    // The narrow form's schema when it reads as JSON; otherwise any JSON will do.
    QJsonValue format = QStringLiteral("json");
    if (request.format) {
        const Result<QJsonValue> schema = json::parse(request.format->toUtf8());
        if (schema) format = *schema;
    }
    body.insert(QStringLiteral("format"), format);
    body.insert(QStringLiteral("options"),
                QJsonObject{
                    {QStringLiteral("num_ctx"), numCtx},
                    {QStringLiteral("num_predict"), 1536},
                    {QStringLiteral("temperature"), request.temperature.value_or(0.2)},
                });
    return body;
}

} // namespace

// Parameters taken by value are kept in the coroutine's own frame, so they stay valid across the
// `co_await`; a reference could dangle once the caller's temporaries are gone. The same holds for
// `lookup`, `length` and `complete`.
QCoro::Task<AdvisorResult<QStringList>> models(OllamaEndpoint endpoint) {
    const std::optional<QUrl> url = endpointUrl(endpoint.base, QStringLiteral("/api/tags"), true);
    if (!url) co_return AdvisorError(kNotRunning);
    Http::Call call;
    call.verb = QByteArrayLiteral("GET");
    call.url = *url;
    call.timeoutSeconds = endpoint.tagsTimeoutSeconds;
    const Http::Outcome out = co_await Http::exchange(std::move(call));
    if (out.transportError || out.status != 200) co_return AdvisorError(kNotRunning);
    std::optional<QStringList> names = decodeTags(out.body);
    if (!names) co_return AdvisorError(kNotRunning);
    co_return std::move(*names);
}

std::optional<qint64> contextLength(const QJsonObject& description) {
    const QJsonValue info = description.value(QLatin1String("model_info"));
    if (!info.isObject()) return std::nullopt;
    std::optional<qint64> best;
    const QJsonObject o = info.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Keys are matched by their ending because the part before it varies with the model
        // family. When several qualify the largest wins, so 4096 and 32768 give 32768.
        if (!it.key().endsWith(QLatin1String("context_length")) || !it.value().isDouble()) continue;
        const double d = it.value().toDouble();
        // Positive and within a 64-bit integer; a fraction is cut off.
        if (!(d > 0) || !std::isfinite(d) || d >= 9223372036854775808.0) continue;
        // The range test has to come first: converting a double outside the 64-bit range is
        // undefined behaviour. Its bound is 2^63, one past the largest value that fits.
        const qint64 n = qint64(std::trunc(d));
        if (!best || n > *best) best = n;
    }
    return best;
}

QCoro::Task<std::optional<qint64>> lookup(QString model, OllamaEndpoint endpoint) {
    const std::optional<QUrl> url = endpointUrl(endpoint.base, QStringLiteral("/api/show"), true);
    if (!url) co_return std::nullopt;
    const std::optional<QByteArray> body = json::writeCompact(QJsonObject{{QStringLiteral("model"), model}});
    if (!body) co_return std::nullopt;
    Http::Call call;
    call.verb = QByteArrayLiteral("POST");
    call.url = *url;
    call.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    call.body = *body;
    call.timeoutSeconds = endpoint.showTimeoutSeconds;
    const Http::Outcome out = co_await Http::exchange(std::move(call));
    if (out.transportError || out.status != 200) co_return std::nullopt;
    const Result<QJsonObject> description = json::parseObject(out.body);
    if (!description) co_return std::nullopt;
    co_return contextLength(*description);
}

// Answers from memory when the name is known, otherwise asks the server and stores what comes out.
// A failed lookup is stored as 8192, so starting the server later does not change the answer
// within this catalog. An empty name gets 8192 without a request or an entry.
QCoro::Task<qint64> Catalog::length(QString model) {
    if (model.isEmpty()) co_return kUnknownLength;
    if (const std::optional<qint64> known = cached(model)) co_return qint64(*known);
    const std::optional<qint64> found = co_await lookup(model, m_endpoint);
    const qint64 value = found.value_or(kUnknownLength);
    m_lengths[nfc(model)] = value;
    co_return value;
}

std::optional<qint64> Catalog::cached(const QString& model) const {
    // The key must pass through the same `nfc` call as in `length`, or a stored length would not
    // be found again.
    const auto it = m_lengths.find(nfc(model));
    if (it == m_lengths.end()) return std::nullopt;
    return it->second;
}

// Address, body, request and decoding are checked in that order and the first error ends the call,
// so nothing is sent for a refused address or a body that cannot be written.
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, OllamaEndpoint endpoint) {
    const std::optional<QUrl> url = endpointUrl(endpoint.base, QStringLiteral("/api/chat"), true);
    if (!url) co_return AdvisorError(kNotRunning);
    const AdvisorResult<QByteArray> body = ReplyJson::write(chatBody(request, model));
    if (!body) co_return body.error();
    const Http::Headers headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const AdvisorResult<QByteArray> reply =
        co_await Http::post(*url, body.value(), headers, endpoint.chatTimeoutSeconds);
    if (!reply) co_return reply.error();
    const AdvisorResult<QString> content = decodeChatReply(reply.value());
    if (!content) co_return content.error();
    // A reply of white space only is trimmed to nothing and so counts as empty.
    const QString text = content.value().trimmed();
    if (text.isEmpty()) co_return AdvisorError(kEmptyReply);
    co_return text;
}

} // namespace vitrel::OllamaClient
