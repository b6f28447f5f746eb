/*
 * Gates the same phone library by two routes, from parsed PhoneData and from the raw texts, and
 * fails where the results differ. expectSameGate makes the comparison for one library, and
 * expectSameGateForEverySwitch repeats it with the settings text replaced by each variant from
 * switchSettings. The tests feed these helpers a small fixture, generated libraries and awkward
 * JSON placed in one stored text at a time. Agreement alone does not show that the right things
 * are withheld; AIGateTest.cpp asserts those rules with literal values.
 */
#include "advisor/AIGate.h"

#include "../../../bench/BenchLibrary.h"
#include "phone/PhoneData.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <QTimeZone>

// The gate's snapshot made from the records against the text path: the same
// library texts, byte for byte, and the records `PhoneData::read` gives them.

namespace vitrel {
namespace {

using C = AIGate::Category;

const QString kSettings = QStringLiteral("@settings/aiEnabledCategories");
const QString kSummaries = QStringLiteral("@health/summaries_v8");
const QString kHistory = QStringLiteral("@history/daily_v1");
const QString kEvents = QStringLiteral("@events/log_v1");
// A fixed clock keeps the medication window independent of the day the tests run. Thirty days
// ending on 14 December start on 15 November, so the fixture's medication, started on 1 December,
// falls inside.
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

// No settings (all on but medications), each category off, all off, all on.
std::vector<std::optional<QString>> switchSettings() {
    std::vector<std::optional<QString>> out{std::nullopt};
    QStringList allOff, allOn;
    for (C c : AIGate::allCategories()) {
        // Names a single category, as in {"sleep":false}, and leaves the others to their defaults,
        // so medications stay off in these variants.
        out.push_back(QStringLiteral("{\"") + AIGate::rawValue(c) + QStringLiteral("\":false}"));
        allOff << QStringLiteral("\"") + AIGate::rawValue(c) + QStringLiteral("\":false");
        allOn << QStringLiteral("\"") + AIGate::rawValue(c) + QStringLiteral("\":true");
    }
    out.push_back(QStringLiteral("{") + allOff.join(u',') + QStringLiteral("}"));
    // Medications are off unless set to true, so this is the one variant in which the fixture's
    // medication list can produce a block.
    out.push_back(QStringLiteral("{") + allOn.join(u',') + QStringLiteral("}"));
    // Several categories off together. Of the seven entries in the fixture's event log this leaves
    // the nap and the check-in.
    out.push_back(QStringLiteral(R"({"sleep":false,"nutrition":false,"environment":false,"activityEnergy":false})"));
    return out;
}

// The snapshot of the records path against the text path, for one library.
void expectSameGate(test::Golden& golden, const PhoneLibrary& library, const std::string& label) {
    const PhoneData data = PhoneData::read(library);
    const AIGate gate(data, kNow);
    // Both gates need the same time. Their equality also lets the texts made below by the records
    // gate stand for those of the text gate.
    EXPECT_EQ(gate, AIGate(library, kNow)) << label;
    EXPECT_TRUE(golden.check(QStringLiteral("switches"), gate.switches)) << label;

    const PhoneLibrary texts = gate.library(library);
    const PhoneDataPtr snapshot = gate.snapshot(data);
    // ASSERT leaves just this helper, so a null snapshot is not dereferenced and the caller goes
    // on with the next setting.
    ASSERT_TRUE(snapshot) << label;
    // Equal sizes together with the lookup of each key below rule out extra keys in the snapshot;
    // the loop alone would miss them.
    EXPECT_EQ(snapshot->library.size(), texts.size()) << label;
    for (const auto& [key, text] : texts) {
        const auto it = snapshot->library.find(key);
        ASSERT_NE(it, snapshot->library.end()) << label << " " << key.toStdString();
        EXPECT_EQ(it->second.toStdString(), text.toStdString()) << label << " " << key.toStdString();
    }
    // Reads the gated texts from scratch. The snapshot's records must be those a reader of its own
    // texts would get, or records and texts would disagree about what was withheld.
    const PhoneData reread = PhoneData::read(texts);
    EXPECT_TRUE(*snapshot == reread) << label;
    // Compared separately as well, so that a failure shows whether events or day rows differ.
    EXPECT_EQ(snapshot->events, reread.events) << label;
    EXPECT_EQ(snapshot->dayRows(), reread.dayRows()) << label;
}

// Takes the library by value because it rewrites the settings key in place. Each round overwrites
// or erases that key, so a settings text already in the library, or left by the previous round,
// has no effect.
void expectSameGateForEverySwitch(test::Golden& golden, PhoneLibrary library, const std::string& label) {
    for (const auto& settings : switchSettings()) {
        if (settings) library[kSettings] = *settings;
        else library.erase(kSettings);
        expectSameGate(golden, library, label + " with " + settings.value_or(QStringLiteral("none")).toStdString());
    }
}

// Mixes value shapes: nested objects, 24 hourly numbers, an empty array, a string and a boolean.
// The line breaks inside the raw string belong to the text, so writing the row back as compact
// JSON changes its bytes even where no field is dropped.
const char* kRow = R"({"date":"2026-03-05","sleep":{"totalHours":7.5,"phases":{"deepMinutes":80}},
"respiratoryRate":14,"heartRate":60,"heartRateHourly":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24],
"hrv":{"avg":40},"restingHeartRate":50,"spo2":97,"bloodPressure":"120/80","weight":{"value":72.5},"bmi":22,
"leanBodyMass":55,"leanBodyMassDerived":true,"bodyFatPercentage":18,"height":178,"waistCircumference":80,
"vo2Max":45,"steps":8000,"stepsHourly":[],"activeEnergy":400.25,"basalEnergy":1600,
"distanceWalkingRunning":6.1,"appleExerciseTime":30,"standHoursCount":10,
"workouts":[{"type":"Running","startTime":"2026-03-05T07:00:00Z","durationMinutes":30}],"walkingSpeed":1.3,
"nutrition":{"kcal":2000,"proteinG":90},"timeInDaylight":40,"mindfulMinutes":10,"mood":7})";

