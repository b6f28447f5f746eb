#include "common/Text.h"

#include <QList>
#include <QStringDecoder>

#include <QTextBoundaryFinder>
#include <algorithm>

namespace vitrel {

namespace {

bool isPlainAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return !s.contains(QStringLiteral("\r\n"));
}

// Offset just past the first n clusters, or the length when the text is shorter.
qsizetype clusterOffset(const QString& s, qsizetype n) {
    if (n <= 0) return 0;
    if (isPlainAscii(s)) return std::min(n, s.size());
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype seen = 0;
    while (f.toNextBoundary() != -1) {
        if (++seen == n) return f.position();
    }
    return s.size();
}

} // namespace

qsizetype graphemeCount(const QString& s) {
    if (isPlainAscii(s)) return s.size();
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype n = 0;
    while (f.toNextBoundary() != -1)
        ++n;
    return n;
}

QString graphemePrefix(const QString& s, qsizetype n) {
    return s.left(clusterOffset(s, n));
}

QString trimWhitespace(const QString& s) {
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString trimSpacesAndTabs(const QString& s) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString nfc(const QString& s) {
    return s.normalized(QString::NormalizationForm_C);
}

bool scalarLess(const QString& a, const QString& b) {
    const QList<uint> x = nfc(a).toUcs4();
    const QList<uint> y = nfc(b).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

namespace {

QString mapFirst(const QString& s, bool upper) {
    if (s.isEmpty()) return s;
    const qsizetype cut = clusterOffset(s, 1);
    const QString head = s.left(cut);
    return (upper ? head.toUpper() : head.toLower()) + s.mid(cut);
}

} // namespace

QString firstUpper(const QString& s) {
    return mapFirst(s, true);
}
QString firstLower(const QString& s) {
    return mapFirst(s, false);
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = dec.decode(bytes);
    if (dec.hasError()) return std::nullopt;
    return out;
}

} // namespace vitrel
