/*
 * Builds one connected set of health test data, as JSON text under the phone's storage keys plus a
 * parsed day corpus. The stores describe the same days and can be joined by date or workout id,
 * though some records lack fields or differ between stores. The board library starts from the
 * plain library, extends its event log and adds further keys, so a change to the plain one reaches
 * both. Each call builds a new value that the caller may alter. No clock is read, so a test has to
 * supply a today that fits the fortnight.
 */
#pragma once

// A fortnight of phone data (Monday 16 to Sunday 29 March 2026, Warsaw, with
// the spring clock change in the last night): the corpus days and the phone
// library's JSON texts as the phone sends them.

#include "health/HealthRows.h"
#include "phone/Corpus.h"
#include "phone/PhoneLibrary.h"

#include "HealthTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vitrel::test {

// Days keep the order of the text, oldest first. 22 March has no deepMinutes and 29 March has
// neither sleepHours nor deepMinutes, gaps that are not the same as zero. The workout on 17 March
// uses minutes where the phone's history uses durationMinutes.
inline AdvisorCorpus fortnightCorpus() {
    const char* days = R"([
 {"date":"2026-03-16","sleepHours":7.0,"hrv":48,"restingHeartRate":54,"deepMinutes":60,"steps":9120},
 {"date":"2026-03-17","sleepHours":6.5,"hrv":45,"restingHeartRate":56,"deepMinutes":55,"steps":11840,
  "workouts":[{"type":"running","minutes":40}]},
 {"date":"2026-03-18","sleepHours":7.5,"hrv":50,"restingHeartRate":53,"deepMinutes":70,"steps":7400},
 {"date":"2026-03-19","sleepHours":8.0,"hrv":52,"restingHeartRate":52,"deepMinutes":75,"steps":8050},
 {"date":"2026-03-20","sleepHours":6.0,"hrv":42,"restingHeartRate":58,"deepMinutes":50,"steps":6020},
 {"date":"2026-03-21","sleepHours":7.2,"hrv":47,"restingHeartRate":55,"deepMinutes":62,"steps":15210},
 {"date":"2026-03-22","sleepHours":7.8,"hrv":51,"restingHeartRate":53,"steps":5400},
 {"date":"2026-03-23","sleepHours":6.8,"hrv":46,"restingHeartRate":55,"deepMinutes":58,"steps":8800},
 {"date":"2026-03-24","sleepHours":7.1,"hrv":47,"restingHeartRate":54,"deepMinutes":64,"steps":10400},
 {"date":"2026-03-25","sleepHours":6.9,"hrv":44,"restingHeartRate":56,"deepMinutes":57,"steps":7900},
 {"date":"2026-03-26","sleepHours":7.4,"hrv":49,"restingHeartRate":54,"deepMinutes":66,"steps":9300},
 {"date":"2026-03-27","sleepHours":8.2,"hrv":53,"restingHeartRate":52,"deepMinutes":78,"steps":6100},
 {"date":"2026-03-28","sleepHours":6.4,"hrv":40,"restingHeartRate":59,"deepMinutes":45,"steps":12750},
 {"date":"2026-03-29","hrv":43,"restingHeartRate":57,"steps":4300}
])";
    AdvisorCorpus corpus;
    corpus.updatedAt = QStringLiteral("2026-03-29T09:12:00Z");
    for (const QJsonValue& v : jv(days).toArray())
        corpus.days.push_back(AdvisorDay::fromJson(v).value());
    return corpus;
}

