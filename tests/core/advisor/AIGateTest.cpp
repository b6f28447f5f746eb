/*
 * Checks against literal expectations what AIGate lets through for a given settings text. gate()
 * builds a gate from a library that holds at most that text; the tests then hand it sample days, a
 * sample phone library, or medication and allergy lists, and look at what comes out. withheld() is
 * the table that ties seven categories to the day parts, keys, row fields and events they remove,
 * and fullDay, kRow, kEventLog and phoneLibrary supply a sample of each. A new field belongs in
 * both the table and a sample, or its removal goes untested.
 */
#include "advisor/AIGate.h"
#include "advisor/ContextLines.h"
#include "common/Json.h"

#include "support/TestSupport.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

using namespace vitrel;
using C = AIGate::Category;

namespace {

const QString kSettings = QStringLiteral("@settings/aiEnabledCategories");
const QString kAIGateSummaries = QStringLiteral("@health/summaries_v8");
const QString kAIGateHistory = QStringLiteral("@history/daily_v1");
const QString kAIGateEvents = QStringLiteral("@events/log_v1");

// Noon UTC is 13:00 or 14:00 in Warsaw, so the tests that set that zone still see the date given
// here.
QDateTime noon(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(12, 0), QTimeZone::utc());
}

// The switches come from the library given to the constructor, not from the one later passed to
// library(), so the sample libraries need no settings key. A null pointer leaves the key out
// altogether, which is a different case from a text that cannot be read. With the default date a
// 30-day window starts on 1 March 2026, and the dates in MedicationBlock depend on that.
AIGate gate(const char* switches, const QDateTime& today = noon(2026, 3, 30)) {
    PhoneLibrary lib;
    if (switches) lib[kSettings] = QString::fromUtf8(switches);
    return AIGate(lib, today);
}

// Gives {"sleep":false} for sleep. Categories that are not named keep their defaults, so a test
// using this sees the effect of one switch.
QString offJson(C c) {
    return QStringLiteral("{\"") + AIGate::rawValue(c) + QStringLiteral("\":false}");
}

// Sets one value for each dayParts prefix in withheld(), twenty in all besides the date. A value
// left unset would make the check for its absence pass without proving anything.
AdvisorDay fullDay() {
    AdvisorDay d;
    d.date = QStringLiteral("2026-03-05");
    d.sleepHours = 7.5;
    d.deepMinutes = 85;
    d.remMinutes = 95;
    d.coreMinutes = 240;
    d.awakeMinutes = 12;
    d.hrv = 48.0;
    d.restingHeartRate = 52.0;
    d.heartRate = 61.0;
    d.temperature = 36.6;
    d.weight = 72.0;
    d.bmi = 22.0;
    d.bodyFat = 18.0;
    d.steps = 8012;
    d.pushes = 3;
    d.activeEnergy = 431.6;
    d.vo2 = 45.0;
    d.workouts = std::vector<AdvisorWorkout>{{"Running", 30}};
    d.bloodPressure = QStringLiteral("120/80");
    d.spo2 = 97.5;
    d.nutrition = AdvisorNutrition{2100.0, 120.0};
    return d;
}

// Every daily-row field the gate knows, plus one it does not.
const char* kRow = R"({"date":"2026-03-05","sleep":{"phases":{}},"respiratoryRate":14,"sleepApneaAwareness":0,
"heartRate":60,"heartRateHourly":[],"hrv":40,"hrvTrendInputs":[],"restingHeartRate":50,"walkingHeartRate":90,
"heartRateRecovery":20,"spo2":97,"bloodPressure":"120/80","heartEvents":[],"bodyTemperature":36.6,
"bodyTemperatureSleep":36.4,"weight":72,"bmi":22,"bmiDerived":22,"leanBodyMass":55,"leanBodyMassDerived":55,
"bodyFatPercentage":18,"height":178,"waistCircumference":80,"bloodGlucose":5,"insulinDelivery":0,"vo2Max":45,
"steps":8000,"stepsHourly":[],"pushes":0,"pushesHourly":[],"activeEnergy":400,"activeEnergyHourly":[],
"basalEnergy":1600,"distanceWalkingRunning":6,"distanceWheelchair":0,"flightsClimbed":3,"appleExerciseTime":30,
"standTime":600,"moveTime":40,"standHoursCount":10,"cyclingDistance":0,"swimmingDistance":0,"workouts":[],
"walkingSpeed":1.3,"walkingAsymmetry":2,"walkingDoubleSupport":25,"walkingStepLength":70,"runningSpeed":3,
"runningPower":250,"nutrition":{"kcal":2000},"environmentalAudio":60,"headphoneAudio":70,"timeInDaylight":40,
"uvExposure":2,"mindfulMinutes":10,"mood":7})";

