#pragma once

#include "report/records/ReportRun.h"

#include <QWidget>

class QLabel;

namespace vitrel {

class AppModel;
class Chip;

// "Was this useful?": Useful or Not useful, and after Not useful one of six
// reasons. The answer is stored on the run through the app model; the row
// says it stays on this computer, or why the last save failed.
class FeedbackRow : public QWidget {
    Q_OBJECT
public:
    FeedbackRow(const ReportRun& run, AppModel& model, QWidget* parent = nullptr);

    // Shows the run's stored answer (after a click, or a change from elsewhere).
    void setRun(const ReportRun& run);

private:
    void rebuild();
    void answer(bool useful, const std::optional<QString>& reason);
    void showSaveState();

    AppModel& m_model;
    QString m_runID;
    std::optional<ReportRun::Feedback> m_feedback;
    QWidget* m_chips;
    QLabel* m_note;
};

} // namespace vitrel