// Each value is a text as stored. Derived workouts refer to the event log by id, while nights and
// recovery scores are keyed by date.
inline PhoneLibrary fortnightLibrary() {
    // In the event log, w-0328 at 22:40 UTC is 23:40 on 28 March in winter time, and w-0329 at
    // 21:30 UTC is 23:30 on 29 March in summer time. With the summer offset the first would slip
    // to 00:40 on the 29th.
    PhoneLibrary lib;
    // Listed out of order on purpose; a check-in and a sleep session are no workouts.
    lib[QStringLiteral("@events/log_v1")] = QString::fromUtf8(R"([
 {"kind":"workout","id":"w-0321","timestamp":"2026-03-21T08:00:00Z","subtype":"running","durationMinutes":55,
  "source":"healthkit","indoor":false},
 {"kind":"workout","id":"w-0317","timestamp":"2026-03-17T06:10:00.000Z","subtype":"running","durationMinutes":40.2,
  "rpe":6,"tags":["easy"],"source":"healthkit"},
 {"kind":"checkin","id":"c-0318","timestamp":"2026-03-18T20:00:00Z","ratings":{"mood":7,"stress":3}},
 {"kind":"workout","id":"w-0319","timestamp":"2026-03-19T16:30:00Z","subtype":"strength","durationMinutes":50,
  "notes":"legs","rpe":8,"source":"manual"},
 {"kind":"workout","id":"w-0324","timestamp":"2026-03-24T17:00:00Z","subtype":"running","durationMinutes":35,
  "source":"healthkit"},
 {"kind":"session","id":"s-0325","timestamp":"2026-03-25T21:00:00Z","subtype":"sleep"},
 {"kind":"workout","id":"w-0326","timestamp":"2026-03-26T17:30:00Z","subtype":"custom",
  "activityType":"highIntensityIntervalTraining","durationMinutes":25,"source":"healthkit","indoor":true},
 {"kind":"workout","id":"w-0328","timestamp":"2026-03-28T22:40:00Z","subtype":"running","durationMinutes":30,
  "customName":"Night run","source":"healthkit","tags":["late"]},
 {"kind":"workout","id":"w-0329","timestamp":"2026-03-29T21:30:00Z","subtype":"yoga","durationMinutes":20,
  "source":"manual"}
])");
    // w-0329 has no summary, so a workout can come without heart rate or load. Zone minutes add up
    // to the workout's whole minutes and the last two zones to highIntensityMinutes: for w-0321, 2
    // + 10 + 25 + 15 + 3 = 55 and 15 + 3 = 18. hrr holds a value or a reason, and w-0324 has none.
    // Loads total 185 in either week, 60 + 45 + 80 and 50 + 70 + 65, so changing one upsets that
    // balance.
    lib[QStringLiteral("@workouts/derived_v1")] = QString::fromUtf8(R"({"summaries":{
 "w-0317":{"avgHr":142,"maxHr":161,"load":60,"distanceMetres":7020,"activeKcal":402,"zoneMinutes":[5,22,11,2,0],
   "highIntensityMinutes":2,"spark":[{"v":98,"t":0},{"v":141,"t":10},{"v":150,"t":20},{"v":155,"t":30}],
   "hrr":{"value":27}},
 "w-0319":{"avgHr":118,"maxHr":149,"load":45,"activeKcal":310,"loadEstimated":true,"hrr":{"reason":"effort_low"}},
 "w-0321":{"avgHr":151,"maxHr":176,"load":80,"distanceMetres":10120,"activeKcal":690,"zoneMinutes":[2,10,25,15,3],
   "highIntensityMinutes":18,"hrr":{"value":31.4}},
 "w-0324":{"avgHr":147,"maxHr":165,"load":50,"distanceMetres":6100,"activeKcal":365},
 "w-0326":{"avgHr":156,"maxHr":184,"load":70,"activeKcal":300,"zoneMinutes":[3,4,6,8,4],
   "highIntensityMinutes":12,"hrr":{"reason":"no_tail"}},
 "w-0328":{"avgHr":149,"maxHr":171,"load":65,"distanceMetres":5400.5,"activeKcal":330,"hrr":{"value":18.5}}
}})");
    lib[QStringLiteral("@nights/derived_v1")] = QString::fromUtf8(R"({"nights":{
 "2026-03-16":{"totals":{"DEEP":61,"CORE":250,"REM":90,"AWAKE":20},"score":78,"efficiency":93,"source":"Apple\u00a0Watch"},
 "2026-03-17":{"totals":{"DEEP":55,"CORE":235,"REM":85,"AWAKE":30},"score":72,"efficiency":90,"source":"Apple\u00a0Watch"},
 "2026-03-18":{"totals":{"DEEP":70,"CORE":260,"REM":100,"AWAKE":15},"score":84,"efficiency":95,"source":"Apple\u00a0Watch"},
 "2026-03-19":{"totals":{"DEEP":75,"CORE":270,"REM":105,"AWAKE":12},"score":88,"efficiency":96,"source":"Apple\u00a0Watch"},
 "2026-03-20":{"totals":{"DEEP":50,"CORE":215,"REM":70,"AWAKE":40},"score":65,"efficiency":86,"source":"Apple\u00a0Watch"},
 "2026-03-21":{"totals":{"DEEP":62,"CORE":255,"REM":92,"AWAKE":22},"score":80,"efficiency":93,"source":"Apple\u00a0Watch"},
 "2026-03-22":{"totals":{"DEEP":71,"CORE":265,"REM":98,"AWAKE":18},"score":86,"efficiency":94,"source":"Apple\u00a0Watch"},
 "2026-03-23":{"totals":{"DEEP":58,"CORE":240,"REM":88,"AWAKE":25},"score":75,"efficiency":91,"source":"Apple\u00a0Watch"},
 "2026-03-24":{"totals":{"DEEP":64,"CORE":250,"REM":91,"AWAKE":21},"score":79,"efficiency":93,"source":"Apple\u00a0Watch"},
 "2026-03-25":{"totals":{"DEEP":57,"CORE":242,"REM":86,"AWAKE":28},"score":74,"efficiency":91,"source":"Apple\u00a0Watch"},
 "2026-03-26":{"totals":{"DEEP":66,"CORE":258,"REM":95,"AWAKE":19},"score":83,"efficiency":94,"source":"Apple\u00a0Watch"},
 "2026-03-27":{"totals":{"DEEP":78,"CORE":280,"REM":110,"AWAKE":10},"score":90,"efficiency":97,"source":"Apple\u00a0Watch",
   "startIso":"2026-03-27T21:55:00Z","endIso":"2026-03-28T06:20:00Z","inBedMinutes":505,"latencyMinutes":9,
   "segments":[{"stage":"CORE","minutes":20,"t0":0},{"stage":"DEEP","minutes":40,"t0":20},
               {"stage":"REM","minutes":25,"t0":60},{"stage":"CORE","minutes":100,"t0":85}]},
 "2026-03-28":{"totals":{"DEEP":45,"CORE":225,"REM":75,"AWAKE":35},"score":68,"efficiency":88,"awakenings":3,
   "source":"Apple\u00a0Watch","startIso":"2026-03-28T23:50:00+01:00","endIso":"2026-03-29T07:05:00.250+02:00",
   "inBedMinutes":375,"latencyMinutes":14,
   "segments":[{"stage":"CORE","minutes":35,"t0":0},{"stage":"DEEP","minutes":25,"t0":35},
               {"stage":"CORE","minutes":60,"t0":60},{"stage":"AWAKE","minutes":8,"t0":120},
               {"stage":"REM","minutes":30,"t0":128},{"stage":"DEEP","minutes":20,"t0":158},
               {"stage":"CORE","minutes":90,"t0":178},{"stage":"AWAKE","minutes":3,"t0":268},
               {"stage":"REM","minutes":45,"t0":271}]}
}})");
    // 16 March has no score. Labels go with the scores, up to 58 Low, 66 to 70 Fair, 73 to 83 Good
    // and 88 Peak, so a changed score may need another label. Only the last day carries
    // components, one of them negative.
    lib[QStringLiteral("@recovery/scores_v1")] = QString::fromUtf8(R"({
 "2026-03-17":{"score":70,"label":"Fair"},"2026-03-18":{"score":66,"label":"Fair"},
 "2026-03-19":{"score":79,"label":"Good"},"2026-03-20":{"score":83,"label":"Good"},
 "2026-03-21":{"score":58,"label":"Low"},"2026-03-22":{"score":74,"label":"Good"},
 "2026-03-23":{"score":81,"label":"Good"},"2026-03-24":{"score":69,"label":"Fair"},
 "2026-03-25":{"score":73,"label":"Good"},"2026-03-26":{"score":67,"label":"Fair"},
 "2026-03-27":{"score":78,"label":"Good"},"2026-03-28":{"score":88,"label":"Peak"},
 "2026-03-29":{"score":54.5,"label":"Low","components":{"hrvTrend":-4.5,"hrv":38,"sleep":61,"rhr":52}}
})");
    // The day history lists workouts too; with workout events they are not used.
    lib[HealthRows::historyKey] = QString::fromUtf8(R"([
 {"date":"2026-03-21","steps":15210,"workouts":[{"type":"running","durationMinutes":55,"activeEnergyKcal":690}]},
 {"date":"2026-03-28","steps":12750,"workouts":[{"type":"running","durationMinutes":30}]}
])");
    // The inner quotes belong to the stored text. On 29 March 2026 the age is 14619 / 365.2425 =
    // 40.03 years, so results lie close to those for exactly 40 but do not equal them.
    lib[QStringLiteral("@settings/birthDate")] = QStringLiteral("\"1986-03-20\"");
    lib[QStringLiteral("@settings/gender")] = QStringLiteral("\"male\"");
    lib[QStringLiteral("@settings/userHeightCm")] = QStringLiteral("181");
    return lib;
}

} // namespace vitrel::test

