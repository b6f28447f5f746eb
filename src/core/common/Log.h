#pragma once

#include <QLoggingCategory>

namespace vitrel {

// One logging category per core folder, all off by default: turn one on with
// QT_LOGGING_RULES="vitrel.link.debug=true". Messages name files, states and
// the system's reasons; never a key, a pairing code, a token or a body.
Q_DECLARE_LOGGING_CATEGORY(logCommon)
Q_DECLARE_LOGGING_CATEGORY(logPhone)
Q_DECLARE_LOGGING_CATEGORY(logStores)
Q_DECLARE_LOGGING_CATEGORY(logLink)
Q_DECLARE_LOGGING_CATEGORY(logHealth)
Q_DECLARE_LOGGING_CATEGORY(logHome)
Q_DECLARE_LOGGING_CATEGORY(logAdvisor)
Q_DECLARE_LOGGING_CATEGORY(logLab)
Q_DECLARE_LOGGING_CATEGORY(logReport)
Q_DECLARE_LOGGING_CATEGORY(logPages)
Q_DECLARE_LOGGING_CATEGORY(logPlatform)

} // namespace vitrel
