#pragma once

#include "health/SleepInsights.h"
#include "health/SleepNights.h"

#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// The small drawings of one night on the sleep page: the score ring of the
// hero, a stage bar against the usual, the hypnogram with its hour marks and
// the thin stacked bar of the night list. The geometry is pure and tested
// without a window; the widgets only paint it.
namespace vitrel::SleepDrawings {

// ---- Score ring ----
constexpr double kRingSide = 96;
constexpr double kRingWidth = 8;
// The share of the circle the arc covers, 0 to 1; 0 without a score.
double ringFraction(std::optional<qint64> score);
QString ringText(std::optional<qint64> score);

// ---- Stage bar ----
constexpr int kStageLabelWidth = 70;
constexpr int kStageMinutesWidth = 62;
constexpr int kStageShareWidth = 34;
constexpr int kStageDifferenceWidth = 44;
constexpr int kStageSpacing = 10;
constexpr double kStageBarHeight = 12;
struct BarGeometry {
    QRectF track;
    std::optional<QRectF> band;
    QRectF value;
    bool operator==(const BarGeometry&) const = default;
};
// Track, usual band and value of a bar `width` wide, with x(v) = width ×
// min(v, maximum) ÷ maximum; the band and the value are at least 4 wide
// and never reach past the track's end.
BarGeometry stageBarGeometry(double width, double minutes,
                             const std::optional<SleepInsights::StageRange>& usual, double maximum);
QString minutesText(double minutes);
QString shareText(std::optional<double> share);
// "+5m", "−7m", with the sign of minutes − average.
QString differenceText(double minutes, double average);

// ---- Hypnogram ----
constexpr double kHypnogramHeight = 112;
constexpr double kHypnogramLabels = 38;
constexpr double kHypnogramGap = 8;
constexpr double kHourRowHeight = 14;
// The minutes the drawing spans: the sum of the segments, at least 1.
double hypnogramTotal(const std::vector<SleepSegment>& segments);
// 0 Awake (top), 1 REM, 2 Core (and ASLEEP and anything else), 3 Deep.
int stageRow(const QString& stage);
struct SegmentRect {
    QRectF rect;
    QString stage; // as the phone sent it
    bool operator==(const SegmentRect&) const = default;
};
// One rounded rectangle per segment on a canvas of width × height; a segment
// without a start follows the one before.
std::vector<SegmentRect> segmentRects(const std::vector<SleepSegment>& segments, double width, double height);
struct HourMark {
    double offset = 0; // minutes after the start
    QString label;     // "02:00"
    bool operator==(const HourMark&) const = default;
};
// Every second hour (every third in nights over 600 minutes) from the first
// whole hour after the start, up to 15 minutes before the end.
std::vector<HourMark> hourMarks(const QDateTime& start, double total);
// The leading edge of a mark's label in a row `fullWidth` wide.
double hourMarkX(double fullWidth, double offset, double total);
// Where a label `labelWidth` wide is drawn: at its mark, moved just enough
// to stay whole inside the row.
double hourLabelX(double fullWidth, double offset, double total, double labelWidth);

// ---- Mini stages ----
constexpr double kMiniWidth = 52;
constexpr double kMiniHeight = 6;
struct MiniPart {
    double width = 0;
    QColor color;
    bool operator==(const MiniPart&) const = default;
};
// Deep, core, REM and awake above 0 minutes, sharing `width` less the 1-point
// gaps in proportion; empty for a night without any.
std::vector<MiniPart> miniParts(const SleepNight& night, double width = kMiniWidth);
// Draws the bar into `box` (the track colour when the night has no parts).
void paintMiniStages(QPainter& painter, const QRectF& box, const SleepNight& night, const QColor& track);

} // namespace vitrel::SleepDrawings

namespace vitrel {

// The night's score as a ring for the dark hero card.
class ScoreRing : public QWidget {
    Q_OBJECT
public:
    explicit ScoreRing(std::optional<qint64> score, QWidget* parent = nullptr);
    std::optional<qint64> score() const { return m_score; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qint64> m_score;
};

// One row of the stage card: the stage's name, its minutes as a bar over the
// usual band, the minutes, the share of the night and the difference from
// the usual.
class StageBar : public QWidget {
    Q_OBJECT
public:
    struct Input {
        QString name;
        double minutes = 0;
        std::optional<double> share;
        QColor color;
        std::optional<SleepInsights::StageRange> usual;
        double maximum = 10;
    };
    explicit StageBar(Input input, QWidget* parent = nullptr);
    const Input& input() const { return m_in; }
    // Where the bar runs in this widget.
    QRectF barRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Input m_in;
};

// The night stage by stage, with hour marks under it when its start is known.
class Hypnogram : public QWidget {
    Q_OBJECT
public:
    Hypnogram(std::vector<SleepSegment> segments, std::optional<QDateTime> start, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The canvas the segments are drawn on, in this widget.
    QRectF canvas() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<SleepSegment> m_segments;
    std::optional<QDateTime> m_start;
    std::vector<SleepDrawings::HourMark> m_marks;
};

} // namespace vitrel
