#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabRepeat.h"
#include "lab/LabResult.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class LabContextModel;
class LabDetailModel;

// A model reply with its receipt citations: each cited id in small blue
// monospaced type after its number. The reply is escaped: it is never markup.
QLabel* citedLabel(const QString& reply, const QFont& font, const QColor& color, QWidget* parent);

// A test's sheets: its page's model may go before them (the page made anew
// as the test changes or goes), so they hold it weakly and copy what they
// need of it.

// "Add a note": a day up to today and what happened.
class LabNoteSheet : public QDialog {
    Q_OBJECT
public:
    LabNoteSheet(LabDetailModel& model, QWidget* parent);
};

// The receipt of a test as lines or as a model reads it, the kept replies and
// the history of receipts of the present plan. It follows the stored test.
class LabReceiptSheet : public QDialog {
    Q_OBJECT
public:
    LabReceiptSheet(LabDetailModel& model, QWidget* parent);
    bool raw() const { return m_raw; }
    void setRaw(bool raw);

private:
    void rebuild();
    QPointer<LabDetailModel> m_model;
    AppModel& m_app;
    QString m_testID;
    bool m_raw = false;
    QLabel* m_header = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_rerun = nullptr;
};

// The tries of one question side by side.
class LabRepeatSheet : public QDialog {
    Q_OBJECT
public:
    LabRepeatSheet(LabDetailModel& model, const LabRepeat::Group& group, std::function<void()> again,
                   QWidget* parent);
};

// "Read my notes": the ticked notes go to the model, which may name one
// context; its days can be left out in a copy of the test.
class LabContextSheet : public QDialog {
    Q_OBJECT
public:
    LabContextSheet(LabDetailModel& detail, const LabExperiment& test, const LabResult& result,
                    std::function<void(const QString&)> show, QWidget* parent);
    LabContextModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QPointer<LabDetailModel> m_detail;
    LabContextModel* m_model;
    std::function<void(const QString&)> m_show;
    QLabel* m_coverage = nullptr;
    QVBoxLayout* m_body = nullptr;
    QVBoxLayout* m_warning = nullptr;
    class QPushButton* m_read = nullptr;
};

} // namespace vitrel
