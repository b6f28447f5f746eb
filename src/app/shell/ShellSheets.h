#pragma once

#include "app/MainWindow.h"

namespace vitrel {

class Settings;

// The shell's sheets as the main window's hooks: What's New, the feedback
// sheet, the update prompt and the update feed the prompt's offer comes from.
// The window binds each sheet to its flag of the app model.
namespace ShellSheets {

// `settings` must outlive the hooks: the feed and feedback addresses are read
// each time a sheet or a check is made.
void plugInto(MainWindow::Hooks& hooks, const Settings& settings);

} // namespace ShellSheets

} // namespace vitrel
