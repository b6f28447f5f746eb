/*
 * Holds the dial's geometry, hit testing and texts as free functions that keep no state. Hours run
 * clockwise from 0 at the top, and point() and hourAt() convert between them and positions. Spots
 * travel as string ids: spotAt() finds one under a point, and markOf(), anchorOf() and spotTip()
 * lead from it back to the data by building the ids again and comparing, so both sides must use
 * the same id functions.
 */
#include "app/pages/home/DialRules.h"

#include "app/kit/format/ClockText.h"
#include "app/kit/format/HealthFormat.h"
#include "common/Numbers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vitrel::Dial {

namespace {

using Mark = RhythmBoard::Mark;
using MarkKind = RhythmBoard::MarkKind;

constexpr double kTurn = 2 * std::numbers::pi;

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Whether `hour` lies on the clockwise way from `start` to `end`.
bool within(double hour, double start, double end) {
    // Must come first, because the remainder below would turn a full 24 hours into a span of 0.
    // The double fmod brings negative differences into 0 to 24: from 23 to 7 the span is 8, so
    // hour 2, at 3 from the start, is inside, and hour 12, at 13, is not.
    if (end - start >= 24) return true;
    const double span = std::fmod(std::fmod(end - start, 24) + 24, 24);
    const double from = std::fmod(std::fmod(hour - start, 24) + 24, 24);
    return from <= span;
}

} // namespace

