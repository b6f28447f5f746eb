#pragma once

#ifndef Q_MOC_RUN
#include "advisor/AdvisorModelKind.h"
#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QCoro/QCoroTask>
#endif

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace vitrel {

class AppModel;

// What one Lab test's page shares between its sections and sheets while it
// is on screen: the picked day, the model readings under way and their
// checked replies, whether the chosen model can answer. It is made afresh for
// every test the page shows, so one test never shows another's replies.
//
// Every edit is a copy of the stored test saved through the app model (whose
// save message tells of a failed write). A reading outlives its page: the
// reply is checked and kept on the test even when the page is gone.
class LabDetailModel : public QObject {
    Q_OBJECT

public:
    // One model reading: whether it waits, its last shown reply, whether the
    // last reply failed the receipt check.
    struct Reading {
        bool waiting = false;
        std::optional<QString> reply;
        bool failed = false;
        bool operator==(const Reading&) const = default;
    };

    LabDetailModel(AppModel& app, QString testID, QObject* parent = nullptr);

    AppModel& app() const { return m_app; }
    const QString& testID() const { return m_testID; }
    // The stored test, or nothing once it is gone.
    std::optional<LabExperiment> test() const;
    // The test's result now: its kept receipt's, else the live one.
    LabResult result(const LabExperiment& test) const;

    const std::optional<QString>& selected() const { return m_selected; }
    void select(const QString& day);
    // Whether the chosen model can take a Lab question now (kept up to date
    // as the choice, its notes and keys change).
    bool modelReady() const { return m_modelReady; }
    const Reading& explanation() const { return m_explain; }
    const Reading& comparison() const { return m_compare; }
    const Reading& steward() const { return m_steward; }

    // ---- Edits (each a saved copy of the stored test) ----
    void setStatus(LabExperiment::Status status);
    // Ends the test now.
    void end();
    void deleteTest();
    // Leaves the day out of the test.
    void leaveDate(const QString& day);
    // Stores a look-back copy without the rival's days; its id, or nothing
    // when a side would keep too few days.
    std::optional<QString> leaveOut(const LabRival& rival, const LabResult& result);
    void toggleAlso(LabMetric metric);
    void setExpected(std::optional<qint64> window);
    void rename(const QString& name);
    // Adds the trimmed text as a note on that day; nothing for an empty text.
    bool addNote(const QDate& day, const QString& text);

    // ---- Model readings ----
    void explain(const LabResult& result);
    void compare(const LabResult& result);
    void askDays(const LabResult& result);
    // The receipt comparing this try with the one it was made from, or
    // nothing when that one is not stored.
    std::optional<QString> comparisonReceipt(const LabResult& result) const;
    // "What else changed between 3 Mar and 30 Mar that could go with a different HRV in my data?"
    QString question(const LabResult& result) const;
    // "Ask about this": a new chat asking that question over the test's days.
    void ask(const LabResult& result);
    // The test's stored parent, when it has one.
    std::optional<LabExperiment> parent() const;

    // A kept reply as stored: the model captured when its request started.
    static LabReply keptReply(LabReply::Kind kind, const QString& reply, const QString& receipt, bool shown,
                              const AdvisorModelKind& model, const QString& prompt, const QString& at);

Q_SIGNALS:
    // Any of the page's shared state changed.
    void changed();

private:
    enum class Which { explain, compare, days };
    void save(const std::function<void(LabExperiment&)>& edit);
    void start(Which which, QString receipt, QString instruction);
    Reading& reading(Which which);
    static QCoro::Task<> read(QPointer<LabDetailModel> self, QPointer<AppModel> app, QString testID,
                              Which which, QString receipt, QString instruction, AdvisorModelKind model);
    void refreshReady();
    QCoro::Task<> askReady(QPointer<LabDetailModel> self, quint64 round);

    AppModel& m_app;
    QString m_testID;
    std::optional<QString> m_selected;
    bool m_modelReady = false;
    quint64 m_readyRound = 0;
    Reading m_explain;
    Reading m_compare;
    Reading m_steward;
};

} // namespace vitrel
