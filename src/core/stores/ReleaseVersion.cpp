#include "stores/ReleaseVersion.h"

#include "common/Numbers.h"
#include "common/Text.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vitrel::ReleaseVersion {

namespace {

constexpr qsizetype maxCharacters = 16;

// A character is a number character when the first code point of its
// canonical form has the Unicode numeric property.
bool isNumberCharacter(const QString& character) {
    const QList<uint> points = nfc(character).toUcs4();
    return !points.isEmpty() && QChar::isNumber(char32_t(points.first()));
}

// Each piece between dots read as a base-10 whole number; an empty piece, or
// one of other numerals, counts as 0.
QList<qint64> parts(const QString& text) {
    QList<qint64> out;
    for (const QString& piece : text.split(QChar(u'.'), Qt::KeepEmptyParts))
        out.append(parseInt64(piece).value_or(0));
    return out;
}

} // namespace

bool isVersion(const QString& text) {
    if (text.isEmpty() || graphemeCount(text) > maxCharacters) return false;
    bool sawNumber = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        start = end;
        if (character == QStringLiteral(".")) continue;
        if (!isNumberCharacter(character)) return false;
        sawNumber = true;
    }
    return sawNumber;
}

bool isNewer(const QString& a, const QString& than) {
    const QList<qint64> pa = parts(a);
    const QList<qint64> pb = parts(than);
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < pa.size() ? pa.at(i) : 0;
        const qint64 y = i < pb.size() ? pb.at(i) : 0;
        if (x != y) return x > y;
    }
    return false;
}

std::optional<QString> offered(const QString& local, const std::optional<QString>& body) {
    if (!body) return std::nullopt;
    const QString text = body->trimmed();
    if (isVersion(text) && isNewer(text, local)) return text;
    return std::nullopt;
}

} // namespace vitrel::ReleaseVersion
