#include "phone/PhoneData.h"

#include "common/Json.h"
#include "phone/PhoneRead.h"

namespace vitrel {

const QJsonValue& PhoneData::value(const QString& key) const {
    static const QJsonValue undefined(QJsonValue::Undefined);
    const auto it = m_parsed.find(key);
    if (it == m_parsed.end()) return undefined;
    Parsed& slot = *it->second;
    std::call_once(slot.once, [&] {
        slot.value = QJsonValue(QJsonValue::Undefined);
        if (auto v = json::parse(library.at(key).toUtf8())) slot.value = std::move(v).value();
    });
    return slot.value;
}

const std::vector<DayRow>& PhoneData::dayRows() const {
    std::call_once(m_dayRows->once, [&] {
        auto textOf = [this](const QString& key) -> const QString* {
            const auto it = library.find(key);
            return it == library.end() ? nullptr : &it->second;
        };
        m_dayRows->rows = PhoneDayRows::read(textOf(PhoneDayRows::historyKey), textOf(PhoneDayRows::summariesKey),
                                             PhoneRead::Parser::ofThisThread());
    });
    return m_dayRows->rows;
}

PhoneData::Derived& PhoneData::derivedSlot(std::type_index type) const {
    const std::lock_guard<std::mutex> hold(m_derived->lock);
    auto& slot = m_derived->byType[type];
    if (!slot) slot = std::make_unique<Derived>();
    return *slot;
}

bool PhoneData::operator==(const PhoneData& o) const {
    return library == o.library && events == o.events && supplements == o.supplements && workouts == o.workouts &&
           nights == o.nights && recoveries == o.recoveries && aiSwitches == o.aiSwitches;
}

std::optional<QString> PhoneData::text(const QString& key) const {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return it->second;
}

PhoneData PhoneData::read(PhoneLibrary library) {
    PhoneData data;
    data.library = std::move(library);
    // One parser and one padded buffer per thread: simdjson's tape is
    // allocated once and reused by every later library change.
    PhoneRead::Parser& parser = PhoneRead::Parser::ofThisThread();
    for (const auto& [key, text] : data.library) {
        data.m_parsed.emplace_hint(data.m_parsed.end(), key, std::make_unique<Parsed>());
        if (key != eventsKey && key != supplementItemsKey && key != supplementIntakesKey && key != workoutsKey &&
            key != nightsKey && key != recoveryKey)
            continue;
        const auto top = parser.parse(text);
        if (key == eventsKey) data.events = PhoneRead::eventLog(top);
        else if (key == supplementItemsKey) data.supplements.items = PhoneRead::supplementItems(top);
        else if (key == supplementIntakesKey) data.supplements.intakes = PhoneRead::supplementIntakes(top);
        else if (key == workoutsKey) data.workouts = PhoneRead::workouts(top);
        else if (key == nightsKey) data.nights = PhoneRead::nights(top);
        else if (key == recoveryKey) data.recoveries = PhoneRead::recoveries(top);
    }
    if (const auto switches = data.text(PhoneSwitches::key)) data.aiSwitches = PhoneSwitches::read(*switches);
    return data;
}

std::shared_ptr<const PhoneData> PhoneData::narrowed(const PhoneData& source, PhoneLibrary library, Known known) {
    // The keys whose records cannot be taken from the source: read them alone.
    PhoneLibrary changed;
    for (const auto& [key, text] : library) {
        const auto was = source.library.find(key);
        if (was != source.library.end() && was->second == text) continue;
        if (key == eventsKey && known.events) continue;
        changed.emplace(key, text);
    }
    PhoneData data = read(std::move(changed));
    auto same = [&](const QString& key) {
        const auto now = library.find(key);
        const auto was = source.library.find(key);
        return now != library.end() && was != source.library.end() && was->second == now->second;
    };
    // Every record member: the source's where its key's text is unchanged.
    if (known.events) data.events = std::move(*known.events);
    else if (same(eventsKey)) data.events = source.events;
    if (same(supplementItemsKey)) data.supplements.items = source.supplements.items;
    if (same(supplementIntakesKey)) data.supplements.intakes = source.supplements.intakes;
    if (same(workoutsKey)) data.workouts = source.workouts;
    if (same(nightsKey)) data.nights = source.nights;
    if (same(recoveryKey)) data.recoveries = source.recoveries;
    if (same(PhoneSwitches::key)) data.aiSwitches = source.aiSwitches;

    // The day rows follow from the two day-history texts alone.
    auto unchanged = [&](const QString& key) {
        return same(key) || (!library.contains(key) && !source.library.contains(key));
    };
    if (!known.dayRows && unchanged(PhoneDayRows::historyKey) && unchanged(PhoneDayRows::summariesKey))
        known.dayRows = source.dayRows();

    data.library = std::move(library);
    data.m_parsed.clear();
    for (const auto& [key, text] : data.library)
        data.m_parsed.emplace_hint(data.m_parsed.end(), key, std::make_unique<Parsed>());
    if (known.dayRows)
        std::call_once(data.m_dayRows->once, [&] { data.m_dayRows->rows = std::move(*known.dayRows); });
    return std::make_shared<const PhoneData>(std::move(data));
}

std::shared_ptr<const PhoneData> PhoneData::make(PhoneLibrary library) {
    return std::make_shared<const PhoneData>(read(std::move(library)));
}

} // namespace vitrel
