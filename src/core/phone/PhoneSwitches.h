#pragma once

#include <QString>

#include <map>

namespace vitrel::PhoneSwitches {

inline const QString key = QStringLiteral("@settings/aiEnabledCategories");

// The phone's per-category AI switches by raw name, unknown names included.
// Only Boolean members count; of two members with one name the later, so a
// later member that is no Boolean drops the name. A text that is not a JSON
// object has none.
std::map<QString, bool> read(const QString& text);

} // namespace vitrel::PhoneSwitches
