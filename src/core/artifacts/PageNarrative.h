#pragma once

#include "artifacts/Artifact.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrel::PageBuilder {

// The words of a page. A model writes them; they are used only once `checked`
// has found nothing in them that the data does not hold.
struct Narrative {
    QString title;
    QString summary;
    QStringList points;
    QStringList next;

    bool operator==(const Narrative&) const = default;
};

// The system text that asks a model for the words of a page (one line).
extern const QString narrativePrompt;

// The question sent with the prompt; a long reply is cut to 1500 characters.
QString narrativeQuestion(const QString& question, const QString& reply);

// Reads the model's answer leniently from its first "{" to its last "}";
// absent when it holds no JSON object.
std::optional<Narrative> parseNarrative(const QString& answer);

// The narrative cut to the page's limits, or absent when it is refused: wrong
// lengths, placeholder-like words, markup, or a number the data does not hold.
std::optional<Narrative> checked(const Narrative& narrative, const QString& slice, const QString& reply,
                                 const QList<ArtifactSeries>& series);

// The numbers written in a text, normalised ("7,5" -> "7.5", "7.0" -> "7"), in order.
QStringList numbers(const QString& text);

// The words the system writes itself: a title from the question (or the
// measures' names) and a summary from the reply (or from the numbers).
// The chip is accepted for symmetry with the builder and not used.
Narrative fallback(const QString& question, const QString& reply, const QList<ArtifactSeries>& series,
                   const std::optional<QString>& chip);

std::optional<QString> titleFrom(const QString& question);
QString firstSentences(const QString& text, int count);
QString sentence(const ArtifactSeries& series);

} // namespace vitrel::PageBuilder
