#pragma once

// Whether a window shows every text it holds whole: each label's and button's
// text fits the widget it is in, and the widget lies inside what shows of its
// parents, or inside a scrolled area the person can scroll to it.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

namespace vitrel::test {

namespace whole {

inline QString nameOf(const QWidget* w) {
    QString out;
    for (const QWidget* at = w; at && !at->isWindow(); at = at->parentWidget())
        if (!at->objectName().isEmpty()) {
            out = at->objectName() + (out.isEmpty() ? QString() : QStringLiteral("/") + out);
            if (out.count(QLatin1Char('/')) >= 2) break;
        }
    return QStringLiteral("%1 [%2]").arg(out, QString::fromLatin1(w->metaObject()->className()));
}

inline QString textOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

// A text too big for its widget: what is missing, or empty.
inline QString textCut(const QWidget* w) {
    const int slack = 1;
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty()) return {};
        const QRect inside = l->contentsRect();
        if (l->wordWrap()) {
            const int needed = l->heightForWidth(l->width());
            if (needed > l->height() + slack)
                return QStringLiteral("needs %1 high, has %2").arg(needed).arg(l->height());
            return {};
        }
        // The text it shows (an elided one ends in "…"), with the label's margins.
        const QMargins m = l->contentsMargins();
        const QSize hint =
            l->textFormat() == Qt::PlainText ||
                    (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()))
                ? l->fontMetrics().size(0, l->text()) +
                      QSize(m.left() + m.right() + 2 * l->indent() * (l->indent() > 0), m.top() + m.bottom())
                : l->sizeHint();
        if (hint.width() > l->width() + slack || hint.height() > l->height() + slack)
            return QStringLiteral("needs %1x%2, has %3x%4 (inside %5x%6)")
                .arg(hint.width())
                .arg(hint.height())
                .arg(l->width())
                .arg(l->height())
                .arg(inside.width())
                .arg(inside.height());
        return {};
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return {};
        // A tool button that shows its icon alone keeps its text for a tooltip.
        if (auto* tool = qobject_cast<const QToolButton*>(b);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        // The text and the icon beside it.
        int needed = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
        if (!b->icon().isNull()) needed += b->iconSize().width() + 2;
        if (needed > b->width() + slack)
            return QStringLiteral("needs %1 wide, has %2").arg(needed).arg(b->width());
        if (b->fontMetrics().height() > b->height() + slack)
            return QStringLiteral("needs %1 high, has %2").arg(b->fontMetrics().height()).arg(b->height());
        return {};
    }
    return {};
}

// The scroll area whose viewport `w` is, if any.
inline const QAbstractScrollArea* scrollAreaOfViewport(const QWidget* w) {
    if (!w) return nullptr;
    auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w ? area : nullptr;
}

// Where `w` or a parent of it lies outside what shows, with no scrolling to it.
inline QString outOfSight(const QWidget* w) {
    const int slack = 1;
    for (const QWidget* at = w; at && !at->isWindow(); at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        if (const QAbstractScrollArea* area = scrollAreaOfViewport(parent)) {
            // In a scrolled area: the scroll bars must reach all of it.
            const QRect r = at->geometry();
            const QSize view = parent->size();
            const int wider = r.width() - view.width();
            const int taller = r.height() - view.height();
            auto reach = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
                return policy == Qt::ScrollBarAlwaysOff ? 0 : bar->maximum() - bar->minimum();
            };
            if (qobject_cast<const QScrollArea*>(area) &&
                at == static_cast<const QScrollArea*>(area)->widget()) {
                if (wider > reach(area->horizontalScrollBar(), area->horizontalScrollBarPolicy()) + slack)
                    return QStringLiteral("%1 is %2 wider than its view, with no scrolling to it")
                        .arg(nameOf(at))
                        .arg(wider);
                if (taller > reach(area->verticalScrollBar(), area->verticalScrollBarPolicy()) + slack)
                    return QStringLiteral("%1 is %2 taller than its view, with no scrolling to it")
                        .arg(nameOf(at))
                        .arg(taller);
            }
            continue;
        }
        if (!parent) break;
        const QRect inParent = parent->rect().adjusted(-slack, -slack, slack, slack);
        if (!inParent.contains(at->geometry()))
            return QStringLiteral("%1 at (%2,%3 %4x%5) lies outside %6 (%7x%8)")
                .arg(nameOf(at))
                .arg(at->x())
                .arg(at->y())
                .arg(at->width())
                .arg(at->height())
                .arg(nameOf(parent))
                .arg(parent->width())
                .arg(parent->height());
    }
    return {};
}

} // namespace whole

// Every visible label and button with a text in `root` (a window), each
// problem as one line; empty when the window is whole.
inline QStringList cutTexts(const QWidget* root) {
    QStringList problems;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->window() != root->window()) continue;
        const QString text = whole::textOf(w);
        if (text.isEmpty()) continue;
        // The text a control draws inside itself (a combo box's line, a spin
        // box) belongs to that control.
        if (const QString cut = whole::textCut(w); !cut.isEmpty())
            problems << QStringLiteral("\"%1\" %2: %3").arg(text.left(40), whole::nameOf(w), cut);
        else if (const QString out = whole::outOfSight(w); !out.isEmpty())
            problems << QStringLiteral("\"%1\" %2: %3").arg(text.left(40), whole::nameOf(w), out);
    }
    problems.removeDuplicates();
    return problems;
}

} // namespace vitrel::test
