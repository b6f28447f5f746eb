#pragma once

#include "app/kit/widgets/HealthPage.h"
#include "app/model/TrainingModel.h"

#include <QWidget>

namespace vitrel {

class AppModel;
class Place;
class TrainingList;

// The Training page: a toolbar with the session's name (or "Training") and
// "Open corpus file", the list of sessions at the leading edge, and beside it
// "Select a workout" without a selected session, else a scrolling column of
// the hero, the ask row and the cards. Built from the boards the app model
// already made; the session again when the board or the selection changes,
// the list when the board does, never on a paint or a hover.
class TrainingPage : public kit::HealthPage {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 860;

    explicit TrainingPage(AppModel& model, QWidget* parent = nullptr);

    TrainingModel& training() const { return m_training; }
    TrainingList* list() const { return m_list; }
    // The session's name, or "Training" without one.
    const QString& title() const { return m_title; }

protected:
    bool build(QVBoxLayout* column) override;
    void showEvent(QShowEvent* event) override;

private:
    void boardChanged();

    AppModel& m_model;
    TrainingModel& m_training;
    TrainingList* m_list = nullptr;
    QString m_title;
    QString m_shownID;
    bool m_listStale = false;
};

// The Training page for `place` (a training place).
QWidget* makeTrainingPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
