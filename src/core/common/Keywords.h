#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vitrel {

// Whether a question mentions a word. Callers pass lower-cased text and
// lower-case keywords, so the match ignores case but never diacritics.
//
// A keyword of four or more characters matches where a word starts with it
// ("sleep" finds "sleeping"); a shorter one must stand as a whole word, with an
// optional plural "s" ("hr" finds "hrs", "to" never finds "today" or "toż").
namespace KeywordMatch {

bool contains(const QString& text, const QString& keyword);
// Tries the keywords in order and stops at the first one found.
bool any(const QString& text, const QStringList& keywords);

// The keyword's word pattern, compiled with Unicode word boundaries. Compiled
// once per thread and kept; the result may be invalid (the caller decides what
// an invalid pattern means).
QRegularExpression pattern(const QString& keyword);

} // namespace KeywordMatch

// The one normal form of question text for measures and periods: lower case,
// "₂" written "2", and "vo2 max" (any run of blanks) written "vo2max".
QString normalizedQuestion(const QString& question);

} // namespace vitrel