QPointF point(double hour, double radius, QPointF centre) {
    // Sine gives x and minus cosine gives y because y grows downwards: hour 6 is a quarter turn
    // and lands directly right of the centre.
    const double a = hour / 24 * kTurn;
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

double hourAt(QPointF p, QPointF centre) {
    double a = std::atan2(p.x() - centre.x(), centre.y() - p.y());
    // atan2 is negative on the left half. Directly left of the centre it gives −π/2, which becomes
    // three quarters of a turn, or hour 18.
    if (a < 0) a += kTurn;
    const double hour = a / kTurn * 24;
    // A tiny negative angle can round up to a full turn, so 24 is folded back to keep the result
    // below 24.
    return hour >= 24 ? 0 : hour;
}

double barOuterRadius(double bpm) {
    // Maps 40 to 170 bpm onto a length of 0 to 64; 105 bpm gives 32. Low values still get a length
    // of 4, and the negated test below also sends NaN to the top.
    const double t = (bpm - 40) / 130 * 64;
    if (!(t < 64)) return kBarTop;
    return kBarBase + std::max(t, 4.0);
}

double todayBarOpacity(double bpm, bool sleepHour) {
    // The limits are exclusive: exactly 120 gets 0.75, and exactly 90 depends on the sleep hour.
    if (bpm > 120) return 1;
    if (bpm > 90) return 0.75;
    return sleepHour ? 0.4 : 0.55;
}

std::array<bool, 24> sleepHours(const std::vector<RhythmBoard::Arc>& arcs) {
    std::array<bool, 24> hours{};
    for (const auto& arc : arcs) {
        if (!std::isfinite(arc.start) || !std::isfinite(arc.end)) continue;
        const double first = std::trunc(arc.start);
        // Each hour an arc touches counts whole, and an arc without length still marks one. From
        // −1.5 to 7.2 the loop covers hours 0 to 7; the part before midnight is dropped, not
        // wrapped round.
        const double last = std::max(first + 1, std::ceil(arc.end));
        for (double h = std::max(first, 0.0); h < last && h < 24; ++h)
            hours[size_t(h)] = true;
    }
    return hours;
}

double scaleOf(const RhythmBoard::Hourly& a, const RhythmBoard::Hourly& b) {
    double top = 0;
    bool any = false;
    for (const auto* list : {&a, &b})
        for (const auto& v : *list)
            if (v && std::isfinite(*v)) {
                top = any ? std::max(top, *v) : *v;
                any = true;
            }
    // The scale is never below 1, also when neither list has a finite value.
    return any ? std::max(top, 1.0) : 1;
}

QString sleepSpotId(const RhythmBoard::Arc& arc) {
    return QStringLiteral("sleep-") + arc.id();
}

QString markSpotId(const Mark& mark) {
    return QStringLiteral("mark-") + mark.id;
}

// Splits the dial into quarters centred on hours 0, 6, 12 and 18, so the edge is the side on which
// the spot lies.
Edge arrowEdge(double hour) {
    const double h = std::fmod(hour, 24);
    if (h >= 3 && h < 9) return Edge::trailing;
    if (h >= 9 && h < 15) return Edge::bottom;
    if (h >= 15 && h < 21) return Edge::leading;
    return Edge::top;
}

bool hasSpot(const Mark& mark) {
    return mark.kind != MarkKind::Asleep && mark.kind != MarkKind::Awake;
}

std::optional<QString> spotAt(QPointF p, const RhythmBoard& board, const RhythmLive& live, bool showSleep,
                              bool showLogged) {
    // Logged marks are tried before the sleep ring and so win over it. Walking backwards lets the
    // later mark win where two spots overlap.
    if (showLogged)
        for (auto it = live.marks.rbegin(); it != live.marks.rend(); ++it)
            if (hasSpot(*it) && distance(p, point(it->hour, kLoggedRadius)) <= kMarkSpotSide / 2)
                return markSpotId(*it);
    if (!showSleep || std::abs(distance(p, kCentre) - kSleepRadius) > kSleepSpotWidth / 2)
        return std::nullopt;
    const double hour = hourAt(p);
    for (auto it = board.sleep.rbegin(); it != board.sleep.rend(); ++it)
        if (within(hour, it->start, it->end)) return sleepSpotId(*it);
    return std::nullopt;
}

std::optional<Mark> markOf(const QString& spotId, const RhythmLive& live) {
    for (const Mark& mark : live.marks)
        if (hasSpot(mark) && markSpotId(mark) == spotId) return mark;
    return std::nullopt;
}

std::optional<Anchor> anchorOf(const QString& spotId, const RhythmBoard& board, const RhythmLive& live) {
    if (const auto mark = markOf(spotId, live)) return Anchor{point(mark->hour, kLoggedRadius), mark->hour};
    for (const auto& arc : board.sleep)
        if (sleepSpotId(arc) == spotId) {
            // This is the middle only if an arc across midnight has a start below its end, such as
            // −1 to 7, which gives 3.
            const double middle = (arc.start + arc.end) / 2;
            return Anchor{point(middle, kSleepRadius), middle};
        }
    return std::nullopt;
}

QString spotTip(const QString& spotId, const RhythmLive& live) {
    // An id that matches no mark gets the sleep text, even if it matches no arc either.
    if (const auto mark = markOf(spotId, live))
        return mark->title + QStringLiteral(" at ") + kit::ClockText::clock(mark->hour);
    return QStringLiteral("Last night \u2013 click for details");
}

QString markLabel(const Mark& mark) {
    return mark.title + QStringLiteral(", ") + kit::ClockText::clock(mark.hour) + QStringLiteral(", ") +
           mark.detail;
}

QString hubDuration(const RhythmBoard& board) {
    if (board.nights.empty() || !board.nights.back().asleepHours) return kit::HealthFormat::missing();
    return kit::ClockText::hm(*board.nights.back().asleepHours);
}

std::optional<QString> hubMidpoint(const RhythmBoard& board) {
    if (board.nights.empty()) return std::nullopt;
    const auto& span = board.nights.back().sleep;
    // The span counts from noon, hence the 12: 11 and 19 average 15, and 15 + 12 = 27 is 3 at
    // night.
    return QStringLiteral("midpoint ") + kit::ClockText::clock((span.start + span.end) / 2 + 12);
}

std::optional<QString> hubDaylight(const RhythmBoard& board) {
    // No daylight value means no line at all, while a value that cannot be rounded still shows the
    // placeholder.
    if (!board.daylight) return std::nullopt;
    const auto minutes = roundedInt(*board.daylight);
    const QString n = minutes ? QString::number(*minutes) : kit::HealthFormat::missing();
    return n + QStringLiteral(" min daylight");
}

QString summary(const RhythmBoard& board) {
    QStringList pieces{QStringLiteral("24-hour dial ending ") + kit::HealthFormat::day(board.date)};
    const auto first = [&](MarkKind kind) -> const Mark* {
        const auto it = std::find_if(board.marks.begin(), board.marks.end(),
                                     [kind](const Mark& m) { return m.kind == kind; });
        return it == board.marks.end() ? nullptr : &*it;
    };
    const Mark* asleep = first(MarkKind::Asleep);
    const Mark* awake = first(MarkKind::Awake);
    if (asleep && awake)
        pieces.append(QStringLiteral("asleep ") + kit::ClockText::clock(asleep->hour) +
                      QStringLiteral(" to ") + kit::ClockText::clock(awake->hour));
    // Counting with hasSpot leaves out the two sleep marks, so two coffees plus Asleep and Awake
    // count as 2.
    const auto logged = std::count_if(board.marks.begin(), board.marks.end(), hasSpot);
    pieces.append(QString::number(logged) + QStringLiteral(" things logged"));
    return pieces.join(QStringLiteral(", "));
}

} // namespace vitrel::Dial