namespace vitrel::test {

// The fortnight with everything the health board reads besides: the phone's
// day summaries (body, energy, nutrition, a missing deep-sleep value),
// nutrition settings, meals, evenings, hunger, and caffeine and alcohol events
// in the event log. Today is Sunday 29 March; the last day with calories is
// the 28th.
inline PhoneLibrary fortnightBoardLibrary() {
    PhoneLibrary lib = fortnightLibrary();
    // The log is parsed, extended and written back, so the workouts stay beside the new events.
    // The temporary byte array lives until the end of this statement, which covers the parse.
    QJsonArray events = jv(lib[QStringLiteral("@events/log_v1")].toUtf8().constData()).toArray();
    // e-5 at 23:20 UTC is 00:20 on 29 March in Warsaw: by local day the 28th has two caffeine
    // events, by UTC day it would have three. The supplement is neither caffeine nor alcohol.
    for (const QJsonValue& e : jv(R"([
 {"kind":"event","id":"e-1","subtype":"caffeine","timestamp":"2026-03-27T07:30:00Z"},
 {"kind":"event","id":"e-2","subtype":"caffeine","timestamp":"2026-03-28T07:40:00Z"},
 {"kind":"event","id":"e-3","subtype":"caffeine","timestamp":"2026-03-28T15:10:00Z"},
 {"kind":"event","id":"e-4","subtype":"alcohol","timestamp":"2026-03-28T19:30:00Z"},
 {"kind":"event","id":"e-5","subtype":"caffeine","timestamp":"2026-03-28T23:20:00Z"},
 {"kind":"event","id":"e-6","subtype":"supplement","timestamp":"2026-03-28T08:00:00Z"}
])")
                                   .toArray())
        events.append(e);
    lib[QStringLiteral("@events/log_v1")] =
        QString::fromUtf8(QJsonDocument(events).toJson(QJsonDocument::Compact));

