/*
 * Sends one request to Anthropic, OpenAI or Gemini over HTTP and gives back the reply's text. The
 * three complete functions follow one path: build the URL, fill a JSON body in the provider's own
 * shape, post it through send, then pick the text out of the reply. A failure at a step ends the
 * path and comes back as the result's error. A request with jsonSchema set also asks for
 * structured output, which each provider takes in a different field.
 */
#include "advisor/CloudClients.h"

#include "advisor/HttpPost.h"
#include "advisor/ReplyJson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vitrel {

namespace {

QJsonObject message(const QString& role, const QString& content) {
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

QJsonObject textPart(const QString& text) {
    return QJsonObject{{QStringLiteral("text"), text}};
}

// Writes the body and posts it; the reply body, or the first failure.
QCoro::Task<AdvisorResult<QByteArray>> send(QUrl url, QJsonObject body, Http::Headers headers,
                                            double timeout) {
    // The arguments are taken by value, so the coroutine's own copies last across the wait for the
    // network. A body that cannot be written is reported before anything is sent.
    AdvisorResult<QByteArray> data = ReplyJson::write(body);
    if (!data) co_return data.error();
    co_return co_await Http::post(std::move(url), std::move(data).value(), std::move(headers), timeout);
}

} // namespace

namespace AnthropicClient {

namespace {

// Joins the text blocks in order and without a separator, so "Hel" and "lo" give "Hello"; blocks
// of other types are passed over. A body without a readable content list is an unreadable reply,
// while a list that yields no text is an empty one.
AdvisorResult<QString> replyText(const QByteArray& body) {
    const AdvisorResult<QJsonValue> json = ReplyJson::parse(body);
    if (!json) return json.error();
    const QJsonObject top = json.value().toObject();
    const std::optional<QList<QJsonObject>> content =
        json.value().isObject() && !top.isEmpty() ? ReplyJson::objects(top.value(QLatin1String("content")))
                                                  : std::nullopt;
    if (!content) return AdvisorError(QStringLiteral("Anthropic returned an unreadable reply."));
    QString text;
    for (const QJsonObject& block : *content)
        if (block.value(QLatin1String("type")) == QLatin1String("text") &&
            block.value(QLatin1String("text")).isString())
            text += block.value(QLatin1String("text")).toString();
    if (text.isEmpty()) return AdvisorError(QStringLiteral("Anthropic returned an empty reply."));
    return text;
}

} // namespace

QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, QString apiKey,
                                             ProviderEndpoint endpoint) {
    const std::optional<QUrl> url = endpointUrl(endpoint.base, QStringLiteral("/v1/messages"));
    if (!url) co_return AdvisorError(QStringLiteral("Could not reach Anthropic."));

    // Effort is set on each call; the format is added only for structured requests. There
    // jsonSchema serves as the switch and strictSchema is what goes out, so a caller that sets the
    // first must fill the second as well.
    QJsonObject outputConfig{{QStringLiteral("effort"), QStringLiteral("low")}};
    if (request.jsonSchema)
        outputConfig.insert(QStringLiteral("format"),
                            QJsonObject{{QStringLiteral("type"), QStringLiteral("json_schema")},
                                        {QStringLiteral("schema"), request.strictSchema}});
    // The Messages API takes the system text as a field of its own, not as a message, and requires
    // max_tokens, which caps the length of the reply.
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("max_tokens"), 8192},
        {QStringLiteral("output_config"), outputConfig},
        {QStringLiteral("system"), request.system},
        {QStringLiteral("messages"), QJsonArray{message(QStringLiteral("user"), request.user)}},
    };
    const Http::Headers headers{
        {"content-type", "application/json"},
        {"x-api-key", apiKey.toUtf8()},
        {"anthropic-version", "2023-06-01"},
    };
    const AdvisorResult<QByteArray> reply = co_await send(*url, body, headers, endpoint.timeoutSeconds);
    if (!reply) co_return reply.error();
    co_return replyText(reply.value());
}

} // namespace AnthropicClient