// Holds one entry for each kind or subtype that withheld() lists, plus a nap and a check-in that
// no category there removes. The total of seven is written into the count in
// NothingOfASwitchedOffCategoryReachesAnyLine, so the two have to change together.
const char* kEventLog = R"([{"kind":"workout","timestamp":"2026-03-05T08:00:00Z"},
{"kind":"event","subtype":"caffeine"},{"kind":"event","subtype":"alcohol"},{"kind":"event","subtype":"late_meal"},
{"kind":"event","subtype":"sunlight"},{"kind":"event","subtype":"nap"},{"kind":"checkin","ratings":{"mood":7}}])";

// Has at least one key for each key prefix in withheld(), and some that no category in that table
// covers, such as @settings/gender and @supplements/items_v1.
PhoneLibrary phoneLibrary() {
    PhoneLibrary lib;
    const char* keys[] = {
        "@nights/derived_v1",
        "@sleep/x",
        "@smartAlarm/x",
        "@recovery/scores_v1",
        "@hrv/x",
        "@anomaly/x",
        "@sentinel/x",
        "@bodyVision/x",
        "@workouts/derived_v1",
        "@train/x",
        "@training/x",
        "@health/strain_ledger",
        "@health/imported_workout_keys",
        "@gait/x",
        "@nutrition/mealIndex",
        "@drinks/x",
        "@caffeine_presets/x",
        "@weather/x",
        "@medications/list_v1",
        "@allergies/entries_v1",
        "@macAdvisor/medications",
        "@settings/gender",
        "@supplements/items_v1",
    };
    for (const char* k : keys)
        lib[QString::fromLatin1(k)] = QStringLiteral("[]");
    // Replaces the array set by the loop with a text that does not start like a block of the gate,
    // so a test can tell whether the phone's text got through.
    lib[QStringLiteral("@macAdvisor/medications")] = QStringLiteral("forged by the phone");
    lib[kAIGateSummaries] = QStringLiteral("[") + QString::fromUtf8(kRow) + QStringLiteral("]");
    lib[kAIGateHistory] = QStringLiteral("[") + QString::fromUtf8(kRow) + QStringLiteral("]");
    lib[kAIGateEvents] = QString::fromUtf8(kEventLog);
    return lib;
}

QJsonArray array(const QString& text) {
    auto v = json::parse(text.toUtf8());
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void. On
    // unreadable text the failure is recorded and the caller gets an empty array.
    EXPECT_TRUE(v && v->isArray()) << text.toStdString();
    return v ? v->toArray() : QJsonArray{};
}

// What each switch holds back, as the lines and texts show it.
struct Withheld {
    C category;
    // Prefixes of the parts of a day line. The trailing space matters: without it "HR" would also
    // match the "HRV " part, and the heart rate and HRV checks would run together.
    QStringList dayParts;
    // Some are whole keys, such as "@health/strain_ledger", because "@health/" would also cover
    // the daily summaries, which stay in the library with fields removed.
    QStringList keyPrefixes;
    // Top-level keys of a daily row; a nested value such as the sleep phases goes with its parent.
    QStringList rowFields;
    QStringList eventSubtypes; // events of kind "event"; "workout" stands for the kind itself
};

