/*
 * Paints the small pieces that nutrition cards are built from, and supplies their labels, rows and
 * colours. Colour travels as an ink, a callable that takes a palette. Plate, Dot and CapsuleBar
 * call their inks inside paintEvent, so a changed palette takes effect at the next paint and no
 * widget holds a fixed colour. macroInk wraps tint in that form, and labeled builds its row from
 * text. tinted works differently: it takes a finished colour and keeps its pixmaps in a cache
 * shared by all callers.
 */
#include "app/pages/nutrition/NutritionParts.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace vitrel::NutritionColor {

QColor warm() {
    return QColor(251, 146, 60);
}

QColor tint(const QString& macroId, const QPalette& palette) {
    if (macroId == QStringLiteral("protein")) return kit::Design::accent(palette);
    if (macroId == QStringLiteral("carbs")) return kit::HealthFormat::awake();
    return kit::HealthFormat::core();
}

} // namespace vitrel::NutritionColor

namespace vitrel::nutrition {

kit::Ink macroInk(const QString& macroId) {
    // The id is captured by value, so the ink can outlive the caller's string; the palette is
    // looked at only when the ink is called.
    return [macroId](const QPalette& p) { return NutritionColor::tint(macroId, p); };
}

Text* text(const QString& value, kit::TextStyle style, kit::Ink ink, QWidget* parent, const QString& name) {
    return text(value, kit::textFont(style), std::move(ink), parent, name);
}

Text* text(const QString& value, const QFont& font, kit::Ink ink, QWidget* parent, const QString& name) {
    auto* label = new Text(value, font, std::move(ink), parent);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

Plate::Plate(double radius, kit::Ink fill, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill)) {}

// The point is ignored because the fill is uniform. It must stay the same ink that paintEvent
// uses, or text would be matched to the wrong ground.
QColor Plate::groundAt(const QPointF&) const {
    return m_fill(palette());
}

void Plate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill(palette()));
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

Dot::Dot(int size, kit::Ink ink, QWidget* parent) : QWidget(parent), m_ink(std::move(ink)) {
    setFixedSize(size, size);
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_ink(palette()));
    p.drawEllipse(QRectF(rect()));
}

CapsuleBar::CapsuleBar(int height, double gap, std::vector<kit::Ink> inks, Widths widths, kit::Ink empty,
                       QWidget* parent)
    : QWidget(parent), m_height(height), m_gap(gap), m_inks(std::move(inks)), m_widths(std::move(widths)),
      m_empty(std::move(empty)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CapsuleBar::sizeHint() const {
    return {120, m_height};
}

void CapsuleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // Widths are asked for here rather than stored, so a resized bar gets parts that fit its
    // current width. An empty result means there is nothing to show, and the whole capsule takes
    // the empty ink if one was given.
    const std::vector<double> widths = m_widths(box.width());
    if (widths.empty()) {
        if (m_empty) p.fillPath(capsule, m_empty(palette()));
        return;
    }
    // The parts are plain rectangles; the clip rounds only the outer ends of the run and cuts off
    // what passes the edge.
    p.setClipPath(capsule);
    double x = 0;
    // Stops at the shorter list, so a width without an ink is not drawn. With widths 40 and 30 and
    // a gap of 2, the second part starts at 42.
    for (size_t i = 0; i < widths.size() && i < m_inks.size(); ++i) {
        p.fillRect(QRectF(x, 0, widths[i], box.height()), m_inks[i](palette()));
        x += widths[i] + m_gap;
    }
}

QWidget* labeled(const QString& label, const QString& value, QWidget* parent, const QString& name) {
    auto* row = new QWidget(parent);
    if (!name.isEmpty()) row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text(label, kit::TextStyle::Callout, primary(), row), 0, Qt::AlignBaseline);
    layout->addStretch(1);
    auto* v = text(value, kit::TextStyle::Callout, secondary(), row,
                   name.isEmpty() ? QString() : name + QStringLiteral("Value"));
    layout->addWidget(v, 0, Qt::AlignBaseline);
    // Gives the row one accessible name, "label: value". It is set once, so code that later
    // changes the value label must update this too.
    row->setAccessibleName(label + QStringLiteral(": ") + value);
    return row;
}

QGridLayout* twoColumnGrid() {
    // Created without a parent: the caller has to install it in a widget or layout, which then
    // owns it.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (int column : {0, 1}) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, 10);
    }
    return grid;
}

QPixmap tinted(const QString& symbol, int size, const QColor& color) {
    // Every tile of a shelf shows the same few: drawn once each.
    static QHash<QString, QPixmap> drawn;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The key holds everything that changes the pixels, including alpha and the device pixel
    // ratio. Leaving one out would hand back a pixmap made for another size, colour or screen
    // scale.
    const QString key = symbol + u'|' + QString::number(size) + u'|' + color.name(QColor::HexArgb) + u'|' +
                        QString::number(ratio);
    if (const auto it = drawn.constFind(key); it != drawn.constEnd()) return *it;
    QPixmap pixmap = kit::symbolIcon(symbol).pixmap(QSize(size, size), ratio);
    if (!pixmap.isNull()) {
        QPainter p(&pixmap);
        // SourceIn keeps the icon's alpha and replaces its colour, so the fill takes the icon's
        // shape instead of covering the square.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
    }
    drawn.insert(key, pixmap);
    return pixmap;
}

} // namespace vitrel::nutrition
