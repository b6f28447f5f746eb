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
           nights == o.nights && recoveries == o.recoveries && meals == o.meals && nightNotes == o.nightNotes &&
           settings == o.settings && memory == o.memory && insights == o.insights && sentinel == o.sentinel &&
           anomalies == o.anomalies && hrvNights == o.hrvNights && correlations == o.correlations &&
           commitments == o.commitments;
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
        data.m_parsed.emplace_hint(data.m_parsed.end(), key, std::make_unique<Parsed>());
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
    return data;
}

std::shared_ptr<const PhoneData> PhoneData::make(PhoneLibrary library) {
    return std::make_shared<const PhoneData>(read(std::move(library)));
}

} // namespace vitrel
