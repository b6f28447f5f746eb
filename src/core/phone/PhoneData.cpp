#include "phone/PhoneData.h"

#include "phone/PhoneRead.h"

#include <algorithm>

namespace vitrel {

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
           nights == o.nights && recoveries == o.recoveries && meals == o.meals && nightNotes == o.nightNotes &&
           settings == o.settings && memory == o.memory && insights == o.insights && sentinel == o.sentinel &&
           anomalies == o.anomalies && hrvNights == o.hrvNights && correlations == o.correlations &&
           commitments == o.commitments && aiSwitches == o.aiSwitches;
}

const PhoneChats& PhoneData::chats() const {
    return derived<PhoneChats>([this] {
        const auto it = library.find(chatsKey);
        if (it == library.end()) return PhoneChats();
        return PhoneChats::read(it->second, PhoneRead::Parser::ofThisThread());
    });
}

std::optional<QString> PhoneData::text(const QString& key) const {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return it->second;
}

namespace {

// The keys of the phone's own results that the findings and the Lab read.
bool readsFindingsKey(const QString& key) {
    return key == PhoneData::sentinelKey || key == PhoneData::anomaliesKey || key == PhoneData::hrvNightsKey ||
           key == PhoneData::correlationsKey || key == PhoneData::commitmentListKey ||
           key == PhoneData::commitmentComplianceKey;
}

} // namespace

PhoneData PhoneData::read(PhoneLibrary library) {
    PhoneData data;
    data.library = std::move(library);
    // One parser and one padded buffer per thread: simdjson's tape is
    // allocated once and reused by every later library change.
    PhoneRead::Parser& parser = PhoneRead::Parser::ofThisThread();
    for (const auto& [key, text] : data.library) {
        if (key != eventsKey && key != supplementItemsKey && key != supplementIntakesKey && key != workoutsKey &&
            key != nightsKey && key != recoveryKey &&
            key != memoryKey && key != insightsKey && !readsFindingsKey(key))
            continue;
        const auto top = parser.parse(text);
        if (key == eventsKey) data.events = PhoneRead::eventLog(top);
        else if (key == supplementItemsKey) data.supplements.items = PhoneRead::supplementItems(top);
        else if (key == supplementIntakesKey) data.supplements.intakes = PhoneRead::supplementIntakes(top);
        else if (key == workoutsKey) data.workouts = PhoneRead::workouts(top);
        else if (key == nightsKey) data.nights = PhoneRead::nights(top);
        else if (key == recoveryKey) data.recoveries = PhoneRead::recoveries(top);
        else if (key == memoryKey) data.memory = PhoneRead::memory(top);
        else if (key == insightsKey) data.insights = PhoneRead::insights(top);
        else if (key == sentinelKey) data.sentinel = PhoneRead::sentinel(top);
        else if (key == anomaliesKey) data.anomalies = PhoneRead::anomalies(top);
        else if (key == hrvNightsKey) data.hrvNights = PhoneRead::hrvNights(top);
        else if (key == correlationsKey) data.correlations = PhoneRead::correlations(top);
        else if (key == commitmentListKey) data.commitments.list = PhoneRead::commitmentList(top);
        else if (key == commitmentComplianceKey) data.commitments.compliance = PhoneRead::commitmentCompliance(top);
    }
    data.meals = PhoneMeals::read(data.library, parser);
    if (const auto notes = data.library.find(PhoneNightNotes::key); notes != data.library.end())
        data.nightNotes = PhoneNightNotes::read(notes->second, parser);
    data.settings = PhoneSettings::read(data.library, parser);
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
    if (same(memoryKey)) data.memory = source.memory;
    if (same(insightsKey)) data.insights = source.insights;
    if (same(sentinelKey)) data.sentinel = source.sentinel;
    if (same(anomaliesKey)) data.anomalies = source.anomalies;
    if (same(hrvNightsKey)) data.hrvNights = source.hrvNights;
    if (same(correlationsKey)) data.correlations = source.correlations;
    if (same(commitmentListKey)) data.commitments.list = source.commitments.list;
    if (same(commitmentComplianceKey)) data.commitments.compliance = source.commitments.compliance;
    if (same(PhoneNightNotes::key)) data.nightNotes = source.nightNotes;

    auto unchanged = [&](const QString& key) {
        return same(key) || (!library.contains(key) && !source.library.contains(key));
    };
    auto allUnchanged = [&](std::initializer_list<QString> keys) {
        return std::all_of(keys.begin(), keys.end(), unchanged);
    };
    // Records made from several keys: the source's when none of their keys
    // changed, else read again from the whole narrowed library.
    PhoneRead::Parser& parser = PhoneRead::Parser::ofThisThread();
    if (allUnchanged({PhoneMeals::favoritesKey, PhoneMeals::mealIndexKey, PhoneMeals::reactionsKey,
                      PhoneMeals::hungerKey}))
        data.meals = source.meals;
    else
        data.meals = PhoneMeals::read(library, parser);
    if (allUnchanged({PhoneSettings::nutritionBaselineKey, PhoneSettings::hydrationGoalKey,
                      PhoneSettings::hydrationUnitKey, PhoneSettings::birthDateKey, PhoneSettings::genderKey,
                      PhoneSettings::heightKey}))
        data.settings = source.settings;
    else
        data.settings = PhoneSettings::read(library, parser);

    // The day rows follow from the two day-history texts alone.
    if (!known.dayRows && unchanged(PhoneDayRows::historyKey) && unchanged(PhoneDayRows::summariesKey))
        known.dayRows = source.dayRows();

    data.library = std::move(library);
    if (known.dayRows)
        std::call_once(data.m_dayRows->once, [&] { data.m_dayRows->rows = std::move(*known.dayRows); });
    return std::make_shared<const PhoneData>(std::move(data));
}

std::shared_ptr<const PhoneData> PhoneData::make(PhoneLibrary library) {
    return std::make_shared<const PhoneData>(read(std::move(library)));
}

} // namespace vitrel
