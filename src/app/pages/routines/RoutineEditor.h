#pragma once

#include "app/model/RoutinesModel.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QEvent;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vitrel {

namespace kit {
class Card;
class EditorColumns;
class Spinner;
class Stepper;
} // namespace kit

namespace routines {
class GrowingTextEdit;
class Segmented;
class FirstThatFits;
} // namespace routines

// One routine on one scrolling page of cards: its name and buttons, the saved
// question, the data and timing, the gate and actions, the words and look
// with the routine's health, and its past runs. It edits its own copy of the
// routine and hands every change to the app model at once; the controls are
// made once and set again from the copy after each change, so focus and
// typing are never disturbed.
class RoutineEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1120;
    static constexpr int kInset = 24;
    static constexpr int kGap = 14;
    static constexpr int kStackBelow = 600;

    RoutineEditor(RoutinesModel& routines, ReportRoutine draft, QWidget* parent = nullptr);

    const ReportRoutine& draft() const { return m_draft; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The three pairs of cards, top to bottom.
    const std::vector<kit::EditorColumns*>& columns() const { return m_columns; }

private:
    // Applies one edit to the copy, stores it and shows it.
    void change(const std::function<void(ReportRoutine&)>& edit);
    void sync();

    QWidget* makeHeader(QWidget* parent);
    QWidget* makeQuestionCard(QWidget* parent);
    QWidget* makeDataCard(QWidget* parent);
    QWidget* makeWhenCard(QWidget* parent);
    QWidget* makeGateCard(QWidget* parent);
    QWidget* makeActionsCard(QWidget* parent);
    QWidget* makeModelCard(QWidget* parent);
    QWidget* makeHealthCard(QWidget* parent);
    QWidget* makeHistoryCard(QWidget* parent);

    void syncHeader();
    void syncData();
    void syncWhen();
    void syncGate();
    void syncModel();
    void fillModelEntries();
    void askModelProblem();
    void showRuns();
    void placeHeader();

    RoutinesModel& m_routines;
    ReportRoutine m_draft;
    std::vector<RoutinesModel::RunRow> m_runs;
    QScrollArea* m_scroll = nullptr;
    std::vector<kit::EditorColumns*> m_columns;

    // Header
    QWidget* m_header = nullptr;
    QGridLayout* m_headerGrid = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_buttons = nullptr;
    bool m_headerStacked = false;
    QLineEdit* m_name = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_delete = nullptr;
    kit::Spinner* m_spinner = nullptr;
    QLabel* m_saveMessage = nullptr;
    // Question
    routines::GrowingTextEdit* m_question = nullptr;
    QLineEdit* m_goal = nullptr;
    // Data and timing
    std::vector<QCheckBox*> m_dataChecks;
    QComboBox* m_period = nullptr;
    QLabel* m_comparison = nullptr;
    routines::Segmented* m_cadence = nullptr;
    QComboBox* m_cadenceMenu = nullptr;
    QLabel* m_cadenceHint = nullptr;
    // Gate and actions
    kit::Stepper* m_minimumDays = nullptr;
    QComboBox* m_size = nullptr;
    QLabel* m_sizeHint = nullptr;
    kit::Stepper* m_cooldown = nullptr;
    std::vector<QCheckBox*> m_actionChecks;
    // Words and look
    QComboBox* m_model = nullptr;
    std::vector<RoutinesModel::ModelEntry> m_modelEntries;
    QLabel* m_problem = nullptr;
    quint64 m_problemAsk = 0;
    routines::Segmented* m_personality = nullptr;
    QLabel* m_personalityHint = nullptr;
    kit::Stepper* m_blocks = nullptr;
    // Health and history
    QVBoxLayout* m_healthHost = nullptr;
    QVBoxLayout* m_historyHost = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace vitrel
