/*
 * Shows a chart at a fixed height and opens a second, separately built copy of it in a sheet. The
 * content factory is called once here and then handed to the sheet, so the two charts share no
 * widget. Entering and leaving the widget shows and hides the button that leads to open().
 */
#include "app/kit/chart/ExpandableChart.h"

#include "app/kit/ink/Theme.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel::kit {

namespace {

// The "Open bigger" button: two diagonal arrows in the secondary colour on a
// small rounded plate of the card colour, so it reads over any chart.
class ExpandButton : public QToolButton {
public:
    explicit ExpandButton(QWidget* parent) : QToolButton(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF plate = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath shape;
        shape.addRoundedRect(plate, 6, 6);
        p.fillPath(shape, Design::withOpacity(Design::card(palette()), underMouse() ? 1.0 : 0.92));
        p.strokePath(shape, QPen(Design::line(palette()), 0.5));
        QPen pen(Design::secondary(palette()), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c = plate.center();
        const double r = 4.5;
        const double head = 2.5;
        // Draws one arrow down-right for 1 and one up-left for -1. For 1 the shaft runs from (1,
        // 1) to (4.5, 4.5) off the centre, and the head's strokes end at (2, 4.5) and (4.5, 2).
        // Starting at 1 leaves a gap between the arrows.
        for (int sign : {-1, 1}) {
            const QPointF tip = c + QPointF(sign * r, sign * r);
            p.drawLine(c + QPointF(sign * 1.0, sign * 1.0), tip);
            p.drawLine(tip, tip - QPointF(sign * head, 0));
            p.drawLine(tip, tip - QPointF(0, sign * head));
        }
    }
};

} // namespace

ExpandableChart::ExpandableChart(QString title, int height, std::optional<int> expandedHeight,
                                 ChartFactory content, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_expandedHeight(expandedHeight),
      m_content(std::move(content)) {
    setObjectName(QStringLiteral("expandableChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty factory gives a blank widget. A factory that is set must return one, as it is used
    // at once.
    m_chart = m_content ? m_content() : new QWidget;
    m_chart->setParent(this);
    m_chart->setFixedHeight(height);
    layout->addWidget(m_chart);

    // Left out of the layout so it can float over the chart; resizeEvent places it.
    m_button = new ExpandButton(this);
    m_button->setObjectName(QStringLiteral("openBigger"));
    m_button->setToolTip(QStringLiteral("Open bigger"));
    m_button->setAccessibleName(QStringLiteral("Open bigger"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &ExpandableChart::open);
}

// Does nothing while a sheet is open. Finishing clears the flag and schedules the sheet's
// deletion, after which the QPointer reads null, and the next call builds a new sheet.
void ExpandableChart::open() {
    if (m_open) return;
    m_open = true;
    m_sheet = new ChartSheet(m_title, m_expandedHeight, m_content, window());
    connect(m_sheet, &QDialog::finished, this, [this] { m_open = false; });
    connect(m_sheet, &QDialog::finished, m_sheet, &QObject::deleteLater);
    m_sheet->open();
}

void ExpandableChart::setHovering(bool hovering) {
    m_hovering = hovering;
    m_button->setVisible(hovering);
    if (hovering) m_button->raise();
}

void ExpandableChart::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

// Qt sends no leave event when the pointer moves onto a child, so reaching for the button does not
// hide it.
void ExpandableChart::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void ExpandableChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A child cannot reach past its parent's edge, so the button sits in the corner.
    m_button->move(width() - m_button->width(), 0);
}

} // namespace vitrel::kit
