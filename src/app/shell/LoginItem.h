#pragma once

#include <QString>

// Opening the app at login, as a desktop entry in the XDG autostart folder.
namespace vitrel::LoginItem {

// "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart" when that variable
// is unset or not an absolute path.
QString autostartFolder();
// The entry this app writes there.
QString entryPath();

// True writes the entry (replacing an older one), false removes it. A failure
// either way is dropped: `isEnabled` tells what came of it.
void set(bool on);
// Whether the desktop will start the app at login: the entry is there and
// not switched off (Hidden=true, or the GNOME switch set to false).
bool isEnabled();

// The entry's text for a program at `program`, quoted for the Exec key.
QString entryText(const QString& program);
// One argument quoted for a desktop entry's Exec key, string escapes included.
QString execArgument(const QString& argument);

} // namespace vitrel::LoginItem
