#include "app/kit/ink/InkOnFill.h"

#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/Theme.h"

#include <QLabel>
#include <QObject>
#include <QPalette>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QVarLengthArray>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <span>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace vitrel::kit::InkOnFill {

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

// `widget` as the holder it is, if it is one. Asked for every widget a word
// lies on or over, on every paint: whether a class is a holder is worked out
// once for it (a dynamic cast that fails walks the whole class tree).
const Holder* asHolder(const QWidget* widget) {
    static std::unordered_map<const std::type_info*, bool> holders;
    const std::type_info* type = &typeid(*widget);
    auto it = holders.find(type);
    if (it == holders.end()) it = holders.emplace(type, dynamic_cast<const Holder*>(widget) != nullptr).first;
    return it->second ? dynamic_cast<const Holder*>(widget) : nullptr;
}

// A widget that paints a ground under what lies on or over it: a holder,
// or a widget that fills its background (a window does).
struct Ground {
    const QWidget* widget = nullptr;
    const Holder* holder = nullptr;

    explicit Ground(const QWidget* w) : widget(w), holder(asHolder(w)) {}
    // Whether it paints any: most widgets paint none, and are passed over
    // without a look at each point.
    bool paints() const { return holder || widget->autoFillBackground() || widget->isWindow(); }
    // What it paints at `at` (its own coordinates): what a holder says, or
    // the palette's colour. Invalid or clear where it paints none.
    QColor at(const QPointF& p) const {
        if (holder) return holder->groundAt(p);
        if (widget->autoFillBackground() || widget->isWindow())
            return widget->palette().color(widget->backgroundRole());
        return {};
    }
};

// The grounds met at one point on the way down, nearest first.
struct Reading {
    QPointF at;
    QVarLengthArray<QColor, 8> layers;
    bool done = false;

    // Takes what `ground` paints at `p`; done at an opaque one.
    void take(const Ground& ground, const QPointF& p) {
        const QColor c = ground.at(p);
        if (!c.isValid() || c.alpha() == 0) return;
        layers.push_back(c);
        done = c.alpha() == 255;
    }

    QColor shown(const QColor& fallback) const {
        QColor out = layers.empty() || layers.back().alpha() < 255 ? Design::blended(fallback, Qt::white)
                                                                   : layers.back();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            if (it->alpha() < 255) out = Design::blended(*it, out);
        return out;
    }
};

// The grounds from the widget down, up to the first opaque one, for every
// point of `points` in one walk (the holders and their places are the same),
// each into its place in `out`.
void walkDown(const QWidget* widget, std::span<const QPointF> points, bool withSelf, const QColor& fallback,
              std::span<QColor> out) {
    QVarLengthArray<Reading, 5> readings;
    for (const QPointF& p : points)
        readings.push_back(Reading{p, {}, false});
    qsizetype pending = readings.size();
    const auto settle = [&pending](Reading& r, const Ground& ground, const QPointF& p) {
        r.take(ground, p);
        if (r.done) --pending;
    };
    if (widget && withSelf)
        if (const Ground self(widget); self.paints())
            for (Reading& r : readings)
                settle(r, self, r.at);
    for (const QWidget* w = widget; w && pending > 0 && !w->isWindow();) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        const QPointF shift(w->pos());
        for (Reading& r : readings)
            r.at += shift;
        // What lies beneath `w` among its siblings, the nearest first: a
        // sibling earlier in the parent's children is drawn before it.
        const QObjectList& siblings = parent->children();
        // Most of them lie elsewhere: where one lies is asked first, what it
        // paints only of one under a point still open.
        for (qsizetype i = siblings.indexOf(w) - 1; i >= 0 && pending > 0; --i) {
            const QObject* child = siblings.at(i);
            if (!child->isWidgetType()) continue;
            const auto* below = static_cast<const QWidget*>(child);
            const QRect place = below->geometry();
            const auto under = [&place](const Reading& r) {
                return !r.done && place.contains(r.at.toPoint());
            };
            if (std::none_of(readings.begin(), readings.end(), under)) continue;
            if (below->isWindow() || !below->isVisibleTo(parent)) continue;
            const Ground ground(below);
            if (!ground.paints()) continue;
            const QPointF origin(below->pos());
            for (Reading& r : readings)
                if (under(r)) settle(r, ground, r.at - origin);
        }
        if (const Ground ground(parent); ground.paints())
            for (Reading& r : readings)
                if (!r.done) settle(r, ground, r.at);
        w = parent;
    }
    // Points on one flat ground met the same layers: laid over each other once.
    for (qsizetype i = 0; i < readings.size(); ++i) {
        qsizetype same = 0;
        while (same < i && readings[same].layers != readings[i].layers)
            ++same;
        out[size_t(i)] = same < i ? out[size_t(same)] : readings[i].shown(fallback);
    }
}

} // namespace

std::vector<QColor> groundsBeneath(const QWidget* widget, const std::vector<QPointF>& points, bool withSelf,
                                   const QColor& fallback) {
    std::vector<QColor> out(points.size());
    walkDown(widget, points, withSelf, fallback, out);
    return out;
}

QColor groundBeneath(const QWidget* widget, const QPointF& at, bool withSelf, const QColor& fallback) {
    QColor out;
    walkDown(widget, std::span(&at, 1), withSelf, fallback, std::span(&out, 1));
    return out;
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

} // namespace vitrel::kit::InkOnFill
