#include "app/kit/KeyboardFocus.h"

#include "app/kit/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace vitrel::kit {

namespace {

constexpr char kFollows[] = "vitrelFollowsKeyboardFocus";
constexpr char kOpener[] = "vitrelSheetOpener";
constexpr char kOwnFocus[] = "vitrelDrawsOwnFocus";
constexpr char kRadiusKey[] = "vitrelFocusRadius";
constexpr char kDefaultByFocus[] = "vitrelDefaultByFocus";
// Room left around a control scrolled into view, so its ring and a little of
// what surrounds it show too.
constexpr int kRoom = 24;
// How far the shared ring stands outside a control: 2 px of ring, 1 px apart,
// so it covers nothing of the control and moves nothing.
constexpr int kOutside = 3;
// The ring's width.
constexpr int kRing = 2;
// The share of what a ring covers that it must stand 3:1 against: all but
// a few stray pixels (a letter's tail, a corner's soft edge).
constexpr double kShare = 0.97;

// The ring's path in `rect`, as every ring of the kit draws it.
QPainterPath ringPath(const QRectF& rect, double radius) {
    const QRectF ring = rect.adjusted(kRing / 2.0, kRing / 2.0, -kRing / 2.0, -kRing / 2.0);
    const double r = radius < 0 ? ring.height() / 2 : std::max(0.0, radius - kRing / 2.0);
    QPainterPath path;
    path.addRoundedRect(ring, r, r);
    return path;
}

void strokeRing(QPainter& p, const QRectF& rect, double radius, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(ringPath(rect, radius), QPen(color, kRing));
    p.restore();
}

// How much of `covered` (colour -> pixels) `ring` stands 3:1 against.
double ringStandsOut(const QColor& ring, const QHash<QRgb, int>& covered) {
    int all = 0;
    int out = 0;
    for (auto it = covered.cbegin(); it != covered.cend(); ++it) {
        all += it.value();
        if (Design::contrast(ring, QColor(it.key())) >= 3.0) out += it.value();
    }
    return all ? double(out) / all : 1.0;
}

QColor shadeTowards(const QColor& a, const QColor& b, float t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The accent, or the nearest shade of it towards white or black (the
// look's own way first) that stands out on nearly all of `covered` and
// on the window and the cards; failing that, the shade that does best.
QColor pickRingColor(const QPalette& palette, QHash<QRgb, int> covered) {
    const QColor accent = Design::accent(palette);
    // The window and the cards count as a fair share of what any ring covers.
    int weight = 0;
    for (int n : std::as_const(covered))
        weight += n;
    const int grounds = std::max(1, weight / 10);
    covered[palette.color(QPalette::Active, QPalette::Window).rgb()] += grounds;
    covered[Design::card(palette).rgb()] += grounds;
    const QColor first = VitrelTheme::isDark(palette) ? QColor(Qt::white) : QColor(Qt::black);
    const QColor second = VitrelTheme::isDark(palette) ? QColor(Qt::black) : QColor(Qt::white);
    QColor best = accent;
    double bestShare = ringStandsOut(accent, covered);
    if (bestShare >= kShare) return accent;
    for (const QColor& end : {first, second})
        for (int step = 1; step <= 20; ++step) {
            const QColor c = shadeTowards(accent, end, float(step) / 20);
            const double share = ringStandsOut(c, covered);
            if (share >= kShare) return c;
            if (share > bestShare + 0.01) {
                best = c;
                bestShare = share;
            }
        }
    return best;
}

// The shared ring: a widget above the focused control and a little larger,
// in its window, placed as the nearest holder with room for it allows,
// painting nothing but the ring (in a colour picked against what it covers)
// and taking no clicks.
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
        const bool target = watched == m_target;
        if (!target && !m_between.contains(watched)) return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ParentChange:
            place();
            break;
        case QEvent::Hide:
            if (target) hide();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (m_sampling) return;
        QPainter p(this);
        strokeRing(p, QRectF(rect()), m_radius, m_color.isValid() ? m_color : focusColor(palette()));
    }

    void changeEvent(QEvent* event) override {
        // The look changed: what lies behind the ring is drawn anew first.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            QTimer::singleShot(0, this, [this] { place(); });
        QWidget::changeEvent(event);
    }

private:
    // The corner of a control that says none of its own.
    static constexpr double kRadius = 6;

    // The ring's corner: the control's own, as far out as the ring stands.
    double radius() const {
        const QVariant own = m_target ? m_target->property(kRadiusKey) : QVariant();
        if (!own.isValid()) return kRadius;
        const double r = own.toDouble();
        return r < 0 ? -1 : r + kOutside;
    }

    void place() {
        if (m_sampling) return;
        QWidget* parent = m_target ? m_target->parentWidget() : nullptr;
        if (!parent || m_target->isWindow() || !m_target->isVisible()) {
            watch({});
            hide();
            return;
        }
        // The ring stands in the nearest widget around the control with room
        // for all of it, so it covers what surrounds the control and never the
        // control's own edge. Only at the edge of a scrolling view or of the
        // window does it come inside the control, rather than be cut off:
        // what holds a control there leaves it room (`kFocusRoom`).
        QRect ring = m_target->geometry().adjusted(-kOutside, -kOutside, kOutside, kOutside);
        QWidget* holder = parent;
        QList<QPointer<QObject>> between;
        for (;;) {
            if (holder->rect().contains(ring)) break;
            QWidget* up = holder->parentWidget();
            if (!up || holder->isWindow() || qobject_cast<QAbstractScrollArea*>(up)) {
                ring &= holder->rect();
                break;
            }
            between << holder;
            ring.translate(holder->pos());
            holder = up;
        }
        // The ring itself stands in the window, above all, cut where what
        // holds it shows no more: it is never part of what a page makes
        // anew or takes apart. Every widget up to the window moves it.
        QWidget* window = m_target->window();
        QRect shown = holder->rect();
        for (QWidget* at = holder; at != window; at = at->parentWidget()) {
            between << at;
            ring.translate(at->pos());
            shown.translate(at->pos());
            shown &= at->parentWidget()->rect();
        }
        watch(between);
        if (parentWidget() != window) setParent(window);
        setGeometry(ring);
        // Drawn where it stands, and seen only where what holds it shows.
        if (shown.contains(ring))
            clearMask();
        else
            setMask(QRegion(shown.translated(-ring.topLeft())));
        m_placedAt = QRect(m_target->mapTo(window, QPoint(0, 0)), m_target->size());
        m_radius = radius();
        m_color = focusColor(palette(), behind());
        raise();
        show();
        update();
        // Once more when the layouts still waiting have run: what lies
        // around the control may be drawn otherwise then.
        if (!m_again) {
            m_again = true;
            QTimer::singleShot(0, this, [this] {
                m_again = false;
                // Still beside its control, in the holder it was placed in.
                if (!m_target || !isVisible() || !parentWidget() || !parentWidget()->isAncestorOf(m_target))
                    return;
                // Moved by a layout that told nothing of it: placed anew.
                if (QRect(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size()) != m_placedAt)
                    return place();
                const QColor again = focusColor(palette(), behind());
                if (again != m_color) {
                    m_color = again;
                    update();
                }
            });
        }
    }

    // The widgets between the control and the ring's holder move it too.
    void watch(const QList<QPointer<QObject>>& between) {
        for (const QPointer<QObject>& w : std::as_const(m_between))
            if (w) w->removeEventFilter(this);
        m_between = between;
        for (const QPointer<QObject>& w : std::as_const(m_between))
            w->installEventFilter(this);
    }

    // The colours of the pixels the ring covers, as the window draws them
    // without it: the holder's ground, whatever the holder draws there, and
    // the control's own edge where the ring comes inside it.
    QList<QColor> behind() {
        QWidget* window = this->window();
        if (!window || width() <= 2 * kRing || height() <= 2 * kRing) return {};
        const QRect band(mapTo(window, QPoint(0, 0)), size());
        QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(palette().color(QPalette::Window));
        QImage shape(band.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            strokeRing(p, QRectF(QPoint(0, 0), band.size()), m_radius, Qt::black);
        }
        QRegion region;
        for (const QRect& edge :
             {QRect(0, 0, band.width(), kRing), QRect(0, band.height() - kRing, band.width(), kRing),
              QRect(0, 0, kRing, band.height()), QRect(band.width() - kRing, 0, kRing, band.height())})
            region += edge.translated(band.topLeft());
        m_sampling = true;
        window->render(&image, QPoint(), region, QWidget::DrawWindowBackground | QWidget::DrawChildren);
        m_sampling = false;
        QList<QColor> covered;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                // Only where the ring lies whole: its soft corners blend in anyway.
                if (qAlpha(shape.pixel(x, y)) == 255) covered << QColor(image.pixel(x, y)).toRgb();
        return covered;
    }

    QPointer<QWidget> m_target;
    QList<QPointer<QObject>> m_between;
    QColor m_color;
    double m_radius = kRadius;
    QRect m_placedAt; // where the control stood, in the window, when the ring was placed
    bool m_sampling = false;
    bool m_again = false;
};

// Where the keyboard was as a sheet opened, kept by the sheet (and gone with it).
class SheetOpener : public QObject {
public:
    SheetOpener(QDialog* sheet, FocusPlace place) : QObject(sheet), place(std::move(place)) {
        setObjectName(QLatin1String(kOpener));
    }
    FocusPlace place;
};

// A sheet: a dialog standing as a window of its own, not a popup that a click
// elsewhere closes (the click takes the focus there).
QDialog* asSheet(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w->windowType() == Qt::Popup) return nullptr;
    return qobject_cast<QDialog*>(w);
}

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
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            m_byMouse = true;
            return false;
        case QEvent::KeyPress:
            m_byMouse = false;
            m_keyed = true;
            tabbed(watched, static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::ShortcutOverride:
            // A key a shortcut takes (Ctrl+, for Settings) comes as no key press.
            m_byMouse = false;
            m_keyed = true;
            return false;
        case QEvent::Show:
        case QEvent::Hide:
            // Only the program shows and hides a sheet; the window system's
            // own (a window minimised and back) moves no focus.
            if (!event->spontaneous()) {
                if (QDialog* sheet = asSheet(watched))
                    event->type() == QEvent::Show ? opened(sheet) : closed(sheet);
                else if (event->type() == QEvent::Show)
                    openedWindow(watched);
            }
            return false;
        default:
            break;
        }
        if (event->type() == QEvent::FocusIn) {
            QWidget* widget = QApplication::focusWidget();
            if (!widget || static_cast<QObject*>(widget) != watched) return false;
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A dialog's button becomes its default while it has the focus:
            // seen before the button hears of it, so the style can tell.
            if (auto* button = qobject_cast<QPushButton*>(widget))
                button->setProperty(kDefaultByFocus, button->autoDefault() && !button->isDefault());
            if (m_return && widget->window() == m_return->place.window()) {
                // The window the sheet stood over is active again: Qt gives
                // the focus to its last control, or to its first in Tab's
                // order when that one is gone; the sheet's opener takes it.
                // Any other move there (a Tab, a click, the program) decides.
                if (reason == Qt::ActiveWindowFocusReason) {
                    const Return back = *std::exchange(m_return, std::nullopt);
                    QWidget* target = back.place.find(back.within);
                    if (target && target != widget) {
                        pass(target, back.place.shows());
                        return false;
                    }
                    if (target) {
                        if (back.place.shows()) intoView(widget);
                        m_forced = back.place.shows();
                        ring(widget, reason);
                        m_forced.reset();
                        return false;
                    }
                } else {
                    m_return.reset();
                }
            }
            // Scrolled first: the ring's colour is picked against what lies around it in view.
            if (scrolls(widget, reason)) {
                intoView(widget);
                // Once more when the layouts still waiting have run: a screen
                // just made may not stand where it will yet.
                QTimer::singleShot(0, widget, [this, widget] {
                    if (widget->hasFocus() && !m_byMouse) intoView(widget);
                });
            }
            ring(widget, reason);
        } else if (event->type() == QEvent::FocusOut && m_showing &&
                   static_cast<QObject*>(m_showing.data()) == watched) {
            if (m_frame) m_frame->follow(nullptr);
            m_showing = nullptr;
        }
        return false;
    }

