/*
 * Turns plain values, such as a draft, a model kind, a list of names or an instant, into the
 * texts, menu entries and send decision of the chat view. The functions keep no state between
 * calls, so they can be called in any order; the current time, too, is passed in by the caller.
 * Model-dependent answers branch on the kind's case, while relative dates go through one shared
 * helper for number, plural and tense.
 */
#include "app/chat/ConversationText.h"

#include "app/chat/PairingFooter.h"
#include "common/Dates.h"

namespace vitrel::ConversationText {

bool canSend(const QString& draft, bool waiting) {
    return !waiting && !draft.trimmed().isEmpty();
}

bool canSend(const QString& draft, bool waiting, bool modelReady) {
    return modelReady && canSend(draft, waiting);
}

QString wayForward(bool ollamaListsModels) {
    if (ollamaListsModels)
        return QStringLiteral("To get an answer, pick an Ollama model in the menu below, or add a cloud "
                              "API key in Settings.");
    return QStringLiteral("To get an answer, start Ollama with a model pulled, or add a cloud API key in "
                          "Settings.");
}

std::optional<QString> modelNote(const AdvisorModelKind& model, bool onDevice,
                                 const std::optional<QString>& appleNote,
                                 const std::optional<QString>& ollamaNote) {
    // Notes pass through as the caller worded them. A kind added later falls to the default and
    // gets no note, just as it would get the cloud symbol in modelSymbol.
    switch (model.kind()) {
    case AdvisorModelKind::Case::Apple:
        return onDevice ? appleNote : std::nullopt;
    case AdvisorModelKind::Case::Ollama:
        return ollamaNote;
    default:
        return std::nullopt;
    }
}

std::vector<ModelChoice> modelChoices(const QStringList& ollamaModels, bool onDevice) {
    std::vector<ModelChoice> out;
    if (onDevice) out.push_back({AdvisorModelKind::apple().menuTitle(), AdvisorModelKind::apple(), false});
    if (ollamaModels.isEmpty()) {
        out.push_back({QStringLiteral("Ollama"), AdvisorModelKind::ollama(QString()), false});
    } else {
        for (const QString& name : ollamaModels)
            out.push_back({name, AdvisorModelKind::ollama(name), false});
    }
    // Only the first cloud entry carries the divider: with an on-device model and two Ollama
    // names, that is index 3.
    bool first = true;
    for (const auto& kind :
         {AdvisorModelKind::anthropic(), AdvisorModelKind::openai(), AdvisorModelKind::gemini()}) {
        out.push_back({kind.menuTitle(), kind, first});
        first = false;
    }
    return out;
}

QString modelSymbol(const AdvisorModelKind& model) {
    switch (model.kind()) {
    case AdvisorModelKind::Case::Apple:
        return QStringLiteral("apple.intelligence");
    case AdvisorModelKind::Case::Ollama:
        return QStringLiteral("desktopcomputer");
    default:
        return QStringLiteral("cloud");
    }
}

QString emptyExplanation(bool hasDays) {
    if (hasDays)
        return QStringLiteral("Each question sends only the measures it needs, for the days it asks about. "
                              "You can see exactly what was sent under every question.");
    return QStringLiteral("Nothing from the iPhone yet. ") + QStringLiteral("Needs Vitrel ") +
           PairingFooter::kPhoneVersion + QStringLiteral(" or later on iPhone.") +
           QStringLiteral(
               " Open Vitrel, go to Settings \u2192 Mac, and enter the code shown in the sidebar.");
}

namespace {

QString count(qint64 n, const char* unit, bool future) {
    const QString u = QString::fromLatin1(unit) + (n == 1 ? QString() : QStringLiteral("s"));
    const QString amount = QString::number(n) + QLatin1Char(' ') + u;
    return future ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

} // namespace

QString formattedSessionDate(const QString& instant, const QDateTime& now) {
    const auto at = parseInstant(instant, Fraction::Refused);
    if (!at) return QString();
    // Positive for a past instant, negative for a future one; the sign is kept in `future` so the
    // thresholds below work on the magnitude.
    const qint64 seconds = at->secsTo(now);
    const bool future = seconds < 0;
    const qint64 s = future ? -seconds : seconds;
    if (s < 60) return QStringLiteral("now");
    if (s < 3600) return count(s / 60, "minute", future);
    // From an hour up, local calendar days decide, not 24-hour spans: 23:00 seen at 01:00 is
    // "yesterday", though 23:30 seen at 00:10 already returned "40 minutes ago".
    const QDate day = at->toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    const qint64 days = day.daysTo(today);
    if (days == 0) return count(s / 3600, "hour", future);
    if (days == 1) return QStringLiteral("yesterday");
    if (days == -1) return QStringLiteral("tomorrow");
    const qint64 d = days < 0 ? -days : days;
    if (d < 7) return count(d, "day", future);
    // Division rounds down, and each limit keeps the amount at least 1: 30 days give "4 weeks
    // ago", 31 give "1 month ago", 364 give "12 months ago".
    if (d < 31) return count(d / 7, "week", future);
    if (d < 365) return count(d / 30, "month", future);
    return count(d / 365, "year", future);
}

} // namespace vitrel::ConversationText
