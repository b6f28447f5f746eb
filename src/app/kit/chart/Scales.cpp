#include "app/kit/chart/Scales.h"

#include "app/kit/format/HealthFormat.h"
#include "common/Dates.h"
#include "common/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vitrel::kit {

namespace {

// A step of mantissa × 10^exponent, kept apart so that tick values are
// computed from whole numbers (3 × 0.1 must read 0.3, not 0.30000000000000004).
struct Step {
    int mantissa = 1;
    int exponent = 0;

    double value() const { return times(1); }
    double times(qint64 i) const {
        const double whole = double(i) * mantissa;
        return exponent >= 0 ? whole * std::pow(10.0, exponent) : whole / std::pow(10.0, -exponent);
    }
};

std::optional<Step> stepFor(double span, int desired) {
    if (!std::isfinite(span) || span <= 0) return std::nullopt;
    // A chart axis never wants more than a few dozen ticks; the cap keeps a
    // wild count from making millions.
    const double raw = span / std::clamp(desired, 1, 1000);
    if (!std::isfinite(raw) || raw <= 0) return std::nullopt;
    // The 1, 2 or 5 nearest the raw step on a log scale: thresholds at the
    // geometric means √2, √10 and √50.
    int exponent = int(std::floor(std::log10(raw)));
    const double error = raw / Step{1, exponent}.value();
    if (error >= std::sqrt(50.0)) return Step{1, exponent + 1};
    if (error >= std::sqrt(10.0)) return Step{5, exponent};
    if (error >= std::sqrt(2.0)) return Step{2, exponent};
    return Step{1, exponent};
}

// Month numbers of a day axis: year * 12 + month - 1. The calendar has no
// year 0, so the numbers 0 to 11 name no month.
qint64 monthNumber(const QDate& d) {
    return qint64(d.year()) * 12 + d.month() - 1;
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// How many month numbers in from ... to are multiples of `stride` and name a month.
qint64 monthStarts(qint64 from, qint64 to, qint64 stride) {
    auto multiples = [stride](qint64 a, qint64 b) {
        return a > b ? 0 : floorDiv(b, stride) - floorDiv(a - 1, stride);
    };
    return multiples(from, to) - multiples(std::max<qint64>(from, 0), std::min<qint64>(to, 11));
}

// How many year strides a day axis tries one by one, from the shortest that
// could do, before it takes one that surely leaves few enough ticks: enough for
// any span the calendar of real dates holds, and cheap for any span at all.
constexpr qint64 kYearStridesTried = qint64(1) << 16;

template <class MakeTick>
std::vector<Tick> monthTicks(qint64 from, qint64 to, qint64 stride, const MakeTick& tick) {
    std::vector<Tick> ticks;
    for (qint64 m = floorDiv(from + stride - 1, stride) * stride; m <= to; m += stride) {
        const qint64 year = floorDiv(m, 12);
        if (year == 0) continue;
        ticks.push_back(tick(QDate(int(year), int(m - year * 12) + 1, 1)));
    }
    return ticks;
}

// A tick value written with no more decimals than it has: "0", "0.2", "2.5".
QString tickText(double value, int decimals) {
    QString text = fixed(value == 0 ? 0.0 : value, decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

} // namespace

std::optional<double> LinearScale::fraction(double value) const {
    if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper)) return std::nullopt;
    if (upper == lower) return 0.5;
    return (value - lower) / (upper - lower);
}

std::optional<double> SlotScale::fraction(double value) const {
    if (count <= 0 || !std::isfinite(value)) return std::nullopt;
    return (value - double(first) + 0.5) / double(count);
}

std::optional<Range> SlotScale::band(double value) const {
    if (count <= 0 || !std::isfinite(value) || value != std::floor(value)) return std::nullopt;
    const double slot = value - double(first);
    if (slot < 0 || slot >= double(count)) return std::nullopt;
    return Range{slot / double(count), (slot + 1) / double(count)};
}

SlotScale SlotScale::days(const QDate& first, const QDate& last) {
    if (!first.isValid() || !last.isValid() || last < first) return {};
    return SlotScale{first.toJulianDay(), first.daysTo(last) + 1};
}

std::optional<double> fraction(const Scale& scale, double value) {
    return std::visit([value](const auto& s) { return s.fraction(value); }, scale);
}

std::optional<Range> band(const Scale& scale, double value) {
    if (const auto* b = std::get_if<SlotScale>(&scale)) return b->band(value);
    return std::nullopt;
}

double dayValue(const QDate& day) {
    return double(day.toJulianDay());
}

QDate dayOf(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return {};
    return QDate::fromJulianDay(qint64(std::floor(value)));
}

std::optional<double> niceStep(double span, int desired) {
    const auto s = stepFor(span, desired);
    if (!s) return std::nullopt;
    return s->value();
}

std::vector<Tick> linearTicks(double lower, double upper, int desired) {
    if (!std::isfinite(lower) || !std::isfinite(upper)) return {};
    if (upper < lower) std::swap(lower, upper);
    if (upper == lower) return {Tick{lower, HealthFormat::number(lower)}};
    const auto step = stepFor(upper - lower, desired);
    if (!step) return {};
    const double v = step->value();
    const auto from = qint64(std::ceil(lower / v - 1e-9));
    const auto to = qint64(std::floor(upper / v + 1e-9));
    std::vector<Tick> ticks;
    const int decimals = std::max(0, -step->exponent);
    for (qint64 i = from; i <= to; ++i) {
        const double value = step->times(i);
        ticks.push_back(Tick{value, tickText(value, decimals)});
    }
    return ticks;
}

LinearScale niceDomain(double lower, double upper, int desired, bool includeZero) {
    if (!std::isfinite(lower) || !std::isfinite(upper)) return {};
    if (upper < lower) std::swap(lower, upper);
    if (includeZero) {
        lower = std::min(lower, 0.0);
        upper = std::max(upper, 0.0);
    }
    if (upper == lower) {
        if (includeZero && lower == 0) return LinearScale{0, 1};
        lower -= 0.5;
        upper += 0.5;
    }
    const auto step = stepFor(upper - lower, desired);
    if (!step) return LinearScale{lower, upper};
    const double v = step->value();
    return LinearScale{step->times(qint64(std::floor(lower / v + 1e-9))),
                       step->times(qint64(std::ceil(upper / v - 1e-9)))};
}

std::vector<Tick> dayTicks(const QDate& first, const QDate& last, int maxCount,
                           const std::function<QString(const QDate&)>& label) {
    if (!first.isValid() || !last.isValid() || last < first) return {};
    maxCount = std::max(maxCount, 1);
    auto tick = [&label](const QDate& d) { return Tick{dayValue(d), label ? label(d) : dayLabel(d)}; };
    const qint64 days = first.daysTo(last) + 1;
    for (qint64 stride : {1, 2, 7, 14}) {
        if ((days - 1) / stride + 1 > maxCount) continue;
        std::vector<Tick> ticks;
        for (qint64 i = 0; i < days; i += stride)
            ticks.push_back(tick(first.addDays(i)));
        return ticks;
    }
    // Month starts, aligned to January so that the same months carry ticks
    // whatever the first day is. Months are numbered year * 12 + month - 1.
    QDate start(first.year(), first.month(), 1);
    if (start < first) start = start.addMonths(1);
    if (!start.isValid() || start > last) return {};
    const qint64 from = monthNumber(start);
    const qint64 to = monthNumber(last);
    // The strides tried in turn: 1, 2, 3 and 6 months, then whole years. The
    // first that leaves at most `maxCount` month starts is counted, not
    // listed, so a span of millennia costs what a season does.
    for (qint64 stride : {1, 2, 3, 6})
        if (monthStarts(from, to, stride) <= maxCount) return monthTicks(from, to, stride, tick);
    // Any run of `months` months holds at least months / stride - 1 starts
    // (less one for the missing year 0), so every year stride below
    // months / (12 (maxCount + 2)) leaves too many.
    // A stride of more than (to - from) / maxCount months leaves at most
    // maxCount multiples between them, so `enough` years always do.
    const qint64 months = to - from + 1;
    const qint64 enough = (to - from) / (12 * qint64(maxCount)) + 1;
    qint64 years = std::clamp<qint64>(months / (12 * (qint64(maxCount) + 2)), 1, enough);
    for (qint64 tried = 0; years < enough && monthStarts(from, to, 12 * years) > maxCount; ++tried)
        years = tried < kYearStridesTried ? years + 1 : enough;
    return monthTicks(from, to, 12 * years, tick);
}

QString dayLabel(const QDate& day) {
    return HealthFormat::day(dayKey(day));
}

} // namespace vitrel::kit
