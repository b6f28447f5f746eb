#pragma once

#include "health/BodyReport.h"

#include <QColor>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace vitrel::kit {

// A horizontal bar cut into coloured bands over a drawn range, a filled
// marker at a value, an optional hollow marker at a starting value, and (when
// asked) the band names under the bar and a caption "○ Start … ● Now …".
// The bar starts at the range's lower end; each band runs from where the one
// before it ended to its own upper bound. It keeps no state and takes no input.
//
// The markers are circles centred on their values, so the bar is inset by the
// value marker's radius on both sides: a marker pinned to an end stays whole.
class BandScale : public QWidget {
    Q_OBJECT
public:
    using Band = BodyReport::Band;
    using Range = BodyReport::Range;

    // One drawn band: the part of `band` that lies inside the range.
    struct Segment {
        Band band;
        double from = 0;
        double to = 0;
        bool operator==(const Segment&) const = default;
    };

    static constexpr double kGap = 2;           // between neighbouring bands
    static constexpr double kBarOpacity = 0.55; // of the tone colours on the bar
    static constexpr int kLabelRowHeight = 14;
    static constexpr int kSpacing = 5;

    // The bands cut to the range, in order: a band ending at or below where
    // the previous one ended is skipped, the one crossing the upper bound is
    // cut there and every later one is dropped. None for a range that is not
    // finite or whose lower bound is not below its upper one.
    static std::vector<Segment> segments(const std::vector<Band>& bands, const Range& scale);
    // Points from the bar's start for a value `width` points wide, pinned to
    // the range; none for a value that is not finite or a range that cannot
    // be drawn (equal or non-finite bounds).
    static std::optional<double> position(double value, const Range& scale, double width);
    // The drawn width of a segment: its share of the bar less the gap.
    static double segmentWidth(const Segment& segment, const Range& scale, double width);
    // The frame of a band's name under the bar: as wide as its band's share
    // of the bar (the gap is not taken off), starting where the band starts.
    static QRectF labelFrame(const Segment& segment, const Range& scale, double width);
    // "○ Start 28.1   ● Now 27.3", one decimal whatever the unit.
    static QString caption(double start, double value);
    // The colour of a tone, opaque.
    static QColor toneColor(BodyReport::Tone tone, const QPalette& palette = QPalette());

    BandScale(double value, std::optional<double> start, std::vector<Band> bands, Range scale, double height,
              bool showLabels, QWidget* parent = nullptr);

    double value() const { return m_value; }
    const std::optional<double>& start() const { return m_start; }
    bool showsLabels() const { return m_showLabels; }
    bool showsCaption() const { return m_showLabels && m_start.has_value(); }
    // The bar's rectangle and a marker's centre in widget coordinates (for tests).
    QRectF barRect() const;
    std::optional<QPointF> markerCentre(double value) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double inset() const { return (m_height + 6) / 2; }
    int totalHeight() const;

    double m_value;
    std::optional<double> m_start;
    std::vector<Band> m_bands;
    Range m_scale;
    double m_height;
    bool m_showLabels;
    std::vector<Segment> m_segments;
};

} // namespace vitrel::kit
