#include "app/kit/widgets/PageWidgets.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/WheelGuard.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/ProminentButton.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel::kit {

// ---- FlowGrid ----

FlowGrid::FlowGrid(int minColumn, int spacing, QWidget* parent)
    : ItemListLayout(parent), m_minColumn(minColumn) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

int FlowGrid::columns(int width) const {
    return std::max(1, (width + spacing()) / (m_minColumn + spacing()));
}

QSize FlowGrid::sizeHint() const {
    const int width = m_minColumn * 2 + spacing();
    return {width, heightForWidth(width)};
}

QSize FlowGrid::minimumSize() const {
    // The height comes from heightForWidth at the width granted: measured at
    // one column here, it would hold a scrolling page at that height and leave
    // a blank run-out below the grid.
    QSize size(m_minColumn, 0);
    for (const QLayoutItem* item : items())
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowGrid::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

void FlowGrid::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowGrid::place(const QRect& rect, bool apply) const {
    const QList<QLayoutItem*>& all = items();
    if (all.isEmpty()) return 0;
    const int cols = columns(rect.width());
    const int gap = spacing();
    const int colWidth = std::max(1, (rect.width() - gap * (cols - 1)) / cols);
    int y = rect.y();
    for (qsizetype start = 0; start < all.size(); start += cols) {
        int rowHeight = 0;
        for (qsizetype i = start; i < std::min<qsizetype>(start + cols, all.size()); ++i) {
            QLayoutItem* item = all[i];
            const int h = itemHeight(item, colWidth);
            rowHeight = std::max(rowHeight, h);
        }
        for (qsizetype i = start; i < std::min<qsizetype>(start + cols, all.size()); ++i) {
            QLayoutItem* item = all[i];
            const int h = itemHeight(item, colWidth);
            if (apply) item->setGeometry(QRect(rect.x() + int(i - start) * (colWidth + gap), y, colWidth, h));
        }
        y += rowHeight + gap;
    }
    return y - gap - rect.y();
}

// ---- Tile ----

Tile::Tile(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFocusRadius(this, m_radius);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_fill = Design::card(palette());
    m_border = Design::line(palette());
}

void Tile::setLook(QColor fill, QColor border, double borderWidth, double radius) {
    m_fill = std::move(fill);
    m_border = std::move(border);
    m_borderWidth = borderWidth;
    m_radius = radius;
    setFocusRadius(this, radius);
    update();
}

QColor Tile::groundAt(const QPointF&) const {
    return m_fill;
}

void Tile::finish() {
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Tile::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(40, 24);
}

QSize Tile::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(20, 20);
}

bool Tile::hasHeightForWidth() const {
    return layout() && layout()->hasHeightForWidth();
}

int Tile::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void Tile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect());
    const double radius = m_radius < 0 ? outline.height() / 2 : m_radius;
    QPainterPath shape;
    shape.addRoundedRect(outline, radius, radius);
    p.fillPath(shape, m_fill);
    if (isEnabled() && (underMouse() || isDown()))
        p.fillPath(shape, Design::withOpacity(Design::primary(palette()), isDown() ? 0.08 : 0.04));
    if (m_borderWidth > 0) {
        const double half = m_borderWidth / 2;
        QPainterPath border;
        border.addRoundedRect(outline.adjusted(half, half, -half, -half), radius - half, radius - half);
        p.strokePath(border, QPen(m_border, m_borderWidth));
    }
}