// Only the workout has a timestamp, and the check-in has one numeric and one text rating, so the
// reader also meets incomplete and mixed entries.
const char* kEventLog = R"([{"kind":"workout","timestamp":"2026-03-05T08:00:00Z","durationMinutes":30},
{"kind":"event","subtype":"caffeine","quantity":95,"unit":"mg"},{"kind":"event","subtype":"alcohol"},
{"kind":"event","subtype":"late_meal"},{"kind":"event","subtype":"sunlight","durationMinutes":20},
{"kind":"event","subtype":"nap"},{"kind":"checkin","ratings":{"mood":7,"energy":"x"},"tags":["a","b"]}])";

PhoneLibrary fixture() {
    PhoneLibrary lib;
    // Placeholder arrays are enough for keys that are kept or dropped whole.
    // @macAdvisor/medications is among them because a phone's own text under that key has to be
    // dropped by both routes.
    for (const char* k : {"@nights/derived_v1", "@recovery/scores_v1", "@hrv/x", "@workouts/derived_v1", "@gait/x",
                          "@nutrition/mealIndex", "@weather/x", "@settings/gender", "@supplements/items_v1",
                          "@supplements/intakes_v1", "@macAdvisor/medications"})
        lib[QString::fromLatin1(k)] = QStringLiteral("[]");
    lib[kSummaries] = QStringLiteral("[") + QString::fromUtf8(kRow) + QStringLiteral("]");
    // The second day has a date and nothing else, so no category has a field to remove from it.
    lib[kHistory] = QStringLiteral("[") + QString::fromUtf8(kRow) + QStringLiteral(",{\"date\":\"2026-03-04\"}]");
    lib[kEvents] = QString::fromUtf8(kEventLog);
    lib[QStringLiteral("@medications/list_v1")] = QStringLiteral(
        R"([{"name":"Ibuprofen","dose":"200 mg","slots":["morning"],"shareWithAdvisor":true,"startedAt":"2026-12-01"}])");
    lib[QStringLiteral("@allergies/entries_v1")] =
        QStringLiteral(R"({"entries":[{"presetKey":"tree_pollen","shareWithAdvisor":true,"seasonal":true}]})");
    return lib;
}

TEST(AIGateRecords, FixtureGatesAlikeUnderEverySwitch) {
    test::Golden golden;
    expectSameGateForEverySwitch(golden, fixture(), "fixture");
    // Here the settings text is the sole entry, or there is no entry at all in the first variant.
    expectSameGateForEverySwitch(golden, {}, "empty library");
}

