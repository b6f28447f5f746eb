#include "home/EventLog.h"

#include "common/Json.h"
#include "health/J.h"

#include <QJsonArray>

namespace vitrel::EventLog {

std::vector<Timed> timed(const PhoneLibrary& library) {
    const auto it = library.find(key);
    if (it == library.end()) return {};
    const auto parsed = json::parse(it->second.toUtf8());
    if (!parsed || !parsed->isArray()) return {};
    const QJsonArray array = parsed->toArray();
    for (const QJsonValue& v : array)
        if (!v.isObject()) return {};
    std::vector<Timed> out;
    out.reserve(size_t(array.size()));
    for (const QJsonValue& v : array) {
        QJsonObject event = v.toObject();
        if (auto at = J::instant(event.value(QStringLiteral("timestamp"))))
            out.push_back(Timed{*at, std::move(event)});
    }
    return out;
}

} // namespace vitrel::EventLog
