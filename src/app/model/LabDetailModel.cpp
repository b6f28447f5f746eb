/*
 * Serves one test's page: it edits the stored test, asks the model for readings of it and tracks
 * whether the model can answer. The test is looked up by id each time, so edits start from what is
 * stored now. Each reading passes from explain(), compare() or askDays() through start() to
 * read(), which checks the reply against its receipt, stores it and then updates the page if it
 * still exists. A separate counter sorts out overlapping readiness questions.
 */
#include "app/model/LabDetailModel.h"

#include "app/model/AppModel.h"
#include "app/model/DataGuard.h"
#include "app/model/LabDetailText.h"
#include "common/Dates.h"
#include "lab/LabFollowUp.h"
#include "lab/LabFreeze.h"
#include "lab/LabReceipt.h"
#include "lab/LabText.h"

#include <QUuid>

#include <algorithm>

namespace vitrel {

LabDetailModel::LabDetailModel(AppModel& app, QString testID, QObject* parent)
    : QObject(parent), m_app(app), m_testID(std::move(testID)) {
    // All three signals can change the answer, and each starts a new round of the readiness
    // question.
    for (auto signal : {&AppModel::modelChanged, &AppModel::ollamaNoteChanged, &AppModel::appleNoteChanged})
        connect(&m_app, signal, this, &LabDetailModel::refreshReady);
    // The signals tell only of later changes, so the first answer has to be asked for here.
    refreshReady();
}

std::optional<LabExperiment> LabDetailModel::test() const {
    // This returns a copy, so changing it has no effect on the stored test until saveLab() is
    // called.
    for (const LabExperiment& t : m_app.labExperiments())
        if (t.id == m_testID) return t;
    return std::nullopt;
}

LabResult LabDetailModel::result(const LabExperiment& test) const {
    return m_app.labResult(test, m_app.clock()());
}

void LabDetailModel::select(const QString& day) {
    if (m_selected == day) return;
    m_selected = day;
    Q_EMIT changed();
}

// ---- Edits ----

void LabDetailModel::save(const std::function<void(LabExperiment&)>& edit) {
    // The edit works on a fresh copy, and nothing happens once the test is gone. The edit is
    // called before this method returns, which is why callers may capture their arguments by
    // reference.
    std::optional<LabExperiment> copy = test();
    if (!copy) return;
    edit(*copy);
    m_app.saveLab(*copy);
}

void LabDetailModel::setStatus(LabExperiment::Status status) {
    save([status](LabExperiment& t) { t.status = status; });
}

void LabDetailModel::end() {
    const QString now = utcStamp(m_app.clock()());
    // Status and end time change in one save, so no stored version has one without the other.
    // setStatus() leaves the end time alone.
    save([&now](LabExperiment& t) {
        t.status = LabExperiment::Status::ended;
        t.endedAt = now;
    });
}

void LabDetailModel::deleteTest() {
    // A copy: the page, and this model with it, goes with the test.
    const QString id = m_testID;
    m_app.deleteLab(id);
}

void LabDetailModel::leaveDate(const QString& day) {
    // The test is moved into the helper and its result assigned back, so the copy is whole again
    // before it is saved.
    save([&day](LabExperiment& t) { t = LabDetailText::leavingDate(std::move(t), day); });
}

std::optional<QString> LabDetailModel::leaveOut(const LabRival& rival, const LabResult& result) {
    const std::optional<LabExperiment> source = test();
    if (!source) return std::nullopt;
    // Unlike leaveDate(), this leaves the source test as it is and saves a second one, whose id
    // the caller gets.
    const std::optional<LabExperiment> copy =
        LabFollowUp::leavingOut(rival, *source, result.switchDay, utcStamp(m_app.clock()()));
    if (!copy) return std::nullopt;
    m_app.saveLab(*copy);
    return copy->id;
}

void LabDetailModel::toggleAlso(LabMetric metric) {
    save([metric](LabExperiment& t) { t.alsoWatch = LabDetailText::toggledAlso(t, metric); });
}

void LabDetailModel::setExpected(std::optional<qint64> window) {
    save([window](LabExperiment& t) { t.expectedWindow = window; });
}

void LabDetailModel::rename(const QString& name) {
    save([&name](LabExperiment& t) { t.name = name; });
}

bool LabDetailModel::addNote(const QDate& day, const QString& text) {
    const QString trimmed = text.trimmed();
    // The test is checked here because save() does nothing silently when it is gone, and the
    // caller would be told that the note was added. A text of three spaces trims to empty and
    // gives false.
    if (trimmed.isEmpty() || !test()) return false;
    const LabNote note{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), dayKey(day), trimmed};
    save([&note](LabExperiment& t) { t.notes.push_back(note); });
    return true;
}

