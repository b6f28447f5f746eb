/*
 * Sends a request to the chosen model and, for chat answers, tries again with a smaller prompt
 * when the first one did not fit. answer() settles the context window, ladder() fits the user text
 * to one budget after another, and dispatch() picks the client; complete() goes to dispatch()
 * directly, once. Both paths ask the caller's StillStands before a call and again after it, ahead
 * of any logging. The outer functions log the final failure, so a try that the ladder follows with
 * a smaller one is not logged. The text helpers at the end build the user message of a chat
 * request.
 */
#include "advisor/AdvisorClient.h"

#include "advisor/AdvisorPrompts.h"
#include "advisor/AppleIntelligence.h"
#include "advisor/CloudClients.h"
#include "advisor/PromptFit.h"
#include "common/Log.h"
#include "common/Text.h"

#include <QStringList>

namespace vitrel::AdvisorClient {

namespace {

// One warning per failed call: the model, the first sentence the person sees
// and the network layer's own text.
void logFailure(const AdvisorModelKind& model, const AdvisorError& error) {
    // Only a platform error with a non-empty detail gets the bracketed part; the advisor's own
    // errors carry nothing beyond their sentence.
    QString reason = firstSentence(error.description());
    if (error.isPlatform() && !error.detail().isEmpty())
        reason += QStringLiteral(" (") + error.detail() + QLatin1Char(')');
    qCWarning(logAdvisor).noquote()
        << QStringLiteral("The call to %1 failed: %2").arg(model.storageID(), reason);
}

// One request to the chosen model.
QCoro::Task<AdvisorResult<QString>> dispatch(AdvisorRequest request, AdvisorModelKind model,
                                             std::optional<QString> apiKey, ModelServices services) {
    if (model.kind() == AdvisorModelKind::Case::Apple) {
        if (!services.onDevice) co_return AdvisorError(AppleIntelligence::notAvailable());
        if (request.format || request.jsonSchema) {
            // A set format wins over a JSON schema when a request has both. The reference points
            // into `services`, which is this coroutine's own copy, so it stays valid while the
            // form is awaited.
            const ModelServices::OnDeviceForm& form =
                request.format ? services.onDeviceNarrow : services.onDeviceReport;
            if (!form) co_return AdvisorError(AppleIntelligence::notAvailable());
            co_return co_await form(std::move(request), services.onDevice);
        }
        co_return co_await AppleIntelligence::complete(std::move(request), services.onDevice);
    }
    // Ollama comes ahead of the key check because it is called without an API key; below this
    // branch only the cloud kinds are left.
    if (model.kind() == AdvisorModelKind::Case::Ollama)
        co_return co_await OllamaClient::complete(std::move(request), model.ollamaName(),
                                                  services.endpoints.ollama);

    // Trimming first makes a key of blanks count as a missing one, so no cloud call goes out with
    // it.
    const QString key = apiKey.value_or(QString()).trimmed();
    if (key.isEmpty()) co_return AdvisorError(QStringLiteral("Add an API key for this provider."));
    const QString id = model.modelID().value_or(QString());
    switch (model.kind()) {
    case AdvisorModelKind::Case::Anthropic:
        co_return co_await AnthropicClient::complete(std::move(request), id, key,
                                                     services.endpoints.anthropic);
    case AdvisorModelKind::Case::OpenAI:
        co_return co_await OpenAIClient::complete(std::move(request), id, key, services.endpoints.openai);
    case AdvisorModelKind::Case::Gemini:
        co_return co_await GeminiClient::complete(std::move(request), id, key, services.endpoints.gemini);
    // Both have returned above. Naming them in place of a default lets the compiler warn about a
    // kind added to the enum later.
    case AdvisorModelKind::Case::Apple:
    case AdvisorModelKind::Case::Ollama:
        break;
    }
    co_return AdvisorError(QStringLiteral("The model could not answer that."));
}

// The system text of an attempt: the minimal one on the last rung, or the
// start of the full one when the request has none.
QString attemptSystem(const AdvisorRequest& request, bool lastRung) {
    if (!lastRung) return request.system;
    return request.minimalSystem.isEmpty() ? graphemePrefix(request.system, 700) : request.minimalSystem;
}

// Lower-cased, white space collapsed, and " ?!.…" trimmed from both ends.
QString sameQuestionKey(const QString& text) {
    // "How did  I SLEEP ?" and "how did i sleep" must give the same key, since historyBlock()
    // compares questions by it.
    QStringList words;
    QString word;
    for (QChar c : text.toLower()) {
        if (c.isSpace()) {
            if (!word.isEmpty()) words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no white space after it that would have pushed it into the list.
    if (!word.isEmpty()) words << word;
    QString key = words.join(u' ');
    auto trimmable = [](QChar c) {
        return c == u' ' || c == u'?' || c == u'!' || c == u'.' || c == QChar(0x2026);
    };
    // Trimming follows the joining, so a mark standing apart goes together with the space before
    // it: "sleep ?" ends as "sleep". A text of nothing but these marks gives an empty key.
    qsizetype b = 0, e = key.size();
    while (b < e && trimmable(key.at(b)))
        ++b;
    while (e > b && trimmable(key.at(e - 1)))
        --e;
    // Normalised so that an accented letter typed as one code point or as letter plus accent
    // compares equal.
    return nfc(key.mid(b, e - b));
}

// The test for an empty callback has to come first: calling an empty std::function throws.
bool stands(const StillStands& stillStands) {
    return !stillStands || stillStands();
}

} // namespace

AdvisorError dataGone() {
    return AdvisorError(QStringLiteral("The data of this request are gone."));
}

// Compares the whole error, sentence included, so the sentence must be written in dataGone() alone
// and no other error may use it.
bool isDataGone(const AdvisorError& error) {
    return error == dataGone();
}

QCoro::Task<AdvisorResult<AdvisorAnswer>> answer(AdvisorRequest request, AdvisorModelKind model,
                                                 std::optional<QString> apiKey, ModelServices services,
                                                 StillStands stillStands) {
    ModelWindow window = model.fixedWindow();
    if (model.kind() == AdvisorModelKind::Case::Ollama) {
        // An await of its own, not a branch of a conditional expression: GCC 12
        // mishandles the temporaries of those.
        qint64 length = OllamaClient::Catalog::kUnknownLength;
        // Without a catalog the length stays unknown, and ModelWindow::ollama() still makes a
        // window of it.
        if (services.catalog) length = co_await services.catalog->length(model.ollamaName());
        window = ModelWindow::ollama(length);
    }
    co_return co_await answer(std::move(request), std::move(model), std::move(apiKey), window,
                              std::move(services), std::move(stillStands));
}

namespace {

// The budget ladder. The caller logs its failures, but for an overflow reported
// as a reply, whose text is the model's own: that one is logged here, in words
// of our own, and `logged` says so (answer() awaits this at once). Before each
// try and after each reply it asks whether the data still stand: a smaller try
// after the person forgot them would send them again.
QCoro::Task<AdvisorResult<AdvisorAnswer>> ladder(AdvisorRequest request, AdvisorModelKind model,
                                                 std::optional<QString> apiKey, ModelWindow window,
                                                 ModelServices services, StillStands stillStands,
                                                 bool& logged) {
    const std::vector<qint64> rungs = PromptFit::limits(window.contextTokens, window.charsPerToken);
    if (rungs.empty()) co_return AdvisorError(QStringLiteral("The model could not answer that."));

    const bool ollama = model.kind() == AdvisorModelKind::Case::Ollama;
    // Measured once on the full system text and used for the context size of every rung, the last
    // one included.
    const qint64 systemLength = graphemeCount(request.system);
    bool timeoutNoted = false;
    for (size_t i = 0; i < rungs.size(); ++i) {
        if (!stands(stillStands)) co_return dataGone();
        const bool last = i + 1 == rungs.size();
        // Each rung cuts the original user text again, not the result of the rung before, so the
        // cuts do not pile up.
        const QString fitted = PromptFit::fit(request.user, rungs[i]);
        AdvisorRequest attempt = request;
        attempt.system = attemptSystem(request, last);
        attempt.user = fitted;
        attempt.contextTokens = PromptFit::numCtx(systemLength + graphemeCount(fitted), window.contextTokens);

        // The attempt is moved away, while the model, key and services are copied, because a later
        // rung may need them again.
        const AdvisorResult<QString> reply = co_await dispatch(std::move(attempt), model, apiKey, services);
        // A reply to data that went meanwhile is dropped: nothing of it is
        // shown, kept or logged.
        if (!stands(stillStands)) co_return dataGone();
        if (reply) {
            // The answer carries the fitted text, not the request's, so the caller learns which
            // data the model really saw.
            if (!PromptFit::isContextWindow(reply.value()))
                co_return AdvisorAnswer{reply.value(), fitted, PromptFit::healthText(fitted)};
            // An overflow reported as a reply is no answer.
            if (last) {
                qCWarning(logAdvisor).noquote()
                    << QStringLiteral("The call to %1 failed: the prompt did not fit the model's window.")
                           .arg(model.storageID());
                logged = true;
                co_return AdvisorError(reply.value());
            }
            continue;
        }

        const QString text = reply.error().ladderText();
        if (PromptFit::isTimeout(text)) {
            // A local model may just be slow with a big prompt: it gets one
            // smaller try per answer. A slow cloud or on-device model does not.
            if (!ollama || timeoutNoted || last) co_return reply.error();
            // Stays set for the rest of the ladder. With three rungs, a time-out on the first
            // leads to the second, and another there ends the answer with that error, even if an
            // overflow came between them.
            timeoutNoted = true;
            continue;
        }
        // Only these two failures can be helped by a smaller prompt. Any other, such as a refused
        // key, would come back the same, so it ends the ladder at once.
        if (!last &&
            (text.toLower().contains(QLatin1String("empty reply")) || PromptFit::isContextWindow(text)))
            continue;
        co_return reply.error();
    }
    co_return AdvisorError(QStringLiteral("The model could not answer that."));
}

} // namespace

QCoro::Task<AdvisorResult<AdvisorAnswer>> answer(AdvisorRequest request, AdvisorModelKind model,
                                                 std::optional<QString> apiKey, ModelWindow window,
                                                 ModelServices services, StillStands stillStands) {
    // The ladder writes to this through a reference. It lives in this coroutine's frame, which
    // outlasts the ladder because the ladder is awaited right here.
    bool alreadyLogged = false;
    AdvisorResult<AdvisorAnswer> result =
        co_await ladder(std::move(request), model, std::move(apiKey), window, std::move(services),
                        std::move(stillStands), alreadyLogged);
    // `model` was passed on as a copy, not moved, since it is still needed for this line.
    if (!result && !alreadyLogged && !isDataGone(result.error())) logFailure(model, result.error());
    co_return result;
}

QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, AdvisorModelKind model,
                                             std::optional<QString> apiKey, ModelServices services,
                                             StillStands stillStands) {
    if (!stands(stillStands)) co_return dataGone();
    // An overflow text that arrives as a successful reply is handed back unchanged here; only the
    // ladder looks for one.
    AdvisorResult<QString> result =
        co_await dispatch(std::move(request), model, std::move(apiKey), std::move(services));
    if (!stands(stillStands)) co_return dataGone();
    if (!result) logFailure(model, result.error());
    co_return result;
}

QString systemPrompt(const AdvisorModelKind& model, const QDateTime& now,
                     const std::optional<QDateTime>& sentAt) {
    // With `false` the result is the cloud or the guarded text. The minimal one is for the
    // request's minimalSystem, which attemptSystem() uses on the last rung.
    return AdvisorPrompts::system(AdvisorPrompts::rung(model, false), now, sentAt);
}

QString userPayload(const QString& context, const QString& question, const QList<ChatTurn>& history) {
    // At most six earlier turns of 600 characters each. The current question is passed along so
    // that the block does not repeat it.
    const QString block = historyBlock(history, question, 6, 600);
    QString out = QStringLiteral("Health data:\n") + context;
    if (!block.isEmpty()) out += QStringLiteral("\n\nEarlier in this chat:\n") + block;
    return out + QStringLiteral("\n\nQuestion: ") + question;
}

QString historyBlock(const QList<ChatTurn>& turns, const std::optional<QString>& asking, qsizetype limit,
                     qsizetype perTurn) {
    std::vector<const ChatTurn*> kept;
    const std::optional<QString> askedKey = asking ? std::optional(sameQuestionKey(*asking)) : std::nullopt;
    bool dropping = false;
    for (const ChatTurn& t : turns) {
        const bool user = t.role == QLatin1String("user");
        if (askedKey && user) dropping = sameQuestionKey(t.content) == *askedKey;
        if (!dropping) kept.push_back(&t);
    }
    // Counts back from the end after the dropping: eight kept turns and a limit of 6 start at
    // index 2. A limit of zero or less is caught before the cast, which would turn a negative one
    // into a huge number, and gives an empty block.
    const size_t from = kept.size() - (limit <= 0 ? 0 : std::min(kept.size(), size_t(limit)));

    QStringList lines;
    for (size_t i = from; i < kept.size(); ++i) {
        const ChatTurn& t = *kept[i];
        QString line = PromptFit::detail::lines(t.content.trimmed()).join(u' ');
        // A blank turn writes no line but has already used up one place of the limit.
        if (line.isEmpty()) continue;
        // The ellipsis and the speaker label come on top of `perTurn`.
        if (graphemeCount(line) > perTurn) line = graphemePrefix(line, perTurn) + QChar(0x2026);
        // Every role other than "user" is labelled as Vitrel. The chip is written for user turns
        // only.
        if (t.role != QLatin1String("user"))
            line = QStringLiteral("Vitrel: ") + line;
        else if (t.chip && !t.chip->isEmpty())
            line = QStringLiteral("User (data: ") + *t.chip + QStringLiteral("): ") + line;
        else
            line = QStringLiteral("User: ") + line;
        lines << line;
    }
    return lines.join(u'\n');
}

} // namespace vitrel::AdvisorClient
