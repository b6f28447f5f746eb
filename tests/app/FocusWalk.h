#pragma once

// One whole Tab cycle of a window, as a person walks it with the keyboard:
// at each stop the window's picture with the focus there is compared with
// the same window with no focus at all. A stop whose picture does not change,
// or whose ring stands 3:1 against what it replaces along too little of its
// length, or is not whole around its control and clear of it (see
// `ringShape`), or whose control lies outside what the window shows, or that a
// screen reader names with nothing or with the name of another stop (or a
// value control it names by its value, or whose choice or label it cannot
// reach over the desktop's bus), or
// where a reader stops on a holder too or reads one name twice, or that Tab
// reaches out of the reading order, is a problem, named by the control's
// object name, class and text.

#include "app/Whole.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/widgets/Stepper.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <utility>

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

// ---- Reading order ----
//
// Tab follows the reading order: top to bottom, and in a row left to right,
// as the screen is built out of blocks. Two stops one after the other are
// told apart by their nearest common holder (a widget, or a layout within
// one: a row, a column, a grid): the blocks of it that hold each of them
// (its children, or a stop itself) are laid out side by side, and the later
// block must come after the earlier one:
// - blocks whose heights overlap (more than a hair) stand in one row, and
//   the later one starts at or right of where the earlier one ends (or,
//   laid over one another, starts lower, or as high and no further left);
// - else the later one lies below the earlier one.
// So the sidebar is read whole before the page beside it, a column whole
// before the column to its right, a grid row by row, a fixed bar before the
// scrolling page under it, the page before the buttons fixed under it.
// Blocks are compared where their holder lays them out, inside the content
// a scroll area scrolls, so how far it is scrolled changes nothing. A stop
// that holds the other (a card that takes the focus and a button in it)
// is in order either way.

// A block of the screen: a widget, or a layout arranging some of a widget's
// children. Its place is in the coordinates of the widget it lies in.
struct Block {
    const QObject* object = nullptr;
    QRect rect;
};

// The layouts inside `layout` from it down to the one that holds `w`,
// appended to `path`; false when none of them holds it.
inline bool layoutsHolding(QLayout* layout, const QWidget* w, QList<Block>& path) {
    path << Block{layout, layout->geometry()};
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (item->widget() == w) return true;
        if (QLayout* inner = item->layout(); inner && layoutsHolding(inner, w, path)) return true;
    }
    path.removeLast();
    return false;
}

// The blocks from just under `window` down to `w` itself.
inline QList<Block> blocksDownTo(const QWidget* w, const QWidget* window) {
    QList<QList<Block>> up;
    for (const QWidget* at = w; at && at != window; at = at->parentWidget()) {
        QList<Block> step;
        if (QWidget* parent = at->parentWidget(); parent && parent->layout())
            layoutsHolding(parent->layout(), at, step);
        step << Block{at, at->geometry()};
        up.prepend(step);
    }
    QList<Block> down;
    for (const QList<Block>& step : up)
        down << step;
    return down;
}

inline QString blockName(const Block& b) {
    if (const auto* w = qobject_cast<const QWidget*>(b.object)) return whole::nameOf(w);
    const auto* l = qobject_cast<const QLayout*>(b.object);
    const QString layout = b.object->objectName().isEmpty()
                               ? QString::fromLatin1(b.object->metaObject()->className())
                               : b.object->objectName();
    return layout +
           (l && l->parentWidget() ? QStringLiteral(" in ") + whole::nameOf(l->parentWidget()) : QString());
}