TEST(AIGateRecords, AGeneratedQuarterGatesAlikeUnderEverySwitch) {
    test::Golden golden;
    expectSameGateForEverySwitch(golden, bench::realisticLibrary(90), "90 days");
}

TEST(AIGateRecords, SlowThreeYearLibraryGatesAlikeUnderEverySwitch) {
    test::Golden golden;
    expectSameGateForEverySwitch(golden, bench::realisticLibrary(3 * 365 + 1), "three years");
}

// Texts the records path must gate to the bytes the text path writes, or hand
// to the text path.
TEST(AIGateRecords, HostileDayTextsGateAlike) {
    test::Golden golden;
    const std::string days[] = {
        // Non-ASCII text, escapes, and keys whose UTF-16 order is not their UTF-8 order.
        R"([{"date":"2026-03-05","steps":1,"note":"caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \n\t\u0001 é 😀","":1,"\uE000":1,"😀":2,"é":3}])",
        // The same key written with and without escapes; keys Qt orders by how they were written.
        R"([{"date":"2026-03-05","\u00e9":1,"é":2,"e":3,"\u0065":4,"z":5,"\uE000":6,"":7,"\u007f":8}])",
        R"([{"date":"2026-03-05","\ud83d\ude00":1,"😀":2,"\uffff":3,"x":{"\uE000":1,"😀":2}}])",
        R"([{"date":"2026-03-05","\uE000":1,"😀":2},{"date":"2026-03-06","":1,"\ud83d\ude00":2}])",
        R"([{"date":"2026-03-05","":1,"😀":2,"steps":4},{"date":"2026-03-06","\uffff":1,"\ud83d\ude00":2}])",
        // Numbers: huge, negative zero, zero with a fraction, tiny, beyond 2^53, beyond 64 bits.
        R"([{"date":"2026-03-05","steps":1e300,"activeEnergy":-0,"basalEnergy":0.0,"vo2Max":1.5e-5,"x":9007199254740993}])",
        R"([{"date":"2026-03-05","steps":12345678901234567890,"bmi":123456789012345678901234,"weight":-9223372036854775808}])",
        R"([{"date":"2026-03-05","steps":1.0,"bmi":2.50,"weight":1E2,"height":-1e-300,"sleep":{"totalHours":5e-324}}])",
        // Underflow: the text path refuses the whole text.
        R"([{"date":"2026-03-05","steps":1e-400}])",
        // What simdjson refuses and Qt reads.
        R"([{"date":"2026-03-05","steps":1.,"note":"\ud800"}])",
        "[{\"date\":\"2026-03-05\",\"note\":\"tab\there\",\"steps\":3}]",
        "\xEF\xBB\xBF[{\"date\":\"2026-03-05\",\"steps\":3}]",
        // Duplicate keys, the later of another type.
        R"([{"date":"2026-03-05","steps":1,"steps":"x","sleep":{"totalHours":7,"totalHours":8},"date":"2026-03-06"}])",
        R"([{"date":"2026-03-05","nutrition":{"kcal":1},"nutrition":[1,2],"hrv":{"avg":3},"hrv":5}])",
        // Wrong types.
        R"([{"date":5,"steps":1},{"date":"2026-03-05","workouts":[{"type":1},2],"sleep":"long"}])",
        R"({"date":"2026-03-05","steps":1})",
        R"([{"date":"2026-03-05"},3])",
        R"([[{"date":"2026-03-05"}]])",
        R"([])",
        R"(not json)",
        R"("text")",
        // Deep nesting.
        "[{\"date\":\"2026-03-05\",\"x\":" + std::string(600, '[') + std::string(600, ']') + "}]",
        "[{\"date\":\"2026-03-05\",\"x\":" + std::string(200, '[') + std::string(200, ']') + "}]",
    };
    for (const std::string& text : days) {
        PhoneLibrary library = fixture();
        library[kSummaries] = QString::fromUtf8(text.data(), qsizetype(text.size()));
        // The label is cut to 80 bytes because the deepest nested text holds 1200 brackets.
        expectSameGateForEverySwitch(golden, library, "summaries " + text.substr(0, 80));
        // Starts again from the fixture, so the awkward text sits in the history alone.
        library = fixture();
        library[kHistory] = QString::fromUtf8(text.data(), qsizetype(text.size()));
        expectSameGateForEverySwitch(golden, library, "history " + text.substr(0, 80));
    }
}

