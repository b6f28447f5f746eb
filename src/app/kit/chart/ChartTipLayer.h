#pragma once

#include "app/kit/chart/ChartGeometry.h"
#include "app/kit/chart/ChartTip.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace vitrel::kit {

class ChartView;

using TipPick = std::function<void(const QString& id)>;

// The overlay that makes one chart inspectable: it covers the whole chart,
// takes the pointer there, and draws the shown tip as a faint rule across the
// plot, a dot on the point and a bubble with the tip's title and lines.
// Made only by attachChartTips.
class ChartTipLayer : public QWidget {
    Q_OBJECT
public:
    const std::vector<ChartTip>& tips() const { return m_tips; }
    ChartTipMatch match() const { return m_match; }
    const TipState& state() const { return m_state; }

    // What is drawn now, in the layer's (= the chart's) coordinates.
    std::optional<ChartTip> shownTip() const;
    std::optional<QPointF> shownPoint() const;
    std::optional<QRectF> bubbleRect() const;
    QRectF plot() const;

    // The bubble's natural size for a tip: never wrapped or cut.
    static QSizeF bubbleSize(const ChartTip& tip);

Q_SIGNALS:
    void stateChanged();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend ChartTipLayer* attachChartTips(QWidget*, const ChartGeometry*, std::vector<ChartTip>,
                                          ChartTipMatch, TipPick);
    ChartTipLayer(QWidget* chart, const ChartGeometry* geometry);

    void setHovered(std::optional<QString> id);
    void paintBubble(QPainter& p, const ChartTip& tip, const QRectF& box) const;

    const ChartGeometry* m_geometry;
    std::vector<ChartTip> m_tips;
    ChartTipMatch m_match = ChartTipMatch::Column;
    TipPick m_onPick;
    TipState m_state;
};

// Gives `chart` hover and pinned tips. The first call lays one layer over the
// chart; later calls on the same chart only replace the tips, match and pick
// action, so what is hovered and pinned survives while the chart lives.
// `geometry` maps the chart's values and must live as long as the chart.
ChartTipLayer* attachChartTips(QWidget* chart, const ChartGeometry* geometry, std::vector<ChartTip> tips,
                               ChartTipMatch match, TipPick onPick);
ChartTipLayer* attachChartTips(ChartView* chart, std::vector<ChartTip> tips, ChartTipMatch match,
                               TipPick onPick);

} // namespace vitrel::kit
