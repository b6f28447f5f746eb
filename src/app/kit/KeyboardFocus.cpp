#include "app/kit/KeyboardFocus.h"

#include "app/kit/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace vitrel::kit {

namespace {

constexpr char kFollows[] = "vitrelFollowsKeyboardFocus";
constexpr char kOwnFocus[] = "vitrelDrawsOwnFocus";
// Room left around a control scrolled into view, so its ring and a little of
// what surrounds it show too.
constexpr int kRoom = 24;
// How far the shared ring stands outside a control: 2 px of ring, 1 px apart,
// so it covers nothing of the control and moves nothing.
constexpr int kOutside = 3;

// The shared ring: a sibling of the focused control, just above it and a
// little larger, painting nothing but the ring and taking no clicks.
class FocusFrame : public QWidget {
public:
    FocusFrame() {
        setObjectName(QStringLiteral("keyboardFocusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow(QWidget* target) {
        if (m_target != target) {
            if (m_target) m_target->removeEventFilter(this);
            m_target = target;
            if (target) target->installEventFilter(this);
        }
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_target) return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ParentChange:
            place();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFocusRing(p, QRectF(rect()), 6, palette());
    }

private:
    void place() {
        QWidget* parent = m_target ? m_target->parentWidget() : nullptr;
        if (!parent || m_target->isWindow() || !m_target->isVisible()) {
            hide();
            return;
        }
        if (parentWidget() != parent) setParent(parent);
        // Where the control meets its holder's edge the ring comes inside it
        // there, rather than be cut off.
        setGeometry(m_target->geometry().adjusted(-kOutside, -kOutside, kOutside, kOutside) & parent->rect());
        raise();
        show();
        update();
    }

    QPointer<QWidget> m_target;
};

// One filter for the whole application: the focus-in event is the only place
// that tells Tab from a click, and it goes to the control, not to its area.
class KeyboardFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Every object's events pass here: nothing is asked of `watched` (it may
    // be an item of a Qt Quick scene half made or half gone), only compared
    // with the widget the application gave the focus to.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            QWidget* widget = QApplication::focusWidget();
            if (!widget || static_cast<QObject*>(widget) != watched) return false;
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            ring(widget, reason);
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) intoView(widget);
        } else if (event->type() == QEvent::FocusOut && m_frame && m_shownOn &&
                   static_cast<QObject*>(m_shownOn.data()) == watched) {
            m_frame->follow(nullptr);
            m_shownOn = nullptr;
        }
        return false;
    }

private:
    void ring(QWidget* widget, Qt::FocusReason reason) {
        if (reason == Qt::MouseFocusReason) m_clicked = widget;
        // The keyboard moved it; or the program did, or the window came back,
        // in a window where the keyboard has been used (as the styles decide
        // on their own focus marks), and not back to a control last clicked.
        const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason;
        const bool back = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        const bool keyboardWindow = widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
        const bool show =
            !widget->property(kOwnFocus).toBool() && widget->parentWidget() && !widget->isWindow() &&
            (keyboard ||
             (reason != Qt::MouseFocusReason && keyboardWindow && !(back && m_clicked == widget)));
        if (!show) {
            if (m_frame) m_frame->follow(nullptr);
            m_shownOn = nullptr;
            return;
        }
        if (reason != Qt::MouseFocusReason && !back) m_clicked = nullptr;
        if (!m_frame) m_frame = new FocusFrame;
        m_frame->follow(widget);
        m_shownOn = widget;
    }

    static void intoView(QWidget* focused) {
        // The innermost area first, then each one around it.
        for (QWidget* at = focused->parentWidget(); at; at = at->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(at);
            if (area && area->property(kFollows).toBool() && area->widget() &&
                area->widget()->isAncestorOf(focused))
                area->ensureWidgetVisible(focused, kRoom, kRoom);
        }
    }

    // Owned by the widget it stands beside (deleted with it), made again when needed.
    QPointer<FocusFrame> m_frame;
    QPointer<QWidget> m_shownOn;
    QPointer<QWidget> m_clicked;
};

} // namespace

void showKeyboardFocus() {
    static QPointer<KeyboardFocus> filter;
    if (!filter && qApp) {
        filter = new KeyboardFocus(qApp);
        qApp->installEventFilter(filter);
    }
}

void drawsOwnFocus(QWidget* control) {
    control->setProperty(kOwnFocus, true);
}

void followKeyboardFocus(QScrollArea* area) {
    showKeyboardFocus();
    area->setFocusPolicy(Qt::NoFocus);
    area->setProperty(kFollows, true);
}

QColor focusColor(const QPalette& palette) {
    const QColor accent = Design::accent(palette);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor card = Design::card(palette);
    // The darker of the two grounds decides on a dark palette, the lighter on a light one.
    const QColor ground = Design::contrast(accent, window) < Design::contrast(accent, card) ? window : card;
    if (Design::contrast(accent, ground) >= 3.0) return accent;
    const QColor end = VitrelTheme::isDark(palette) ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 1; step <= 20; ++step) {
        const float t = float(step) / 20;
        const QColor c = QColor::fromRgbF(accent.redF() + (end.redF() - accent.redF()) * t,
                                          accent.greenF() + (end.greenF() - accent.greenF()) * t,
                                          accent.blueF() + (end.blueF() - accent.blueF()) * t);
        if (Design::contrast(c, window) >= 3.0 && Design::contrast(c, card) >= 3.0) return c;
    }
    return end;
}

void drawFocusRing(QPainter& p, const QRectF& rect, double radius, const QPalette& palette) {
    const QRectF ring = rect.adjusted(1, 1, -1, -1);
    const double r = radius < 0 ? ring.height() / 2 : std::max(0.0, radius - 1);
    QPainterPath path;
    path.addRoundedRect(ring, r, r);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(path, QPen(focusColor(palette), 2));
    p.restore();
}

void drawRowFocus(QPainter& p, const QRectF& row, double radius, bool selected, const QPalette& palette) {
    if (!selected) return drawFocusRing(p, row, radius, palette);
    QPainterPath edge;
    const QRectF inside = row.adjusted(2, 2, -2, -2);
    edge.addRoundedRect(inside, std::max(0.0, radius - 2), std::max(0.0, radius - 2));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(edge, QPen(Qt::white, 1.5));
    p.restore();
}

} // namespace vitrel::kit
