#pragma once

// Reading and writing helpers shared by the findings builders.

#include "common/Days.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace vitrel::Findings {

// A parsed value written back as JSON text for the records readers; none
// unless it is an object or an array.
std::optional<QString> jsonText(const std::optional<QJsonValue>& top);

// Day keys in plain text order (Unicode scalar order).
bool keyLess(const QString& a, const QString& b);
bool atOrBefore(const QString& key, const QString& today);

// The days a finding may speak of: the days the boards show (`Days::Shown`)
// that are not after today. A key that names no real day is never the night,
// the morning or the check a finding reports, nor one of the days before it
// that make its usual: text order alone would take "2026-02-30" for the day
// after the 28th, or "2026-12-1" for the day after the 9th.
class Reported {
public:
    explicit Reported(const QString& today);
    bool operator()(const QString& key) const;

private:
    Days::Shown m_shown;
    QString m_today;
};
// Object keys as sent, ascending; canonically equal keys in the order the
// phone's object lists them (by code point).
bool sentKeyLess(const QString& a, const QString& b);
void sortKeys(std::vector<QString>& keys);

// The key moved by n days on the UTC Gregorian calendar; the key itself when it
// does not hold exactly three integers or no date can be made of them.
QString shift(const QString& key, qint64 n);

std::optional<double> median(std::vector<double> values);

// The number texts of the findings. Each is none when the number cannot be
// written as a 64-bit whole number.
// Rounded half away from zero: 63.5 -> "64".
std::optional<QString> whole(double x);
// Truncated toward zero: 4.9 -> "4".
std::optional<QString> truncated(double x);
// A whole number without decimals, anything else with one: 42.04 -> "42.0".
std::optional<QString> format(double x);
// 7.5 -> "7 h 30", 7.05 -> "7 h 03", 8 -> "8 h".
std::optional<QString> hours(double h);
// Under an hour "18 min", otherwise as `hours`.
std::optional<QString> minutes(double h);

// Collects the number texts of one finding; a number that cannot be written
// spoils the finding, which the builder then leaves out.
class Writer {
public:
    QString whole(double x) { return take(Findings::whole(x)); }
    QString truncated(double x) { return take(Findings::truncated(x)); }
    QString format(double x) { return take(Findings::format(x)); }
    QString hours(double h) { return take(Findings::hours(h)); }
    QString minutes(double h) { return take(Findings::minutes(h)); }
    bool ok() const { return m_ok; }

private:
    QString take(std::optional<QString> t) {
        if (!t) m_ok = false;
        return t.value_or(QString());
    }
    bool m_ok = true;
};

} // namespace vitrel::Findings