inline QString placeOf(const QRect& r) {
    return QStringLiteral("%1x%2 at (%3,%4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Empty when `next` may follow `before` in the reading order; else why not.
inline QString outOfReadingOrder(const QWidget* before, const QWidget* next, const QWidget* window) {
    const QList<Block> a = blocksDownTo(before, window);
    const QList<Block> b = blocksDownTo(next, window);
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i].object == b[i].object)
        ++i;
    if (i == a.size() || i == b.size()) return {}; // one holds the other
    const QRect was = a[i].rect;
    const QRect is = b[i].rect;
    // A hair: a row's items may touch or overlap by the width of a line.
    constexpr int hair = 2;
    const int sharedHeight =
        std::min(was.y() + was.height(), is.y() + is.height()) - std::max(was.y(), is.y());
    const int sharedWidth = std::min(was.x() + was.width(), is.x() + is.width()) - std::max(was.x(), is.x());
    QString wrong;
    if (sharedHeight <= hair) {
        if (is.y() < was.y()) wrong = QStringLiteral("lies above");
    } else if (sharedWidth <= hair) {
        if (is.x() < was.x()) wrong = QStringLiteral("lies left of");
    } else if (is.y() < was.y() - hair || (std::abs(is.y() - was.y()) <= hair && is.x() < was.x() - hair)) {
        wrong = QStringLiteral("is laid over and before");
    }
    if (wrong.isEmpty()) return {};
    return QStringLiteral("Tab comes to it from %1, but it %2 that (%3, %4, against %5, %6)")
        .arg(describe(before), wrong, blockName(b[i]), placeOf(is), blockName(a[i]), placeOf(was));
}

// The name a screen reader reads for `w`.
inline QString spokenName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name).simplified() : QString();
}

// Where a reader reads a value control by its value, not by what it sets:
// a picker called by one of its choices (Qt's own picker on Linux takes its
// current one for its name), or a spin box, date field or stepper called by
// the value it shows. Empty when its name is none of them.
inline QString namedByValue(QWidget* w, const QString& spoken) {
    QStringList values;
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < box->count(); ++i)
            values << box->itemText(i);
        values << box->placeholderText();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        values << spin->text();
    } else if (auto* button = qobject_cast<QToolButton*>(w); button && button->menu()) {
        // A section's heading is no choice: it may well say what the menu sets.
        for (const QAction* choice : button->menu()->actions())
            if (!choice->isSeparator()) values << choice->text();
    }
    // What a value control (the kit's stepper too) says its value is; a list
    // says its name there.
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w))
        if (const QAccessible::Role role = face->role();
            role == QAccessible::ComboBox || role == QAccessible::SpinBox || role == QAccessible::Slider ||
            role == QAccessible::Dial || role == QAccessible::ButtonMenu)
            values << face->text(QAccessible::Value);
    for (QString value : std::as_const(values))
        if (value = value.remove(QLatin1Char('&')).simplified(); !value.isEmpty() && value == spoken)
            return QStringLiteral("a screen reader calls it by its value \"%1\", not by what it sets").arg(value);
    return {};
}

// What a value control shows as its choice, as a person reads it; null for
// any other control.
inline QString shownChoice(QWidget* w) {
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        if (box->isEditable()) return box->lineEdit()->text();
        return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->text();
    if (auto* stepper = qobject_cast<kit::Stepper*>(w)) return stepper->text();
    if (kit::picksByMenu(w)) return qobject_cast<QToolButton*>(w)->text().remove(QLatin1Char('&'));
    return QString();
}

// The text a reader gets over the desktop's bus: the bridge carries the text
// interface's text, never the value text.
inline QString busText(QAccessibleInterface* face) {
    QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QString();
}

// Where a value control keeps from a reader on the desktop's bus the choice
// it shows (its text there says another, or nothing), or the label beside it
// that says what it sets (no labelled-by relation leads there).
inline QStringList unheardOnTheBus(QWidget* w) {
    QStringList out;
    const QString shown = shownChoice(w);
    if (shown.isNull()) return out;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face) return out;
    if (const QString heard = busText(face); heard.simplified() != shown.simplified())
        out << QStringLiteral("a reader on the desktop's bus hears \"%1\" for its choice, not \"%2\"")
                   .arg(heard, shown);
    const QString name = face->text(QAccessible::Name).simplified();
    QStringList labelledBy;
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        if (label) labelledBy << label->text(QAccessible::Name).simplified();
    // Beside it, or beside the holder it stands alone in (one that keeps it at its width).
    const auto alone = [](const QWidget* holder, const QWidget* child) {
        for (const QWidget* other : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != child && !other->isWindow()) return false;
        return true;
    };
    bool found = false;
    for (const QWidget* at = w; !found && !name.isEmpty() && !labelledBy.contains(name) && at->parentWidget();
         at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        for (const QLabel* beside : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (beside->isVisible() && beside->text().simplified() == name) {
                out << QStringLiteral("the label \"%1\" beside it is no label of it for a reader").arg(name);
                found = true;
                break;
            }
        if (parent->isWindow() || !alone(parent, at)) break;
    }
    return out;
}

