/*
 * Fills a struct with callbacks that create the shell's dialogs and start the update check, so no
 * dialog or request exists until the window calls one.
 */
#include "app/shell/ShellSheets.h"

#include "app/shell/ChangelogView.h"
#include "app/shell/FeatureRequest.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/UpdateCheck.h"
#include "app/shell/UpdatePrompt.h"

namespace vitrel::ShellSheets {

Makers makers(const Settings& settings) {
    // Two of the lambdas copy this pointer, so they read the caller's own object after this
    // function has returned.
    const Settings* s = &settings;
    Makers made;
    made.whatsNew = [](QWidget* parent) -> QDialog* { return new ChangelogView(parent); };
    // Each presentation starts with an empty note.
    made.feedback = [s](QWidget* parent) -> QDialog* {
        return new FeedbackSheet(FeatureRequest::endpoint(*s), parent);
    };
    made.updatePrompt = [](QWidget* parent, const QString& version) -> QDialog* {
        return new UpdatePrompt(version, parent);
    };
    made.fetchUpdate = [s] { return UpdateCheck::fetch(UpdateCheck::latestURL(*s)); };
    return made;
}

} // namespace vitrel::ShellSheets
