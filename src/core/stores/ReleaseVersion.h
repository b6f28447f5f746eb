#pragma once

#include <QString>

#include <optional>

namespace vitrel::ReleaseVersion {

// The version the update feed offers, when its text names one newer than the
// running version; nothing for anything else (an error page, blanks, no body).
std::optional<QString> offered(const QString& local, const std::optional<QString>& body);

// Number characters and dots only, at least one number character, at most 16
// user-perceived characters. Dots may lead, trail or repeat.
bool isVersion(const QString& text);

// Part by part as whole numbers; missing parts count as 0, so 1.2 equals 1.2.0.
bool isNewer(const QString& a, const QString& than);

} // namespace vitrel::ReleaseVersion
