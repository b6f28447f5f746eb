#pragma once

#include "app/kit/HealthPage.h"
#include "app/kit/VitrelWash.h"
#include "app/model/TrainingModel.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace vitrel {

class AppModel;
class Place;
class TrainingList;

// The page of one training session beside the list: "Select a workout"
// without one, else a scrolling column of the hero, the ask row and the
// cards. Built from the boards the app model already made; built again when
// the board or the selection changes, never on a paint or a hover.
class TrainingDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 860;

    explicit TrainingDetail(TrainingModel& model, QWidget* parent = nullptr);

    // The session's name, or "Training" without one.
    const QString& title() const { return m_title; }
    bool showsEmptyState() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* column() const { return m_scroll->column(); }
    // How many times the content was built (tests and the benchmark read it).
    quint64 builds() const { return m_builds; }

public Q_SLOTS:
    void rebuild();
    // Builds again on the next turn of the event loop; several asks build once.
    void scheduleRebuild();

Q_SIGNALS:
    void titleChanged();

private:
    void fill(const TrainingSession& session);

    TrainingModel& m_model;
    QStackedWidget* m_body = nullptr;
    PageColumn* m_scroll = nullptr;
    QString m_title;
    quint64 m_builds = 0;
    bool m_pending = false;
};

// The Training page: a toolbar with the title and "Open corpus file", the
// list of sessions at the leading edge and the selected session beside it.
class TrainingPage : public VitrelWash {
    Q_OBJECT
public:
    explicit TrainingPage(AppModel& model, QWidget* parent = nullptr);

    TrainingModel& training() const { return m_training; }
    TrainingList* list() const { return m_list; }
    TrainingDetail* detail() const { return m_detail; }

public Q_SLOTS:
    // Lists and shows again from the app model now.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRebuild();
    QWidget* makeToolbar();

    AppModel& m_model;
    TrainingModel& m_training;
    QLabel* m_title = nullptr;
    TrainingList* m_list = nullptr;
    TrainingDetail* m_detail = nullptr;
    bool m_pending = false;
};

// The Training page for `place` (a training place).
QWidget* makeTrainingPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