public:
    bool shows(const QWidget* control) const {
        return control && m_showing == control && control->hasFocus();
    }

    void pass(QWidget* control, bool shows) {
        m_forced = shows;
        if (control->hasFocus())
            ring(control, Qt::OtherFocusReason);
        else
            control->setFocus(Qt::OtherFocusReason);
        m_forced.reset();
    }

private:
    // A sheet coming up: where the keyboard was, in the window it stands
    // over. A sheet that opens as another closes (a question after its
    // sheet) keeps the first one's place.
    void opened(QDialog* sheet) {
        delete sheet->findChild<SheetOpener*>(QLatin1String(kOpener), Qt::FindDirectChildrenOnly);
        QWidget* from = QApplication::focusWidget();
        if (!from || from == sheet || sheet->isAncestorOf(from))
            from = sheet->parentWidget() ? sheet->parentWidget()->window()->focusWidget() : nullptr;
        // Opened by a key (a button pressed with Space, a menu's shortcut) or
        // over a control that shows the ring: the keyboard is in use, and the
        // control the sheet gives the focus to shows it at once, as it would
        // after a Tab. So too for a sheet that opens as another closes.
        if ((m_keyed && !m_byMouse) || (from && shows(from))) sheet->setAttribute(Qt::WA_KeyboardFocusChange);
        if (m_return && (!from || from->window() == m_return->place.window())) {
            const Return back = *std::exchange(m_return, std::nullopt);
            if (back.waiting) {
                new SheetOpener(sheet, back.place);
                return;
            }
        }
        if (from && from->window() != sheet) new SheetOpener(sheet, FocusPlace(from));
    }

    // A window of its own (Settings, a page's window) that a key opened from
    // another of the application's: the keyboard is in use, and the control
    // it gives the focus to shows the ring at once, as in a sheet. Not the
    // first window, which the program opens before any key.
    void openedWindow(QObject* watched) {
        if (!watched->isWidgetType() || !m_keyed || m_byMouse) return;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)) return;
        const QWidget* from = QApplication::activeWindow();
        if (from && from != w) w->setAttribute(Qt::WA_KeyboardFocusChange);
    }

    // A sheet gone: its opener takes the keyboard back once what its
    // closing set off has run (a page made anew by what the sheet did) and
    // its window is active again.
    void closed(QDialog* sheet) {
        auto* opener = sheet->findChild<SheetOpener*>(QLatin1String(kOpener), Qt::FindDirectChildrenOnly);
        if (!opener) return;
        Return back{opener->place, QPointer<QWidget>(), true};
        delete opener;
        if (!back.place.window()) return;
        // The person went on in another window while a sheet of their own stood open.
        QWidget* active = QApplication::activeWindow();
        const bool modal = sheet->windowModality() != Qt::NonModal;
        if (active && active != sheet && !(modal && active == back.place.window())) return;
        // What the sheet did may have made the opener anew: its twin is
        // looked for in the page the sheet belongs to, or in the whole window
        // the sheet stands over.
        if (QWidget* page = sheet->parentWidget())
            back.within = page->isWindow() ? back.place.window() : page;
        m_return = back;
        QTimer::singleShot(0, this, [this] { giveBack(); });
    }

    void giveBack() {
        if (!m_return) return;
        m_return->waiting = false;
        QWidget* window = m_return->place.window();
        QWidget* target = window && window->isVisible() ? m_return->place.find(m_return->within) : nullptr;
        if (!window || !window->isVisible() || (!target && window->isActiveWindow())) {
            m_return.reset();
            return;
        }
        if (!target) return;
        if (window->isActiveWindow()) {
            const bool shows = m_return->place.shows();
            m_return.reset();
            pass(target, shows);
        } else {
            // Its focus when it is active again (the ring as the opener showed it).
            target->setFocus(Qt::OtherFocusReason);
        }
    }

    // Tab that leaves the focus where it is (it moves within the control, as
    // through a date's day, month and year, or the window has no other stop)
    // brings no focus event: the ring shows all the same once the key is handled.
    void tabbed(QObject* watched, const QKeyEvent* key) {
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
        QWidget* at = QApplication::focusWidget();
        if (!at || static_cast<QObject*>(at) != watched) return;
        QTimer::singleShot(0, at, [this, at] {
            if (at->hasFocus() && !shows(at)) ring(at, Qt::TabFocusReason);
        });
    }

    void ring(QWidget* widget, Qt::FocusReason reason) {
        if (reason == Qt::MouseFocusReason || (m_forced && !*m_forced)) m_clicked = widget;
        // The keyboard moved it; or the program did, or the window came back,
        // in a window where the keyboard has been used (as the styles decide
        // on their own focus marks), and not back to a control last clicked.
        const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason;
        const bool back = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        const bool keyboardWindow = widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
        // A holder that takes no focus of its own only keeps it while its
        // controls are made anew (a wizard between steps): no ring around all
        // of it; the next Tab goes on to its first control.
        const bool parked = widget->focusPolicy() == Qt::NoFocus;
        const bool shown =
            !parked && (m_forced ? *m_forced
                                 : keyboard || (reason != Qt::MouseFocusReason && keyboardWindow &&
                                                !(back && m_clicked == widget)));
        m_showing = shown ? widget : nullptr;
        const bool frame =
            shown && !widget->property(kOwnFocus).toBool() && widget->parentWidget() && !widget->isWindow();
        if (!frame) {
            if (m_frame) m_frame->follow(nullptr);
            return;
        }
        if (reason != Qt::MouseFocusReason && !back) m_clicked = nullptr;
        if (!m_frame) m_frame = new FocusFrame;
        m_frame->follow(widget);
    }

    // A control the keyboard moved to comes into view, and so does one the
    // program gave the focus to (a screen's first control, the next row),
    // unless a click led to it: a click never moves what was clicked. Nor
    // does a holder that only keeps the focus while its controls are made
    // anew, nor a window coming back or a menu closing.
    bool scrolls(const QWidget* widget, Qt::FocusReason reason) const {
        if (widget->focusPolicy() == Qt::NoFocus) return false;
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::OtherFocusReason:
            return !m_byMouse && !(m_forced && !*m_forced);
        default:
            return false;
        }
    }

    static void intoView(QWidget* focused) {
        // The innermost area first, then each one around it.
        for (QWidget* at = focused->parentWidget(); at; at = at->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(at);
            if (!area || !area->property(kFollows).toBool() || !area->widget() ||
                !area->widget()->isAncestorOf(focused))
                continue;
            area->ensureWidgetVisible(focused, kRoom, kRoom);
            // One taller than the view shows from its top, where it is read
            // from, not from its middle.
            if (focused->height() + 2 * kRoom > area->viewport()->height())
                area->verticalScrollBar()->setValue(focused->mapTo(area->widget(), QPoint()).y() - kRoom);
        }
    }

    // A closed sheet's opener, waiting for its window to be active again.
    struct Return {
        FocusPlace place;
        QPointer<QWidget> within;
        // What the sheet's closing set off is still to run.
        bool waiting = true;
    };
    std::optional<Return> m_return;
    // Owned by the window it stands in (deleted with it), made again when needed.
    QPointer<FocusFrame> m_frame;
    // The control that shows the focus, with the shared ring or its own.
    QPointer<QWidget> m_showing;
    QPointer<QWidget> m_clicked;
    std::optional<bool> m_forced;
    // The person's last input was the mouse's (a click), not a key.
    bool m_byMouse = false;
    // A key has been pressed since the application started.
    bool m_keyed = false;
};

