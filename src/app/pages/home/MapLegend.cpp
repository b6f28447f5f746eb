/*
 * Builds one row of four swatch and label pairs, fixed once the widget exists. The constructor
 * walks an array of sizes and paint functions and takes the caption with the same index from the
 * label list, so both must keep the same order and length. A swatch stores its paint function and
 * runs it on each repaint with the current palette.
 */
#include "app/pages/home/MapLegend.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <functional>

namespace vitrel {

namespace {

// A small painted sample of one of the map's marks.
class Swatch : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QPalette&)>;
    // The paint function draws in the swatch's own coordinates from (0, 0), so its shapes must fit
    // the size given here.
    Swatch(QSize size, Paint paint, QWidget* parent) : QWidget(parent), m_paint(std::move(paint)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, palette());
    }
    void changeEvent(QEvent* event) override {
        // Palette colours are read while painting, so a repaint is enough to follow a theme
        // change.
        if (event->type() == QEvent::PaletteChange) update();
        QWidget::changeEvent(event);
    }

private:
    Paint m_paint;
};

Swatch::Paint square(QColor color) {
    // The colour is captured by value because the function runs after this call has returned.
    return [color](QPainter& p, const QPalette&) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 12, 12), 3, 3);
        p.fillPath(path, color);
    };
}

} // namespace

const QStringList& MapLegend::labels() {
    static const QStringList texts = {QStringLiteral("At or above usual"), QStringLiteral("Below usual"),
                                      QStringLiteral("Your usual"), QStringLiteral("Last 7 days")};
    return texts;
}

MapLegend::MapLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapLegend"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    const std::array<std::pair<QSize, Swatch::Paint>, 4> swatches = {{
        {QSize(12, 12), square(kit::HomeColor::ok())},
        {QSize(12, 12), square(kit::HomeColor::low())},
        {QSize(16, 3),
         [](QPainter& p, const QPalette& palette) {
             QPainterPath path;
             path.addRoundedRect(QRectF(0, 0, 16, 3), 1.5, 1.5);
             p.fillPath(path, kit::Design::primary(palette));
         }},
        {QSize(19, 8),
         [](QPainter& p, const QPalette&) {
             p.setPen(Qt::NoPen);
             p.setBrush(kit::HomeColor::dot());
             p.drawEllipse(QRectF(0, 0, 8, 8));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kit::HomeColor::lowStrong(), 1.5));
             // With the 1.5 pen the ring spans x 11 to 19 and y 0 to 8, which fills the 19 by 8
             // swatch and leaves 3 pixels after the dot.
             p.drawEllipse(QRectF(11.75, 0.75, 6.5, 6.5));
         }},
    }};
    for (size_t i = 0; i < swatches.size(); ++i) {
        auto* item = new QHBoxLayout;
        item->setSpacing(6);
        item->addWidget(new Swatch(swatches[i].first, swatches[i].second, this), 0, Qt::AlignVCenter);
        auto* label = new QLabel(labels()[qsizetype(i)], this);
        label->setFont(kit::textFont(kit::TextStyle::Caption));
        kit::setTone(label, kit::Tone::Secondary);
        item->addWidget(label, 0, Qt::AlignVCenter);
        row->addLayout(item);
    }
}

} // namespace vitrel
