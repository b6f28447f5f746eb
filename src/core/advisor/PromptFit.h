#pragma once

#include "advisor/ContextSections.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace vitrel {

// Keeps every chat request inside the context window of the model that answers
// it. Every length, limit and cut counts user-perceived characters.
namespace PromptFit {

// The line that marks text cut to fit.
inline constexpr char16_t kTrimMarker[] = u"\n[trimmed to fit the model]";

// Character budgets for a window, largest first.
std::vector<qint64> limits(qint64 contextTokens, double charsPerToken);

// The user message fitted to `maxChars`: the standing section goes first, then
// the oldest day lines, then the end of the question data; the earlier turns
// get at most a quarter of the budget. The floors (160 characters of health
// data, 80 of question) may leave the result longer than the budget.
QString fit(const QString& user, qint64 maxChars);

// The health-data part of a user message: without the "Health data:\n"
// heading, the earlier turns and the question.
QString healthText(const QString& user);

// The context size in tokens to ask of an Ollama model for a prompt.
qint64 numCtx(qint64 promptChars, qint64 modelMax);

bool isContextWindow(const QString& errorText);
bool isTimeout(const QString& errorText);

// The steps of `fit`, open for tests.
namespace detail {
QStringList lines(const QString& text);
QString keepNewest(const QString& history, qint64 limit);
QString shrinkHealth(const QString& health, qint64 limit);
QString fitSections(const ContextSections::Parts& parts, qint64 room);
QString dropTail(const QString& text, qint64 limit);
QString newestDays(const QString& text, qint64 limit);
} // namespace detail

} // namespace PromptFit

} // namespace vitrel
