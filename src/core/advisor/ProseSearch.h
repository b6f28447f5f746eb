#pragma once

#include "advisor/AIGate.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>

// Finds what the person wrote on the phone (stored chats, notes of logged
// events) that shares word stems with a question, for questions about things
// written rather than measured ("did I mention the knee after the wedding?").
namespace vitrel::ProseSearch {

// "PHONE CHATS" (at most three chats, two messages each) and "NOTES" (at most
// four), as far as either has a match; nothing when neither does. `already` is
// the question's data text so far: notes it holds already are not repeated.
// The snapshot's chats and notes are indexed once for every question asked of it.
std::optional<QString> excerpt(const QString& question, const PhoneData& data, const AIGate& gate,
                               const QString& already);

// The switch that governs a logged event of this kind and subtype; none for
// entries no switch covers.
std::optional<AIGate::Category> category(const QString& kind, const QString& subtype);

// Lower-cased runs of letters, marks, digits and apostrophes.
QStringList tokens(const QString& text);
// Simple English suffix stemming: "studies" -> "study", "walking" -> "walk".
QString stem(const QString& word);
// The stems a question asks about: stop words, short words and numbers left
// out, synonyms expanded.
std::set<QString> queryStems(const QString& question);
// The stems of stored texts.
std::set<QString> tokenStems(const QStringList& texts);

} // namespace vitrel::ProseSearch
