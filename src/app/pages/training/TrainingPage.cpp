#include "app/pages/training/TrainingPage.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "app/pages/training/TrainingCards.h"
#include "app/pages/training/TrainingList.h"
#include "app/pages/training/TrainingText.h"
#include "app/pages/training/TrainingWidgets.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vitrel {

TrainingPage::TrainingPage(AppModel& model, QWidget* parent)
    : kit::HealthPage(QStringLiteral("training"), QString(), {},
                      {{kColumnWidth, 28, 24, 16, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAsNeeded},
                       {Qt::ToolButtonTextBesideIcon, true},
                       true},
                      parent),
      m_model(model), m_training(model.feature<TrainingModel>()) {
    setObjectName(QStringLiteral("trainingPage"));
    auto* empty = TrainingWidgets::emptyView(QStringLiteral("figure.run"), QStringLiteral("Select a workout"),
                                             QString(), this);
    empty->setObjectName(QStringLiteral("trainingEmpty"));
    setEmptyState(empty);
    m_list = new TrainingList(m_training, this);
    addSide(m_list, Qt::LeftEdge, false);

    connect(this, &kit::HealthPage::openCorpusFile, this, [this] { m_model.setShowImporter(true); });
    connect(&m_model, &AppModel::boardInputsChanged, this, &TrainingPage::boardChanged);
    connect(&m_model, &AppModel::selectedSessionIDChanged, this, &TrainingPage::scheduleBuild);
    rebuild();
}

void TrainingPage::boardChanged() {
    m_listStale = true;
    scheduleBuild();
}

bool TrainingPage::build(QVBoxLayout* column) {
    if (m_listStale) {
        m_listStale = false;
        m_list->rebuild();
    }
    const TrainingSession* selected = m_training.selected();
    const QString title = selected ? selected->name : QStringLiteral("Training");
    if (title != m_title) {
        m_title = title;
        toolbar().title->setText(title);
        setWindowTitle(title);
    }
    // Another session starts at its top.
    const QString id = selected ? selected->id : QString();
    if (id != m_shownID) startAtTop();
    m_shownID = id;
    if (!selected) return false;
    // A copy: the board may be rebuilt while the page still runs its ask.
    const TrainingSession session(*selected);
    TrainingModel* model = &m_training;
    const QString question = TrainingText::question(session);
    TrainingCards::addAll(column, column->parentWidget(), session, m_training.board(),
                          [model, question] { model->ask(question); });
    return true;
}

void TrainingPage::showEvent(QShowEvent* event) {
    kit::HealthPage::showEvent(event);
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
