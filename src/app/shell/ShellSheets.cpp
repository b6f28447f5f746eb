#include "app/shell/ShellSheets.h"

#include "app/model/AppModel.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeatureRequest.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/UpdateCheck.h"
#include "app/shell/UpdatePrompt.h"
#include "common/AppVersion.h"
#include "common/Settings.h"

namespace vitrel {

namespace {

void present(QDialog* dialog, QWidget* window) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->show();
}

// Closes a sheet the model no longer asks for; it goes away on the next turn.
void dismiss(QPointer<QDialog>& dialog) {
    if (QDialog* d = dialog.data()) {
        dialog = nullptr;
        d->close();
    }
}

} // namespace

ShellSheets::ShellSheets(AppModel& model, QWidget* window)
    : QObject(window), m_model(model), m_window(window) {
    connect(&m_model, &AppModel::showChangelogChanged, this, &ShellSheets::syncChangelog);
    connect(&m_model, &AppModel::showFeedbackChanged, this, &ShellSheets::syncFeedback);
    connect(&m_model, &AppModel::availableUpdateChanged, this, &ShellSheets::syncUpdate);
    syncChangelog();
    syncFeedback();
    syncUpdate();
}

ShellSheets::~ShellSheets() {
    for (QDialog* d : {m_changelog.data(), m_feedback.data(), m_update.data()})
        if (d) d->disconnect(this);
}

void ShellSheets::syncChangelog() {
    if (!m_model.showChangelog()) return dismiss(m_changelog);
    if (m_changelog) return;
    m_changelog = new ChangelogView(m_window);
    connect(m_changelog, &QDialog::finished, this, [this] {
        m_model.settings().setString(AppModel::kChangelogSeenKey, AppVersion::current());
        m_model.setShowChangelog(false);
    });
    present(m_changelog, m_window);
}

void ShellSheets::syncFeedback() {
    if (!m_model.showFeedback()) return dismiss(m_feedback);
    if (m_feedback) return;
    // Each presentation starts with an empty note.
    m_feedback = new FeedbackSheet(FeatureRequest::endpoint(m_model.settings()), m_window);
    connect(m_feedback, &QDialog::finished, this, [this] { m_model.setShowFeedback(false); });
    present(m_feedback, m_window);
}

void ShellSheets::syncUpdate() {
    const std::optional<AvailableUpdate>& update = m_model.availableUpdate();
    if (m_update && (!update || qobject_cast<UpdatePrompt*>(m_update)->remote() != update->version)) {
        // Another offer replaces the sheet; none closes it.
        m_update->disconnect(this);
        dismiss(m_update);
    }
    if (!update || m_update) return;
    m_update = new UpdatePrompt(update->version, m_window);
    connect(m_update, &QDialog::finished, this, [this] { m_model.setAvailableUpdate(std::nullopt); });
    present(m_update, m_window);
}

QCoro::Task<> ShellSheets::checkForUpdate(AppModel& model) {
    QPointer<AppModel> guard(&model);
    const std::optional<QString> version =
        co_await UpdateCheck::fetch(UpdateCheck::latestURL(model.settings()));
    if (!guard) co_return;
    if (version) model.setAvailableUpdate(AvailableUpdate{*version});
    if (!model.availableUpdate()) model.presentChangelogIfNeeded();
}

} // namespace vitrel
