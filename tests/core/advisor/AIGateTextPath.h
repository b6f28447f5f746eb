#pragma once

// The text path of the gate's switches, as the gate read them before the
// records did: kept to check the records reader against.

#include "common/Json.h"
#include "phone/PhoneLibrary.h"

#include <QJsonObject>

#include <map>

namespace vitrel::textpath {

inline std::map<QString, bool> aiSwitches(const PhoneLibrary& library) {
    std::map<QString, bool> switches;
    const auto it = library.find(QStringLiteral("@settings/aiEnabledCategories"));
    if (it == library.end()) return switches;
    const auto settings = json::parse(it->second.toUtf8());
    if (!settings || !settings->isObject()) return switches;
    const QJsonObject o = settings->toObject();
    for (auto e = o.begin(); e != o.end(); ++e)
        if (e.value().isBool()) switches[e.key()] = e.value().toBool();
    return switches;
}

} // namespace vitrel::textpath
