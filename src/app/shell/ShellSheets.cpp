#include "app/shell/ShellSheets.h"

#include "app/shell/ChangelogView.h"
#include "app/shell/FeatureRequest.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/UpdateCheck.h"
#include "app/shell/UpdatePrompt.h"

namespace vitrel::ShellSheets {

void plugInto(MainWindow::Hooks& hooks, const Settings& settings) {
    const Settings* s = &settings;
    hooks.whatsNew = [](QWidget* parent) -> QDialog* { return new ChangelogView(parent); };
    // Each presentation starts with an empty note.
    hooks.feedback = [s](QWidget* parent) -> QDialog* {
        return new FeedbackSheet(FeatureRequest::endpoint(*s), parent);
    };
    hooks.updatePrompt = [](QWidget* parent, const QString& version) -> QDialog* {
        return new UpdatePrompt(version, parent);
    };
    hooks.fetchUpdate = [s] { return UpdateCheck::fetch(UpdateCheck::latestURL(*s)); };
}

} // namespace vitrel::ShellSheets
