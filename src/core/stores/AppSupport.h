#pragma once

#include "common/Result.h"

#include <QString>

// The application's data folder, where every store keeps its file.
namespace vitrel::AppSupport {

inline constexpr char kFolderName[] = "VitrelAdvisor";

// "VitrelAdvisor" inside the user's application data location, made when missing
// and kept owner-only (0700). Asks again and tries to make the folder on every
// call; a folder that cannot be made is still returned, and the stores then
// report their failed writes. When the system names no data location there is
// no folder: health data never goes to a shared place such as the temporary folder.
Result<QString> directory();

// The same under a given base; an empty base is the missing location.
Result<QString> directory(const QString& base);

} // namespace vitrel::AppSupport
