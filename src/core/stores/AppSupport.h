#pragma once

#include <QString>

// The application's data folder, where every store keeps its file.
namespace vitrel::AppSupport {

inline constexpr char kFolderName[] = "VitrelAdvisor";

// "VitrelAdvisor" inside the user's application data location (the temporary
// folder when the system names none), made when missing. Asks again and tries
// to make the folder on every call; a folder that cannot be made is still
// returned, and the stores then report their failed writes.
QString directory();

// The same under a given base; an empty base means the temporary folder.
QString directory(const QString& base);

} // namespace vitrel::AppSupport
