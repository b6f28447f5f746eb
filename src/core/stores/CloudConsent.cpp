/*
 * Stores each consent as a boolean setting under a prefixed key; a flag that was never set reads
 * as not allowed.
 */
#include "stores/CloudConsent.h"

#include "common/Settings.h"

namespace vitrel::CloudConsent {

QString settingKey(const QString& key) {
    return QStringLiteral("vitrel.consent.") + key;
}

bool allows(const Settings& settings, const QString& key) {
    return settings.boolValue(settingKey(key), false);
}

void allow(Settings& settings, const QString& key) {
    settings.setBool(settingKey(key), true);
}

} // namespace vitrel::CloudConsent
