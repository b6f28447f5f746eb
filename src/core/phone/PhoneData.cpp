#include "phone/PhoneData.h"

#include "phone/PhoneRead.h"

namespace vitrel {

const QJsonValue& PhoneData::value(const QString& key) const {
    static const QJsonValue undefined(QJsonValue::Undefined);
    const auto it = values.find(key);
    return it == values.end() ? undefined : it->second;
}

std::optional<QString> PhoneData::text(const QString& key) const {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return it->second;
}

PhoneData PhoneData::read(PhoneLibrary library) {
    PhoneData data;
    data.library = std::move(library);
    // One parser and one buffer for every key: simdjson keeps its tape between
    // parses, and each text is parsed once for its value and its records.
    PhoneRead::Parser parser;
    for (const auto& [key, text] : data.library) {
        const auto top = parser.parse(text);
        data.values.emplace_hint(data.values.end(), key,
                                 top ? PhoneRead::toJson(*top) : QJsonValue(QJsonValue::Undefined));
        if (key == eventsKey) data.events = PhoneRead::eventLog(top);
        else if (key == supplementItemsKey) data.supplements.items = PhoneRead::supplementItems(top);
        else if (key == supplementIntakesKey) data.supplements.intakes = PhoneRead::supplementIntakes(top);
        else if (key == workoutsKey) data.workouts = PhoneRead::workouts(top);
    }
    return data;
}

std::shared_ptr<const PhoneData> PhoneData::make(PhoneLibrary library) {
    return std::make_shared<const PhoneData>(read(std::move(library)));
}

} // namespace vitrel