QPointer<KeyboardFocus>& keyboardFilter() {
    static QPointer<KeyboardFocus> one;
    return one;
}

// Whether the kit's ring shows on `w`, or on the control `w` is a part of
// (a spin box's field, a combo box's editor).
bool ringedByKit(const QWidget* w) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (focusShows(at)) return true;
        if (at->isWindow()) break;
    }
    return false;
}

// The style as it is, save for its own marks of the focus (a field's
// highlighted frame, a box round a button's text or a check box's label)
// where the kit's ring shows: one mark of the focus, never two.
class FocusMarkStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect && ringedByKit(widget)) return;
        const Unfocused plain(option, widget);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const Unfocused plain(option, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const Unfocused plain(option, widget);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // Draws `option` as if it had no focus, for as long as it lives, where
    // the kit rings `widget`: nor is a dialog's button drawn as its default
    // only because it has the focus (its frame would move with the focus, a
    // second mark); the dialog's own default keeps its look. The options are the caller's, made for this one
    // drawing, so they are put back as they were.
    class Unfocused {
    public:
        Unfocused(const QStyleOption* option, const QWidget* widget)
            : m_option(option && (option->state & State_HasFocus) && ringedByKit(widget)
                           ? const_cast<QStyleOption*>(option)
                           : nullptr) {
            if (!m_option) return;
            m_option->state &= ~State_HasFocus;
            m_button = qstyleoption_cast<QStyleOptionButton*>(m_option);
            if (m_button && (m_button->features & QStyleOptionButton::DefaultButton) &&
                widget->property(kDefaultByFocus).toBool())
                m_button->features &= ~QStyleOptionButton::DefaultButton;
            else
                m_button = nullptr;
        }
        ~Unfocused() {
            if (m_option) m_option->state |= State_HasFocus;
            if (m_button) m_button->features |= QStyleOptionButton::DefaultButton;
        }
        Unfocused(const Unfocused&) = delete;
        Unfocused& operator=(const Unfocused&) = delete;

    private:
        QStyleOption* m_option;
        QStyleOptionButton* m_button = nullptr;
    };
};