namespace OpenAIClient {

// Returns empty text for a body that cannot be parsed as well as for one without text, so complete
// reports both as an empty reply.
QString openAIText(const QByteArray& body) {
    const AdvisorResult<QJsonValue> json = ReplyJson::parse(body);
    if (!json || !json.value().isObject()) return {};
    const QJsonObject top = json.value().toObject();
    const QJsonValue outputText = top.value(QLatin1String("output_text"));
    // A filled top-level output_text wins. Otherwise the text is gathered from the content parts
    // of the output items, in order.
    if (outputText.isString() && !outputText.toString().isEmpty()) return outputText.toString();
    QString text;
    const std::optional<QList<QJsonObject>> items = ReplyJson::objects(top.value(QLatin1String("output")));
    if (!items) return text;
    for (const QJsonObject& item : *items) {
        const std::optional<QList<QJsonObject>> parts =
            ReplyJson::objects(item.value(QLatin1String("content")));
        // An item without a readable content list is skipped, and later items are still searched.
        if (!parts) continue;
        for (const QJsonObject& part : *parts)
            if (part.value(QLatin1String("text")).isString())
                text += part.value(QLatin1String("text")).toString();
    }
    return text;
}

QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, QString apiKey,
                                             ProviderEndpoint endpoint) {
    const std::optional<QUrl> url = endpointUrl(endpoint.base, QStringLiteral("/v1/responses"));
    if (!url) co_return AdvisorError(QStringLiteral("Could not reach OpenAI."));

    QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("input"), QJsonArray{message(QStringLiteral("system"), request.system),
                                             message(QStringLiteral("user"), request.user)}},
    };
    // json_object asks for valid JSON but names no schema, so the shape of the report has to be
    // described in the prompt. Neither the text in jsonSchema nor strictSchema is sent here.
    if (request.jsonSchema)
        body.insert(QStringLiteral("text"),
                    QJsonObject{{QStringLiteral("format"),
                                 QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}}});
    const Http::Headers headers{
        {"content-type", "application/json"},
        {"authorization", "Bearer " + apiKey.toUtf8()},
    };
    const AdvisorResult<QByteArray> reply = co_await send(*url, body, headers, endpoint.timeoutSeconds);
    if (!reply) co_return reply.error();
    const QString text = openAIText(reply.value());
    if (text.isEmpty()) co_return AdvisorError(QStringLiteral("OpenAI returned an empty reply."));
    co_return text;
}

} // namespace OpenAIClient

namespace GeminiClient {

namespace {

// Steps down through candidates, content and parts, and gives nothing when candidates or content
// is missing or empty. Only the first candidate is read. replyText turns nothing into its
// "unreadable" error, so a reply without candidates ends there and not as an empty reply.
std::optional<QList<QJsonObject>> firstCandidateParts(const QJsonValue& json) {
    const QJsonObject top = json.toObject();
    if (!json.isObject() || top.isEmpty()) return std::nullopt;
    const std::optional<QList<QJsonObject>> candidates =
        ReplyJson::objects(top.value(QLatin1String("candidates")));
    if (!candidates || candidates->isEmpty()) return std::nullopt;
    const QJsonValue content = candidates->first().value(QLatin1String("content"));
    if (!content.isObject() || content.toObject().isEmpty()) return std::nullopt;
    return ReplyJson::objects(content.toObject().value(QLatin1String("parts")));
}

AdvisorResult<QString> replyText(const QByteArray& body) {
    const AdvisorResult<QJsonValue> json = ReplyJson::parse(body);
    if (!json) return json.error();
    const std::optional<QList<QJsonObject>> parts = firstCandidateParts(json.value());
    if (!parts) return AdvisorError(QStringLiteral("Gemini returned an unreadable reply."));
    QString text;
    for (const QJsonObject& part : *parts) {
        const QJsonValue thought = part.value(QLatin1String("thought"));
        // Parts marked as thought hold the model's reasoning and are kept out of the answer.
        if (thought.isBool() && thought.toBool()) continue;
        if (part.value(QLatin1String("text")).isString())
            text += part.value(QLatin1String("text")).toString();
    }
    if (text.isEmpty()) return AdvisorError(QStringLiteral("Gemini returned an empty reply."));
    return text;
}

} // namespace

QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, QString apiKey,
                                             ProviderEndpoint endpoint) {
    // The model name is part of the path here and does not appear in the body.
    const std::optional<QUrl> url = endpointUrl(endpoint.base, QStringLiteral("/v1beta/models/") + model +
                                                                   QStringLiteral(":generateContent"));
    if (!url) co_return AdvisorError(QStringLiteral("Could not reach Gemini."));

    QJsonObject body{
        {QStringLiteral("systemInstruction"),
         QJsonObject{{QStringLiteral("parts"), QJsonArray{textPart(request.system)}}}},
        {QStringLiteral("contents"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("parts"), QJsonArray{textPart(request.user)}}}}},
    };
    // Asks for JSON by its media type alone; as with OpenAI, no schema is sent.
    if (request.jsonSchema)
        body.insert(QStringLiteral("generationConfig"),
                    QJsonObject{{QStringLiteral("responseMimeType"), QStringLiteral("application/json")}});
    // The key travels in a header and so stays out of the URL.
    const Http::Headers headers{
        {"content-type", "application/json"},
        {"x-goog-api-key", apiKey.toUtf8()},
    };
    const AdvisorResult<QByteArray> reply = co_await send(*url, body, headers, endpoint.timeoutSeconds);
    if (!reply) co_return reply.error();
    co_return replyText(reply.value());
}

} // namespace GeminiClient

} // namespace vitrel