// ---- Model readings ----

LabDetailModel::Reading& LabDetailModel::reading(Which which) {
    // The caller gets a reference to the slot itself, so start() and read() change the page's
    // state through it. Each kind has its own slot, so an explanation and a comparison can wait at
    // the same time.
    switch (which) {
    case Which::compare:
        return m_compare;
    case Which::days:
        return m_steward;
    case Which::explain:
        break;
    }
    return m_explain;
}

std::optional<LabExperiment> LabDetailModel::parent() const {
    const std::optional<LabExperiment> t = test();
    // Nothing comes back in three cases: this test is gone, it was not based on another, or the
    // one it names is no longer stored.
    if (!t || !t->basedOn) return std::nullopt;
    for (const LabExperiment& p : m_app.labExperiments())
        if (p.id == *t->basedOn) return p;
    return std::nullopt;
}

std::optional<QString> LabDetailModel::comparisonReceipt(const LabResult& result) const {
    const std::optional<LabExperiment> child = test();
    const std::optional<LabExperiment> parentTest = parent();
    if (!child || !parentTest) return std::nullopt;
    // The parent's result is worked out now, while the child's comes from the caller, so the
    // caller should pass the result of this test.
    const LabResult parentResult = m_app.labResult(*parentTest, m_app.clock()());
    return LabReceipt::comparison(*parentTest, parentResult, *child, result, m_app.model().pack());
}

void LabDetailModel::explain(const LabResult& result) {
    const std::optional<LabExperiment> t = test();
    if (!t) return;
    start(Which::explain, m_app.labReceiptText(*t, result, false),
          QStringLiteral("Explain this result in one paragraph."));
}

void LabDetailModel::compare(const LabResult& result) {
    const std::optional<QString> receipt = comparisonReceipt(result);
    if (!receipt) return;
    start(Which::compare, *receipt, QStringLiteral("Compare these two results in one paragraph."));
}

void LabDetailModel::askDays(const LabResult& result) {
    const std::optional<LabExperiment> t = test();
    if (!t) return;
    // The last argument is true here and false in explain() and ask(), so this reading has a
    // different receipt. The reply is later checked against that same text.
    start(Which::days, m_app.labReceiptText(*t, result, true),
          QStringLiteral("Say what stands out about the days counted so far. Do not mention the watched number."));
}

void LabDetailModel::start(Which which, QString receipt, QString instruction) {
    Reading& r = reading(which);
    if (r.waiting) return; // one reading of a kind at a time
    // The state is set and announced before read() starts, because the task runs at once up to its
    // first wait. If the flag were set afterwards, a reading that had already ended would be left
    // waiting. The previous reply stays in the slot until a new one arrives.
    r.waiting = true;
    r.failed = false;
    Q_EMIT changed();
    // The task runs on by itself; the page may be gone when it ends.
    read(QPointer<LabDetailModel>(this), QPointer<AppModel>(&m_app), m_testID, which, std::move(receipt),
         std::move(instruction), m_app.model());
}