// Once: the application's style, its own focus marks giving way to the ring.
void dropStyleFocusMarks() {
    if (dynamic_cast<FocusMarkStyle*>(QApplication::style())) return;
    // A new style brings its own palette, unless one was set for the whole application.
    const bool palette = QCoreApplication::testAttribute(Qt::AA_SetPalette);
    const QPalette kept = QApplication::palette();
    QApplication::setStyle(new FocusMarkStyle(QStyleFactory::create(QApplication::style()->name())));
    if (palette) QApplication::setPalette(kept);
}

// Where `w` stands in `area` as the page is laid out, whatever its scrolling
// areas show now: a column scrolled down leaves its first control first.
QPoint readingPlace(const QWidget* w, const QWidget* area) {
    QPoint at;
    for (const QWidget* p = w; p && p != area; p = p->parentWidget()) {
        const QWidget* viewport = p->parentWidget();
        const auto* scroll = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (!scroll || scroll->widget() != p) at += p->pos();
    }
    return at;
}

} // namespace

void showKeyboardFocus() {
    if (!keyboardFilter() && qApp) {
        keyboardFilter() = new KeyboardFocus(qApp);
        qApp->installEventFilter(keyboardFilter());
        dropStyleFocusMarks();
    }
}

void setFocusRadius(QWidget* control, double radius) {
    control->setProperty(kRadiusKey, radius);
}

