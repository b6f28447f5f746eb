#pragma once

#include "lab/LabExperiment.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class LabPageModel;
class Place;

// The Lab page: a shell showing one screen at a time, the Lab home, a step
// of the new-test wizard, or one test's page, over the page's own state
// (the screen, the plan draft and a running reading of a sentence).
class LabPage : public QWidget {
    Q_OBJECT
public:
    // Builds a test's own page for the detail screen. Through the page state
    // it goes back (`setScreen(LabScreen::home())`), starts again (`again`)
    // and shows another test (`setScreen(LabScreen::detail(id))`). Without
    // one, a plain stand-in shows the test's name, badge and state.
    using DetailFactory =
        std::function<QWidget*(LabPageModel& page, const LabExperiment& test, QWidget* parent)>;

    LabPage(AppModel& model, DetailFactory detail = {}, QWidget* parent = nullptr);
    ~LabPage() override;

    LabPageModel& state() const { return *m_state; }
    // The widget of the current screen.
    QWidget* screenWidget() const { return m_screen; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showScreen();
    void dataChanged();
    QWidget* detail(QString id);

    AppModel& m_model;
    LabPageModel* m_state;
    DetailFactory m_detail;
    bool m_ownDetail = false; // a test's page made by the caller follows its test itself
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_screen; // read again by the look's queued drawing
    bool m_stale = false;
    bool m_lookQueued = false; // a new palette's drawing waits for the next turn
};

// The page the main window shows for the Lab place.
QWidget* makeLabPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
