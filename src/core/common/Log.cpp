#include "common/Log.h"

namespace vitrel {

// QtInfoMsg as the floor: the debug messages used throughout stay off until a
// rule turns them on.
Q_LOGGING_CATEGORY(logCommon, "vitrel.common", QtInfoMsg)
Q_LOGGING_CATEGORY(logPhone, "vitrel.phone", QtInfoMsg)
Q_LOGGING_CATEGORY(logStores, "vitrel.stores", QtInfoMsg)
Q_LOGGING_CATEGORY(logLink, "vitrel.link", QtInfoMsg)
Q_LOGGING_CATEGORY(logHealth, "vitrel.health", QtInfoMsg)
Q_LOGGING_CATEGORY(logHome, "vitrel.home", QtInfoMsg)
Q_LOGGING_CATEGORY(logAdvisor, "vitrel.advisor", QtInfoMsg)
Q_LOGGING_CATEGORY(logLab, "vitrel.lab", QtInfoMsg)
Q_LOGGING_CATEGORY(logReport, "vitrel.report", QtInfoMsg)
Q_LOGGING_CATEGORY(logPages, "vitrel.pages", QtInfoMsg)
Q_LOGGING_CATEGORY(logPlatform, "vitrel.platform", QtInfoMsg)

} // namespace vitrel