    // Some values differ from the corpus, so a result shows its source: resting heart rate 60
    // against 52 on the 19th, hrv 60 against 51 and sleep 9 against 7.8 hours on the 22nd. The
    // 22nd also has the 71 deep minutes the corpus lacks. The 23rd has 0 kcal but 90 g of protein,
    // which is not the same as no nutrition. Three days have both basal and active energy; on the
    // 28th, 2450 - (1765 + 690) = -5 kcal.
    lib[HealthRows::summariesKey] = QString::fromUtf8(R"([
 {"date":"2026-03-16","weight":84.2,"bodyFatPercentage":24.1,"vo2Max":44.1,"waistCircumference":94,
  "basalEnergy":1790,"activeEnergy":610,
  "nutrition":{"kcal":2380,"proteinG":118,"carbsG":270,"fatG":82,"fiberG":26,"waterMl":2300}},
 {"date":"2026-03-17","basalEnergy":1785,"activeEnergy":880,"nutrition":{"kcal":2650,"proteinG":125,"carbsG":320,"fatG":85}},
 {"date":"2026-03-18","nutrition":{"kcal":2210,"proteinG":131,"carbsG":240,"fatG":74}},
 {"date":"2026-03-19","weight":83.7,"restingHeartRate":60,"nutrition":{"kcal":2290,"proteinG":140,"carbsG":230,"fatG":80}},
 {"date":"2026-03-20","nutrition":{"kcal":1980,"proteinG":110,"carbsG":210,"fatG":70,"alcoholDrinks":1}},
 {"date":"2026-03-21","weight":83.5,"vo2Max":44.6,"nutrition":{"kcal":2890,"proteinG":150,"carbsG":360,"fatG":88}},
 {"date":"2026-03-22","hrv":{"avg":60},"sleep":{"totalHours":9,"phases":{"deepMinutes":71,"remMinutes":98.5}},
  "nutrition":{"kcal":2150,"proteinG":105}},
 {"date":"2026-03-23","weight":83.1,"nutrition":{"kcal":0,"proteinG":90}},
 {"date":"2026-03-24","nutrition":{"kcal":2240,"proteinG":128,"carbsG":250,"fatG":76}},
 {"date":"2026-03-25","weight":82.9,"nutrition":{"kcal":2330,"proteinG":135,"carbsG":255,"fatG":79}},
 {"date":"2026-03-26","nutrition":{"kcal":2100,"proteinG":122,"carbsG":228,"fatG":71}},
 {"date":"2026-03-27","weight":82.6,"bodyFatPercentage":22.4,"vo2Max":45.0,"waistCircumference":92,
  "nutrition":{"kcal":2270,"proteinG":133,"carbsG":241,"fatG":77}},
 {"date":"2026-03-28","basalEnergy":1765,"activeEnergy":690,
  "nutrition":{"kcal":2450,"proteinG":128,"carbsG":262,"fatG":84,"fiberG":31.5,"sugarG":58,"satFatG":24.04,
   "sodiumMg":2840.4,"caffeineMg":210,"alcoholDrinks":2,"waterMl":2100}},
 {"date":"2026-03-29","weight":82.1}
])");
    // The net of -5 kcal on 28 March lies above this band of -500 to -100. The three shares add up
    // to 100.
    lib[QStringLiteral("@settings/nutritionBaseline")] = QString::fromUtf8(
        R"({"dailyKcal":2300,"proteinPct":30,"carbsPct":40,"fatPct":30,"approach":"Mediterranean",
            "ifWindowStart":"11:00","ifWindowEnd":"19:00","netEnergyBandLow":-500,"netEnergyBandHigh":-100})");
    // A number stored as a quoted string, unlike the height, so a reader has to accept both forms.
    lib[QStringLiteral("@settings/hydrationGoalMl")] = QStringLiteral("\"2800\"");
    lib[QStringLiteral("@settings/hydrationUnit")] = QStringLiteral("\"ml\"");
    // The salmon bowl has no lastLoggedAt, and its calories are fractional. The oats also appear
    // in the meal index below, so a list merged from both has to expect the duplicate.
    lib[QStringLiteral("@nutrition/favorites")] = QString::fromUtf8(R"([
 {"id":"fav-oats","summary":"Overnight oats","calories":420,"protein":22,"carbs":58,"fat":11,"fiber":8.5,
  "lastLoggedAt":"2026-03-27T06:50:00Z"},
 {"id":"fav-bowl","summary":"Salmon bowl","calories":640.4,"protein":41,"carbs":55,"fat":27,"satFat":5.5,"sodium":910}
])");
    // Eggs on toast and chicken salad tie at a count of 9, so an order by count needs a second
    // rule; the eggs were logged later. Keys are the summaries in lower case.
    lib[QStringLiteral("@nutrition/mealIndex")] = QString::fromUtf8(R"([
 {"key":"eggs on toast","summary":"Eggs on toast","calories":390,"protein":24,"carbs":30,"fat":19,"count":9,
  "lastLoggedAt":"2026-03-28T07:05:00Z"},
 {"key":"overnight oats","summary":"Overnight oats","calories":420,"protein":22,"carbs":58,"fat":11,"count":11,
  "lastLoggedAt":"2026-03-27T06:50:00Z"},
 {"key":"chicken salad","summary":"Chicken salad","calories":510,"protein":45,"carbs":20,"fat":26,"count":9,
  "lastLoggedAt":"2026-03-26T12:30:00Z","sugar":6.5}
])");
    // Records are not in date order: the 27th comes last, with 0 kcal and an empty response. The
    // 28th lacks efficiencyPct, so deltas have to be read as optional.
    lib[QStringLiteral("@nutrition/reactions_v1")] = QString::fromUtf8(R"({"records":[
 {"date":"2026-03-26","exposure":{"eveningKcal":820,"lastMealToBedMin":95,"flags":{"lateCaffeine":false,"alcohol":false}},
  "response":{"deltas":{"deepSleepMin":-6,"hrvPct":-3.5,"rhrBpm":1,"efficiencyPct":-1}}},
 {"date":"2026-03-28","exposure":{"eveningKcal":910,"lastMealToBedMin":70,"flags":{"lateCaffeine":true,"alcohol":true}},
  "response":{"deltas":{"deepSleepMin":-18,"hrvPct":-12,"rhrBpm":4}}},
 {"date":"2026-03-27","exposure":{"eveningKcal":0},"response":{}}
]})");
    // The 29th, which is today, has no entry yet.
    lib[QStringLiteral("@nutrition/hunger_v1")] = QString::fromUtf8(
        R"({"records":[{"date":"2026-03-27","level":"fine"},{"date":"2026-03-28","level":"hungry"}]})");
    return lib;
}

} // namespace vitrel::test