QCoro::Task<> LabDetailModel::read(QPointer<LabDetailModel> self, QPointer<AppModel> app, QString testID,
                                   Which which, QString receipt, QString instruction, AdvisorModelKind model) {
    // The reading is of this test: once it is deleted, or everything is
    // forgotten, nothing more is asked, sent or kept.
    const std::optional<QString> reply =
        co_await app->completeLab(receipt + QStringLiteral("\n\n") + instruction, LabReceipt::system,
                                  QStringLiteral("Explain this Lab result"), std::nullopt,
                                  QStringLiteral("Explain this."), app->dataGuard().forTest(testID));
    // This has three states: unset when no reply came, false when the reply failed the check, true
    // when it passed.
    std::optional<bool> shown;
    if (reply && app) {
        // The check uses the receipt alone, without the instruction that was sent after it.
        shown = LabReceipt::allows(*reply, receipt);
        const LabReply::Kind kind = which == Which::explain   ? LabReply::Kind::explain
                                    : which == Which::compare ? LabReply::Kind::compare
                                                              : LabReply::Kind::days;
        // A reply that failed the check is stored too, marked as not shown. The save uses the id
        // passed in and not a member, since the page may be gone.
        app->saveLabReply(keptReply(kind, *reply, receipt, *shown, model, LabReceipt::promptVersion,
                                    utcStamp(app->clock()())),
                          testID);
    }
    // The page is looked at only from here on, after the reply is stored.
    if (!self) co_return;
    Reading& r = self->reading(which);
    r.waiting = false;
    // With no reply, the slot only stops waiting and keeps its earlier text. A failed check
    // removes that text, so a refused reply never stands beside an old one.
    if (shown) {
        r.reply = *shown ? reply : std::nullopt;
        r.failed = !*shown;
    }
    Q_EMIT self->changed();
}

LabReply LabDetailModel::keptReply(LabReply::Kind kind, const QString& reply, const QString& receipt, bool shown,
                                   const AdvisorModelKind& model, const QString& prompt, const QString& at) {
    LabReply out;
    out.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    out.kind = kind;
    out.model = model.menuTitle();
    out.cloud = model.isCloud();
    out.prompt = prompt;
    // Only a hash of the sent text is kept. The caller must pass the text the reply was checked
    // against: the receipt here, the payload for a context reading.
    out.receiptHash = LabFreeze::hash(receipt);
    out.reply = reply;
    out.shown = shown;
    out.at = at;
    return out;
}

QString LabDetailModel::question(const LabResult& result) const {
    const std::optional<LabExperiment> t = test();
    // The fallback keeps the sentence complete when the test is already gone.
    const LabMetric metric = t ? t->metric : LabMetric::deep;
    return QStringLiteral("What else changed between ") + shortDay(result.firstDay) + QStringLiteral(" and ") +
           shortDay(result.lastDay) + QStringLiteral(" that could go with a different ") +
           lowercasedFirst(label(metric)) + QStringLiteral(" in my data?");
}

void LabDetailModel::ask(const LabResult& result) {
    const std::optional<LabExperiment> t = test();
    if (!t) return;
    // Question and receipt are built before the new chat is opened. The draft must be set before
    // sendAsk(), which is given only the days and the receipt.
    const QString q = question(result);
    const QString receipt = m_app.labReceiptText(*t, result, false);
    m_app.newChat();
    m_app.setDraft(q);
    m_app.sendAsk(ContextSelector::DaySpan{result.firstDay, result.lastDay}, receipt);
}

// ---- Whether the model can answer ----

void LabDetailModel::refreshReady() {
    // Raising the counter first makes every answer still on its way outdated.
    askReady(QPointer<LabDetailModel>(this), ++m_readyRound);
}

QCoro::Task<> LabDetailModel::askReady(QPointer<LabDetailModel> self, quint64 round) {
    const bool ready = co_await m_app.labModelReady();
    // Only the latest question counts: an older answer may come back later.
    if (!self || round != m_readyRound || ready == m_modelReady) co_return;
    m_modelReady = ready;
    Q_EMIT changed();
}

} // namespace vitrel
