#include "common/Text.h"

#include <QList>
#include <QStringDecoder>

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>

namespace vitrel {

namespace {

// Four code units at a time: every comparison of day keys goes through here.
bool isAscii(const QString& s) {
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        if (word & 0xFF80FF80FF80FF80ull) return false;
    }
    for (; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

// Every code unit its own cluster: ASCII with no "\r\n" pair.
bool isPlainAscii(const QString& s) {
    // Looking for the lone character first: the pair search costs far more
    // on the short texts (day keys) this is mostly asked about.
    return isAscii(s) && (!s.contains(QChar(u'\r')) || !s.contains(QStringLiteral("\r\n")));
}

// Calls `cluster(from, to)` for each cluster in order until it returns false.
template <typename Visit> void eachCluster(const QString& s, Visit cluster) {
    if (isPlainAscii(s)) {
        for (qsizetype i = 0; i < s.size(); ++i)
            if (!cluster(i, i + 1)) return;
        return;
    }
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype from = 0;
    while (f.toNextBoundary() != -1) {
        if (!cluster(from, f.position())) return;
        from = f.position();
    }
}

// Offset just past the first n clusters, or the length when the text is shorter.
qsizetype clusterOffset(const QString& s, qsizetype n) {
    if (n <= 0) return 0;
    if (isPlainAscii(s)) return std::min(n, s.size());
    qsizetype seen = 0, end = s.size();
    eachCluster(s, [&](qsizetype, qsizetype to) {
        if (++seen < n) return true;
        end = to;
        return false;
    });
    return end;
}

} // namespace

qsizetype graphemeCount(const QString& s) {
    if (isPlainAscii(s)) return s.size();
    qsizetype n = 0;
    eachCluster(s, [&](qsizetype, qsizetype) { return ++n, true; });
    return n;
}

QStringList graphemes(const QString& s) {
    QStringList out;
    if (isPlainAscii(s)) out.reserve(s.size());
    eachCluster(s, [&](qsizetype from, qsizetype to) {
        out << s.mid(from, to - from);
        return true;
    });
    return out;
}

bool isNumericCharacter(const QString& character) {
    const QList<uint> scalars = nfc(character).toUcs4();
    return !scalars.isEmpty() && QChar::isNumber(char32_t(scalars.front()));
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

QString textKey(const QString& s) {
    return isAscii(s) ? s : nfc(s);
}

bool textEqual(const QString& a, const QString& b) {
    if (a == b) return true;
    if (isAscii(a) && isAscii(b)) return false;
    return nfc(a) == nfc(b);
}

namespace {

// Whether four code units, read as one word, are all ASCII.
constexpr quint64 kNonAscii = 0xFF80FF80FF80FF80ull;

quint64 word4(const char16_t* p) {
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

bool asciiFrom(const char16_t* p, qsizetype from, qsizetype n) {
    qsizetype i = from;
    for (; i + 4 <= n; i += 4)
        if (word4(p + i) & kNonAscii) return false;
    for (; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

} // namespace

bool textLess(const QString& a, const QString& b) {
    // One pass for the common case, two ASCII texts (every map of day keys
    // orders through here): the shared prefix is looked at once, four code
    // units at a time, and only a text with a character beyond ASCII pays
    // for the canonical forms.
    const char16_t* p = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* q = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype na = a.size(), nb = b.size();
    const qsizetype n = std::min(na, nb);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const quint64 w = word4(p + i);
        if (w != word4(q + i)) break;
        if (w & kNonAscii) return scalarLess(a, b);
    }
    for (; i < n && p[i] == q[i]; ++i)
        if (p[i] >= 0x80) return scalarLess(a, b);
    if (!asciiFrom(p, i, na) || !asciiFrom(q, i, nb)) return scalarLess(a, b);
    return i < n ? p[i] < q[i] : na < nb;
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

QString inQuotes(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace vitrel
