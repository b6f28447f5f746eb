#pragma once

#ifndef Q_MOC_RUN
#include "advisor/AdvisorModelKind.h"
#include "lab/LabContext.h"
#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QCoro/QCoroTask>
#endif

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

namespace vitrel {

class AppModel;

// The "Read my notes" sheet's state while it is open: which notes the model
// may read, the reading under way, the checked context that came back and
// which of its days a copy of the test would leave out. A reply is checked
// against the notes ticked when it was asked for, and kept on the test even
// when the sheet has closed meanwhile.
class LabContextModel : public QObject {
    Q_OBJECT

public:
    LabContextModel(AppModel& app, LabExperiment test, LabResult result, QObject* parent = nullptr);

    const LabExperiment& test() const { return m_test; }
    const LabResult& result() const { return m_result; }
    // The first appearance ticks every note; later ones change nothing.
    void appear();
    const QSet<QString>& ticked() const { return m_ticked; }
    void tick(const QString& noteID, bool on);
    bool reading() const { return m_reading; }
    bool failed() const { return m_failed; }
    bool tooShort() const { return m_tooShort; }
    const std::optional<LabContextProposal>& proposal() const { return m_proposal; }
    const QSet<QString>& kept() const { return m_kept; }
    void keep(const QString& day, bool on);

    // Sends the ticked notes with the receipt to the chosen model.
    void read();
    // Stores a copy of the test without the kept days; its id, or nothing
    // (and `tooShort`) when a side would keep too few days.
    std::optional<QString> leaveOut();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> ask(QPointer<LabContextModel> self, QPointer<AppModel> app, LabExperiment test,
                             LabResult result, QString payload, QSet<QString> snapshot, AdvisorModelKind model);

    AppModel& m_app;
    LabExperiment m_test;
    LabResult m_result;
    QSet<QString> m_ticked;
    bool m_started = false;
    bool m_reading = false;
    bool m_failed = false;
    std::optional<LabContextProposal> m_proposal;
    QSet<QString> m_kept;
    bool m_tooShort = false;
};

} // namespace vitrel
