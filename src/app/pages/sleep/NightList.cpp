/*
 * Fills the night list and paints its rows from two sources that are matched only by position. The
 * words are stored on each item when the list is filled, while the stage bar is read at paint time
 * from the delegate's own pointer to the nights. The list and the delegate must therefore be given
 * the same nights in the same order, and given them together when the nights change.
 */
#include "app/pages/sleep/NightList.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/pages/sleep/SleepDrawings.h"
#include "app/pages/sleep/SleepRules.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>

namespace vitrel {

// The vector is borrowed, not copied: it has to outlive the delegate or be replaced through
// setNights. Null is allowed and gives rows without a stage bar.
NightRowDelegate::NightRowDelegate(const std::vector<SleepNight>* nights, QObject* parent)
    : QStyledItemDelegate(parent), m_nights(nights) {}

// The height covers both text lines, the 1 point between them and 12 of padding. Painting insets
// the row by 1 and then 4 at top and bottom, 10 in all, so the detail line has 2 points to spare.
QSize NightRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QFontMetrics day(kit::textFont(kit::TextStyle::Callout, QFont::Medium));
    const QFontMetrics detail(kit::textFont(kit::TextStyle::Caption));
    return {180, day.height() + 1 + detail.height() + 4 + 8};
}

void NightRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The inset of 1 above and below leaves 2 points between the fills of neighbouring rows.
    const QRectF row = QRectF(option.rect).adjusted(6, 1, -6, -1);
    const QColor rowFill = selected  ? kit::Design::selection(pal)
                           : hovered ? kit::Design::withOpacity(kit::Design::primary(pal), 0.06)
                                     : QColor(Qt::transparent);
    if (selected || hovered) {
        QPainterPath path;
        path.addRoundedRect(row, 6, 6);
        painter->fillPath(path, rowFill);
    }
    if (option.state & QStyle::State_HasFocus) kit::drawRowFocus(*painter, row, 6, selected, pal);
    const QRectF inner = row.adjusted(8, 4, -8, -4);
    // On the selection's fill the words turn white, each as strong as it
    // reads there; elsewhere they read on the page under the list.
    const auto word = [&](const QRectF& at, const QFont& font, const QColor& ink) {
        painter->setFont(font);
        painter->setPen(kit::TextInk::inRow(option.widget, at, ink, font, rowFill, selected));
    };
    const QFont dayFont = kit::textFont(kit::TextStyle::Callout, QFont::Medium);
    const QFont detailFont = kit::textFont(kit::TextStyle::Caption);
    const QFontMetricsF dm(dayFont);
    // At the hinted width of 180 the row is 168 wide and its inside 152; the words get that less
    // the bar and a gap of 6.
    const double textWidth = inner.width() - SleepDrawings::kMiniWidth - 6;
    const QRectF dayAt(inner.left(), inner.top(), textWidth, dm.height());
    word(dayAt, dayFont, kit::Design::primary(pal));
    painter->drawText(dayAt, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    const QString detail =
        QFontMetricsF(detailFont).elidedText(index.data(kDetailRole).toString(), Qt::ElideRight, textWidth);
    const QRectF detailAt(inner.left(), inner.top() + dm.height() + 1, textWidth,
                          inner.height() - dm.height() - 1);
    word(detailAt, detailFont, kit::Design::secondary(pal));
    painter->drawText(detailAt, Qt::AlignLeft | Qt::AlignTop, detail);
    const int at = index.row();
    // An index outside the nights, as when the vector has changed before the list is refilled,
    // loses only its bar.
    if (m_nights && at >= 0 && size_t(at) < m_nights->size()) {
        const QRectF bar(inner.right() - SleepDrawings::kMiniWidth,
                         inner.center().y() - SleepDrawings::kMiniHeight / 2, SleepDrawings::kMiniWidth,
                         SleepDrawings::kMiniHeight);
        SleepDrawings::paintMiniStages(*painter, bar, (*m_nights)[size_t(at)],
                                       selected ? kit::Design::withOpacity(Qt::white, 0.3)
                                                : kit::Design::fill(pal));
    }
    painter->restore();
}

void fillNightList(QListWidget* list, const std::vector<SleepNight>& nights) {
    // This holds back repainting only; clearing the list can still emit its selection signals.
    list->setUpdatesEnabled(false);
    list->clear();
    for (const SleepNight& night : nights) {
        auto* item = new QListWidgetItem(kit::HealthFormat::day(night.date));
        item->setData(NightRowDelegate::kDateRole, night.date);
        const QString detail = SleepRules::detailLine(night);
        item->setData(NightRowDelegate::kDetailRole, detail);
        // The comma is added only when there is a detail line to follow it.
        item->setData(Qt::AccessibleTextRole,
                      detail.isEmpty() ? item->text() : item->text() + QStringLiteral(", ") + detail);
        list->addItem(item);
    }
    list->setUpdatesEnabled(true);
}

} // namespace vitrel
