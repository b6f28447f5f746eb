#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// The scales of the chart kit: pure value -> position maps and tick rules,
// free of widgets. A scale maps a value to a fraction of the axis length
// (0 at the start, 1 at the end); the geometry turns fractions into points.
namespace vitrel::kit {

struct Range {
    double lower = 0;
    double upper = 0;
    double middle() const { return (lower + upper) / 2; }
    bool operator==(const Range&) const = default;
};

// A continuous numeric axis over [lower, upper].
struct LinearScale {
    double lower = 0;
    double upper = 1;

    // Fraction of the way from lower to upper (outside 0..1 beyond the
    // domain); none for a value or domain that is not finite. An empty
    // domain puts every value in the middle.
    std::optional<double> fraction(double value) const;
    bool operator==(const LinearScale&) const = default;
};

// Whole-numbered slots first, first + 1, ..., first + count - 1, each one band
// of equal width: bars by index, or by day with the day's Julian number. A
// value sits in the middle of its slot; a fraction between slots is linear.
struct SlotScale {
    qint64 first = 0;
    qint64 count = 0;

    std::optional<double> fraction(double value) const;
    // The band of a whole value inside the slots, as fractions; none otherwise.
    std::optional<Range> band(double value) const;
    bool operator==(const SlotScale&) const = default;

    // Slots for the days first ... last (inclusive), keyed by Julian day number.
    static SlotScale days(const QDate& first, const QDate& last);
};

using Scale = std::variant<LinearScale, SlotScale>;

std::optional<double> fraction(const Scale& scale, double value);
std::optional<Range> band(const Scale& scale, double value);

// The day of a Julian day number a day scale uses, and back.
double dayValue(const QDate& day);
QDate dayOf(double value);

struct Tick {
    double value = 0;
    QString label;
    bool operator==(const Tick&) const = default;
};

// The tick step for about `desired` ticks over `span`: 1, 2 or 5 times a
// power of ten, the one nearest span / desired on a log scale.
// None for a span that is not finite and positive.
std::optional<double> niceStep(double span, int desired);

// Every multiple of the nice step inside [lower, upper], lowest first, labelled
// with the decimals the value has ("0", "0.5", "10"). A single point gives
// one tick at it; a domain that is not finite gives none.
std::vector<Tick> linearTicks(double lower, double upper, int desired);

// The domain widened to whole nice steps, from zero when `includeZero`:
// the automatic value axis of bars (from 0) and lines.
LinearScale niceDomain(double lower, double upper, int desired, bool includeZero);

// Ticks of a day axis over first ... last: every day, every 2nd, every 7th or
// every 14th day counted from first, else the first days of every 1st, 2nd,
// 3rd, 6th or 12th month, whichever is the first rule giving at most
// `maxCount` ticks. Values are Julian day numbers; labels come from `label`.
std::vector<Tick> dayTicks(const QDate& first, const QDate& last, int maxCount,
                           const std::function<QString(const QDate&)>& label);

// "5 Mar": the default label of a day tick.
QString dayLabel(const QDate& day);

} // namespace vitrel::kit
