/*
 * Cuts text into grapheme clusters, with a quick path for plain ASCII, and tests whether a cluster
 * begins with a number.
 */
#include "advisor/Characters.h"

#include "common/Text.h"

#include <QTextBoundaryFinder>

namespace vitrel::Characters {

QStringList split(const QString& text) {
    QStringList out;
    // An ASCII code unit is a cluster of its own except in "\r\n", which is one cluster of two, so
    // text with that pair takes the slower path.
    bool ascii = !text.contains(QStringLiteral("\r\n"));
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        out.reserve(text.size());
        for (QChar c : text)
            out << QString(c);
        return out;
    }
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (f.toNextBoundary() != -1) {
        out << text.mid(from, f.position() - from);
        from = f.position();
    }
    return out;
}

bool isNumeric(const QString& character) {
    const QList<uint> scalars = nfc(character).toUcs4();
    return !scalars.isEmpty() && QChar::isNumber(char32_t(scalars.front()));
}

} // namespace vitrel::Characters
