#include "app/pages/training/TrainingPage.h"

#include "app/kit/HealthPage.h"
#include "app/kit/Theme.h"
#include "app/kit/Tone.h"
#include "app/kit/Typography.h"
#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "app/pages/training/TrainingCards.h"
#include "app/pages/training/TrainingList.h"
#include "app/pages/training/TrainingText.h"
#include "app/pages/training/TrainingWidgets.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

namespace {

QFrame* rule(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    setTone(line, Tone::Line);
    return line;
}

} // namespace

// ---- The session ----

TrainingDetail::TrainingDetail(TrainingModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("trainingDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    auto* empty = TrainingWidgets::emptyView(QStringLiteral("figure.run"), QStringLiteral("Select a workout"),
                                             QString(), m_body);
    empty->setObjectName(QStringLiteral("trainingEmpty"));
    m_body->addWidget(empty);

    m_scroll =
        new PageColumn(QStringLiteral("training"),
                       {kColumnWidth, 28, 24, 16, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAsNeeded}, m_body);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body);
    rebuild();
}

bool TrainingDetail::showsEmptyState() const {
    return m_body->currentIndex() == 0;
}

void TrainingDetail::scheduleRebuild() {
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending) rebuild();
    });
}

void TrainingDetail::rebuild() {
    m_pending = false;
    ++m_builds;
    m_scroll->clear();
    const TrainingSession* selected = m_model.selected();
    const QString title = selected ? selected->name : QStringLiteral("Training");
    if (title != m_title) {
        m_title = title;
        setWindowTitle(title);
        Q_EMIT titleChanged();
    }
    if (!selected) {
        m_body->setCurrentIndex(0);
        return;
    }
    m_body->setCurrentIndex(1);
    // A copy: the board may be rebuilt while the page still runs its ask.
    fill(TrainingSession(*selected));
    m_scroll->centre();
}

void TrainingDetail::fill(const TrainingSession& session) {
    TrainingModel* model = &m_model;
    const QString question = TrainingText::question(session);
    TrainingCards::addAll(m_scroll->columnLayout(), m_scroll->column(), session, m_model.board(),
                          [model, question] { model->ask(question); });
}

// ---- The page ----

TrainingPage::TrainingPage(AppModel& model, QWidget* parent)
    : VitrelWash(parent), m_model(model), m_training(model.feature<TrainingModel>()) {
    setObjectName(QStringLiteral("trainingPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeToolbar());
    auto* top = rule(QFrame::HLine, this);
    top->setFixedHeight(1);
    layout->addWidget(top);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_list = new TrainingList(m_training, this);
    row->addWidget(m_list);
    auto* side = rule(QFrame::VLine, this);
    side->setFixedWidth(1);
    row->addWidget(side);
    m_detail = new TrainingDetail(m_training, this);
    row->addWidget(m_detail, 1);
    layout->addLayout(row, 1);

    const auto title = [this] {
        m_title->setText(m_detail->title());
        setWindowTitle(m_detail->title());
    };
    connect(m_detail, &TrainingDetail::titleChanged, this, title);
    title();
    connect(&m_model, &AppModel::boardInputsChanged, this, &TrainingPage::scheduleRebuild);
    connect(&m_model, &AppModel::selectedSessionIDChanged, m_detail, &TrainingDetail::scheduleRebuild);
}

QWidget* TrainingPage::makeToolbar() {
    const PageToolbar toolbar = pageToolbar(
        QStringLiteral("training"), QString(), [this] { m_model.setShowImporter(true); },
        {Qt::ToolButtonTextBesideIcon, true}, this);
    m_title = toolbar.title;
    return toolbar.bar;
}

void TrainingPage::rebuild() {
    m_pending = false;
    m_list->rebuild();
    m_detail->rebuild();
}

void TrainingPage::scheduleRebuild() {
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending) rebuild();
    });
}

void TrainingPage::showEvent(QShowEvent* event) {
    VitrelWash::showEvent(event);
    if (event->spontaneous()) return; // the window came back, not the page
    // The list starts again at every kind each time the page comes on screen;
    // the selection, kept by the app model, is repaired to a listed session.
    m_training.appeared();
}

QWidget* makeTrainingPage(const Place& place, AppModel& model, QWidget* parent) {
    Q_UNUSED(place);
    return new TrainingPage(model, parent);
}

} // namespace vitrel