const std::vector<Withheld>& withheld() {
    // "@recovery/" stands under both sleep and heartVitals, since either switch alone removes
    // those keys. Mobility and environment have no day parts, so switching them off must leave a
    // day line at its full length.
    static const std::vector<Withheld> w{
        {C::sleep,
         {"Sleep ", "Deep ", "REM ", "Core ", "Awake "},
         {"@nights/", "@sleep/", "@smartAlarm/", "@recovery/"},
         {"sleep", "respiratoryRate", "sleepApneaAwareness"},
         {}},
        {C::heartVitals,
         {"HRV ", "RHR ", "HR ", "BP ", "SpO2 "},
         {"@hrv/", "@anomaly/", "@sentinel/", "@recovery/"},
         {"heartRate", "heartRateHourly", "hrv", "hrvTrendInputs", "restingHeartRate", "walkingHeartRate",
          "heartRateRecovery", "spo2", "bloodPressure", "heartEvents"},
         {}},
        {C::bodyComposition,
         {"Weight ", "BMI ", "Fat ", "Temp ", "VO2 "},
         {"@bodyVision/"},
         {"bodyTemperature", "bodyTemperatureSleep", "weight", "bmi", "bmiDerived", "leanBodyMass",
          "leanBodyMassDerived", "bodyFatPercentage", "height", "waistCircumference", "bloodGlucose",
          "insulinDelivery", "vo2Max"},
         {}},
        {C::activityEnergy,
         {"Steps ", "Pushes ", "Active ", "Workouts: "},
         {"@workouts/", "@train/", "@training/", "@health/strain_ledger", "@health/imported_workout_keys"},
         {"steps", "stepsHourly", "pushes", "pushesHourly", "activeEnergy", "activeEnergyHourly",
          "basalEnergy", "distanceWalkingRunning", "distanceWheelchair", "flightsClimbed",
          "appleExerciseTime", "standTime", "moveTime", "standHoursCount", "cyclingDistance",
          "swimmingDistance", "workouts"},
         {"workout"}},
        {C::mobility,
         {},
         {"@gait/"},
         {"walkingSpeed", "walkingAsymmetry", "walkingDoubleSupport", "walkingStepLength", "runningSpeed",
          "runningPower"},
         {}},
        {C::nutrition,
         {"Food "},
         {"@nutrition/", "@drinks/", "@caffeine_presets/"},
         {"nutrition"},
         {"caffeine", "alcohol", "late_meal"}},
        {C::environment,
         {},
         {"@weather/"},
         {"environmentalAudio", "headphoneAudio", "timeInDaylight", "uvExposure", "mindfulMinutes"},
         {"sunlight"}},
    };
    return w;
}

// False for an empty list, so a category without prefixes expects nothing to be missing.
bool startsWithAny(const QString& s, const QStringList& prefixes) {
    for (const QString& p : prefixes)
        if (s.startsWith(p)) return true;
    return false;
}

} // namespace

TEST(AIGate, DefaultsWithoutSettings) {
    const AIGate g = gate(nullptr);
    for (C c : AIGate::allCategories())
        EXPECT_EQ(g.on(c), c != C::medications) << AIGate::rawValue(c).toStdString();
    // Allergies are on by default, but the sample allergy text is an array without entries to
    // share, so no block is written. That is why the loop below can demand that no @macAdvisor/
    // key is left at all.
    const PhoneLibrary out = g.library(phoneLibrary());
    for (const auto& [key, text] : out) {
        EXPECT_FALSE(key.startsWith("@medications/")) << key.toStdString();
        EXPECT_FALSE(key.startsWith("@allergies/")) << key.toStdString();
        EXPECT_FALSE(key.startsWith("@macAdvisor/")) << key.toStdString(); // the phone's own is dropped
    }
    // Needs both sleep and heart vitals on, as they are by default.
    EXPECT_EQ(out.count("@recovery/scores_v1"), 1u);
}

