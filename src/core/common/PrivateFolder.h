#pragma once

#include <QString>

namespace vitrel {

// Health data is for the person alone: its folder is readable only by its owner
// and so is every file in it, whatever the process umask says.

// Makes the folder (and any missing parent) when missing and leaves it owner-only
// (0700). False when it could not be made, is not a folder, belongs to another
// account, or its mode could not be set: such a folder is no place for health data.
bool makePrivateFolder(const QString& path);

} // namespace vitrel
