/*
 * Lowers the start of a label for use inside a sentence, judging by its second character whether
 * it is an acronym.
 */
#include "lab/LabText.h"

#include "common/Text.h"

#include <QTextBoundaryFinder>

namespace vitrel {

namespace {

// The first code point of the second user-perceived character, or 0.
char32_t secondCharacter(const QString& s) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    const qsizetype first = f.toNextBoundary();
    if (first <= 0 || first >= s.size()) return 0;
    const QChar c = s.at(first);
    if (c.isHighSurrogate() && first + 1 < s.size()) return QChar::surrogateToUcs4(c, s.at(first + 1));
    return c.unicode();
}

} // namespace

// "Walk" is lowered, "HRV" is kept. A one-character label has no second character (0, not upper
// case), so it is lowered.
QString lowercasedFirst(const QString& s) {
    if (s.isEmpty()) return s;
    if (QChar::isUpper(secondCharacter(s))) return s;
    return firstLower(s);
}

} // namespace vitrel
