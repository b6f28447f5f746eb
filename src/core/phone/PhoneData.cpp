#include "phone/PhoneData.h"

#include "phone/PhoneRead.h"

#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <latch>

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

// The reader of a key that fills one record family (or one part of it): each
// writes a member no other reader writes, so readers may run side by side.
using Fill = void (*)(PhoneData&, std::optional<PhoneRead::Element>);

Fill fillOf(const QString& key) {
    using namespace PhoneRead;
    using E = std::optional<Element>;
    if (key == PhoneData::eventsKey) return [](PhoneData& d, E top) { d.events = eventLog(top); };
    if (key == PhoneData::supplementItemsKey) return [](PhoneData& d, E top) { d.supplements.items = supplementItems(top); };
    if (key == PhoneData::supplementIntakesKey)
        return [](PhoneData& d, E top) { d.supplements.intakes = supplementIntakes(top); };
    if (key == PhoneData::workoutsKey) return [](PhoneData& d, E top) { d.workouts = workouts(top); };
    if (key == PhoneData::nightsKey) return [](PhoneData& d, E top) { d.nights = nights(top); };
    if (key == PhoneData::recoveryKey) return [](PhoneData& d, E top) { d.recoveries = recoveries(top); };
    if (key == PhoneData::memoryKey) return [](PhoneData& d, E top) { d.memory = memory(top); };
    if (key == PhoneData::insightsKey) return [](PhoneData& d, E top) { d.insights = insights(top); };
    if (key == PhoneData::sentinelKey) return [](PhoneData& d, E top) { d.sentinel = sentinel(top); };
    if (key == PhoneData::anomaliesKey) return [](PhoneData& d, E top) { d.anomalies = anomalies(top); };
    if (key == PhoneData::hrvNightsKey) return [](PhoneData& d, E top) { d.hrvNights = hrvNights(top); };
    if (key == PhoneData::correlationsKey) return [](PhoneData& d, E top) { d.correlations = correlations(top); };
    if (key == PhoneData::commitmentListKey)
        return [](PhoneData& d, E top) { d.commitments.list = commitmentList(top); };
    if (key == PhoneData::commitmentComplianceKey)
        return [](PhoneData& d, E top) { d.commitments.compliance = commitmentCompliance(top); };
    return nullptr;
}

// A library this large is read on several threads; a smaller one is read
// faster than work can be handed over.
constexpr qsizetype kParallelChars = 256 * 1024;
constexpr int kLanes = 4;

// Threads of their own for reading records: their tasks never wait on
// anything, so a reader waiting for them can never hold one up, and each
// thread keeps its parser's buffers from one library change to the next.
QThreadPool& readerPool() {
    static QThreadPool pool;
    static std::once_flag once;
    std::call_once(once, [] { pool.setMaxThreadCount(kLanes - 1); });
    return pool;
}

} // namespace

