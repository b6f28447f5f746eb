#pragma once

#include <QString>

// The two versions this build is tied to: its own, and the lowest phone-app
// version it works with.
namespace vitrel::AppVersion {

// "0.2.7"
QString current();
// "2.11.21"
QString minimumPhone();
// "Needs Vitrel 2.11.21 or later on iPhone.": the same sentence wherever the
// requirement is shown.
QString phoneRequirement(const QString& phoneVersion = minimumPhone());

} // namespace vitrel::AppVersion