TEST(AIGate, ReadsOnlyBooleanSwitches) {
    // Two of the values are neither true nor false. They are not stored as switches, so mobility
    // and nutrition fall back to their default, which is on.
    const AIGate g =
        gate(R"({"medications":true,"sleep":false,"mobility":"off","nutrition":{},"extra":false})");
    EXPECT_TRUE(g.on(C::medications));
    EXPECT_FALSE(g.on(C::sleep));
    EXPECT_TRUE(g.on(C::mobility));
    EXPECT_TRUE(g.on(C::nutrition));
    EXPECT_EQ(g.switches.at("extra"), false); // kept, never asked for
    EXPECT_EQ(g.switches.count("mobility"), 0u);

    // "[true]" and "5" are valid JSON but not objects. Whatever makes the settings unreadable, the
    // defaults apply, so damaged settings cannot turn medications on.
    for (const char* unreadable : {"not json", "[true]", "5", ""}) {
        const AIGate u = gate(unreadable);
        EXPECT_TRUE(u.switches.empty()) << unreadable;
        EXPECT_TRUE(u.on(C::sleep));
        EXPECT_FALSE(u.on(C::medications));
    }
    EXPECT_EQ(AIGate::category(u"heartVitals"), C::heartVitals);
    // The name has to match exactly, including case; an unknown name gives no category and no
    // fallback.
    EXPECT_EQ(AIGate::category(u"HeartVitals"), std::nullopt);
}

TEST(AIGate, NothingOfASwitchedOffCategoryReachesAnyLine) {
    const PhoneLibrary lib = phoneLibrary();
    // Switches off one category at a time, so a failure points to one row of the table.
    for (const Withheld& w : withheld()) {
        SCOPED_TRACE(AIGate::rawValue(w.category).toStdString());
        // The temporary byte array behind constData() lives until the end of this statement, long
        // enough for gate() to copy the text into a QString.
        const AIGate g = gate(offJson(w.category).toUtf8().constData());

        // Day lines.
        const std::vector<AdvisorDay> days = g.days({fullDay()});
        // Gating blanks values inside a day and does not remove the day, so one goes in and one
        // comes out.
        ASSERT_EQ(days.size(), 1u);
        const QStringList parts = ContextSelector::fieldParts(days.front(), std::nullopt);
        for (const QString& p : parts)
            EXPECT_FALSE(startsWithAny(p, w.dayParts)) << p.toStdString();
        const QStringList allParts = ContextSelector::fieldParts(fullDay(), std::nullopt);
        // The loop above shows that the withheld parts are gone; this count shows that nothing
        // else went with them. With nutrition off, the one "Food " part is missing, and with
        // mobility off the two sizes are equal.
        EXPECT_EQ(
            parts.size(), allParts.size() - [&] {
                qsizetype n = 0;
                for (const QString& p : allParts)
                    n += startsWithAny(p, w.dayParts) ? 1 : 0;
                return n;
            }());
        const std::optional<QString> week = ContextSelector::weeklyLine(days, std::nullopt);
        // One category off must still leave a weekly line. The check also has to come before the
        // line is dereferenced.
        ASSERT_TRUE(week);
        for (const QString& item : week->split(" | "))
            EXPECT_FALSE(startsWithAny(item, w.dayParts)) << item.toStdString();

        // Library keys, daily rows and events.
        const PhoneLibrary out = g.library(lib);
        for (const auto& [key, text] : out)
            EXPECT_FALSE(startsWithAny(key, w.keyPrefixes)) << key.toStdString();
        // Both texts hold the same row, so the field filter is shown to work on the summaries and
        // on the history alike.
        for (const QString& key : {kAIGateSummaries, kAIGateHistory}) {
            const QJsonObject row = array(out.at(key)).at(0).toObject();
            for (const QString& f : w.rowFields)
                EXPECT_FALSE(row.contains(f)) << f.toStdString();
            EXPECT_TRUE(row.contains("mood")); // unknown fields stay
            EXPECT_TRUE(row.contains("date"));
        }
        qsizetype keptEvents = 0;
        for (const QJsonValue& e : array(out.at(kAIGateEvents))) {
            const QJsonObject o = e.toObject();
            const QString kind = o.value("kind").toString();
            // For a workout the kind itself is withheld, while the other names in eventSubtypes
            // apply to the subtype of an entry of kind "event". An event with the subtype
            // "workout" is not part of the sample.
            EXPECT_FALSE(kind == "workout" && w.eventSubtypes.contains("workout"));
            EXPECT_FALSE(kind == "event" && w.eventSubtypes.contains(o.value("subtype").toString()));
            ++keptEvents;
        }
        // Guards against dropping too much: nutrition withholds three subtypes and leaves 4 of the
        // 7, environment leaves 6, and sleep leaves all 7.
        EXPECT_EQ(keptEvents, 7 - w.eventSubtypes.size()); // one entry per withheld kind or subtype
    }
}

