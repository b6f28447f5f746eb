#pragma once

#include "health/BodyReport.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

namespace vitrel {

// A horizontal bar cut into coloured bands over [lower, upper], a filled
// marker at the value and, when given, a hollow one at a start; with labels,
// the band names centred under their bands and a caption with the start and
// the current value. Values outside the range are pinned to its ends.
class BandScale : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        BodyReport::Band band;
        double from = 0;
        double to = 0;
        bool operator==(const Segment&) const = default;
    };

    BandScale(double value, std::optional<double> start, std::vector<BodyReport::Band> bands, double lower,
              double upper, double height, bool showLabels, QWidget* parent = nullptr);

    static QColor toneColor(BodyReport::Tone tone);

    // Each band from where the previous one ended to its own bound, cut at
    // the upper end; bands that end at or below the range's start are skipped.
    static std::vector<Segment> segments(const std::vector<BodyReport::Band>& bands, double lower, double upper);
    // Points from the left edge of a bar `width` wide.
    static double position(double v, double lower, double upper, double width);
    // "○ Start 24.1   ● Now 23.4".
    static QString caption(double start, double value);

    double value() const { return m_value; }
    const std::optional<double>& start() const { return m_start; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double m_value;
    std::optional<double> m_start;
    std::vector<BodyReport::Band> m_bands;
    double m_lower;
    double m_upper;
    double m_height;
    bool m_showLabels;
};

} // namespace vitrel
