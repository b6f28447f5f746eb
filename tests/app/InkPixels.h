#pragma once

// How the text of a badge, pill, chip or tag reads on screen: the ink its
// maker says it draws with, measured against the pixels that really lie
// under the text in a picture of the window (the badge's fill as it lands
// on a card, a hero or a tinted panel), as the ring check reads the pixels a
// ring covers. A maker that picks its ink against a colour it guessed is
// caught here, whatever it recorded.

#include "app/CommonestColour.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace vitrel::test::inkpixels {

struct Reading {
    QColor ground;    // the commonest colour inside the badge: its fill as it shows
    QColor ink;       // the ink the maker says it draws with
    double ratio = 0; // of the ink on that ground
    // How far the strongest pixel of the text goes from the ground towards
    // the ink (1: all the way), and how far it lies off that way: text drawn
    // in that ink has pixels most of the way there, and on the way.
    double reach = 0;
    double off = 0;
};

// A widget's own class, also for one without a meta-object of its own.
inline QString kindOf(const QWidget* w) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromLatin1(name.get())
                               : QString::fromLatin1(w->metaObject()->className());
}

// Where `w` shows in `root`: its rectangle there, or empty when any part of
// it is cut by a widget it lies in (a scroll area's view, most often).
inline QRect shownIn(const QWidget* w, const QWidget* root) {
    const QRect own(w->mapTo(root, QPoint(0, 0)), w->size());
    QRect room = root->rect();
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        room &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return (own & room) == own ? own : QRect();
}

// The badge's text in `picture` (of the whole of `root`, at one pixel a
// point), inside the badge's rectangle less its edge (a border, the
// rounded ends). None when the badge is too small to read.
inline std::optional<Reading> read(const QImage& picture, const QRect& at, const QColor& ink) {
    const int inset = std::min(2, at.height() / 4);
    const QRect inner = at.adjusted(inset, inset, -inset, -inset) & picture.rect();
    if (inner.width() < 3 || inner.height() < 3) return std::nullopt;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // The fill: the commonest colour there.
    Reading out;
    out.ground = commonestColour(image, inner, [](QRgb) { return true; });
    out.ink = ink;
    out.ratio = kit::Design::contrast(ink, out.ground);
    // The text is drawn in that ink: its pixels lie on the way from the
    // ground to the ink as it lands there (antialiased edges part of the way).
    const QColor landed = kit::Design::blended(ink, out.ground);
    const double way[3] = {double(landed.red() - out.ground.red()),
                           double(landed.green() - out.ground.green()),
                           double(landed.blue() - out.ground.blue())};
    const double length = way[0] * way[0] + way[1] * way[1] + way[2] * way[2];
    if (length <= 0) return out;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const double d[3] = {double(qRed(row[x]) - out.ground.red()),
                                 double(qGreen(row[x]) - out.ground.green()),
                                 double(qBlue(row[x]) - out.ground.blue())};
            const double t = (d[0] * way[0] + d[1] * way[1] + d[2] * way[2]) / length;
            if (t <= out.reach) continue;
            out.reach = std::min(t, 1.0);
            out.off = std::sqrt(std::pow(d[0] - t * way[0], 2) + std::pow(d[1] - t * way[1], 2) +
                                std::pow(d[2] - t * way[2], 2));
        }
    }
    return out;
}

inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Every widget under `root` that draws text on a fill through the kit's
// readable ink, each read from a picture of `root` with the badge scrolled
// into view; `check` gets each with its reading (none: too small to read),
// and `picture` each picture taken.
inline void readAll(QWidget* root, const std::function<void(QWidget*, const std::optional<Reading>&)>& check,
                    const std::function<void(const QImage&)>& picture = {}) {
    settle();
    // Draws every scrolled column whole first, so that each badge records its ink.
    for (QScrollArea* area : root->findChildren<QScrollArea*>())
        if (area->isVisible() && area->widget()) area->widget()->grab();
    std::vector<QWidget*> left;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root) && kit::InkOnFill::of(w)) left.push_back(w);
    while (!left.empty()) {
        // The first one left scrolled into view; then all those that show whole.
        QWidget* first = left.front();
        for (QWidget* up = first->parentWidget(); up && up != root; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(first, 0, 0);
        settle();
        const QImage shot = root->grab().toImage();
        if (picture) picture(shot);
        std::vector<QWidget*> later;
        bool any = false;
        for (QWidget* w : left) {
            const QRect at = shownIn(w, root);
            if (at.isEmpty()) {
                later.push_back(w);
                continue;
            }
            any = true;
            check(w, read(shot, at, kit::InkOnFill::of(w)->ink));
        }
        if (!any) {
            // Out of reach of any scrolling: read as it is, cut or not.
            check(first, std::nullopt);
            later.erase(std::find(later.begin(), later.end(), first));
        }
        left = std::move(later);
    }
}

} // namespace vitrel::test::inkpixels
