#include "app/kit/ink/InkOnFill.h"

#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/Theme.h"

#include <QLabel>
#include <QObject>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace vitrel::InkOnFill {

namespace {
constexpr const char* kInk = "inkOnFillInk";
constexpr const char* kFill = "inkOnFillFill";
} // namespace

QColor colorAt(const QLinearGradient& gradient, const QPointF& at) {
    const QGradientStops stops = gradient.stops();
    if (stops.isEmpty()) return {};
    const QPointF axis = gradient.finalStop() - gradient.start();
    const double length = QPointF::dotProduct(axis, axis);
    const double t =
        length > 0 ? std::clamp(QPointF::dotProduct(at - gradient.start(), axis) / length, 0.0, 1.0) : 0.0;
    if (t <= stops.front().first) return stops.front().second;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const auto& [to, high] = stops[i];
        if (t > to) continue;
        const auto& [from, low] = stops[i - 1];
        const double f = to > from ? (t - from) / (to - from) : 1.0;
        auto mix = [f](double a, double b) { return float(a + (b - a) * f); };
        return QColor::fromRgbF(mix(low.redF(), high.redF()), mix(low.greenF(), high.greenF()),
                                mix(low.blueF(), high.blueF()), mix(low.alphaF(), high.alphaF()));
    }
    return stops.back().second;
}

namespace {

// The ground `holder` paints at `at` (its own coordinates): what a holder
// says, or the palette's colour of a widget that fills its background (a
// window does). Invalid or clear for one that paints none.
QColor ownGround(const QWidget* holder, const QPointF& at) {
    if (const auto* ground = dynamic_cast<const Holder*>(holder)) return ground->groundAt(at);
    if (holder->autoFillBackground() || holder->isWindow())
        return holder->palette().color(holder->backgroundRole());
    return {};
}

} // namespace

QColor groundBeneath(const QWidget* widget, const QPointF& at, bool withSelf, const QColor& fallback) {
    // The grounds from the widget down, up to the first opaque one.
    std::vector<QColor> layers;
    const auto take = [&layers](const QWidget* holder, const QPointF& p) {
        const QColor c = ownGround(holder, p);
        if (!c.isValid() || c.alpha() == 0) return false;
        layers.push_back(c);
        return c.alpha() == 255;
    };
    bool done = widget && withSelf && take(widget, at);
    QPointF p = at;
    for (const QWidget* w = widget; w && !done && !w->isWindow();) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        p += QPointF(w->pos());
        // What lies beneath `w` among its siblings, the nearest first: a
        // sibling earlier in the parent's children is drawn before it.
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(w) - 1; i >= 0 && !done; --i) {
            const auto* below = qobject_cast<const QWidget*>(siblings.at(i));
            if (!below || below->isWindow() || !below->isVisibleTo(parent) ||
                !below->geometry().contains(p.toPoint()))
                continue;
            done = take(below, p - QPointF(below->pos()));
        }
        if (!done) done = take(parent, p);
        w = parent;
    }
    QColor shown =
        layers.empty() || layers.back().alpha() < 255 ? Design::blended(fallback, Qt::white) : layers.back();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (it->alpha() < 255) shown = Design::blended(*it, shown);
    return shown;
}

QColor groundUnder(const QWidget* widget, const QColor& fallback) {
    return groundBeneath(widget, widget ? QRectF(widget->rect()).center() : QPointF(), false, fallback);
}

QColor mark(QWidget* badge, const QColor& ink, const QColor& fill, const QColor& fallback) {
    const QColor under = fill.alpha() == 255 ? fill : Design::blended(fill, groundUnder(badge, fallback));
    const QColor shown = kit::readableShade(ink, under, kit::ShadeNeed::badge);
    if (badge) {
        badge->setProperty(kInk, shown);
        badge->setProperty(kFill, under);
    }
    return shown;
}

void markLabel(QLabel* badge, const QColor& ink, const QColor& fill, const QColor& fallback) {
    if (!badge) return;
    const QColor shown = mark(badge, ink, fill, fallback);
    if (badge->palette().color(QPalette::Active, QPalette::WindowText) == shown &&
        badge->palette().color(QPalette::Inactive, QPalette::WindowText) == shown)
        return;
    QPalette pal = badge->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::WindowText, shown);
    badge->setPalette(pal);
}

std::optional<Pair> of(const QWidget* widget) {
    if (!widget) return std::nullopt;
    const QVariant ink = widget->property(kInk);
    const QVariant fill = widget->property(kFill);
    if (!ink.isValid() || !fill.isValid()) return std::nullopt;
    return Pair{ink.value<QColor>(), fill.value<QColor>()};
}

} // namespace vitrel::InkOnFill