// What a reader reads besides the stop as it lands there: a holder of the
// stop that also says it has the focus (a stop of its own, and most often a
// silent one), and the stop's focused part (a tab bar's current tab) read
// under the stop's own name, so that one name is read twice.
inline QStringList readAround(QWidget* w, const QWidget* window) {
    QStringList out;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(p);
            face && face->state().focused)
            out << describe(p) + QStringLiteral(" holds it and takes the focus with it");
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w))
        if (QAccessibleInterface* part = face->focusChild(); part && part != face) {
            const QString own = face->text(QAccessible::Name).simplified();
            if (!own.isEmpty() && part->text(QAccessible::Name).simplified() == own)
                out << QStringLiteral("\"%1\" is read twice, for it and for its focused part").arg(own);
        }
    return out;
}

struct Change {
    int pixels = 0; // pixels that differ at all
    int ring = 0;   // of them, the ring's: its colour, laid on whole
    int marked = 0; // of the ring's, those with 3:1 against what they replace
    QRgb color = 0; // the ring's colour
    double share() const { return ring ? double(marked) / ring : 0; }
};

// The pixels that tell the focused picture from the plain one; those of the
// ring are the ones in its colour (the commonest of `candidates`' new colours,
// the soft edges left out), each measured against what it replaced.
// `candidates` holds where the ring may lie: where the shared ring draws, or
// around the control for one that draws its own.
inline Change compare(const QImage& focused, const QImage& plain,
                      const std::function<bool(int, int)>& candidate) {
    Change c;
    if (focused.size() != plain.size()) return {1, 1, 1, 0};
    const QImage a = focused.convertToFormat(QImage::Format_RGB32);
    const QImage b = plain.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> colours;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x]) continue;
            ++c.pixels;
            if (candidate(x, y)) ++colours[ra[x]];
        }
    }
    int most = 0;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            c.color = it.key();
        }
    if (!most) return c;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x] || ra[x] != c.color || !candidate(x, y)) continue;
            ++c.ring;
            if (kit::Design::contrast(QColor(ra[x]), QColor(rb[x])) >= 3.0) ++c.marked;
        }
    }
    return c;
}

// The kit's shared ring in `window`, where it shows.
inline QWidget* sharedRing(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("keyboardFocusFrame")))
        if (w->isVisibleTo(window)) return w;
    return nullptr;
}

} // namespace focuswalk

// ---- The ring's shape: whole, clear of what it rings, and one ----