TEST(AIGateRecords, HostileEventLogsGateAlike) {
    test::Golden golden;
    // In the second log, the duplicate that counts decides whether the entry is a workout,
    // withheld with activityEnergy, or a caffeine event, withheld with nutrition, so both routes
    // must pick the same one. The large numbers show whether digits survive: 9007199254740993 is
    // 2^53 + 1, which a double rounds to 9007199254740992.
    const char* logs[] = {
        R"([{"kind":"workout","note":"caf\u00e9 😀 \"q\"","\uE000":1,"😀":2,"a":1e300,"b":-0,"c":12345678901234567890}])",
        R"([{"kind":"workout","kind":"event","subtype":"caffeine"},{"kind":"event","subtype":"sunlight","subtype":"nap"}])",
        R"([{"kind":5,"subtype":"caffeine"},{"kind":"event","subtype":["caffeine"]},{"kind":"workout","x":0.0}])",
        R"([{"kind":"workout","x":1e-400}])",
        R"([{"kind":"workout","x":1.},{"kind":"event","subtype":"caffeine","note":"\ud800"}])",
        R"([{"kind":"workout"},7])",
        R"({"kind":"workout"})",
        R"([{"kind":"workout","x":9007199254740993,"y":-9223372036854775808,"z":123456789012345678901234}])",
        R"([{"kind":"event","subtype":"alcohol","ratings":{"a":1,"a":"x"},"tags":["x",1]},{"kind":"checkin"}])",
    };
    for (const char* text : logs) {
        PhoneLibrary library = fixture();
        library[kEvents] = QString::fromUtf8(text);
        expectSameGateForEverySwitch(golden, library, std::string("events ") + text);
    }
}

TEST(AIGateRecords, SwitchesReadAsTheTextPathReadsThem) {
    test::Golden golden;
    const char* settings[] = {
        R"({"sleep":false})",
        R"({"sleep":false,"sleep":"x"})",
        R"({"sleep":"x","sleep":false})",
        R"({"sleep":0,"nutrition":null,"medications":true,"unknown":false})",
        R"({"sl\u0065ep":false,"\ud800":true,"caf\u00e9":false})",
        R"({"sleep":false,"x":1e-400})",
        R"({"sleep":false,"x":1.})",
        R"([{"sleep":false}])",
        R"(not json)",
        R"()",
        R"({})",
        "\xEF\xBB\xBF{\"sleep\":false}",
    };
    for (const char* text : settings) {
        PhoneLibrary library = fixture();
        library[kSettings] = QString::fromUtf8(text);
        const PhoneData data = PhoneData::read(library);
        EXPECT_EQ(AIGate(data, kNow).switches, data.aiSwitches) << text;
        EXPECT_EQ(AIGate(library, kNow).switches, data.aiSwitches) << text;
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneData::aiSwitches"), data.aiSwitches)) << text;
        // expectSameGateForEverySwitch would overwrite the settings text under test, so the single
        // comparison is called here.
        expectSameGate(golden, library, text);
    }
}

// The snapshot's records are the source's where the texts did not change.
TEST(AIGateRecords, SnapshotKeepsTheUnchangedRecords) {
    PhoneLibrary library = bench::realisticLibrary(60);
    library[kSettings] = QStringLiteral(R"({"nutrition":false})");
    const PhoneData data = PhoneData::read(library);
    const PhoneDataPtr gated = AIGate(data, kNow).snapshot(data);
    EXPECT_EQ(gated->nights, data.nights);
    EXPECT_EQ(gated->workouts, data.workouts);
    EXPECT_EQ(gated->supplements, data.supplements);
    // Strictly fewer, which needs at least one event in the generated library that nutrition
    // withholds; a snapshot that filtered nothing would fail here.
    EXPECT_LT(gated->events.entries.size(), data.events.entries.size());
    EXPECT_EQ(gated->library.count(QStringLiteral("@nutrition/favorites")), 0u);
}

} // namespace
} // namespace vitrel
