/*
 * Turns keys, numbers, minutes, workout types and stage names into display texts, symbol names and
 * colours. Day keys go straight to the shared date helpers, while the other functions work from
 * their own rules and tables. An unreadable month key comes back unchanged, and unknown names get
 * a fallback symbol or colour.
 */
#include "app/kit/format/HealthFormat.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Numbers.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace vitrel::kit::HealthFormat {

namespace {

std::optional<QString> monthName(const QString& piece) {
    const auto m = parseInt64(piece);
    if (!m || *m < 1 || *m > 12) return std::nullopt;
    return monthAbbreviation(*m);
}

} // namespace

const QString& missing() {
    // The static lives until the program ends, so callers may keep the returned reference.
    static const QString dash = QStringLiteral("\u2013");
    return dash;
}

std::optional<QDateTime> date(const QString& key) {
    return Days::date(key);
}

QString key(const QDateTime& date) {
    return Days::dayKey(date);
}

QString day(const QString& key) {
    return shortDay(key);
}

QString month(const QString& key) {
    // Expects the year first: "2024-03" gives the abbreviation of month 3, then "2024". The year
    // piece is copied as text.
    const QStringList pieces = key.split(u'-', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return key;
    const auto name = monthName(pieces[1]);
    if (!name) return key;
    return *name + u' ' + pieces[0];
}

QString number(double x) {
    const auto whole = roundedInt(x);
    if (!whole) return missing();
    // This close to a whole number, one decimal would only add ".0": 7.04 prints as "7", while
    // 7.06 goes on to one decimal.
    if (std::fabs(x - std::round(x)) < 0.05) return QString::number(*whole);
    return fixed(x, 1);
}

QString duration(qint64 minutes) {
    // Testing both signs keeps -45 as "-45 min"; from 60 on, 120 gives "2h" and 125 gives "2h 5m".
    if (minutes > -60 && minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    if (m == 0) return QString::number(h) + u'h';
    return QString::number(h) + QStringLiteral("h ") + QString::number(m) + u'm';
}

QString symbol(const QString& workoutType) {
    static const std::array<std::pair<const char*, const char*>, 9> table = {{
        {"running", "figure.run"},
        {"cycling", "figure.outdoor.cycle"},
        {"strength", "dumbbell"},
        {"yoga", "figure.yoga"},
        {"swimming", "figure.pool.swim"},
        {"walking", "figure.walk"},
        {"rowing", "figure.rower"},
        {"hiit", "bolt.heart"},
        {"boxing", "figure.boxing"},
    }};
    // The table's keys are lower case and a new one must be too, or it can never match.
    const QString lower = workoutType.toLower();
    for (const auto& [type, image] : table)
        if (lower == QLatin1String(type)) return QString::fromLatin1(image);
    return QStringLiteral("figure.mixed.cardio");
}

QColor zone(int index) {
    switch (index) {
    case 0:
        return QColor::fromRgb(154, 167, 180);
    case 1:
        return QColor::fromRgb(91, 141, 239);
    case 2:
        return QColor::fromRgb(34, 160, 107);
    case 3:
        return QColor::fromRgb(232, 163, 61);
    // Takes index 4 and also anything out of range, negative numbers included.
    default:
        return QColor::fromRgb(232, 93, 93);
    }
}

QColor deep() {
    return QColor::fromRgb(35, 64, 140);
}
QColor core() {
    return QColor::fromRgb(91, 141, 239);
}
QColor rem() {
    return QColor::fromRgb(124, 107, 240);
}
QColor awake() {
    return QColor::fromRgb(232, 163, 61);
}

QColor stage(const QString& name) {
    const QString upper = name.toUpper();
    if (upper == QLatin1String("DEEP")) return deep();
    if (upper == QLatin1String("REM")) return rem();
    if (upper == QLatin1String("CORE") || upper == QLatin1String("ASLEEP")) return core();
    if (upper == QLatin1String("AWAKE")) return awake();
    // An unknown stage borrows the awake colour at 45 % opacity, so it stays distinguishable from
    // real awake time.
    QColor faded = awake();
    faded.setAlphaF(0.45f);
    return faded;
}

} // namespace vitrel::kit::HealthFormat
