/*
 * Draws the small widgets that report pages are put together from, and makes their plain-text and
 * symbol labels. HoverButton keeps the pointer state and asks for a repaint when it changes; Chip
 * and RowButton read that state, together with the pressed state, when they paint. Colours come
 * from the widget's palette at paint time, except the ink and fill a Pill is given at creation.
 * Sizes come from the content: a chip measures its text, a row asks its layout.
 */
#include "app/pages/reports/ReportControls.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/symbols/Symbols.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace vitrel {

// ---- Pill ----

Pill::Pill(const QString& text, const QFont& font, QColor textColor, QColor fill, double radius, QMargins padding,
           QWidget* parent)
    : QLabel(parent), m_ink(std::move(textColor)), m_fill(std::move(fill)), m_radius(radius) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setContentsMargins(padding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::paintEvent(QPaintEvent* event) {
    {
        // This painter must end before QLabel::paintEvent opens its own, because a widget takes
        // only one active painter at a time; the inner scope ends it.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(shape, m_fill);
    }
    // A fill can be translucent, as the period pill's is at 0.35, so the card colour behind it is
    // passed along too.
    kit::InkOnFill::markLabel(this, m_ink, m_fill, kit::Design::card(palette()));
    QLabel::paintEvent(event);
}

// ---- HoverButton ----

HoverButton::HoverButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void HoverButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- Chip ----

Chip::Chip(const QString& title, bool on, bool small, QWidget* parent) : HoverButton(parent), m_small(small) {
    // Checkable has to come first: QAbstractButton ignores setChecked on a button that is not
    // checkable, and a chip made with `on` would start off.
    setCheckable(true);
    setChecked(on);
    setText(title);
    setFont(kit::textFont(small ? kit::TextStyle::Caption : kit::TextStyle::Callout));
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::setFocusRadius(this, -1);
}

QMargins Chip::padding() const {
    return m_small ? QMargins(8, 4, 8, 4) : QMargins(12, 6, 12, 6);
}

// A small chip whose text is 40 wide and 14 high asks for 40 + 8 + 8 + 1 = 57 by 14 + 4 + 4 = 22.
// The fixed size policy makes a layout keep to that.
QSize Chip::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins pad = padding();
    return {metrics.horizontalAdvance(text()) + pad.left() + pad.right() + 1,
            metrics.height() + pad.top() + pad.bottom()};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect());
    const double radius = outline.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(outline, radius, radius);
    QColor fill = isOn() ? kit::Design::accent(palette()) : kit::Design::card(palette());
    p.fillPath(capsule, fill);
    if (!isOn()) {
        if (hovered() || isDown()) p.fillPath(capsule, kit::Design::fill(palette()));
        QPainterPath border;
        // The 0.5 pen is centred on its path, so an inset of 0.25 keeps the whole stroke inside
        // the widget instead of having its outer half cut off.
        border.addRoundedRect(outline.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
        p.strokePath(border, QPen(kit::Design::line(palette()), 0.5));
    }
    p.setPen(kit::InkOnFill::mark(this, isOn() ? QColor(Qt::white) : kit::Design::primary(palette()), fill,
                                  kit::Design::card(palette())));
    p.setFont(font());
    p.drawText(outline.marginsRemoved(QMarginsF(padding())), Qt::AlignCenter, text());
}

// ---- RowButton ----

RowButton::RowButton(QWidget* parent) : HoverButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    kit::setFocusRadius(this, 6);
}

QSize RowButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize RowButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

// The labels are child widgets and paint themselves over this fill, so nothing is drawn here at
// rest.
void RowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered() || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, kit::Design::fill(palette()));
    }
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, kit::Tone tone, bool wrap) {
    auto* label = new QLabel(parent);
    // Texts here come from stored runs: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    if (tone != kit::Tone::Primary) kit::setTone(label, tone);
    return label;
}

QLabel* symbolLabel(const QString& symbol, QWidget* parent, int size) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("symbol:") + symbol);
    label->setPixmap(kit::symbolIcon(symbol).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace vitrel
