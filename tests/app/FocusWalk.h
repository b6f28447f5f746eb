#pragma once

// One whole Tab cycle of a window, as a person walks it with the keyboard:
// at each stop the window's picture with the focus there is compared with
// the same window with no focus at all. A stop whose picture does not change,
// or changes only faintly (no mark reaching 3:1 against what it covers), or
// whose control lies outside what the window shows, is a problem, named by
// the control's object name, class and text.

#include "app/Whole.h"
#include "app/kit/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace vitrel::test {

namespace focuswalk {

inline void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline QString describe(const QWidget* w) {
    QString text = whole::textOf(w);
    if (text.isEmpty()) text = w->accessibleName();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return whole::nameOf(w) + (text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text.left(40)));
}

// Where the control is cut by the widgets around it (a scroll area's view,
// most often): empty when as much of it shows as its holders have room for.
inline QString outOfView(const QWidget* w, const QWidget* window) {
    const QRect own(w->mapTo(window, QPoint(0, 0)), w->size());
    QRect room = window->rect();
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        room &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    const QRect seen = own & room;
    const int slack = 1;
    if (seen.width() + slack >= std::min(own.width(), room.width()) &&
        seen.height() + slack >= std::min(own.height(), room.height()) && !seen.isEmpty())
        return {};
    return QStringLiteral("lies outside the view: %1x%2 of its %3x%4 at (%5,%6) shows")
        .arg(seen.width())
        .arg(seen.height())
        .arg(own.width())
        .arg(own.height())
        .arg(own.x())
        .arg(own.y());
}

struct Change {
    int pixels = 0; // pixels that differ at all
    int marked = 0; // pixels whose new colour has 3:1 against the old one
    double best = 1;
};

inline Change compare(const QImage& focused, const QImage& plain) {
    Change c;
    if (focused.size() != plain.size()) return {1, 1, 21};
    const QImage a = focused.convertToFormat(QImage::Format_RGB32);
    const QImage b = plain.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x]) continue;
            ++c.pixels;
            const double ratio = Design::contrast(QColor(ra[x]), QColor(rb[x]));
            c.best = std::max(c.best, ratio);
            if (ratio >= 3.0) ++c.marked;
        }
    }
    return c;
}

} // namespace focuswalk

struct FocusWalk {
    // The controls reached, in order, each as `describe` names it.
    QStringList stops;
    // One line per problem; empty when every stop shows itself.
    QStringList problems;
};

// Walks `window` (active, shown) from its first Tab stop round to it again,
// for at most `limit` stops. With `shots` set, the picture of each stop is
// saved there as <prefix>-<n>.png.
inline FocusWalk walkFocus(QWidget* window, const QString& shots = {}, const QString& prefix = {},
                           int limit = 150) {
    // A mark this many pixels strong is a ring, an edge or a fill, not a speck.
    constexpr int kMarked = 8;
    FocusWalk out;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    focuswalk::settle();
    if (QWidget* old = window->focusWidget()) old->clearFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    focuswalk::settle();
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != window) {
        out.problems << QStringLiteral("Tab reaches no control");
        return out;
    }
    QSet<QWidget*> seen;
    for (QWidget* at = first; at && out.stops.size() < limit;) {
        const QString name = focuswalk::describe(at);
        out.stops << name;
        seen.insert(at);
        if (const QString cut = focuswalk::outOfView(at, window); !cut.isEmpty())
            out.problems << name + QStringLiteral(": ") + cut;
        const QImage focused = window->grab().toImage();
        const QPointer<QWidget> held = at;
        at->clearFocus();
        focuswalk::settle();
        const QImage plain = window->grab().toImage();
        if (!held) {
            out.problems << name + QStringLiteral(": is gone once it loses the focus");
            break;
        }
        at->setFocus(Qt::TabFocusReason);
        focuswalk::settle();
        const focuswalk::Change change = focuswalk::compare(focused, plain);
        if (change.pixels == 0)
            out.problems << name + QStringLiteral(": shows nothing when it has the focus");
        else if (change.marked < kMarked)
            out.problems << name + QStringLiteral(": shows its focus too faintly (%1 pixels, best %2:1)")
                                       .arg(change.pixels)
                                       .arg(change.best, 0, 'f', 2);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            focused.save(QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(prefix).arg(out.stops.size())));
        }
        QTest::keyClick(at, Qt::Key_Tab);
        focuswalk::settle();
        QWidget* next = QApplication::focusWidget();
        if (!next || next->window() != window) {
            out.problems << name + QStringLiteral(": Tab leaves the window from here");
            break;
        }
        if (next == at) {
            out.problems << name + QStringLiteral(": keeps the Tab");
            break;
        }
        if (next == first) break;
        if (seen.contains(next)) {
            out.problems << focuswalk::describe(next) + QStringLiteral(": reached twice in one cycle");
            break;
        }
        at = next;
    }
    return out;
}

} // namespace vitrel::test