namespace focuswalk {

// How far `f` (the focused picture's pixel) has moved from `p` (the plain
// one's) towards the ring's colour: 0 where nothing changed, 1 where the ring
// lies whole, between on its soft edges.
inline double towardsRing(QRgb f, QRgb p, QRgb ring) {
    if (f == p) return 0;
    const double dr = qRed(ring) - qRed(p);
    const double dg = qGreen(ring) - qGreen(p);
    const double db = qBlue(ring) - qBlue(p);
    const double length = dr * dr + dg * dg + db * db;
    if (length < 1) return 1;
    const double t =
        ((qRed(f) - qRed(p)) * dr + (qGreen(f) - qGreen(p)) * dg + (qBlue(f) - qBlue(p)) * db) / length;
    return std::clamp(t, 0.0, 1.0);
}

// What is wrong with the ring's shape, or nothing. Whole: a ray from its
// middle to any side meets it, save where its control reaches past what the
// view shows (a control taller than the view). Clear of what it rings: on its
// straight sides a ring outside its control leaves a pixel between it and
// the control's edge, and a ring inside its control (on its own edge, or
// around a part of it) has next to it, inside, a pixel that stands apart from
// it. One: just inside it nothing takes the ring's colour with the focus (a
// border that turns the focus colour under the ring). `candidate` as for
// `compare`.
inline QString ringShape(const QImage& focusedImage, const QImage& plainImage,
                         const std::function<bool(int, int)>& candidate, QRgb color, const QWidget* at,
                         const QWidget* window) {
    if (focusedImage.size() != plainImage.size()) return {};
    const QImage a = focusedImage.convertToFormat(QImage::Format_RGB32);
    const QImage b = plainImage.convertToFormat(QImage::Format_RGB32);
    const QRect image = a.rect();
    const auto alpha = [&](QPoint p) {
        if (!image.contains(p) || !candidate(p.x(), p.y())) return 0.0;
        return towardsRing(a.pixel(p), b.pixel(p), color);
    };
    // Every ring of the kit lies within a few pixels of its control.
    const QRect control(at->mapTo(window, QPoint(0, 0)), at->size());
    const QRect near = control.adjusted(-8, -8, 8, 8) & image;
    QRect box;
    for (int y = near.top(); y <= near.bottom(); ++y)
        for (int x = near.left(); x <= near.right(); ++x)
            if (alpha({x, y}) >= 0.5) box |= QRect(x, y, 1, 1);
    if (box.isEmpty()) return {};
    QRect room = window->rect();
    for (const QWidget* p = at->parentWidget(); p && p != window; p = p->parentWidget())
        room &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    const QColor ring(color);
    QStringList problems;
    // What the control paints of itself, on nothing: a pixel it covers more
    // than half (a soft edge of a round control less is the ring's 1 px gap).
    QImage own(at->size(), QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    const_cast<QWidget*>(at)->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto paints = [&](QPoint p) {
        const QPoint in = p - control.topLeft();
        return own.rect().contains(in) && qAlpha(own.pixel(in)) > 128;
    };

    // Whole.
    constexpr int kRays = 180;
    int missed = 0;
    const QPointF middle = QRectF(box).center();
    for (int r = 0; r < kRays; ++r) {
        const double angle = 2 * std::numbers::pi * r / kRays;
        const QPointF step(std::cos(angle) * 0.5, std::sin(angle) * 0.5);
        QPoint last = middle.toPoint();
        bool met = false;
        for (QPointF q = middle; box.contains(q.toPoint()); q += step) {
            last = q.toPoint();
            if (alpha(last) >= 0.35) {
                met = true;
                break;
            }
        }
        const bool beyondView = (control.top() < room.top() && last.y() <= room.top() + 3) ||
                                (control.bottom() > room.bottom() && last.y() >= room.bottom() - 3) ||
                                (control.left() < room.left() && last.x() <= room.left() + 3) ||
                                (control.right() > room.right() && last.x() >= room.right() - 3);
        if (!met && !beyondView) ++missed;
    }
    if (missed > 2)
        problems << QStringLiteral("its ring is not whole (%1% of the way round is missing)")
                        .arg(qRound(100.0 * missed / kRays));

    // Clear, and one, along the straight middles of its sides.
    struct Side {
        const char* name;
        bool outside; // the ring stands outside its control on this side
        QPoint start; // the side's first pixel, on the ring's outer edge
        QPoint along; // one step along the side
        QPoint in;    // one step inwards
        int length;
    };
    const Side sides[] = {
        {"top", box.top() < control.top(), box.topLeft(), {1, 0}, {0, 1}, box.width()},
        {"bottom", box.bottom() > control.bottom(), box.bottomLeft(), {1, 0}, {0, -1}, box.width()},
        {"left", box.left() < control.left(), box.topLeft(), {0, 1}, {1, 0}, box.height()},
        {"right", box.right() > control.right(), box.topRight(), {0, 1}, {-1, 0}, box.height()},
    };
    // Clear of its control: a ring stands outside it all round, as the kit's
    // does, or rings a part of it, well inside its edge. A ring on the
    // control's own outline leaves no room between them; one outside on some
    // sides and inside on another is cut by what holds it (save where the
    // control itself reaches past what the view shows).
    const int insets[] = {box.top() - control.top(), control.bottom() - box.bottom(),
                          box.left() - control.left(), control.right() - box.right()};
    // A scrolling pane that reaches the window's edge (a transcript) has no
    // room beyond it: its ring may come inside it there.
    const bool pane = qobject_cast<const QAbstractScrollArea*>(at) != nullptr;
    const QRect frame = window->rect();
    const bool beyond[] = {control.top() < room.top() || (pane && control.top() <= frame.top()),
                           control.bottom() > room.bottom() || (pane && control.bottom() >= frame.bottom()),
                           control.left() < room.left() || (pane && control.left() <= frame.left()),
                           control.right() > room.right() || (pane && control.right() >= frame.right())};
    int onEdge = 0;
    int outside = 0;
    for (const int inset : insets) {
        onEdge += inset >= 0 && inset <= 1;
        outside += inset < 0;
    }
    if (onEdge == 4) {
        problems << QStringLiteral("its ring lies on its own edge, with no room between them");
    } else if (outside > 0) {
        for (int i = 0; i < 4; ++i)
            if (insets[i] >= 0 && !beyond[i])
                problems << QStringLiteral("its ring comes inside it at the %1 (cut by what holds it)")
                                .arg(QLatin1String(sides[i].name));
    }
    int found = 0;
    int doubled = 0;
    for (const Side& side : sides) {
        const int corner = std::min(14, side.length / 4);
        int touching = 0;
        int straightRows = 0;
        for (int k = corner; k < side.length - corner; ++k) {
            const QPoint edge = side.start + side.along * k;
            int depth = 0;
            while (depth <= 3 && alpha(edge + side.in * depth) < 0.5)
                ++depth;
            if (depth > 3) continue;
            ++found;
            // Where a round ring curves away from the side, its gap runs aslant.
            const bool straight = depth == 0;
            straightRows += straight;
            // Through the ring and its soft inner edge to the first pixel it leaves alone.
            while (depth < 12 && alpha(edge + side.in * depth) >= 0.15)
                ++depth;
            const QPoint gap = edge + side.in * depth;
            if (!image.contains(gap)) continue;
            // Outside its control, what lies in the gap is the holder's (or a
            // neighbour's): it only must not be the control's own edge (what
            // it paints: a rounded control leaves its rectangle's corners).
            if (side.outside ? straight && paints(gap)
                             : kit::Design::contrast(QColor(a.pixel(gap)), ring) < 1.5)
                ++touching;
            // Just inside the gap: what turned the ring's colour with the focus.
            for (int more = 1; more <= 3; ++more) {
                const QPoint q = gap + side.in * more;
                if (!image.contains(q)) break;
                const QRgb f = a.pixel(q);
                const QRgb p = b.pixel(q);
                if (f != p && kit::Design::contrast(QColor(f), ring) < 1.2 &&
                    kit::Design::contrast(QColor(p), ring) >= 1.2) {
                    ++doubled;
                    break;
                }
            }
        }
        // Along most of it: a round ring's soft apex grazes its control's
        // (a capsule's end, 1 px clear, reads as touching on a few rows
        // either way, as its two soft edges fall on pixels).
        if (touching > 2 && (!side.outside || touching > straightRows * 3 / 4))
            problems << QStringLiteral("its ring touches what it rings at the %1 (%2 px)")
                            .arg(QLatin1String(side.name))
                            .arg(touching);
    }
    if (found > 0 && doubled > found / 2)
        problems << QStringLiteral("draws a second ring inside its ring (along %1% of it)")
                        .arg(qRound(100.0 * doubled / found));
    return problems.join(QStringLiteral("; "));
}

// A mark of the focus besides the ring: the control's own outline, just
// inside it, changes all round with the focus (a field's frame turning the
// highlight, a box drawn round a button's text or a check box's label), or
// nothing, or what. A text cursor, a selection or a date's part lit up
// change the inside of a control, never all four of its sides. `candidate`
// and `color` as for `ringShape`; the ring's own pixels are left out.
inline QString secondMark(const QImage& focusedImage, const QImage& plainImage,
                          const std::function<bool(int, int)>& candidate, QRgb color, const QWidget* at,
                          const QWidget* window) {
    if (focusedImage.size() != plainImage.size()) return {};
    const QImage a = focusedImage.convertToFormat(QImage::Format_RGB32);
    const QImage b = plainImage.convertToFormat(QImage::Format_RGB32);
    const QRect control = QRect(at->mapTo(window, QPoint(0, 0)), at->size()) & a.rect();
    if (control.width() < 8 || control.height() < 8) return {};
    const auto marked = [&](QPoint p) {
        const QRgb f = a.pixel(p);
        const QRgb was = b.pixel(p);
        if (f == was) return false;
        return !(candidate(p.x(), p.y()) && towardsRing(f, was, color) >= 0.15);
    };
    // How deep inside the outline a style draws its mark.
    constexpr int depth = 4;
    struct Side {
        const char* name;
        QPoint start;
        QPoint along;
        QPoint in;
        int length;
    };
    const Side sides[] = {
        {"top", control.topLeft(), {1, 0}, {0, 1}, control.width()},
        {"bottom", control.bottomLeft(), {1, 0}, {0, -1}, control.width()},
        {"left", control.topLeft(), {0, 1}, {1, 0}, control.height()},
        {"right", control.topRight(), {0, 1}, {-1, 0}, control.height()},
    };
    QStringList shares;
    int all = 0;
    for (const Side& side : sides) {
        const int corner = std::min(8, side.length / 4);
        int lines = 0;
        int hit = 0;
        for (int k = corner; k < side.length - corner; ++k) {
            ++lines;
            for (int d = 0; d < depth; ++d)
                if (marked(side.start + side.along * k + side.in * d)) {
                    ++hit;
                    break;
                }
        }
        const double share = lines ? double(hit) / lines : 0;
        shares << QStringLiteral("%1 %2%").arg(QLatin1String(side.name)).arg(qRound(share * 100));
        all += share >= 0.5;
    }
    if (all < 4) return {};
    return QStringLiteral("shows a second mark of the focus inside its ring (its own outline changes: %1)")
        .arg(shares.join(QStringLiteral(", ")));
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
    // The share of a ring that must stand 3:1 against what it covers: nearly
    // all of it, a stray pixel where it crosses a line of the same shade aside.
    constexpr double kStandsOut = 0.9;
    FocusWalk out;
    // The stops by what a screen reader calls them.
    QMap<QString, QStringList> named;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    focuswalk::settle();
    // Tab from where the screen put the focus as it opened, before any key:
    // the ring shows, also where Tab moves within that control (a date's
    // day, month and year) or stays on it (a window of one stop).
    if (QWidget* opened = window->focusWidget()) {
        QTest::keyClick(opened, Qt::Key_Tab);
        focuswalk::settle();
        if (QWidget* now = QApplication::focusWidget(); now && now->window() == window && !kit::focusShows(now))
            out.problems << focuswalk::describe(now) +
                                (now == opened ? QStringLiteral(": Tab from it, where the window put the focus, "
                                                                "stays in it and shows no ring")
                                               : QStringLiteral(": Tab to it shows no ring"));
    }
    if (QWidget* old = window->focusWidget()) old->clearFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    focuswalk::settle();
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != window) {
        out.problems << QStringLiteral("Tab reaches no control");
        return out;
    }
    QSet<QWidget*> seen;
    QPointer<QWidget> before; // the stop Tab came from
    for (QWidget* at = first; at && out.stops.size() < limit;) {
        const QString name = focuswalk::describe(at);
        out.stops << name;
        seen.insert(at);
        if (before)
            if (const QString order = focuswalk::outOfReadingOrder(before, at, window); !order.isEmpty())
                out.problems << name + QStringLiteral(": ") + order;
        before = at;
        if (const QString cut = focuswalk::outOfView(at, window); !cut.isEmpty())
            out.problems << name + QStringLiteral(": ") + cut;
        if (const QString spoken = focuswalk::spokenName(at); spoken.isEmpty())
            out.problems << name + QStringLiteral(": has no name a screen reader can read");
        else
            named[spoken] << name;
        if (const QString byValue = focuswalk::namedByValue(at, focuswalk::spokenName(at)); !byValue.isEmpty())
            out.problems << name + QStringLiteral(": ") + byValue;
        for (const QString& unheard : focuswalk::unheardOnTheBus(at))
            out.problems << name + QStringLiteral(": ") + unheard;
        for (const QString& around : focuswalk::readAround(at, window))
            out.problems << name + QStringLiteral(": ") + around;
        const QImage focused = window->grab().toImage();
        // Where the shared ring draws: what it adds to the picture without it.
        QImage bare;
        if (QWidget* ring = focuswalk::sharedRing(window)) {
            ring->hide();
            bare = window->grab().toImage();
            ring->show();
        }
        const QRect around = QRect(at->mapTo(window, QPoint(0, 0)), at->size()).adjusted(-4, -4, 4, 4);
        const QImage bareRgb = bare.convertToFormat(QImage::Format_RGB32);
        const QImage focusedRgb = focused.convertToFormat(QImage::Format_RGB32);
        const std::function<bool(int, int)> candidate = [&](int x, int y) {
            if (bare.isNull()) return around.contains(x, y);
            return bareRgb.pixel(x, y) != focusedRgb.pixel(x, y);
        };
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
        const focuswalk::Change change = focuswalk::compare(focused, plain, candidate);
        if (change.pixels == 0)
            out.problems << name + QStringLiteral(": shows nothing when it has the focus");
        else if (change.share() < kStandsOut)
            out.problems << name + QStringLiteral(": its ring (%1) stands 3:1 against what it covers along "
                                                  "%2% of its %3 pixels")
                                       .arg(QColor(change.color).name())
                                       .arg(qRound(change.share() * 100))
                                       .arg(change.ring);
        if (change.pixels > 0)
            if (const QString shape =
                    focuswalk::ringShape(focused, plain, candidate, change.color, at, window);
                !shape.isEmpty())
                out.problems << name + QStringLiteral(": ") + shape;
        if (change.pixels > 0)
            if (const QString mark = focuswalk::secondMark(focused, plain, candidate, change.color, at, window);
                !mark.isEmpty())
                out.problems << name + QStringLiteral(": ") + mark;
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            focused.save(QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(prefix).arg(out.stops.size())));
        }
        QTest::keyClick(at, Qt::Key_Tab);
        focuswalk::settle();
        // A date field's Tab goes through its day, month and year first.
        for (int part = 0; part < 4 && QApplication::focusWidget() == at && qobject_cast<QDateTimeEdit*>(at);
             ++part) {
            QTest::keyClick(at, Qt::Key_Tab);
            focuswalk::settle();
        }
        QWidget* next = QApplication::focusWidget();
        if (!next || next->window() != window) {
            out.problems << name + QStringLiteral(": Tab leaves the window from here");
            break;
        }
        // Round to the first stop: the cycle is whole (a window of one stop
        // keeps it).
        if (next == first) break;
        if (next == at) {
            out.problems << name + QStringLiteral(": keeps the Tab");
            break;
        }
        if (seen.contains(next)) {
            out.problems << focuswalk::describe(next) + QStringLiteral(": reached twice in one cycle");
            break;
        }
        at = next;
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        if (it.value().size() > 1)
            out.problems << QStringLiteral("%1 stops are all called \"%2\": %3")
                                .arg(it.value().size())
                                .arg(it.key(), it.value().join(QStringLiteral(", ")));
    return out;
}

} // namespace vitrel::test