void drawsOwnFocus(QWidget* control) {
    // It asks `focusShows`, which the one filter answers.
    showKeyboardFocus();
    control->setProperty(kOwnFocus, true);
}

bool focusShows(const QWidget* control) {
    return keyboardFilter() && keyboardFilter()->shows(control);
}

void passFocus(QWidget* control, bool shows) {
    if (!control) return;
    showKeyboardFocus();
    if (keyboardFilter())
        keyboardFilter()->pass(control, shows);
    else
        control->setFocus(shows ? Qt::TabFocusReason : Qt::MouseFocusReason);
}

void followKeyboardFocus(QScrollArea* area) {
    showKeyboardFocus();
    area->setFocusPolicy(Qt::NoFocus);
    area->setProperty(kFollows, true);
}

QWidget* firstTabStop(QWidget* area) {
    if (!area) return nullptr;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(area) && !w->focusProxy())
            return w;
    return nullptr;
}

QWidget* firstControl(QWidget* area) {
    if (!area) return nullptr;
    QWidget* first = nullptr;
    QRect firstAt;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(area) || w->focusProxy())
            continue;
        const QRect at(readingPlace(w, area), w->size());
        // Earlier: it starts above the first so far and beside or above it, or
        // it stands in the first's row and to its left. Ties keep Tab's order.
        const bool sameRow = at.top() < firstAt.bottom() && firstAt.top() < at.bottom();
        if (!first || (sameRow ? at.left() < firstAt.left() : at.top() < firstAt.top())) {
            first = w;
            firstAt = at;
        }
    }
    return first;
}

