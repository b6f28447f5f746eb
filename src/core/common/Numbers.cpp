/*
 * Converts between numbers and text without consulting the locale, the doubles through
 * std::to_chars and std::from_chars. Both parsers first narrow the text to ASCII and then insist
 * that the whole of it is consumed, while the token scan picks numbers out of free text with a
 * Unicode-aware pattern. Failure comes back as an empty optional, or as an empty string from the
 * two double formatters.
 */
#include "common/Numbers.h"

#include "common/Regex.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vitrel {

QString fixed(double x, int decimals) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    // The largest double has 309 digits before the point, so the buffer runs out only when very
    // many decimals are asked for.
    if (res.ec != std::errc{}) return QString();
    return QString::fromLatin1(buf, res.ptr - buf);
}

std::optional<qint64> roundedInt(double x) {
    const double r = std::round(x);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0) return std::nullopt;
    return static_cast<qint64>(r);
}

QString shortestText(double x) {
    char buf[512];
    const double a = std::fabs(x);
    std::to_chars_result res;
    const bool plain = x == 0 || (a >= 1e-4 && a <= 9007199254740992.0);
    if (plain)
        res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    else
        res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    if (res.ec != std::errc{}) return QString();
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    // Fixed form gives a whole number no point, so 120 arrives as "120" and gains its ".0" here;
    // exponent form is left alone.
    if (plain && !s.contains(u'.')) s += QStringLiteral(".0");
    return s;
}

namespace {

// Only ASCII is acceptable: digits of other scripts are no number here.
std::optional<std::string> asciiNumberText(QStringView text) {
    std::string s;
    s.reserve(size_t(text.size()));
    for (QChar c : text) {
        if (c.unicode() >= 0x80) return std::nullopt;
        s.push_back(char(c.unicode()));
    }
    // std::from_chars takes no leading plus, so one is dropped before a digit or a point; "+-5"
    // keeps its plus and is refused.
    if (s.size() >= 2 && s[0] == '+' && (std::isdigit(static_cast<unsigned char>(s[1])) || s[1] == '.'))
        s.erase(0, 1);
    return s;
}

} // namespace

std::optional<double> parseDouble(QStringView text) {
    auto s = asciiNumberText(text);
    if (!s || s->empty()) return std::nullopt;
    const char* first = s->data();
    const char* last = first + s->size();
    double v = 0;
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars also reads "inf" and "nan", hence the finite check; the end pointer refuses
    // leftovers, as in "12 kg".
    if (res.ec != std::errc{} || res.ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<qint64> parseInt64(QStringView text) {
    auto s = asciiNumberText(text);
    if (!s || s->empty()) return std::nullopt;
    const char* first = s->data();
    const char* last = first + s->size();
    long long v = 0;
    auto res = std::from_chars(first, last, v, 10);
    if (res.ec != std::errc{} || res.ptr != last) return std::nullopt;
    return qint64(v);
}

QString narrowGrouped(qint64 n) {
    QString digits = QString::number(n);
    QString sign;
    // The sign is set aside first, or -123456 would get a separator right after its minus.
    if (digits.startsWith(u'-')) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    QString out;
    const qsizetype len = digits.size();
    for (qsizetype i = 0; i < len; ++i) {
        // Counted from the right: 1234567 gets separators before its 2 and its 5.
        if (i > 0 && (len - i) % 3 == 0) out += QChar(0x202F);
        out += digits.at(i);
    }
    return sign + out;
}

std::optional<QStringList> numberTokens(const QString& text) {
    thread_local const QRegularExpression pattern = regex(QStringLiteral("\\d+(?:[.,]\\d+)?"));
    if (!pattern.isValid()) return std::nullopt;
    QStringList out;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QString n = it.next().captured(0);
        n.replace(u',', u'.');
        if (n.endsWith(QStringLiteral(".0"))) n.chop(2);
        out.append(n);
    }
    return out;
}

std::optional<double> mean(const std::vector<double>& values) {
    if (values.empty()) return std::nullopt;
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

} // namespace vitrel
