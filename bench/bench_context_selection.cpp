// Choosing the health data of one chat question runs before every model call,
// so it has to stay well under 100 ms. The data: three years of corpus days
// with every field and a full phone library (day history with hourly arrays,
// an event log of several entries a day, two hundred phone chats, recovery,
// HRV and night records, meals, memory, goals, medications and allergies).
// One question per road: the plain context (with the prose search over every
// chat and note), the measure slice and a Lab range.

#include "advisor/ContextSelector.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

using namespace vitrel;

namespace {

// A fixed clock, one day after the newest generated day (13 December 2026), so a question about
// "this month" or "the last 3 months" picks the same days whenever the benchmark runs.
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());
// 1095 days, which with the start date computed in generate() run from 2023-12-15 to 2026-12-13.
constexpr int kDays = 3 * 365;

struct Data {
    AdvisorCorpus corpus;
    PhoneLibrary library;
};

// A small deterministic generator, so every run sees the same data.
struct Lcg {
    // The seed is part of the data: another value changes every drawn number, so timings before
    // and after such a change no longer compare.
    quint64 state = 0x2545F4914F6CDD1Dull;
    double next() {
        // Unsigned 64-bit arithmetic wraps modulo 2^64 by the language's rules, which is the
        // modulus this generator relies on. A signed state would overflow with undefined
        // behaviour.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 53 bits, as many as a double holds exactly, and scales them into [0, 1).
        // The low bits dropped here are the least random ones of a generator with a power-of-two
        // modulus.
        return double(state >> 11) / double(1ull << 53);
    }
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }
    // An index from 0 to n - 1: with n = 6, a draw of 0.99 gives int(5.94) = 5. n must be above
    // zero, as the remainder is undefined for 0.
    int pick(int n) { return int(next() * n) % n; }
};

