#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class LabPageModel;
namespace kit {
class Spinner;
} // namespace kit

// The Lab's first screen: the header, the ways into a new test (or a notice
// that there is nothing to test yet) and the list of the person's tests. It
// owns only the typed sentence; every button calls the page's actions.
class LabHome : public QWidget {
    Q_OBJECT
public:
    explicit LabHome(LabPageModel& page, QWidget* parent = nullptr);

    // Reads the tests, the catalogue and the proposal again.
    void refresh();
    // Return in the field and "Set it up".
    void submit();

private:
    QWidget* newTestCard();
    QWidget* proposalCard();
    QWidget* lookBackCard();
    QWidget* testsSection();
    void describingChanged();
    void tick();
    void updateSetUp();

    LabPageModel& m_page;
    AppModel& m_model;
    QVBoxLayout* m_ways = nullptr;  // the cards above the describe field, or the empty notice
    QWidget* m_describe = nullptr;  // heading, field and waiting line
    QVBoxLayout* m_after = nullptr; // the look-back card
    QVBoxLayout* m_tests = nullptr; // "Your tests"
    QLineEdit* m_field = nullptr;
    QPushButton* m_setUp = nullptr;
    QWidget* m_waiting = nullptr;
    QLabel* m_waitingText = nullptr;
    QTimer m_ticker;
    bool m_wasDescribing = false;
};

} // namespace vitrel