PhoneData PhoneData::readRecords(PhoneLibrary library, bool withDayRows) {
    PhoneData data;
    data.library = std::move(library);
    const auto textOf = [&data](const QString& key) -> const QString* {
        const auto it = data.library.find(key);
        return it == data.library.end() ? nullptr : &it->second;
    };

    // One task per record family's key, plus the families read from the
    // library as a whole and, when asked for, the day rows.
    struct Task {
        qsizetype chars = 0;
        std::function<void(PhoneRead::Parser&)> run;
    };
    std::vector<Task> tasks;
    qsizetype total = 0;
    for (const auto& [key, text] : data.library) {
        const Fill fill = fillOf(key);
        if (!fill) continue;
        tasks.push_back({text.size(), [&data, fill, t = &text](PhoneRead::Parser& parser) {
                             fill(data, parser.parse(*t));
                         }});
        total += text.size();
    }
    // The families read from several keys: weighed by the texts they read.
    qsizetype wholeChars = 0;
    for (const QString& key : {PhoneMeals::favoritesKey, PhoneMeals::mealIndexKey, PhoneMeals::reactionsKey,
                               PhoneMeals::hungerKey, PhoneNightNotes::key, PhoneSettings::nutritionBaselineKey,
                               PhoneSettings::hydrationGoalKey, PhoneSettings::hydrationUnitKey,
                               PhoneSettings::birthDateKey, PhoneSettings::genderKey, PhoneSettings::heightKey,
                               PhoneSwitches::key})
        if (const QString* text = textOf(key)) wholeChars += text->size();
    total += wholeChars;
    tasks.push_back({wholeChars, [&data](PhoneRead::Parser& parser) {
                         data.meals = PhoneMeals::read(data.library, parser);
                         if (const auto notes = data.library.find(PhoneNightNotes::key); notes != data.library.end())
                             data.nightNotes = PhoneNightNotes::read(notes->second, parser);
                         data.settings = PhoneSettings::read(data.library, parser);
                         if (const auto switches = data.text(PhoneSwitches::key))
                             data.aiSwitches = PhoneSwitches::read(*switches);
                     }});
    std::vector<DayRow> rows;
    if (withDayRows) {
        const QString* history = textOf(PhoneDayRows::historyKey);
        const QString* summaries = textOf(PhoneDayRows::summariesKey);
        const qsizetype chars = (history ? history->size() : 0) + (summaries ? summaries->size() : 0);
        // Merging rows costs about one and a half times what reading a record
        // family of the same size does.
        tasks.push_back({3 * chars / 2, [&rows, history, summaries](PhoneRead::Parser& parser) {
                             rows = PhoneDayRows::read(history, summaries, parser);
                         }});
        total += 3 * chars / 2;
    }

    if (total < kParallelChars) {
        // One parser and one padded buffer per thread: simdjson's tape is
        // allocated once and reused by every later library change.
        PhoneRead::Parser& parser = PhoneRead::Parser::ofThisThread();
        for (Task& t : tasks)
            t.run(parser);
    } else {
        // The largest first, each to the lane with the least to read; among
        // equal lanes the pool's come first, as this thread's lane (the
        // first) has the handing over and waiting to do as well. No more
        // lanes than the largest task leaves room for: it alone sets when the
        // reading ends, and every further lane keeps a parser's buffers
        // (about ten times its largest text) resident for nothing.
        std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.chars > b.chars; });
        const qsizetype largest = std::max<qsizetype>(tasks.front().chars, 1);
        const size_t used = size_t(std::clamp<qsizetype>((total + largest - 1) / largest, 1, kLanes));
        std::array<std::vector<Task*>, kLanes> lanes;
        std::array<qsizetype, kLanes> load{};
        for (Task& t : tasks) {
            const auto least = std::min_element(load.rbegin() + std::ptrdiff_t(kLanes - used), load.rend());
            const size_t lane = size_t(std::distance(least, load.rend()) - 1);
            lanes[lane].push_back(&t);
            load[lane] += t.chars;
        }
        const auto runLane = [](const std::vector<Task*>& lane) {
            PhoneRead::Parser& parser = PhoneRead::Parser::ofThisThread();
            for (Task* t : lane)
                t->run(parser);
        };
        std::latch done(std::ptrdiff_t(used) - 1);
        for (size_t i = 1; i < used; ++i)
            readerPool().start([&runLane, &done, lane = &lanes[i]] {
                runLane(*lane);
                done.count_down();
            });
        runLane(lanes[0]);
        done.wait();
    }
    if (withDayRows) std::call_once(data.m_dayRows->once, [&] { data.m_dayRows->rows = std::move(rows); });
    return data;
}

PhoneData PhoneData::read(PhoneLibrary library) {
    return readRecords(std::move(library), false);
}

namespace {
std::atomic<quint64> g_makes{0};
} // namespace

std::shared_ptr<const PhoneData> PhoneData::make(PhoneLibrary library) {
    g_makes.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const PhoneData>(readRecords(std::move(library), true));
}

quint64 PhoneData::makes() {
    return g_makes.load(std::memory_order_relaxed);
}

void PhoneData::releaseElsewhere(std::shared_ptr<const PhoneData>&& data) {
    if (!data) return;
    // Only the last holder frees; if that is this task, the main thread is spared it.
    QThreadPool::globalInstance()->start([held = std::move(data)]() mutable { held.reset(); });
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


} // namespace vitrel
