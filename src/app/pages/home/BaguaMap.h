#pragma once

#include "home/HomeBoard.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <optional>

class QPainter;

namespace vitrel {

// The week map: an octagon of eight wedges, one per life area, filled from
// the centre by the week's score and coloured against the person's usual,
// with a bar across each wedge at the usual, a row of seven day dots outside
// the rim, a label outside each wedge and the balance disc in the middle.
// Clicking a wedge or its label selects that area. Drawn at one design size
// (600 × 600, corner distance 230) and scaled to the widget.
class BaguaMap : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSide = 600;
    static constexpr double kRadius = 230;
    static constexpr double kLabelDistance = 280;
    static constexpr double kDiscRadius = 75;
    static constexpr QSizeF kLabelMinimum{84, 44};

    // What a point of the map hits, top-most first: the disc, a label, a wedge.
    struct Hit {
        enum class Target { None, Disc, Label, Wedge };
        Target target = Target::None;
        std::optional<HomeBoard::Kind> kind;
        bool operator==(const Hit&) const = default;
    };

    // ---- Pure geometry, in the map's own points ----
    // The point at distance d from c in direction θ (degrees clockwise from up).
    static QPointF polar(const QPointF& c, double d, double degrees);
    // The closed octagon through the corners at 22.5° + k·45°, flat edge on top.
    static QPainterPath octagon(const QPointF& c, double r);
    // The triangle of wedge `index` at `fraction` of the full wedge inside `rect`.
    static QPainterPath wedge(int index, double fraction, const QRectF& rect);
    // 0.2 of the wedge for a score of 0, the whole wedge for 100.
    static double fillFraction(qint64 score);
    static QColor wedgeColor(const HomeBoard::Area& area, bool selected);
    // The 26-point bar across the wedge at the usual; none without a usual.
    static std::optional<QLineF> usualMark(const HomeBoard::Area& area, const QPointF& c, double r);
    // The centre of week dot j of the area at `index`.
    static QPointF dotCentre(int index, int j, const QPointF& c, double r);
    static QPointF labelCentre(int index, const QPointF& c);
    // The label's clickable rectangle for its content size (at least 84 × 44).
    static QRectF labelRect(int index, const QPointF& c, const QSizeF& content);
    // "Sleep, 72 of 100, usual 68".
    static QString accessibleLabel(const HomeBoard::Area& area);
    // What a click at `point` reaches, given the label rectangles by kind index.
    static Hit hit(const HomeBoard& home, const std::array<QRectF, 8>& labels, const QPointF& point);

    explicit BaguaMap(QWidget* parent = nullptr);

    // The board drawn and the area shown as selected (none: nothing highlighted).
    void setBoard(const HomeBoard& home, std::optional<HomeBoard::Kind> selected);
    const std::optional<HomeBoard::Kind>& selected() const { return m_selected; }
    // The edge of the square the map asks for (its layout may give it another).
    void setEdge(int edge);

    // A point of the widget in the map's own 600-point coordinates.
    QPointF toDesign(const QPointF& point) const;
    // A design point in the widget's coordinates.
    QPointF fromDesign(const QPointF& point) const;
    double scale() const;
    // The label rectangles, by kind index, in design points.
    std::array<QRectF, 8> labelRects() const;

    QSize sizeHint() const override;

    // Paints the map at its design size with `p` already scaled.
    void paintMap(QPainter& p) const;

Q_SIGNALS:
    // The person picked an area (also the one already selected).
    void picked(HomeBoard::Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSizeF labelContent(const HomeBoard::Area& area) const;
    // A font of the drawing, kept legible at the scale it is drawn at.
    QFont legible(const QFont& font) const;
    void paintGrid(QPainter& p, const QPointF& c) const;
    void paintArea(QPainter& p, const HomeBoard::Area& area, const QPointF& c) const;
    void paintLabel(QPainter& p, const HomeBoard::Area& area, const QRectF& box) const;
    void paintDisc(QPainter& p, const QPointF& c) const;

    HomeBoard m_home;
    std::optional<HomeBoard::Kind> m_selected;
    int m_edge = int(kSide);
    Hit m_pressed;
};

} // namespace vitrel