FocusPlace::FocusPlace(QWidget* control)
    : m_control(control), m_name(control ? control->objectName() : QString()),
      m_label(control ? control->accessibleName() : QString()),
      m_kind(control ? control->metaObject() : nullptr), m_row(control),
      m_window(control ? control->window() : nullptr), m_shows(focusShows(control)) {
    for (QWidget* at = control ? control->parentWidget() : nullptr; at; at = at->parentWidget()) {
        m_holders << at;
        if (at->isWindow()) break;
    }
}

QWidget* FocusPlace::find(QWidget* within) const {
    QWidget* window = m_window;
    if (!window) return nullptr;
    const auto onShow = [window](const QWidget* w) {
        return w && w->window() == window && (w == window || w->isVisibleTo(window)) && window->isVisible();
    };
    // A holder the program parks the focus on while it makes its controls
    // anew takes none of its own: it is never the place to come back to.
    if (m_control && onShow(m_control) && m_control->isEnabled() && m_control->focusPolicy() != Qt::NoFocus)
        return m_control;
    if (within && onShow(within) && !m_name.isEmpty()) {
        QList<QWidget*> twins;
        for (QWidget* w : within->findChildren<QWidget*>(m_name))
            if (w->metaObject() == m_kind && onShow(w) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                if (w->accessibleName() == m_label) return w;
                twins << w;
            }
        // The one control of its kind and name, called otherwise now: what
        // it shows changed with the choice that made it anew.
        if (twins.size() == 1) return twins.front();
    }
    if (QWidget* inRow = m_row.find(window); inRow && (!within || within->isAncestorOf(inRow))) return inRow;
    for (const QPointer<QWidget>& holder : m_holders)
        if (onShow(holder))
            if (QWidget* first = firstControl(holder)) return first;
    return nullptr;
}

QColor focusColor(const QPalette& palette) {
    return pickRingColor(palette, {});
}

QColor focusColor(const QPalette& palette, const QList<QColor>& covered) {
    QHash<QRgb, int> counted;
    for (const QColor& c : covered)
        ++counted[Design::blended(c, palette.color(QPalette::Active, QPalette::Window)).rgb()];
    return pickRingColor(palette, std::move(counted));
}

void drawFocusRing(QPainter& p, const QRectF& rect, double radius, const QPalette& palette,
                   const QList<QColor>& covered) {
    strokeRing(p, rect, radius, focusColor(palette, covered));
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
