#pragma once

#include "advisor/AdvisorModelKind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The pure rules behind the conversation view and the sidebar.
namespace vitrel::ConversationText {

// The send button is live only for a draft with something besides blanks,
// in a chat that is not waiting for an answer.
bool canSend(const QString& draft, bool waiting);
// The same, and only while the chosen model can take a question.
bool canSend(const QString& draft, bool waiting, bool modelReady);

// What the chat says while the chosen model cannot answer: how to get one
// that can. `ollamaListsModels`: the local server listed at least one model.
QString wayForward(bool ollamaListsModels);

// The line beside the model menu: why the chosen local model cannot answer.
// An on-device model this computer lacks has none: the menu asks for a model
// (`onDevice`: this computer has one).
std::optional<QString> modelNote(const AdvisorModelKind& model, bool onDevice,
                                 const std::optional<QString>& appleNote,
                                 const std::optional<QString>& ollamaNote);

struct ModelChoice {
    QString title;
    AdvisorModelKind kind;
    bool separatorBefore = false;
};
// The model menu's items: the on-device model (where this computer has one),
// the local server's models (one "Ollama" item with no name when it lists
// none), a divider, the three clouds.
std::vector<ModelChoice> modelChoices(const QStringList& ollamaModels, bool onDevice);
// The symbol beside the model menu's title.
QString modelSymbol(const AdvisorModelKind& model);

// The explanation under the empty chat's heading.
QString emptyExplanation(bool hasDays);

// A chat row's tooltip: how long ago an ISO 8601 instant was ("2 minutes
// ago", "yesterday", "3 weeks ago"); empty for a text that is no instant.
QString formattedSessionDate(const QString& instant, const QDateTime& now);

} // namespace vitrel::ConversationText
