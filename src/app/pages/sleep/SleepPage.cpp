#include "app/pages/sleep/SleepPage.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "app/model/SleepModel.h"
#include "app/pages/sleep/NightList.h"
#include "app/pages/sleep/SleepCards.h"
#include "app/pages/sleep/SleepRules.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

SleepPage::SleepPage(AppModel& model, QWidget* parent)
    : kit::HealthPage(
          QStringLiteral("sleep"), QStringLiteral("Sleep"),
          {QStringLiteral("bed.double"), QStringLiteral("No nights yet"),
           QStringLiteral("Nights arrive with the next send from the iPhone.")},
          {{kColumnWidth, 28, 24, 16, Qt::ScrollBarAlwaysOn}, {Qt::ToolButtonIconOnly, false}, true}, parent),
      m_model(model), m_sleep(model.feature<SleepModel>()) {
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("sleepNightList"));
    m_list->setAccessibleName(QStringLiteral("Nights"));
    m_list->setFixedWidth(kListWidth);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // A clear base set through the palette, not a style sheet: a style sheet
    // would pin the palette the rows are drawn with, and they would keep the
    // old colours when the desktop switches between light and dark.
    m_list->setPalette(kit::Design::clearBase());
    m_list->setItemDelegate(new NightRowDelegate(nullptr, m_list));
    kit::drawsOwnFocus(m_list);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SleepPage::listSelectionChanged);
    m_side = addSide(m_list, Qt::RightEdge, true);

    connect(this, &kit::HealthPage::openCorpusFile, this, [this] { m_model.setShowImporter(true); });
    connect(&m_model, &AppModel::boardInputsChanged, this, &SleepPage::boardChanged);
    connect(&m_sleep, &SleepModel::selectedDateChanged, this, &SleepPage::scheduleBuild);
    rebuild();
}

void SleepPage::showEvent(QShowEvent* event) {
    // The window keeps the page: each time it comes on screen it starts at
    // the latest night, or at the night another page asked for.
    if (!event->spontaneous()) {
        m_sleep.appear();
        rebuild();
    }
    kit::HealthPage::showEvent(event);
}

void SleepPage::boardChanged() {
    m_listStale = true;
    scheduleBuild();
}

void SleepPage::fillList() {
    const auto& nights = m_sleep.nights();
    auto* delegate = static_cast<NightRowDelegate*>(m_list->itemDelegate());
    const QSignalBlocker block(m_list);
    delegate->setNights(&nights);
    fillNightList(m_list, nights);
}

bool SleepPage::build(QVBoxLayout* column) {
    if (m_listStale) {
        m_listStale = false;
        m_historyTips.reset();
        fillList();
    }
    const std::vector<SleepNight>& nights = m_sleep.nights();
    const SleepNight* night = m_sleep.night();
    // A board change keeps the reader where they were; another night starts at the top.
    if (!night || night->date != m_shown) startAtTop();
    m_shown = night ? night->date : QString();
    syncList();
    if (!night) return false;
    QWidget* host = column->parentWidget();
    column->addWidget(SleepCards::hero(
        *night, [this] { ask(); }, host));
    column->addWidget(SleepCards::stages(*night, nights, host));
    auto* pair = new QWidget(host);
    pair->setObjectName(QStringLiteral("sleepPairRow"));
    auto* pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(16);
    // Top-aligned, each card as tall as its own content.
    if (SleepRules::hasRestorative(*night))
        pairRow->addWidget(SleepCards::restorative(*night, pair), 1, Qt::AlignTop);
    pairRow->addWidget(SleepCards::vitals(*night, nights, pair), 1, Qt::AlignTop);
    column->addWidget(pair);
    if (night->recovery) column->addWidget(SleepCards::morning(*night->recovery, host));
    column->addWidget(SleepCards::week(*night, nights, host));
    if (QWidget* compare = SleepCards::compare(*night, nights, host)) column->addWidget(compare);
    if (!m_historyTips)
        m_historyTips =
            std::make_shared<const std::vector<kit::ChartTip>>(SleepRules::historyTips(nights, palette()));
    column->addWidget(SleepCards::history(
        nights, night->date, m_historyTips,
        // The larger sheet of the chart belongs to the window and may outlive the page.
        [self = QPointer<SleepPage>(this)](const QString& id) {
            if (!self) return;
            if (const auto date = SleepRules::pickedNight(self->m_sleep.nights(), id))
                self->m_sleep.setSelectedDate(*date);
        },
        host));
    return true;
}

void SleepPage::syncList() {
    const QSignalBlocker block(m_list);
    const auto& nights = m_sleep.nights();
    const auto it =
        std::find_if(nights.begin(), nights.end(), [&](const SleepNight& n) { return n.date == m_shown; });
    if (it == nights.end() || m_list->count() != int(nights.size())) {
        m_list->clearSelection();
        return;
    }
    const int row = int(it - nights.begin());
    if (m_list->currentRow() != row)
        m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    else if (!m_list->item(row)->isSelected())
        m_list->item(row)->setSelected(true);
    m_list->scrollToItem(m_list->item(row));
}

void SleepPage::listSelectionChanged() {
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        m_sleep.setSelectedDate(std::nullopt);
        // The latest night is shown again, and so highlighted.
        scheduleBuild();
        return;
    }
    m_sleep.setSelectedDate(selected.front()->data(NightRowDelegate::kDateRole).toString());
}

void SleepPage::ask() {
    const SleepNight* night = m_sleep.night();
    if (!night) return;
    m_sleep.ask(SleepRules::question(*night));
}

void SleepPage::changeEvent(QEvent* event) {
    // The list and the cards take their colours when they are made.
    if (event->type() == QEvent::PaletteChange) m_listStale = true;
    kit::HealthPage::changeEvent(event);
}

QWidget* makeSleepPage(const Place& place, AppModel& model, QWidget* parent) {
    Q_UNUSED(place);
    return new SleepPage(model, parent);
}

} // namespace vitrel
