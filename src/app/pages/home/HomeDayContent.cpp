/*
 * Lays out the day view and keeps its clock running. DialRowLayout measures and places through one
 * routine, arrange(): heightForWidth() only asks it for a height, while setGeometry() lets it move
 * the widgets and keeps the width that minimumSize() later measures with. HomeDayContent stacks
 * that row above the nights chart, hands the ticker's time to the dial and the side card, and
 * starts and stops the ticker as it is shown and hidden.
 */
#include "app/pages/home/HomeDayContent.h"

#include "app/model/HomeModel.h"
#include "app/pages/home/MinuteTicker.h"
#include "app/pages/home/NightsChart.h"
#include "app/pages/home/RhythmDial.h"
#include "app/pages/home/RhythmSide.h"

#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

// ---- The fitting row ----

std::optional<int> DialRowLayout::dialSize(int width) {
    // The sizes run from large to small, so the first hit is the largest fit. The card's width
    // plus 484 still gets the 460 dial (460 + 24 spacing); one pixel less gets 400.
    for (int size : kSizes)
        if (width >= size + kSpacing + RhythmSide::kWidth) return size;
    return std::nullopt;
}

DialRowLayout::DialRowLayout(RhythmDial* dial, RhythmSide* side, QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    addChildWidget(dial);
    addChildWidget(side);
    m_dial = new QWidgetItem(dial);
    m_side = new QWidgetItem(side);
}

DialRowLayout::~DialRowLayout() {
    delete m_dial;
    delete m_side;
}

// The layout owns an item once it is handed over, so one it turns away has to be deleted here or
// it would leak.
void DialRowLayout::addItem(QLayoutItem* item) {
    // Only the dial and the side card take part.
    delete item;
}

int DialRowLayout::count() const {
    return int(m_dial != nullptr) + int(m_side != nullptr);
}

QLayoutItem* DialRowLayout::itemAt(int index) const {
    const std::array<QLayoutItem*, 2> items = {m_dial, m_side};
    int i = 0;
    // Only present items are counted, so once the dial is taken the card moves up to index 0. Null
    // past the end is what stops Qt's walks over a layout.
    for (QLayoutItem* item : items)
        if (item && i++ == index) return item;
    return nullptr;
}

QLayoutItem* DialRowLayout::takeAt(int index) {
    QLayoutItem* item = itemAt(index);
    if (item == m_dial) m_dial = nullptr;
    if (item == m_side) m_side = nullptr;
    return item;
}

QSize DialRowLayout::sizeHint() const {
    const int width = kSizes.front() + kSpacing + RhythmSide::kWidth;
    return {width, heightForWidth(width)};
}

QSize DialRowLayout::minimumSize() const {
    // Never shorter than the row at the width it was last given: a column
    // that squeezed it would cut the side card off.
    return {kSizes.back(), heightForWidth(m_width)};
}

int DialRowLayout::heightForWidth(int width) const {
    // The cast breaks no const promise: with place false, arrange() moves no widget and writes no
    // member.
    return const_cast<DialRowLayout*>(this)->arrange(QRect(0, 0, width, 0), false);
}

void DialRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    m_width = rect.width();
    arrange(rect, true);
}

int DialRowLayout::arrange(const QRect& rect, bool place) {
    // Measuring and placing share this edge, so the two cannot drift apart. Stacked, it follows
    // the width between 400 and 640: a 410 wide row gets a 410 dial, a 380 wide one still gets 400
    // and is overrun.
    const auto size = dialSize(rect.width());
    // Stacked, the dial keeps its full size unless the column is narrower still.
    const int edge = size.value_or(std::min(kSizes.front(), std::max(rect.width(), kSizes.back())));
    if (place) {
        m_arranged = size;
        if (m_dial) m_dial->setGeometry(QRect(rect.left(), rect.top(), edge, edge));
    }
    if (!m_side) return edge;
    if (size) {
        const int sideHeight = m_side->heightForWidth(RhythmSide::kWidth);
        if (place)
            m_side->setGeometry(
                QRect(rect.left() + edge + kSpacing, rect.top(), RhythmSide::kWidth, sideHeight));
        return std::max(edge, sideHeight);
    }
    const int sideHeight = m_side->heightForWidth(rect.width());
    if (place)
        m_side->setGeometry(QRect(rect.left(), rect.top() + edge + kSpacing, rect.width(), sideHeight));
    // Stacked, the heights add up: a 410 dial over a 300 high card needs 410 + 24 + 300 = 734.
    // Side by side, only the taller one counts.
    return edge + kSpacing + sideHeight;
}

// ---- The day view ----

HomeDayContent::HomeDayContent(HomeModel& home, const RhythmBoard& rhythm, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("homeDayContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    auto* rowHost = new QWidget(this);
    rowHost->setObjectName(QStringLiteral("dialRow"));
    m_dial = new RhythmDial(rhythm, home, rowHost);
    m_side = new RhythmSide(rhythm, home, rowHost);
    m_row = new DialRowLayout(m_dial, m_side, rowHost);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    rowHost->setSizePolicy(policy);
    column->addWidget(rowHost);
    m_nights = new NightsChart(rhythm, this);
    column->addWidget(m_nights);
    // The model is captured by reference for its clock, so it has to outlive the ticker.
    m_ticker = new MinuteTicker([&home] { return home.now(); }, this);
    connect(m_ticker, &MinuteTicker::ticked, this, &HomeDayContent::tick);
}

void HomeDayContent::tick(const QDateTime& now) {
    m_dial->setNow(now);
    m_side->setNow(now);
}

void HomeDayContent::showEvent(QShowEvent* event) {
    // Back on screen: catch up with the minutes missed while hidden.
    tick(m_ticker->now());
    m_ticker->start();
    QWidget::showEvent(event);
}

void HomeDayContent::hideEvent(QHideEvent* event) {
    m_ticker->stop();
    QWidget::hideEvent(event);
}

QWidget* makeHomeDayContent(HomeModel& home, const RhythmBoard& rhythm, QWidget* parent) {
    return new HomeDayContent(home, rhythm, parent);
}

} // namespace vitrel