void Tile::keyPressEvent(QKeyEvent* event) {
    // A row of a list opens with Return as with Space or a click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// ---- Stepper ----

Stepper::Stepper(double value, double low, double high, double step, Format format, int labelWidth,
                 QWidget* parent)
    : QWidget(parent), m_value(value), m_low(low), m_high(high), m_step(step), m_format(std::move(format)),
      m_label(new QLabel(this)), m_down(new QToolButton(this)), m_up(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_label->setMinimumWidth(labelWidth);
    m_label->setFont(styled(TextStyle::Callout));
    m_label->setObjectName(QStringLiteral("stepperValue"));
    m_down->setText(QStringLiteral("\u2212"));
    m_up->setText(QStringLiteral("+"));
    m_down->setObjectName(QStringLiteral("stepperDown"));
    m_up->setObjectName(QStringLiteral("stepperUp"));
    m_down->setAccessibleName(QStringLiteral("Decrease"));
    m_up->setAccessibleName(QStringLiteral("Increase"));
    for (QToolButton* b : {m_down, m_up})
        b->setFixedSize(24, 22);
    row->addWidget(m_label);
    row->addWidget(m_down);
    row->addWidget(m_up);
    row->addStretch();
    connect(m_down, &QToolButton::clicked, this, [this] { press(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { press(1); });
    wheelNeedsFocus(this);
    refresh();
}

void Stepper::setName(const QString& name) {
    // A reader calls it that, and reads its number as its value.
    setAccessibleName(name);
    m_down->setAccessibleName(name + QStringLiteral(": decrease"));
    m_up->setAccessibleName(name + QStringLiteral(": increase"));
}

double Stepper::moved(double value, double low, double high, double step, int direction) {
    const double next = std::clamp(value + direction * step, low, high);
    // A stored value past the end the key points to stays as it is: brought
    // into the range, it would move against the key.
    if ((direction > 0 && next < value) || (direction < 0 && next > value)) return value;
    return next;
}

void Stepper::press(int direction) {
    const double next = moved(m_value, m_low, m_high, m_step, direction);
    if (next == m_value) return;
    m_value = next;
    refresh();
    Q_EMIT edited(m_value);
}

void Stepper::setState(double value, double low, double high) {
    m_value = value;
    m_low = low;
    m_high = high;
    refresh();
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Plus) return press(1);
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Minus) return press(-1);
    QWidget::keyPressEvent(event);
}

QString Stepper::text() const {
    return m_label->text();
}

void Stepper::refresh() {
    const QString shown = m_format(m_value);
    const QString was = m_label->text();
    m_label->setText(shown);
    // Told as a change of its text: the desktop's bus carries no value text,
    // and a stepper's number is no number a reader could say alone.
    if (shown != was) {
        QAccessibleTextUpdateEvent event(this, 0, was, shown);
        QAccessible::updateAccessibility(&event);
    }
    m_down->setEnabled(m_value > m_low);
    m_up->setEnabled(m_value < m_high);
}

// ---- EmptyState ----

EmptyState::EmptyState(const QString& symbolName, const QString& title, const QString& description,
                       int minHeight, QWidget* parent)
    : QWidget(parent) {
    setMinimumHeight(minHeight);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch();
    auto* icon = symbol(symbolName, 40, Design::secondary(palette()), this);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading =
        label(title, styled(TextStyle::Title2, QFont::Bold), Design::primary(palette()), true, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(heading);
    if (!description.isEmpty()) {
        auto* text = label(description, styled(TextStyle::Callout), Design::secondary(palette()), true, this);
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QStringLiteral("emptyDescription"));
        column->addWidget(text);
    }
    column->addStretch();
}

// ---- Helpers ----

QVBoxLayout* column(QWidget* host, int spacing) {
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QFont styled(TextStyle style, QFont::Weight weight) {
    return textFont(style, weight);
}

void setInk(QWidget* widget, const QColor& color) {
    // A label in a button draws in the button's text role: every text role
    // carries the ink, in its shade that reads on what lies under the widget.
    TextInk::keep(widget, color);
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, color);
    if (pal != widget->palette()) widget->setPalette(pal);
}

QLabel* label(const QString& text, const QFont& f, const QColor& color, bool wrap, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(f);
    l->setWordWrap(wrap);
    setInk(l, color);
    return l;
}

namespace {

// One line, its full text as wide as it asks to be, ending in "…" where the
// row gives it less.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setAccessibleName(m_full);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setText(m_full);
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(m_full) + m.left() + m.right() + 1,
                fontMetrics().height() + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + m.left() + m.right(),
                fontMetrics().height() + m.top() + m.bottom()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
        if (shown != text()) setText(shown);
        setToolTip(shown == m_full ? QString() : m_full);
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) updateGeometry();
    }

private:
    QString m_full;
};

} // namespace

QLabel* elidedLabel(const QString& text, const QFont& f, const QColor& color, QWidget* parent) {
    auto* l = new ElidedLabel(text, parent);
    l->setFont(f);
    setInk(l, color);
    return l;
}

QPixmap tinted(const QString& name, int size, const QColor& color) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap source = symbolIcon(name).pixmap(QSize(size, size), ratio);
    QPixmap out(source.size());
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, source);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(tinted(name, size, color));
    l->setFixedSize(size, size);
    l->setAccessibleName(name);
    return l;
}

QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* prominentButton(const QString& text, QWidget* parent) {
    auto* b = button(text, parent);
    makeProminent(b);
    b->setDefault(false);
    return b;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* b = button(text, parent);
    b->setFlat(true);
    b->setFont(styled(TextStyle::Callout));
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"
                                    "QPushButton:hover { text-decoration: underline; }"));
    // The accent of the look shown, in the shade that reads where the link lies.
    setTone(b, Tone::Accent);
    return b;
}

namespace {

void showItems(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (!(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))) w->show();
        } else if (QLayout* inner = item->layout()) {
            showItems(inner);
        }
    }
}

} // namespace

void showAdded(QLayout* layout) {
    if (!layout || !layout->parentWidget() || !layout->parentWidget()->isVisible()) return;
    showItems(layout);
    // Their places too, before anything is drawn or clicked: until the window's
    // layouts have run, a new widget may stand squeezed to nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

namespace {

// Whether `w` is one of the widgets of `layout`, or inside one.
bool laidOutIn(QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (QWidget* in = item->widget(); in && (in == w || in->isAncestorOf(w))) return true;
        if (QLayout* inner = item->layout(); inner && laidOutIn(inner, w)) return true;
    }
    return false;
}

// A control with the focus hidden with its row would hand it on to the next
// stop, wherever that stands (the sidebar), and a reader would hear it pass:
// the focus waits on the widget around the layout while its controls are
// made anew. What made them gives it on; else it goes to the control made in
// its place, or the first of what holds it, once the new controls are shown
// (a pass of the loop for the layout to show them, and one for what that set off).
void parkFocusAround(QLayout* layout) {
    QWidget* holder = layout->parentWidget();
    QWidget* window = holder ? holder->window() : nullptr;
    if (!window) return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window) focused = window->focusWidget();
    // Waiting for a control disabled a moment, the keyboard is that control's.
    if (QWidget* waited = keyboardWaitsFor(focused); waited && waited->isVisible()) focused = waited;
    if (!focused || !laidOutIn(layout, focused)) return;
    const FocusPlace place(focused);
    holder->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, holder, [holder, place] {
        QTimer::singleShot(0, holder, [holder, place] {
            if (holder->window()->focusWidget() != holder) return;
            if (QWidget* target = place.find(holder)) passFocus(target, place.shows());
        });
    });
}

} // namespace

void clear(QLayout* layout) {
    if (!layout) return;
    parkFocusAround(layout);
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the widget may be the button whose click is being handled.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) clear(inner);
        delete item;
    }
}

} // namespace vitrel::kit
