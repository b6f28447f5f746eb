/*
 * Holds the helpers the findings builders share: comparing and moving day keys, and writing
 * numbers as text. Keys are compared as text, and become dates only where shift counts days. The
 * number writers return none instead of a wrong number, which Writer in the header gathers into
 * one verdict per finding.
 */
#include "home/FindingsRead.h"

#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "home/Findings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vitrel {

// Spelled out case by case so that an unknown raw value never becomes a Severity.
std::optional<Finding::Severity> severityFromRaw(qint64 raw) {
    switch (raw) {
    case 0:
        return Finding::Severity::info;
    case 1:
        return Finding::Severity::notice;
    case 2:
        return Finding::Severity::watch;
    default:
        return std::nullopt;
    }
}

namespace Findings {

QString day(const QDateTime& date, const QTimeZone& calendar) {
    return dayKey(date.toTimeZone(calendar).date());
}

QString inSentence(const QString& label) {
    const QStringList words = label.split(u' ', Qt::SkipEmptyParts);
    QStringList out;
    out.reserve(words.size());
    for (const QString& word : words) {
        // The first letter is taken as a whole grapheme, which can span several code units. A
        // one-letter word has an empty rest and is lowered.
        const QString rest = word.mid(graphemePrefix(word, 1).size());
        out.append(rest == rest.toLower() ? word.toLower() : word);
    }
    return out.join(u' ');
}

// A bare string, number or other scalar gives none, as QJsonDocument holds only an object or an
// array.
std::optional<QString> jsonText(const std::optional<QJsonValue>& top) {
    if (!top) return std::nullopt;
    if (top->isObject())
        return QString::fromUtf8(QJsonDocument(top->toObject()).toJson(QJsonDocument::Compact));
    if (top->isArray())
        return QString::fromUtf8(QJsonDocument(top->toArray()).toJson(QJsonDocument::Compact));
    return std::nullopt;
}

bool keyLess(const QString& a, const QString& b) {
    return textLess(a, b);
}

bool atOrBefore(const QString& key, const QString& today) {
    // Today itself passes. Text order follows the calendar only for zero-padded keys, which is why
    // Reported tests the key as well.
    return !textLess(today, key);
}

Reported::Reported(const QString& today) : m_shown(Days::Shown::upTo(today)), m_today(today) {}

bool Reported::operator()(const QString& key) const {
    return m_shown(key) && atOrBefore(key, m_today);
}

// The tie-break compares code points, because UTF-16 units would order characters beyond U+FFFF
// differently.
bool sentKeyLess(const QString& a, const QString& b) {
    if (keyLess(a, b)) return true;
    if (keyLess(b, a)) return false;
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

void sortKeys(std::vector<QString>& keys) {
    std::sort(keys.begin(), keys.end(), sentKeyLess);
}

// Moves across month ends through a real date: "2026-03-01" by -1 gives "2026-02-28".
QString shift(const QString& key, qint64 n) {
    std::vector<qint64> parts;
    for (const QString& piece : key.split(u'-', Qt::SkipEmptyParts))
        if (auto v = parseInt64(piece)) parts.push_back(*v);
    if (parts.size() != 3) return key;
    // Far beyond any calendar Qt can hold: no date can be made.
    constexpr qint64 limit = std::numeric_limits<int>::max() / 2;
    // Must come before the casts to int below, which would otherwise change an oversized number.
    for (qint64 p : parts)
        if (p > limit || p < -limit) return key;
    const QDate composed = composeDay(int(parts[0]), int(parts[1]), int(parts[2]));
    if (!composed.isValid()) return key;
    const QDate moved = composed.addDays(n);
    if (!moved.isValid()) return key;
    return vitrel::dayKey(moved);
}

// Sorts its own copy. An even count takes the mean of the middle two: 3, 9, 5, 7 gives 6.
std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n % 2 == 1) return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<QString> whole(double x) {
    const auto r = roundedInt(x);
    if (!r) return std::nullopt;
    return QString::number(*r);
}

std::optional<QString> truncated(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const auto r = roundedInt(std::trunc(x));
    if (!r) return std::nullopt;
    return QString::number(*r);
}

std::optional<QString> format(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    // Tests the value itself, so 42 gives "42". Doubles large enough to overflow have no fraction,
    // so they end up in whole, which refuses them.
    if (x == std::trunc(x)) return whole(x);
    return fixed(x, 1);
}

std::optional<QString> hours(double h) {
    // Rounding to minutes before splitting avoids "7 h 60": 7.999 hours becomes 480 minutes,
    // written "8 h".
    const auto m = roundedInt(h * 60);
    if (!m) return std::nullopt;
    const qint64 whole = *m / 60;
    const qint64 rest = *m - 60 * whole;
    if (rest != 0) return QString::number(whole) + QStringLiteral(" h ") + QString::asprintf("%02lld", rest);
    return QString::number(whole) + QStringLiteral(" h");
}

std::optional<QString> minutes(double h) {
    const auto m = roundedInt(h * 60);
    if (!m) return std::nullopt;
    // Decided on the rounded minutes: 0.995 hours is 60 and reads "1 h", not "60 min".
    if (*m < 60) return QString::number(*m) + QStringLiteral(" min");
    return hours(h);
}

} // namespace Findings

} // namespace vitrel
