/*
 * Runs one reading of a test's notes by the chosen model and turns the answer into days to leave
 * out. appear() ticks the notes, read() builds the payload and starts the request, and ask()
 * checks and stores the reply before it touches the sheet. The days found start out kept, keep()
 * changes that choice, and leaveOut() saves a copy of the test without them.
 */
#include "app/model/LabContextModel.h"

#include "app/model/AppModel.h"
#include "app/model/DataGuard.h"
#include "app/model/LabDetailModel.h"
#include "common/Dates.h"
#include "lab/LabFollowUp.h"

#include <algorithm>

namespace vitrel {

LabContextModel::LabContextModel(AppModel& app, LabExperiment test, LabResult result, QObject* parent)
    : QObject(parent), m_app(app), m_test(std::move(test)), m_result(std::move(result)) {}

void LabContextModel::appear() {
    // Without this flag, a second appearance would tick again the notes the person had unticked.
    if (m_started) return;
    m_started = true;
    for (const LabNote& note : m_test.notes)
        m_ticked.insert(note.id);
    Q_EMIT changed();
}

void LabContextModel::tick(const QString& noteID, bool on) {
    if (on == m_ticked.contains(noteID)) return;
    if (on)
        m_ticked.insert(noteID);
    else
        m_ticked.remove(noteID);
    Q_EMIT changed();
}

void LabContextModel::keep(const QString& day, bool on) {
    if (on == m_kept.contains(day)) return;
    if (on)
        m_kept.insert(day);
    else
        m_kept.remove(day);
    Q_EMIT changed();
}

void LabContextModel::read() {
    if (m_reading) return;
    const QString receipt = m_app.labReceiptText(m_test, m_result, false);
    const QString payload = LabContext::payload(m_test, m_result, receipt, m_ticked, [this](const QString& day) {
        return m_app.boards().labLog().labels(day);
    });
    // The flag is set before ask() starts, since the task runs at once up to its first wait and
    // may clear it again.
    m_reading = true;
    m_failed = false;
    m_tooShort = false;
    Q_EMIT changed();
    ask(QPointer<LabContextModel>(this), QPointer<AppModel>(&m_app), m_test, m_result, payload, m_ticked,
        m_app.model());
}

QCoro::Task<> LabContextModel::ask(QPointer<LabContextModel> self, QPointer<AppModel> app, LabExperiment test,
                                   LabResult result, QString payload, QSet<QString> snapshot,
                                   AdvisorModelKind model) {
    // The arguments are owned by the task, so they stay valid if the sheet closes. The guard is
    // taken before the wait, while the app model is known to be there.
    const std::optional<QString> reply =
        co_await app->completeLab(payload, LabContext::system, QStringLiteral("Read my notes"), LabContext::consentKey,
                                  QStringLiteral("Name one context, as JSON."), app->dataGuard().forTest(test.id));
    std::optional<LabContextProposal> parsed;
    if (reply && app) {
        // Checked against the notes ticked when the request started.
        parsed = LabContext::parse(*reply, test, result, snapshot);
        app->saveLabReply(LabDetailModel::keptReply(LabReply::Kind::context, *reply, payload, parsed.has_value(),
                                                    model, LabContext::promptVersion, utcStamp(app->clock()())),
                          test.id);
    }
    // This check comes after the save, so a closed sheet loses only the display and not the reply.
    if (!self) co_return;
    self->m_reading = false;
    // With no reply, the earlier proposal and kept days stay. A reply that can't be parsed clears
    // both and sets the failure.
    if (reply) {
        self->m_proposal = parsed;
        self->m_kept.clear();
        if (parsed)
            for (const LabContextDate& d : parsed->dates)
                self->m_kept.insert(d.date);
        self->m_failed = !parsed;
    }
    Q_EMIT self->changed();
}

std::optional<QString> LabContextModel::leaveOut() {
    if (!m_proposal) return std::nullopt;
    // A set has no fixed order, so the days are sorted to give the copy the same list each time.
    QStringList dates(m_kept.begin(), m_kept.end());
    std::sort(dates.begin(), dates.end());
    const std::optional<LabExperiment> copy =
        LabFollowUp::leavingOut(dates, m_proposal->label, m_test, m_result, utcStamp(m_app.clock()()));
    if (!copy) {
        m_tooShort = true;
        Q_EMIT changed();
        return std::nullopt;
    }
    m_app.saveLab(*copy);
    return copy->id;
}

} // namespace vitrel
