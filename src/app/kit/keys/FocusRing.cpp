#include "app/kit/keys/FocusRing.h"

#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace vitrel::kit {

namespace {

constexpr char kRadiusKey[] = "vitrelFocusRadius";
// How far the shared ring stands outside a control: 2 px of ring, 1 px apart,
// so it covers nothing of the control and moves nothing.
constexpr int kOutside = 3;
// The ring's width.
constexpr int kRing = 2;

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

// The theme's focus colour, or the shade of it that stands out on nearly all
// of `covered` (colour -> pixels) and on the window and the cards.
QColor pickRingColor(const QPalette& palette, QHash<QRgb, int> covered) {
    // The window and the cards count as a fair share of what any ring covers.
    int weight = 0;
    for (int n : std::as_const(covered))
        weight += n;
    const int grounds = std::max(1, weight / 10);
    covered[palette.color(QPalette::Active, QPalette::Window).rgb()] += grounds;
    covered[Design::card(palette).rgb()] += grounds;
    std::vector<ShadeGround> lies;
    lies.reserve(size_t(covered.size()));
    for (auto it = covered.cbegin(); it != covered.cend(); ++it)
        lies.push_back({QColor(it.key()), it.value()});
    return readableShade(Design::focus(palette), lies, ShadeNeed::ring);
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

QPointer<FocusFrame>& sharedRing() {
    static QPointer<FocusFrame> one;
    return one;
}

// The control that shows the focus, with the shared ring or its own.
QPointer<QWidget>& shownOn() {
    static QPointer<QWidget> one;
    return one;
}

} // namespace

void setFocusRadius(QWidget* control, double radius) {
    control->setProperty(kRadiusKey, radius);
}

bool focusShows(const QWidget* control) {
    return control && shownOn() == control && control->hasFocus();
}

void setFocusShownOn(QWidget* control) {
    shownOn() = control;
}

QWidget* focusShownOn() {
    return shownOn();
}

void ringAround(QWidget* control) {
    // Owned by the window it stands in (deleted with it), made again when needed.
    if (!control) {
        if (sharedRing()) sharedRing()->follow(nullptr);
        return;
    }
    if (!sharedRing()) sharedRing() = new FocusFrame;
    sharedRing()->follow(control);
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