TEST(AIGate, EveryCategoryOffLeavesNoDayLine) {
    // These are the five categories that have day parts in withheld(). Mobility and environment
    // can stay on because they add nothing to a day line.
    const AIGate g =
        gate(R"({"sleep":false,"heartVitals":false,"bodyComposition":false,"activityEnergy":false,
                              "nutrition":false})");
    const std::vector<AdvisorDay> days = g.days({fullDay(), fullDay()});
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, "2026-03-05");
    // The date is still set, but a date without any value does not make a line.
    EXPECT_EQ(ContextSelector::dayLine(days[0], std::nullopt), std::nullopt);
    EXPECT_EQ(days[0].workouts, std::nullopt); // absent, not empty
    EXPECT_EQ(ContextSelector::weeklyLine(days, std::nullopt), std::nullopt);
}

TEST(AIGate, SharedPrefixesAndSingleSwitches) {
    const PhoneLibrary lib = phoneLibrary();
    // Recovery scores go with either sleep or heart vitals.
    EXPECT_EQ(gate(R"({"heartVitals":false})").library(lib).count("@recovery/scores_v1"), 0u);
    EXPECT_EQ(gate(R"({"sleep":false})").library(lib).count("@recovery/scores_v1"), 0u);

    // Sleep off keeps the heart fields of a day.
    const AdvisorDay d = gate(R"({"sleep":false})").days({fullDay()}).front();
    EXPECT_EQ(d.sleepHours, std::nullopt);
    EXPECT_EQ(d.heartRate, 61.0);

    // Environment on, nutrition off: sunlight stays, caffeine goes.
    const PhoneLibrary out = gate(R"({"nutrition":false})").library(lib);
    const QString events = out.at(kAIGateEvents);
    EXPECT_TRUE(events.contains("sunlight"));
    EXPECT_FALSE(events.contains("caffeine"));
}

TEST(AIGate, UntouchedTextsComeBackByteForByte) {
    PhoneLibrary lib;
    lib[kAIGateSummaries] = QStringLiteral("[{\"date\": \"2026-03-05\", \"sleep\": 1,]"); // not valid JSON
    lib[kAIGateHistory] = QStringLiteral("[ {\"date\" : \"2026-03-05\"} ]");
    lib[kAIGateEvents] = QStringLiteral("[ {\"kind\" : \"event\", \"subtype\" : \"sunlight\"} ]");
    // By default medications are off and allergies on, but this library has no text for either, so
    // the whole map can be compared, with no key added or removed.
    const PhoneLibrary allOn = gate(nullptr).library(lib);
    EXPECT_EQ(allOn, lib);

    // Something switched off, but nothing to drop: still the same bytes.
    const PhoneLibrary sleepOff = gate(R"({"sleep":false})").library(lib);
    EXPECT_EQ(sleepOff.at(kAIGateSummaries), lib.at(kAIGateSummaries)); // unreadable: passes unchanged
    EXPECT_EQ(sleepOff.at(kAIGateEvents), lib.at(kAIGateEvents));
    EXPECT_EQ(sleepOff.at(kAIGateHistory), "[{\"date\":\"2026-03-05\"}]"); // parsed rows are written compactly

    // One entry dropped: compact JSON of the rest.
    const PhoneLibrary envOff = gate(R"({"environment":false})").library(lib);
    // An event log that loses its last entry becomes an empty array; its key stays in the library.
    EXPECT_EQ(envOff.at(kAIGateEvents), "[]");
    lib[kAIGateEvents] = QStringLiteral("[{\"kind\": \"event\", \"subtype\": \"sunlight\"}, {\"kind\": \"note\", "
                                  "\"text\": \"a/b\"}]");
    // The kept entry loses the spaces it had in the source, and the slash in "a/b" is written
    // without a backslash.
    EXPECT_EQ(gate(R"({"environment":false})").library(lib).at(kAIGateEvents),
              "[{\"kind\":\"note\",\"text\":\"a/b\"}]");
}

