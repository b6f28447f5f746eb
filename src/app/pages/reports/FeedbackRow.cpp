/*
 * Asks whether a report was useful and shows the answer as chips that can be pressed. A click goes
 * through ReportPageModel, which turns it into an answer, then to AppModel, which is given it for
 * the run; the run is then read back and setRun redraws the chips from it. The row keeps a copy of
 * the run's id and feedback to see whether anything changed. The note beside the chips follows the
 * model's save message separately, through a signal.
 */
#include "app/pages/reports/FeedbackRow.h"

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/widgets/FlowLayout.h"
#include "app/model/AppModel.h"
#include "app/model/ReportPageModel.h"
#include "app/pages/reports/ReportControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

#include <functional>
#include <vector>

namespace vitrel {

namespace M = ReportPageModel;

// The flow layout is owned by m_chips and found again through m_chips->layout(). Both last calls
// are needed: rebuild() makes the first chips, and showSaveState() fills the note before any
// signal has come.
FeedbackRow::FeedbackRow(const ReportRun& run, AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_runID(run.id), m_feedback(run.feedback), m_chips(new QWidget(this)),
      m_note(new QLabel(this)) {
    setObjectName(QStringLiteral("feedbackRow"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Was this useful?"), this);
    title->setFont(kit::textFont(kit::TextStyle::Headline));
    line->addWidget(title, 0, Qt::AlignVCenter);
    m_chips->setObjectName(QStringLiteral("feedbackChips"));
    new kit::FlowLayout(10, 6, m_chips);
    line->addWidget(m_chips, 1);
    m_note->setObjectName(QStringLiteral("feedbackNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setFont(kit::textFont(kit::TextStyle::Caption));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_note, 0, Qt::AlignVCenter);
    connect(&m_model, &AppModel::saveMessageChanged, this, &FeedbackRow::showSaveState);
    rebuild();
    showSaveState();
}

// An unchanged run returns early, so repeated calls do not touch the chips. The id is compared
// too, because another run may hold the same answer.
void FeedbackRow::setRun(const ReportRun& run) {
    if (run.id == m_runID && run.feedback == m_feedback) return;
    m_runID = run.id;
    m_feedback = run.feedback;
    rebuild();
}

// Lists the chips the current answer calls for, then changes the row to match: matching chips at
// the front are kept, the rest are removed, and missing ones are added.
void FeedbackRow::rebuild() {
    // An otherwise default run that only carries the feedback, since the row stores no whole run
    // to pass on.
    ReportRun shown;
    shown.feedback = m_feedback;
    const M::Feedback state = M::feedback(shown);
    struct Wanted {
        QString name;
        QString title;
        bool on;
        bool small;
        std::function<void()> action;
    };
    std::vector<Wanted> wanted;
    wanted.push_back({QStringLiteral("useful"), QStringLiteral("Useful"), state.useful, false, [this] {
                          const M::Answer a = M::usefulClick();
                          answer(a.useful, a.reason);
                      }});
    wanted.push_back(
        {QStringLiteral("notUseful"), QStringLiteral("Not useful"), state.notUseful, false, [this] {
             // Reads m_feedback when clicked, not when built: a kept chip still has the connection
             // from the rebuild that made it, and the answer may have changed since.
             ReportRun current;
             current.feedback = m_feedback;
             const M::Answer a = M::notUsefulClick(current);
             answer(a.useful, a.reason);
         }});
    // The reasons exist only while "Not useful" is the answer, so choosing it adds them and
    // leaving it removes them.
    if (state.notUseful)
        for (const QString& reason : ReportRun::notUsefulReasons())
            wanted.push_back(
                {QStringLiteral("reason:") + reason, reason, state.reason == reason, true, [this, reason] {
                     const M::Answer a = M::reasonClick(reason);
                     answer(a.useful, a.reason);
                 }});

    // The chips that stay are kept and set: the keyboard stays on the one
    // pressed, and a reader hears its new state. Only the reasons come and go.
    const kit::FocusKeeper keeper(m_chips);
    QLayout* flow = m_chips->layout();
    int kept = 0;
    // Compares by object name and stops at the first difference. After a change from "Useful" to
    // "Not useful" the first two chips match and are only set, and the reasons are appended; on
    // the way back the same two are kept and the reasons go.
    while (kept < flow->count() && size_t(kept) < wanted.size()) {
        auto* chip = qobject_cast<Chip*>(flow->itemAt(kept)->widget());
        if (!chip || chip->objectName() != wanted[size_t(kept)].name) break;
        chip->setOn(wanted[size_t(kept)].on);
        ++kept;
    }
    // Takes from the same index each time, because the later items move up as one is removed.
    while (flow->count() > kept) {
        QLayoutItem* item = flow->takeAt(kept);
        if (QWidget* w = item->widget()) {
            // Out of the row at once; deleted once its own click is over.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting it does not delete the widget,
        // which is dealt with above.
        delete item;
    }
    for (size_t i = size_t(kept); i < wanted.size(); ++i) {
        auto* chip = new Chip(wanted[i].title, wanted[i].on, wanted[i].small, m_chips);
        chip->setObjectName(wanted[i].name);
        connect(chip, &QAbstractButton::clicked, this, wanted[i].action);
        flow->addWidget(chip);
    }
}

// Shows what the model holds afterwards and not what was clicked. If the model no longer finds the
// run, the chips stay as they are.
void FeedbackRow::answer(bool useful, const std::optional<QString>& reason) {
    // The chips are set anew below: the clicked one stays, with its new state.
    m_model.setReportFeedback(m_runID, useful, reason);
    if (const std::optional<ReportRun> run = m_model.run(m_runID)) setRun(*run);
}

// A message present in the model is shown as a warning; without one the note returns to its usual
// text and tone, so an earlier problem does not linger.
void FeedbackRow::showSaveState() {
    const std::optional<QString>& problem = m_model.saveMessage();
    m_note->setText(problem ? *problem : QStringLiteral("Stays on this computer"));
    kit::setTone(m_note, problem ? kit::Tone::Warning : kit::Tone::Secondary);
}

} // namespace vitrel
