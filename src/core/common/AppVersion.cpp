/*
 * Holds the version texts as literals and builds the requirement sentence around whichever phone
 * version it is given.
 */
#include "common/AppVersion.h"

namespace vitrel::AppVersion {

QString current() {
    return QStringLiteral("0.2.7");
}

QString minimumPhone() {
    return QStringLiteral("2.11.21");
}

QString phoneRequirement(const QString& phoneVersion) {
    return QStringLiteral("Needs Vitrel ") + phoneVersion + QStringLiteral(" or later on iPhone.");
}

} // namespace vitrel::AppVersion
