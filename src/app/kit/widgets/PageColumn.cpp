/*
 * Builds a scroll area around a holder widget, which carries a column of limited width with a
 * stretch below it. Each resize of the holder reaches the event filter, which works out the side
 * margins that centre the column. Content goes into the column's own layout, and clearing empties
 * that layout while the column and holder stay.
 */
#include "app/kit/widgets/PageColumn.h"

#include "app/kit/keys/KeyboardFocus.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel::kit {

PageColumn::PageColumn(const QString& name, Frame frame, QWidget* parent) : QScrollArea(parent) {
    setObjectName(name + QStringLiteral("Scroll"));
    setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's size, and its resize events are what drive the centring.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(frame.horizontal);
    setVerticalScrollBarPolicy(frame.vertical);
    viewport()->setAutoFillBackground(false);
    kit::followKeyboardFocus(this);
    m_holder = new QWidget;
    m_holder->setObjectName(name + QStringLiteral("ScrollContent"));
    m_holder->setAutoFillBackground(false);
    m_centre = new QVBoxLayout(m_holder);
    m_centre->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(m_holder);
    m_column->setObjectName(name + QStringLiteral("Column"));
    m_column->setMaximumWidth(frame.width);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(frame.side, frame.top, frame.side, frame.top);
    m_columnLayout->setSpacing(frame.spacing);
    m_centre->addWidget(m_column);
    // The stretch takes the height left over, so a short column stays at the top.
    m_centre->addStretch(1);
    // The column keeps to its width, centred in whatever the window gives.
    m_holder->installEventFilter(this);
    // The holder was made without a parent; the scroll area takes ownership of it here.
    setWidget(m_holder);
}

void PageColumn::setColumnWidth(int width) {
    m_column->setMaximumWidth(width);
    // A new maximum need not resize the holder, so the filter may not run and the margins are
    // worked out here.
    centre();
}

void PageColumn::clear() {
    const auto drop = [](QWidget* w) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    };
    while (QLayoutItem* item = m_columnLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            drop(w);
        } else if (QLayout* l = item->layout()) {
            // Widgets of a nested row belong to the column widget.
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) drop(w);
                delete inner;
            }
        }
        // For a nested row the item is the layout itself, so its own items are taken out before it
        // is deleted.
        delete item;
    }
}

void PageColumn::centre() {
    // A holder 1200 wide with a column of 860 gets 170 on each side; one of 700 would come out
    // negative and gets 0.
    const int side = std::max(0, (m_holder->width() - m_column->maximumWidth()) / 2);
    const QMargins margins(side, 0, side, 0);
    // Setting margins makes the layout run again, so equal ones are left alone.
    if (m_centre->contentsMargins() != margins) m_centre->setContentsMargins(margins);
}

bool PageColumn::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches: the event still goes on to the holder.
    if (watched == m_holder && event->type() == QEvent::Resize) centre();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vitrel::kit