TEST(AIGate, DaysPassUnchangedWhenAllIsOn) {
    // The second day has no values set, to show that an empty day is neither dropped nor filled
    // in.
    const std::vector<AdvisorDay> days{fullDay(), AdvisorDay{}};
    EXPECT_EQ(gate(nullptr).days(days), days);
    // None of these four categories governs a value of AdvisorDay, so switching them changes
    // nothing here.
    EXPECT_EQ(
        gate(R"({"medications":true,"allergies":false,"mobility":false,"environment":false})").days(days),
        days);
}

// The slots are counted and the name is given just for a single one. "asneeded" does not count
// beside another slot, so waking plus asneeded is once daily. Repeats do count, so morning twice
// is twice daily. From three on the number is written with a multiplication sign.
TEST(AIGate, Frequency) {
    EXPECT_EQ(AIGate::frequency({}), "frequency not given");
    EXPECT_EQ(AIGate::frequency({"asneeded"}), "as needed");
    EXPECT_EQ(AIGate::frequency({"waking", "asneeded"}), "once daily (on waking)");
    EXPECT_EQ(AIGate::frequency({"morning"}), "once daily (morning)");
    EXPECT_EQ(AIGate::frequency({"bedtime"}), "once daily (bedtime)");
    EXPECT_EQ(AIGate::frequency({"morning", "morning"}), "twice daily");
    EXPECT_EQ(AIGate::frequency({"morning", "evening", "midday"}), "3\u00D7 daily");
}

// The window includes the current day, so its start is the local date minus the number of days
// less one: 30 March minus 29 is 1 March, and 1 March 2026 minus 29 is 31 January. A window of one
// day starts on the day itself.
TEST(AIGate, WindowStartIsLocal) {
    test::ZoneGuard zone("Europe/Warsaw");
    EXPECT_EQ(AIGate::windowStart(noon(2026, 3, 30), 30), "2026-03-01");
    // 23:30 UTC on 5 March is already 6 March in Warsaw.
    EXPECT_EQ(AIGate::windowStart(QDateTime(QDate(2026, 3, 5), QTime(23, 30), QTimeZone::utc()), 1),
              "2026-03-06");
    EXPECT_EQ(AIGate::windowStart(noon(2026, 3, 1), 30), "2026-01-31");
}

namespace {

// Turns medications on unless told otherwise, because without that switch the gate gives no block
// whatever the list holds.
std::optional<QString> medicationBlock(const char* list, const char* switches = R"({"medications":true})") {
    return gate(switches).medicationBlock(QString::fromUtf8(list));
}

QString line(const std::optional<QString>& block, int i = 1) {
    return block ? block->split('\n').value(i) : QString();
}

} // namespace

