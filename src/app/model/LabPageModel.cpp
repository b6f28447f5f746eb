#include "app/model/LabPageModel.h"

#include "app/model/AppModel.h"
#include "app/model/DataGuard.h"
#include "common/Dates.h"
#include "lab/LabDescribe.h"

#include <QPointer>
#include <QUuid>

namespace vitrel {

LabPageModel::LabPageModel(AppModel& model, QObject* parent)
    : QObject(parent), m_model(model), m_draft(LabDraft::blank(model.clock()())) {
    connect(&model, &AppModel::everythingForgotten, this, &LabPageModel::forget);
}

QDateTime LabPageModel::now() const {
    return m_model.clock()();
}

const LabCatalog& LabPageModel::catalog() const {
    return m_model.boards().labCatalog();
}

void LabPageModel::setScreen(LabScreen screen) {
    if (screen == m_screen) return;
    m_screen = std::move(screen);
    Q_EMIT screenChanged();
}

void LabPageModel::setDraft(LabDraft draft) {
    if (draft == m_draft) return;
    m_draft = std::move(draft);
    ++m_draftRevision;
    Q_EMIT draftChanged();
}

void LabPageModel::setDraftName(const QString& name) {
    if (name == m_draft.name) return;
    m_draft.name = name;
    ++m_draftRevision;
}

void LabPageModel::forget() {
    // A wizard made for an earlier opening is not kept, and a reading that
    // ends later sees a newer draft and opens nothing.
    m_draft = LabDraft::blank(now());
    ++m_draftRevision;
    ++m_openings;
    m_screen = LabScreen::home();
    const bool wasDescribing = m_describing.has_value();
    m_describing.reset();
    Q_EMIT draftChanged();
    if (wasDescribing) Q_EMIT describingChanged();
    Q_EMIT screenChanged();
}

void LabPageModel::replaceDraft(LabDraft draft, int step) {
    m_draft = std::move(draft);
    ++m_draftRevision;
    ++m_openings;
    m_screen = LabScreen::wizard(step);
    Q_EMIT draftChanged();
    Q_EMIT screenChanged();
}

void LabPageModel::begin() {
    replaceDraft(LabDraft::blank(now()), 1);
}

void LabPageModel::begin(const LabProposal& proposal) {
    replaceDraft(LabDraft::fromProposal(proposal, now()), 2);
}

void LabPageModel::begin(const LabLookBack& lookBack) {
    LabDraft draft = LabDraft::fromLookBack(lookBack, catalog(), now());
    const int step = draft.metric ? 4 : 1;
    replaceDraft(std::move(draft), step);
}

void LabPageModel::again(const LabExperiment& test) {
    replaceDraft(LabDraft::again(test, now()), 2);
}

void LabPageModel::openDescribed(const LabChange& change, LabMetric metric, const QString& name) {
    replaceDraft(LabDraft::described(change, metric, name, catalog(), now()), 2);
}

void LabPageModel::openUnmatched(const QString& sentence) {
    replaceDraft(LabDraft::unmatched(sentence, now()), 1);
}

QString LabPageModel::request(const QString& sentence, const LabCatalog& catalog) {
    return LabDescribe::request(sentence, catalog);
}

bool LabPageModel::describe(const QString& sentence) {
    const QString trimmed = sentence.trimmed();
    if (trimmed.isEmpty() || m_describing) return false;
    const LabCatalog& current = catalog();
    const LabDescribe::Match match = LabDescribe::match(trimmed, current);
    if (match.change && match.metric && !match.ambiguous) {
        openDescribed(*match.change, *match.metric, QString());
        return false;
    }
    // Whether the model can answer is known only after a look in the keyring,
    // so the reading starts at once and gives up there when it cannot.
    m_describing = now();
    Q_EMIT describingChanged();
    read(trimmed, current, m_draftRevision);
    // A model known at once not to be ready has already opened the wizard.
    return m_describing.has_value();
}

QCoro::Task<> LabPageModel::read(QString sentence, LabCatalog catalog, quint64 revision) {
    QPointer<LabPageModel> self(this);
    AppModel* model = &m_model;
    // The sentence and the catalogue are of the data as they are now: once
    // forgotten, the reading asks and sends nothing.
    const DataGuard guard = model->dataGuard();
    const bool ready = co_await model->labModelReady();
    if (!self) co_return;
    std::optional<QString> reply;
    if (ready) {
        reply = co_await model->completeLab(request(sentence, catalog), LabDescribe::system,
                                            QStringLiteral("Explain this Lab result"), std::nullopt,
                                            QStringLiteral("Explain this."), guard);
        if (!self) co_return;
    }
    m_describing.reset();
    Q_EMIT describingChanged();
    // A plan the person began or changed meanwhile is theirs: the late
    // reading does not replace it.
    if (revision != m_draftRevision) co_return;
    if (reply)
        if (const std::optional<LabDescribe::Pick> pick = LabDescribe::parse(*reply, catalog)) {
            openDescribed(pick->first, pick->second, sentence);
            co_return;
        }
    openUnmatched(sentence);
}

bool LabPageModel::save(LabExperiment::Status status) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const std::optional<LabExperiment> test = m_draft.experiment(status, id, utcStamp(now()));
    if (!test) return false;
    m_model.saveLab(*test);
    setScreen(LabScreen::detail(id));
    return true;
}

} // namespace vitrel
