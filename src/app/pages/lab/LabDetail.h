#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabRepeat.h"
#include "lab/LabResult.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class LabDetailModel;
class LabPageModel;

// The page of one Lab test: its header, the result in words and charts, the
// days counted, the timing windows, the day strip, the plan and the notes,
// and the actions. It follows its stored test: every change of the Lab tests
// or the phone's data draws the sections again from one result, while the
// name being typed and any open sheet stay as they are.
class LabDetail : public QWidget {
    Q_OBJECT
public:
    LabDetail(LabPageModel& page, const LabExperiment& test, QWidget* parent = nullptr);
    ~LabDetail() override;

    LabDetailModel& model() const { return *m_model; }
    // How many times the sections were drawn (a paint or a hover never does).
    int builds() const { return m_builds; }
    // Draws every section again from the stored test.
    void refresh();
    // The sheet open now, if any.
    QDialog* sheet() const { return m_sheet; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The sections, each into its own slot.
    void buildHeader(const LabExperiment& test, const LabResult& result);
    void buildDraft();
    void buildResult(const LabExperiment& test, const LabResult& result);
    void buildAnswer(const LabExperiment& test, const LabResult& result, QVBoxLayout* into);
    void buildCounts(const LabExperiment& test, const LabResult& result, QVBoxLayout* into);
    void buildTiming(const LabExperiment& test, const LabResult& result, QVBoxLayout* into);
    void buildDays(const LabExperiment& test, const LabResult& result);
    void buildPlan(const LabExperiment& test);
    void buildNotes(const LabExperiment& test);
    void buildActions(const LabExperiment& test, const LabResult& result);
    void buildRepeat(const LabExperiment& test, const LabRepeat::Group& group, QVBoxLayout* into);
    void buildSteward(const LabExperiment& test, const LabResult& result);
    void confirmDelete();
    void openSheet(QDialog* sheet);
    void again();
    void show(const QString& id);

    LabPageModel& m_page;
    AppModel& m_app;
    LabDetailModel* m_model;
    QVBoxLayout* m_header = nullptr;
    QVBoxLayout* m_draft = nullptr;
    QVBoxLayout* m_result = nullptr;
    QVBoxLayout* m_days = nullptr;
    QVBoxLayout* m_planRows = nullptr;
    QVBoxLayout* m_notes = nullptr;
    QVBoxLayout* m_actions = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPointer<QMessageBox> m_confirm;
    QPointer<QDialog> m_sheet; // one sheet at a time
    int m_builds = 0;
    bool m_building = false;
    bool m_lookQueued = false; // a new palette's drawing waits for the next turn
};

// The page the Lab page shows for one test.
QWidget* makeLabDetail(LabPageModel& page, const LabExperiment& test, QWidget* parent);

} // namespace vitrel