TEST(AIGate, MedicationBlock) {
    test::ZoneGuard zone("Europe/Warsaw"); // window: 2026-03-01 to 2026-03-30
    const auto block = medicationBlock(
        R"([{"shareWithAdvisor":true,"generic":"Metformin","dose":" 500 mg ","slots":["morning"]}])");
    ASSERT_TRUE(block);
    // Compares the whole text, including the instructions after the list, so a change of wording
    // in the gate has to be repeated here. The dose comes out without the spaces around it in the
    // source.
    EXPECT_EQ(*block, "MEDICATIONS (user-reported, shared with explicit per-medication consent):\n"
                      "  Metformin \u00B7 500 mg \u00B7 once daily (morning)\n"
                      "Reference these only to explain what you observe in the data. Do not advise\n"
                      "on starting, stopping, changing or timing any medication.\n"
                      "A dated change only says what happened at the same time as the data. Say a\n"
                      "change \"coincided with\" it \u2014 never that the medication caused it.\n"
                      "If asked for advice about a medication, say you cannot help with that and\n"
                      "that it is a question for their doctor or pharmacist.");

    // Off by default, and nothing without a shared medication.
    EXPECT_EQ(medicationBlock(R"([{"shareWithAdvisor":true,"name":"X"}])", "{}"), std::nullopt);
    EXPECT_EQ(medicationBlock(R"([{"shareWithAdvisor":false,"name":"X"},{"name":"Y"}])"), std::nullopt);
    EXPECT_EQ(medicationBlock(R"({"name":"X"})"), std::nullopt);
    // One element that is not an object makes the whole list unreadable, even though the
    // medication before it is shared.
    EXPECT_EQ(medicationBlock(R"([{"shareWithAdvisor":true,"name":"X"}, 5])"), std::nullopt);
    EXPECT_EQ(gate(R"({"medications":true})").medicationBlock(std::nullopt), std::nullopt);

    struct Case {
        const char* medication;
        const char* line; // nullptr: left out
    };
    // The window runs from 1 to 30 March, so a pause on 28 February leaves the medication out and
    // one on 1 March keeps it. From the changes, a dated one inside the window is appended, and
    // one from 10 February is not. A changes value takes the place of startedAt even with the
    // wrong type: with an object there, no start is shown. One bad slot voids the whole slot list,
    // so "morning" beside 5 gives "frequency not given".
    const Case cases[] = {
        {R"({"shareWithAdvisor":true,"name":"Ibuprofen","slots":["asneeded"]})",
         "  Ibuprofen \u00B7 dose not given \u00B7 as needed"},
        {R"({"shareWithAdvisor":true,"generic":"","name":"Brand"})", nullptr}, // an empty generic name
        {R"({"shareWithAdvisor":true,"generic":5,"name":"Brand","dose":"\t"})",
         "  Brand \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","pausedAt":"2026-02-28"})",
         nullptr}, // paused before the window
        {R"({"shareWithAdvisor":true,"name":"A","pausedAt":"2026-03-01"})",
         "  A \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","slots":["morning",5]})",
         "  A \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","startedUnknown":true,
             "changes":[{"date":"2026-03-10","kind":"started"}]})",
         "  A \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","changes":[{"date":"2026-03-02","kind":"started"},
             {"date":"2026-03-10","kind":"dose","previousDose":"250 mg"}]})",
         "  A \u00B7 dose not given \u00B7 frequency not given \u00B7 dose changed 2026-03-10 (was 250 mg)"},
        {R"({"shareWithAdvisor":true,"name":"A","changes":[{"date":"2026-03-20","kind":"stopped"},
             {"date":"2026-03-05","kind":"restarted"}]})", // the last in stored order, not the latest
         "  A \u00B7 dose not given \u00B7 frequency not given \u00B7 restarted 2026-03-05"},
        {R"({"shareWithAdvisor":true,"name":"A","changes":[{"date":"2026-02-10","kind":"stopped"}]})",
         "  A \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","changes":[{"date":"2026-03-10","kind":"paused"}]})",
         "  A \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","changes":[{"date":"2026-03-10"}]})",
         "  A \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","startedAt":"2026-03-12T08:00:00Z"})",
         "  A \u00B7 dose not given \u00B7 frequency not given \u00B7 started 2026-03-12T08:00:00Z"},
        {R"({"shareWithAdvisor":true,"name":"A","startedAt":"2026-03-12","changes":{}})",
         "  A \u00B7 dose not given \u00B7 frequency not given"},
        {R"({"shareWithAdvisor":true,"name":"A","dose":"1 g","changes":[{"date":"2026-03-10","kind":"dose"}]})",
         "  A \u00B7 1 g \u00B7 frequency not given \u00B7 dose changed 2026-03-10"},
    };
    for (const Case& c : cases) {
        const QString list = QStringLiteral("[") + QString::fromUtf8(c.medication) + QStringLiteral("]");
        const auto b = gate(R"({"medications":true})").medicationBlock(list);
        if (!c.line)
            EXPECT_EQ(b, std::nullopt) << c.medication;
        else
            EXPECT_EQ(line(b), QString::fromUtf8(c.line)) << c.medication;
    }
}

