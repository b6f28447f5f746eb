#pragma once

#include "app/pages/home/RhythmLive.h"
#include "home/RhythmBoard.h"

#include <QPointF>
#include <QString>

#include <array>
#include <optional>

// The rules behind the 24-hour dial, without widgets: its geometry on the
// 640 × 640 design canvas (midnight at the top, hours clockwise), the scales
// and opacities of its rings, its hit spots and their hover and open state,
// and the hub's and the spoken summary's texts.
namespace vitrel::Dial {

inline constexpr double kSide = 640;
inline constexpr QPointF kCentre{320, 320};
inline constexpr double kLabelRadius = 296;
inline constexpr double kTickInner = 272;
inline constexpr double kTickOuter = 279;
inline constexpr double kTickOuterMajor = 284;
inline constexpr double kHandOuter = 286;
inline constexpr double kLoggedRadius = 252;
inline constexpr double kSleepRadius = 214;
inline constexpr double kBarBase = 136;
inline constexpr double kBarTop = 200;
inline constexpr double kStepsRadius = 120;
inline constexpr double kHandInner = 104;
inline constexpr double kNowRadius = 96;
inline constexpr double kHubSide = 196;
inline constexpr double kMarkSpotSide = 30;
inline constexpr double kSleepSpotWidth = 30;

// The point of clock hour `hour` at `radius` around `centre`.
QPointF point(double hour, double radius, QPointF centre = kCentre);
// The clockwise angle of a point from straight up, as a clock hour in [0, 24).
double hourAt(QPointF p, QPointF centre = kCentre);

// ---- The rings ----

// The outer radius of a heart bar for `bpm`: 4 to 64 points above the base.
double barOuterRadius(double bpm);
// The opacity of today's heart bar.
double todayBarOpacity(double bpm, bool sleepHour);
// The whole hours the night's sleep arcs touch.
std::array<bool, 24> sleepHours(const std::vector<RhythmBoard::Arc>& arcs);
// The largest present value, at least 1; 1 when there is none.
double scaleOf(const RhythmBoard::Hourly& a, const RhythmBoard::Hourly& b = {});

// ---- The spots ----

enum class Edge { top, bottom, leading, trailing };

QString sleepSpotId(const RhythmBoard::Arc& arc);
QString markSpotId(const RhythmBoard::Mark& mark);
// The side of its anchor a spot's popover opens on: away from the centre.
Edge arrowEdge(double hour);
// Whether a mark has a spot (and a dot): every kind but asleep and awake.
bool hasSpot(const RhythmBoard::Mark& mark);

// The spot under the design-canvas point `p`: the marks first (they lie on
// top, the later one winning), then the sleep arcs; none between them.
std::optional<QString> spotAt(QPointF p, const RhythmBoard& board, const RhythmLive& live, bool showSleep,
                              bool showLogged);
// The mark of a spot id in the live window, none for a sleep spot or a gone mark.
std::optional<RhythmBoard::Mark> markOf(const QString& spotId, const RhythmLive& live);
// Where a spot's popover is anchored on the design canvas: the mark's circle,
// or the point of the sleep arc's middle hour; and the hour that picks its edge.
struct Anchor {
    QPointF at;
    double hour = 0;
};
std::optional<Anchor> anchorOf(const QString& spotId, const RhythmBoard& board, const RhythmLive& live);

// "Last night – click for details", or "Run at 18:05".
QString spotTip(const QString& spotId, const RhythmLive& live);
// "Run, 18:05, 5.2 km" as a screen reader says a mark.
QString markLabel(const RhythmBoard::Mark& mark);

// The spot under the pointer and the one whose detail is open; ids survive
// the minute's repaint.
struct SpotState {
    std::optional<QString> hovered;
    std::optional<QString> open;

    void enter(const QString& id) { hovered = id; }
    // Another spot may have taken the pointer already.
    void leave(const QString& id) {
        if (hovered == id) hovered.reset();
    }
    void click(const QString& id) { open = id; }
    // The popover's own "shown" switch: only closing does anything.
    void setShown(const QString& id, bool shown) {
        if (!shown && open == id) open.reset();
    }
    bool shown(const QString& id) const { return open == id; }
    bool sleepLit() const { return hovered && hovered->startsWith(QStringLiteral("sleep-")); }
};

// ---- The hub and the summary ----

// "7 h 05", "–" without last night's hours.
QString hubDuration(const RhythmBoard& board);
// "midpoint 03:00"; none without a night row.
std::optional<QString> hubMidpoint(const RhythmBoard& board);
// "43 min daylight"; none when unknown, "– min daylight" when it cannot be a whole number.
std::optional<QString> hubDaylight(const RhythmBoard& board);
// "24-hour dial ending 14 Dec, asleep 23:10 to 06:55, 5 things logged".
QString summary(const RhythmBoard& board);

} // namespace vitrel::Dial
