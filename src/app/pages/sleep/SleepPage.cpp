#include "app/pages/sleep/SleepPage.h"

#include "app/kit/HealthPage.h"
#include "app/kit/Theme.h"
#include "app/kit/Tone.h"
#include "app/kit/Typography.h"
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
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

namespace {

QFrame* rule(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setTone(line, Tone::Line);
    return line;
}

} // namespace

SleepPage::SleepPage(AppModel& model, QWidget* parent)
    : VitrelWash(parent), m_model(model), m_sleep(model.feature<SleepModel>()) {
    setObjectName(QStringLiteral("sleepPage"));
    setWindowTitle(QStringLiteral("Sleep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeToolbar());
    layout->addWidget(rule(this, false));

    m_body = new QStackedWidget(this);
    m_body->addWidget(makeEmptyState());

    auto* content = new QWidget(m_body);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_scroll =
        new PageColumn(QStringLiteral("sleep"), {kColumnWidth, 28, 24, 16, Qt::ScrollBarAlwaysOn}, content);
    row->addWidget(m_scroll, 1);
    row->addWidget(rule(content, true));

    m_list = new QListWidget(content);
    m_list->setObjectName(QStringLiteral("sleepNightList"));
    m_list->setAccessibleName(QStringLiteral("Nights"));
    m_list->setFixedWidth(kListWidth);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_list->setItemDelegate(new NightRowDelegate(nullptr, m_list));
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SleepPage::listSelectionChanged);
    row->addWidget(m_list);
    m_body->addWidget(content);
    layout->addWidget(m_body, 1);

    connect(&m_model, &AppModel::boardInputsChanged, this, [this] { scheduleRebuild(true); });
    connect(&m_sleep, &SleepModel::selectedDateChanged, this, [this] { scheduleRebuild(false); });
    rebuild();
}

void SleepPage::showEvent(QShowEvent* event) {
    // The window keeps the page: each time it comes on screen it starts at
    // the latest night, or at the night another page asked for.
    if (!event->spontaneous()) {
        m_sleep.appear();
        rebuildColumn();
    }
    VitrelWash::showEvent(event);
}

QWidget* SleepPage::makeToolbar() {
    return pageToolbar(
               QStringLiteral("sleep"), QStringLiteral("Sleep"), [this] { m_model.setShowImporter(true); },
               {Qt::ToolButtonIconOnly, false}, this)
        .bar;
}

QWidget* SleepPage::makeEmptyState() {
    return HealthPage::emptyState(QStringLiteral("sleep"),
                                  {QStringLiteral("bed.double"), QStringLiteral("No nights yet"),
                                   QStringLiteral("Nights arrive with the next send from the iPhone.")},
                                  this);
}

void SleepPage::rebuild() {
    m_pendingAll = false;
    m_historyTips.reset();
    fillList();
    rebuildColumn();
}

void SleepPage::fillList() {
    const auto& nights = m_sleep.nights();
    auto* delegate = static_cast<NightRowDelegate*>(m_list->itemDelegate());
    const QSignalBlocker block(m_list);
    delegate->setNights(&nights);
    fillNightList(m_list, nights);
}

void SleepPage::rebuildColumn() {
    m_pending = false;
    ++m_builds;
    const std::vector<SleepNight>& nights = m_sleep.nights();
    const SleepNight* night = m_sleep.night();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    const bool sameNight = night && night->date == m_shown;
    m_scroll->clear();
    m_shown = night ? night->date : QString();
    syncList();
    if (!night) {
        m_body->setCurrentIndex(0);
        return;
    }
    m_body->setCurrentIndex(1);
    m_scroll->centre();
    m_scroll->columnLayout()->addWidget(SleepCards::hero(
        *night, [this] { ask(); }, m_scroll->column()));
    m_scroll->columnLayout()->addWidget(SleepCards::stages(*night, nights, m_scroll->column()));
    auto* pair = new QWidget(m_scroll->column());
    pair->setObjectName(QStringLiteral("sleepPairRow"));
    auto* pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(16);
    // Top-aligned, each card as tall as its own content.
    if (SleepRules::hasRestorative(*night))
        pairRow->addWidget(SleepCards::restorative(*night, pair), 1, Qt::AlignTop);
    pairRow->addWidget(SleepCards::vitals(*night, nights, pair), 1, Qt::AlignTop);
    m_scroll->columnLayout()->addWidget(pair);
    if (night->recovery)
        m_scroll->columnLayout()->addWidget(SleepCards::morning(*night->recovery, m_scroll->column()));
    m_scroll->columnLayout()->addWidget(SleepCards::week(*night, nights, m_scroll->column()));
    if (QWidget* compare = SleepCards::compare(*night, nights, m_scroll->column()))
        m_scroll->columnLayout()->addWidget(compare);
    if (!m_historyTips)
        m_historyTips =
            std::make_shared<const std::vector<chart::ChartTip>>(SleepRules::historyTips(nights, palette()));
    m_scroll->columnLayout()->addWidget(SleepCards::history(
        nights, night->date, m_historyTips,
        // The larger sheet of the chart belongs to the window and may outlive the page.
        [self = QPointer<SleepPage>(this)](const QString& id) {
            if (!self) return;
            if (const auto date = SleepRules::pickedNight(self->m_sleep.nights(), id))
                self->m_sleep.setSelectedDate(*date);
        },
        m_scroll->column()));
    // A board change keeps the reader where they were; another night starts at the top.
    if (sameNight)
        QTimer::singleShot(0, this, [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
    else
        m_scroll->verticalScrollBar()->setValue(0);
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
        scheduleRebuild(false);
        return;
    }
    m_sleep.setSelectedDate(selected.front()->data(NightRowDelegate::kDateRole).toString());
}

void SleepPage::scheduleRebuild(bool all) {
    m_pendingAll = m_pendingAll || all;
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_pending) return;
        if (m_pendingAll)
            rebuild();
        else
            rebuildColumn();
    });
}

void SleepPage::ask() {
    const SleepNight* night = m_sleep.night();
    if (!night) return;
    m_sleep.ask(SleepRules::question(*night));
}

bool SleepPage::showsEmptyState() const {
    return m_body->currentIndex() == 0;
}

void SleepPage::changeEvent(QEvent* event) {
    // The cards take their colours when they are made.
    if (event->type() == QEvent::PaletteChange) scheduleRebuild(true);
    VitrelWash::changeEvent(event);
}

QWidget* makeSleepPage(const Place& place, AppModel& model, QWidget* parent) {
    Q_UNUSED(place);
    return new SleepPage(model, parent);
}

} // namespace vitrel
