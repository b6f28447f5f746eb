#pragma once

#include <QString>

namespace vitrel {
class Settings;
}

// Whether the person agreed to send health data to a cloud provider. One flag
// per consent key (a provider's account name, or a wider consent of the app),
// kept in the settings as "vitrel.consent." + key; consent is never withdrawn.
namespace vitrel::CloudConsent {

QString settingKey(const QString& key);
bool allows(const Settings& settings, const QString& key);
void allow(Settings& settings, const QString& key);

} // namespace vitrel::CloudConsent
