#pragma once

#include "common/Result.h"

#include <QString>

// The application's data folder, where every store keeps its file.
namespace vitrel::AppSupport {

inline constexpr char kFolderName[] = "VitrelAdvisor";

// "VitrelAdvisor" inside the user's application data location, made when missing
// and kept owner-only (0700). Asks again and tries to make the folder on every
// call. When the system names no data location, or the folder cannot be made
// private (it cannot be made, or another account owns it), there is no folder:
// health data never goes to a shared place such as the temporary folder.
Result<QString> directory();

// The failure for a folder that could not be made private.
Result<QString> privateFolderMissing(const QString& folder);

// The same under a given base; an empty base is the missing location.
Result<QString> directory(const QString& base);

} // namespace vitrel::AppSupport
