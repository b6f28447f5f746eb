#pragma once

#include "app/kit/widgets/VitrelWash.h"
#include "app/model/Place.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"

#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace vitrel {

class AppModel;
class FeedbackRow;
class ReportBody;
class ReportReceipt;

// One stored report run: a header with the routine, its period and how it
// ran, "Edit routine" and "Run again"; the report body; the receipt; the
// feedback row. The run is looked up in the app model whenever the report
// book changes: a run that leaves the book turns the page into "Report not
// found". Showing the page marks the run seen. A person reads it by keys
// card by card and row by row: Tab, or Up and Down, reach each, and a reader
// hears each whole.
class ReportPage : public kit::VitrelWash {
    Q_OBJECT
public:
    ReportPage(QString runID, AppModel& model, QWidget* parent = nullptr);

    const QString& runID() const { return m_runID; }
    bool found() const { return m_shown.has_value(); }
    // Whether each block is labelled with its kind; off unless a caller asks.
    bool showParts() const { return m_showParts; }
    void setShowParts(bool on);

    QScrollArea* scrollArea() const { return m_scroll; }
    ReportBody* body() const;
    ReportReceipt* receipt() const;
    FeedbackRow* feedbackRow() const;
    QPushButton* runAgainButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sync();
    void build(const ReportRun& run);
    QWidget* header(const ReportRun& run, QWidget* parent);
    void syncRunning();

    QString m_runID;
    AppModel& m_model;
    bool m_showParts = false;
    // What the content was built from: the run, and its routine when the run
    // stored no page and the page is made by the routine's rules.
    std::optional<ReportRun> m_shown;
    std::optional<ReportRoutine> m_routine;
    bool m_usesRoutine = false;
    bool m_builtDark = false; // the appearance the mood was picked for

    QStackedLayout* m_stack;
    QScrollArea* m_scroll;
    QWidget* m_empty;
    QPointer<ReportBody> m_body;
    QPointer<ReportReceipt> m_receipt;
    QPointer<FeedbackRow> m_feedback;
    QPointer<QPushButton> m_runAgain;
};

// The report page of a report place, for the main window's page factory.
QWidget* makeReportPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
