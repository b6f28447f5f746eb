#include "common/Log.h"

namespace vitrel {

// QtInfoMsg as the floor: debug messages stay off until a rule turns them on;
// warnings always show.
Q_LOGGING_CATEGORY(logStores, "vitrel.stores", QtInfoMsg)
Q_LOGGING_CATEGORY(logLink, "vitrel.link", QtInfoMsg)
Q_LOGGING_CATEGORY(logAdvisor, "vitrel.advisor", QtInfoMsg)
Q_LOGGING_CATEGORY(logPlatform, "vitrel.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(logAppModel, "vitrel.app.model", QtInfoMsg)
Q_LOGGING_CATEGORY(logApp, "vitrel.app", QtInfoMsg)

QString firstSentence(const QString& text) {
    const qsizetype end = text.indexOf(QLatin1String(". "));
    return end < 0 ? text : text.left(end + 1);
}

} // namespace vitrel