// The library holds its values as JSON text, so each generated array or object passes through one
// of these two overloads. The compact form adds no indentation, which would only lengthen what the
// selector has to read.
QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}
QString text(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Fills one day, with i counting from the oldest. Every draw advances the shared generator, so
// adding, removing or reordering a field shifts all values drawn after it. historyRow() and
// generate() dereference several of these fields without a check, so they must stay set on each
// day.
AdvisorDay corpusDay(Lcg& rng, const QString& key, int i) {
    AdvisorDay d;
    d.date = key;
    d.sleepHours = rng.between(5.5, 8.8);
    // The cast cuts off the fraction, so the minutes run from 40 to 99 here.
    d.deepMinutes = qint64(rng.between(40, 100));
    d.remMinutes = qint64(rng.between(60, 120));
    d.coreMinutes = qint64(rng.between(180, 260));
    d.awakeMinutes = qint64(rng.between(5, 40));
    d.hrv = rng.between(32, 62);
    d.restingHeartRate = rng.between(48, 60);
    d.heartRate = rng.between(58, 75);
    d.steps = qint64(rng.between(2500, 18000));
    d.activeEnergy = rng.between(250, 900);
    // A slow downward trend under daily noise: 80 on the first day, about 76.7 (80 - 1094 * 0.003)
    // on the last, each give or take 0.4.
    d.weight = 80 - i * 0.003 + rng.between(-0.4, 0.4);
    d.bmi = 24.1;
    d.bodyFat = rng.between(16, 20);
    d.bloodPressure = QStringLiteral("122/80");
    d.spo2 = rng.between(94, 99);
    d.temperature = rng.between(36.3, 36.9);
    d.vo2 = 42 + i * 0.004;
    d.nutrition = AdvisorNutrition{rng.between(1800, 2900), rng.between(90, 170)};
    // Even days only, 548 of the 1095. addEvents() logs a run on the same days but draws its own
    // duration, so the two lengths differ.
    if (i % 2 == 0)
        d.workouts = std::vector<AdvisorWorkout>{{QStringLiteral("Running"), qint64(rng.between(25, 70))}};
    return d;
}

// Repeats the corpus day's totals, so both sources agree on steps, HRV, resting heart rate and
// sleep. The day must come from corpusDay(), since the optional fields are read unchecked.
QJsonObject historyRow(Lcg& rng, const AdvisorDay& d) {
    QJsonArray steps, heart, energy;
    // Three draws an hour, 72 a day. The hourly steps are drawn apart from the day's total and do
    // not add up to it; these arrays are there for their bulk.
    for (int h = 0; h < 24; ++h) {
        steps.append(int(rng.between(0, 1500)));
        heart.append(int(rng.between(50, 120)));
        energy.append(int(rng.between(0, 80)));
    }
    return QJsonObject{
        {"date", d.date},
        {"steps", double(*d.steps)},
        {"stepsHourly", steps},
        {"heartRateHourly", heart},
        {"activeEnergyHourly", energy},
        {"hrv", *d.hrv},
        {"restingHeartRate", *d.restingHeartRate},
        {"sleep", QJsonObject{{"totalHours", *d.sleepHours},
                              {"phases", QJsonObject{{"deepMinutes", double(*d.deepMinutes)},
                                                     {"remMinutes", double(*d.remMinutes)},
                                                     {"coreMinutes", double(*d.coreMinutes)},
                                                     {"awakeMinutes", double(*d.awakeMinutes)}}}}}};
}

// Appends two to four entries in clock order, from 06:45 to 21:00. As generate() calls it from the
// oldest day on, the whole log ends up sorted by time. Over all days it comes to 3103 entries.
void addEvents(Lcg& rng, QJsonArray& log, const QString& key, int i) {
    // Free text for the prose search. pick(6) below must match the number of notes: a larger
    // argument would read past the array.
    static const char* notes[] = {"felt strong",
                                  "knee a bit sore after the hills",
                                  "late dinner with friends",
                                  "slept badly, hotel bed",
                                  "coach said keep it easy",
                                  "argued with my sister"};
    // Members of a braced list are evaluated from left to right, so the duration is drawn before
    // the note and the sequence stays the same on every compiler.
    if (i % 2 == 0)
        log.append(QJsonObject{{"timestamp", key + "T06:45:00Z"},
                               {"kind", "workout"},
                               {"subtype", "running"},
                               {"durationMinutes", rng.between(25, 70)},
                               {"notes", QLatin1String(notes[rng.pick(6)])}});
    log.append(QJsonObject{{"timestamp", key + "T09:10:00Z"},
                           {"kind", "event"},
                           {"subtype", "caffeine"},
                           {"quantity", 95},
                           {"unit", "mg"}});
    // Every third day and without a draw, so this entry can change without moving the random
    // values around it. Ten of these sessions fall in the October range that labRange() asks
    // about.
    if (i % 3 == 0)
        log.append(QJsonObject{{"timestamp", key + "T19:30:00Z"},
                               {"kind", "session"},
                               {"subtype", "sauna"},
                               {"durationMinutes", 20},
                               {"temperatureC", 85},
                               {"ratings", QJsonObject{{"relax", 4}, {"heat", 5}}}});
    log.append(
        QJsonObject{{"timestamp", key + "T21:00:00Z"},
                    {"kind", "checkin"},
                    {"ratings", QJsonObject{{"mood", rng.between(1, 5)}, {"energy", rng.between(1, 5)}}},
                    {"notes", QLatin1String(notes[rng.pick(6)])}});
}

// Builds 200 chats of ten messages, 2000 texts from six lines. Several lines mention the wedding
// or the sister, so the search words of plain() occur throughout and do not run empty.
QJsonArray chats(Lcg& rng) {
    static const char* topics[] = {"Knee pain",    "Sleep trouble",      "Marathon plan",
                                   "Wedding week", "Travel and jet lag", "Coffee and sleep"};
    static const char* lines[] = {"How should I train this week with a sore knee?",
                                  "Keep the long run easy and add a rest day after intervals.",
                                  "I slept badly in the hotel before the wedding.",
                                  "Caffeine after two in the afternoon shortens your deep sleep.",
                                  "My sister visited and we stayed up late.",
                                  "Your HRV dipped after the late dinners."};
    QJsonArray out;
    for (int s = 0; s < 200; ++s) {
        QJsonArray messages;
        // The roles alternate, starting with the user, but the line is picked regardless of the
        // role, so the talk makes no sense as a dialogue.
        for (int m = 0; m < 10; ++m)
            messages.append(QJsonObject{{"role", m % 2 ? "assistant" : "user"},
                                        {"content", QLatin1String(lines[rng.pick(6)])}});
        out.append(QJsonObject{{"title", QLatin1String(topics[s % 6])}, {"messages", messages}});
    }
    return out;
}

// One generator feeds all parts in a fixed order: for each day the corpus row, the history row,
// the events and the recovery score, and the chats after the last day. New draws are therefore
// cheapest to add at the end, where they leave the earlier data as it was.
Data generate() {
    Lcg rng;
    Data d;
    d.corpus.profile = QStringLiteral("41 y, male, 180 cm");
    QJsonArray history, log, hrvNights;
    QJsonObject recovery, derived;
    // The + 1 counts the last day itself, so exactly kDays days end on 13 December.
    const QDate first = QDate(2026, 12, 13).addDays(-kDays + 1);
    for (int i = 0; i < kDays; ++i) {
        // The ISO form (2026-12-13) serves as day key, as JSON member name and as the front part
        // of the event timestamps, so all sources name a day alike.
        const QString key = first.addDays(i).toString(Qt::ISODate);
        const AdvisorDay day = corpusDay(rng, key, i);
        d.corpus.days.push_back(day);
        history.append(historyRow(rng, day));
        addEvents(rng, log, key, i);
        recovery[key] = QJsonObject{{"score", int(rng.between(40, 95))}, {"label", "steady"}};
        hrvNights.append(QJsonObject{{"date", key}, {"hrvMs", *day.hrv}});
        // Derived from the corpus value, so the night agrees with it: 7.5 hours become 450
        // minutes.
        derived[key] = QJsonObject{{"asleepMinutes", *day.sleepHours * 60}};
        // Meals cover the last 365 days only, from 2025-12-14 on. Each day gets a library key of
        // its own, unlike the other records, which share one text per kind.
        if (i >= kDays - 365)
            d.library["@nutrition/meal/" + key] = text(
                QJsonObject{{"kcal", *day.nutrition->kcal}, {"items", QJsonArray{"oats", "eggs", "salad"}}});
    }
    PhoneLibrary& lib = d.library;
    lib["@history/daily_v1"] = text(history);
    QJsonArray recent;
    // Copies the newest 90 rows, 2026-09-15 to 2026-12-13, so these days stand in the library
    // twice with equal values. kDays must not fall below 90, or the index would start negative.
    for (qsizetype i = kDays - 90; i < kDays; ++i)
        recent.append(history.at(i));
    lib["@health/summaries_v8"] = text(recent);
    lib["@events/log_v1"] = text(log);
    lib["@chat/sessions_v1"] = text(chats(rng));
    lib["@recovery/scores_v1"] = text(recovery);
    lib["@hrv/nights_v1"] = text(QJsonObject{{"nights", hrvNights}});
    lib["@nights/derived_v1"] = text(QJsonObject{{"nights", derived}});
    lib["@nutrition/mealIndex"] = QStringLiteral("[\"breakfast\",\"lunch\",\"dinner\"]");
    lib["@caffeine_presets/v1"] = QStringLiteral("[{\"name\":\"double\",\"mg\":130}]");
    lib["@ai/memory_v1"] = QStringLiteral(
        R"({"lastUpdated":"2026-12-10","userProfile":{"goals":["Run a half marathon"],"conditions":["Mild asthma"]},)"
        R"("discoveredPatterns":["Late meals cut deep sleep"],"conversationSummaries":[{"keyTopics":["knee"]}]})");
    lib["@goals/list_v1"] = QStringLiteral(R"([{"title":"Half marathon","target":"2027-04-12"}])");
    // The entry's own share flag and the medications switch stored further down are both on, so
    // the two settings agree about this list.
    lib["@medications/list_v1"] = QStringLiteral(
        R"([{"name":"Ibuprofen","dose":"200 mg","slots":["evening"],"shareWithAdvisor":true}])");
    lib["@allergies/entries_v1"] = QStringLiteral(
        R"({"entries":[{"customName":"Birch pollen","seasonal":true,"shareWithAdvisor":true}]})");
    lib["@settings/aiEnabledCategories"] = QStringLiteral(R"({"medications":true})");
    return d;
}

// Built on the first call and then shared by all benchmarks in this file. Callers must fetch it
// before their timed loop, or the first one would measure the generation too.
const Data& data() {
    static const Data d = generate();
    return d;
}

// Hands the library over as texts, so whatever reading the selection does of them falls inside the
// timing. runOnRecords() is the counterpart that keeps this reading out.
void run(benchmark::State& state, const ContextSelector::Request& request) {
    const Data& d = data();
    qsizetype chars = 0;
    for (auto _ : state) {
        const SelectedContext s = ContextSelector::select(request, d.corpus, d.library, kNow);
        chars = s.text.size();
        // Keeps the compiler from dropping the selection as unused work.
        benchmark::DoNotOptimize(chars);
    }
    // Reported beside the time: the length of the last context in UTF-16 units. All iterations
    // have the same input, and a changed length tells that a change in time may come from a
    // different output.
    state.counters["chars"] = double(chars);
}

// The same question from the phone's snapshot, made once per library change
// (outside the timing), as the app asks it.
void runOnRecords(benchmark::State& state, const ContextSelector::Request& request) {
    const Data& d = data();
    const auto snapshot = PhoneData::make(d.library);
    qsizetype chars = 0;
    for (auto _ : state) {
        const SelectedContext s = ContextSelector::selectFromSnapshot(request, d.corpus, *snapshot, kNow);
        chars = s.text.size();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["chars"] = double(chars);
}

// Sets the fields the questions share and leaves span and receipt at their defaults; labRange()
// fills those in afterwards. An empty maxChars passes no limit.
ContextSelector::Request ask(const char* question, ContextPack pack, std::optional<qint64> maxChars) {
    ContextSelector::Request r;
    r.question = QString::fromUtf8(question);
    r.pack = pack;
    r.now = kNow;
    r.maxChars = maxChars;
    return r;
}

// A question no measure answers: day lines, every library section, and the
// prose search through all chats and notes.
ContextSelector::Request plain() {
    return ask("Did the wedding and my sister's visit wreck my recovery this month?", ContextPack::Window,
               std::nullopt);
}
void BM_PlainContext(benchmark::State& state) {
    // The request is built once as an argument, before the timed loop starts.
    run(state, plain());
}
BENCHMARK(BM_PlainContext)->Unit(benchmark::kMillisecond);
void BM_PlainContextOnRecords(benchmark::State& state) {
    runOnRecords(state, plain());
}
BENCHMARK(BM_PlainContextOnRecords)->Unit(benchmark::kMillisecond);

// Two measures over three months, fitted to a local model's budget.
ContextSelector::Request measures() {
    // corpusDay() sets both measures on every day, so the three months have no gaps.
    return ask("How did my HRV and resting heart rate change over the last 3 months?", ContextPack::Window, 6758);
}
void BM_MeasureSlice(benchmark::State& state) {
    run(state, measures());
}
BENCHMARK(BM_MeasureSlice)->Unit(benchmark::kMillisecond);
void BM_MeasureSliceOnRecords(benchmark::State& state) {
    runOnRecords(state, measures());
}
BENCHMARK(BM_MeasureSliceOnRecords)->Unit(benchmark::kMillisecond);

// A Lab test's month, with its receipt, on the on-device model.
ContextSelector::Request labRange() {
    ContextSelector::Request r = ask("Did evening sauna change my sleep?", ContextPack::Compact, 7372);
    // Written in the same ISO form as the day keys. All 31 days lie within the generated years.
    r.span = ContextSelector::DaySpan{QStringLiteral("2026-10-01"), QStringLiteral("2026-10-31")};
    // The middle dot is written as an escape, so the text does not depend on the encoding the
    // source is read in.
    r.receipt = QStringLiteral("LAB TEST Evening sauna \u00B7 receipt 7f3a");
    return r;
}
void BM_LabRange(benchmark::State& state) {
    run(state, labRange());
}
BENCHMARK(BM_LabRange)->Unit(benchmark::kMillisecond);
void BM_LabRangeOnRecords(benchmark::State& state) {
    runOnRecords(state, labRange());
}
BENCHMARK(BM_LabRangeOnRecords)->Unit(benchmark::kMillisecond);

} // namespace