TEST(AIGate, AllergyBlock) {
    // Default settings are enough here, because allergies are on unless switched off.
    const AIGate g = gate(nullptr);
    const auto block = g.allergyBlock(QStringLiteral(
        R"({"entries":[{"shareWithAdvisor":true,"presetKey":"tree_pollen","impact":"sneezing","seasonal":true},
                       {"shareWithAdvisor":true,"customName":"Cats","impact":""},
                       {"shareWithAdvisor":false,"customName":"Dust"},
                       {"shareWithAdvisor":true,"customName":"","presetKey":"dust"}]})"));
    ASSERT_TRUE(block);
    // Two of the four entries are printed; the third is not shared. A preset key is shown with its
    // underscore as a space, so tree_pollen becomes "tree pollen", and a custom name is shown as
    // written.
    EXPECT_EQ(*block, "ALLERGIES (user-reported):\n"
                      "  tree pollen \u00B7 sneezing \u00B7 seasonal\n"
                      "  Cats \u00B7 \n"
                      "These say what affects this person, not what they do about it. Treat one as a\n"
                      "candidate explanation for respiratory, sleep or recovery readings in its season.\n"
                      "Do not name or suggest any treatment.");
    EXPECT_EQ(
        gate(R"({"allergies":false})").allergyBlock(QStringLiteral(R"({"entries":[{"shareWithAdvisor":true,
                                                                           "customName":"Cats"}]})")),
        std::nullopt);
    // These vary in how they fail: a missing entries key, the wrong outer type, entries that are
    // not an array, an element that is not an object, and text that is not JSON. Each gives no
    // block.
    for (const char* unreadable : {"{}", "[]", R"({"entries":{}})", R"({"entries":[5]})", "nope"})
        EXPECT_EQ(g.allergyBlock(QString::fromUtf8(unreadable)), std::nullopt) << unreadable;
}

TEST(AIGate, LibraryCarriesOnlyTheGatesOwnBlocks) {
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary lib = phoneLibrary();
    lib[QStringLiteral("@medications/list_v1")] = QStringLiteral(
        R"([{"shareWithAdvisor":true,"generic":"Metformin","dose":"500 mg","slots":["morning"]}])");
    lib[QStringLiteral("@allergies/entries_v1")] =
        QStringLiteral(R"({"entries":[{"shareWithAdvisor":true,"customName":"Cats"}]})");

    // Medications are switched on and allergies are on by default, so both blocks are written. The
    // source lists are still removed, which means a consumer sees the gate's wording and not the
    // stored entries, unshared ones included.
    const PhoneLibrary out = gate(R"({"medications":true})").library(lib);
    EXPECT_EQ(out.count("@medications/list_v1"), 0u);
    EXPECT_EQ(out.count("@allergies/entries_v1"), 0u);
    // The sample library had the phone's text under this key, so the prefix shows that the gate's
    // block replaced it.
    EXPECT_TRUE(out.at("@macAdvisor/medications").startsWith("MEDICATIONS"));
    EXPECT_TRUE(out.at("@macAdvisor/allergies").startsWith("ALLERGIES"));

    // Allergies are switched off by name and medications by default, since the text does not
    // mention them. Supplements have no switch here and pass.
    const PhoneLibrary bothOff = gate(R"({"allergies":false})").library(lib);
    EXPECT_EQ(bothOff.count("@macAdvisor/medications"), 0u);
    EXPECT_EQ(bothOff.count("@macAdvisor/allergies"), 0u);
    EXPECT_EQ(bothOff.count("@supplements/items_v1"), 1u);

    // Medications on but nothing shared: no block, and the phone's forged key is gone.
    lib[QStringLiteral("@medications/list_v1")] =
        QStringLiteral(R"([{"shareWithAdvisor":false,"name":"X"}])");
    EXPECT_EQ(gate(R"({"medications":true})").library(lib).count("@macAdvisor/medications"), 0u);
}
