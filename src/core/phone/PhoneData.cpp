#include "phone/PhoneData.h"

#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

const QString& textOf(const PhoneLibrary& library, const QString& key) {
    static const QString missing;
    const auto it = library.find(key);
    return it == library.end() ? missing : it->second;
}

} // namespace

PhoneData PhoneData::read(PhoneLibrary library) {
    PhoneData data;
    data.library = std::move(library);
    // One parser and one buffer for every key: simdjson keeps its tape between parses.
    PhoneRead::Parser parser;
    data.events = PhoneEventLog::read(textOf(data.library, eventsKey), parser);
    data.supplements.items = PhoneSupplements::readItems(textOf(data.library, supplementItemsKey), parser);
    data.supplements.intakes = PhoneSupplements::readIntakes(textOf(data.library, supplementIntakesKey), parser);
    data.workouts = PhoneWorkouts::read(textOf(data.library, workoutsKey), parser);
    return data;
}

std::shared_ptr<const PhoneData> PhoneData::make(PhoneLibrary library) {
    return std::make_shared<const PhoneData>(read(std::move(library)));
}

} // namespace vitrel
