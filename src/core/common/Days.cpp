/*
 * Reads day keys into dates and instants, moves them by whole days and decides which keys are
 * shown. calendarDay tries the strict realDay first, then a lenient reading with carry-over; date,
 * day and both shift functions rest on it, while Shown accepts only what realDay does. The
 * overloads taking a LocalZone ask it for the local date instead of going through Qt's local time.
 */
#include "common/Days.h"

#include "common/Dates.h"
#include "common/LocalZone.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <vector>

namespace vitrel::Days {

namespace {

// Beyond this a piece cannot name a day the calendar composes, and the
// composition below stays clear of integer overflow.
constexpr qint64 kPieceLimit = 100'000'000;

// The day the first ten characters name, composed by the calendar.
std::optional<QDate> calendarDay(const QString& text) {
    // A plain key of a real day reads as itself: the common case, without
    // splitting the text.
    if (auto plain = realDay(text)) return plain;
    // Cutting at ten lets a full timestamp such as "2026-03-05T07:30:00Z" read as its day.
    const QStringList pieces = graphemePrefix(text, 10).split(u'-', Qt::SkipEmptyParts);
    // Pieces that are not numbers are dropped before the count: "2026-x-3-5" still leaves three
    // and reads as 5 March.
    std::vector<qint64> numbers;
    for (const QString& p : pieces)
        if (auto v = parseInt64(p)) numbers.push_back(*v);
    if (numbers.size() != 3) return std::nullopt;
    // The limit must be checked before the casts to int below, which could otherwise lose high
    // bits.
    for (qint64 v : numbers)
        if (v < -kPieceLimit || v > kPieceLimit) return std::nullopt;
    // "2026-13-40" carries over: twelve months on from 1 January 2026, then 39 days, is 9 February
    // 2027.
    const QDate day = composeDay(int(numbers[0]), int(numbers[1]), int(numbers[2]));
    if (!day.isValid()) return std::nullopt;
    return day;
}

QString shifted(const QString& key, qint64 days, const std::optional<QDate>& noonDay) {
    // Both an unreadable key and a move beyond QDate's range hand the key back as it was.
    if (!noonDay) return key;
    const QDate moved = noonDay->addDays(days);
    if (!moved.isValid()) return key;
    return vitrel::dayKey(moved);
}

} // namespace

std::optional<QDateTime> instant(const QString& text) {
    return parseInstant(text, Fraction::Allowed);
}

std::optional<QDateTime> instant(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    return instant(value.toString());
}

QString dayKey(const QDateTime& t) {
    if (!t.isValid()) return QStringLiteral("0000-00-00");
    return vitrel::dayKey(t);
}

QString dayKey(const QDateTime& t, const LocalZone& zone) {
    if (!t.isValid()) return QStringLiteral("0000-00-00");
    return vitrel::dayKey(zone.wall(t).date);
}

std::optional<QDateTime> date(const QString& text) {
    const auto day = calendarDay(text);
    if (!day) return std::nullopt;
    const QDateTime noon(*day, QTime(12, 0), Qt::LocalTime);
    if (!noon.isValid()) return std::nullopt;
    return noon;
}

std::optional<QDate> day(const QString& text) {
    return calendarDay(text);
}

std::optional<QDate> realDay(QStringView key) {
    // isDayKey has proved ten characters with digits in place, so the lambda below converts
    // without checks.
    if (!isDayKey(key)) return std::nullopt;
    auto digits = [&key](qsizetype from, qsizetype count) {
        int v = 0;
        for (qsizetype i = from; i < from + count; ++i)
            v = v * 10 + int(key.at(i).unicode() - u'0');
        return v;
    };
    return QDate(digits(0, 4), digits(5, 2), digits(8, 2));
}

Shown Shown::upTo(const QDate& today) {
    Shown shown;
    shown.m_every = false;
    // With no valid today, m_last stays empty and the bound is lifted, but keys must still name
    // real days.
    if (today.isValid()) {
        const QDate tomorrow = today.addDays(1);
        if (tomorrow.isValid()) shown.m_last = tomorrow;
    }
    return shown;
}

Shown Shown::upTo(const QString& today) {
    // A text that names no real day becomes a null date, which the overload above takes as no
    // bound.
    return upTo(realDay(today).value_or(QDate()));
}

bool Shown::operator()(QStringView key) const {
    if (m_every) return true;
    const std::optional<QDate> day = realDay(key);
    // With today 2026-03-05, "2026-03-06" is shown and "2026-03-07" is not.
    return day && (!m_last || *day <= *m_last);
}

QString shift(const QString& key, qint64 days) {
    const auto d = date(key);
    // The result is rewritten from the date read, so a shift of 0 turns "2026-02-30" into
    // "2026-03-02".
    return shifted(key, days, d ? std::optional<QDate>(d->date()) : std::nullopt);
}

QString shift(const QString& key, qint64 days, const LocalZone& zone) {
    const auto day = calendarDay(key);
    return shifted(key, days, day ? zone.noonDate(*day) : std::nullopt);
}

double hour(const QDateTime& t) {
    return fractionalHour(t);
}

std::optional<double> num(const QJsonValue& value) {
    if (value.isBool()) return value.toBool() ? 1.0 : 0.0;
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

} // namespace vitrel::Days
