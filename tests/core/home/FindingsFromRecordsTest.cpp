/*
 * Runs the findings over whole phone libraries, first a hand-made fixture, then generated ones,
 * then the fixture with one key replaced by odd input. expectSameFindings() is the common path: it
 * builds the records once with PhoneData::make, asks Findings::fromData for the findings of a
 * range of days and hands the collected lists to test::Golden. It also compares the record path
 * with the entry point that takes the library itself. The prompt block gets the same two checks in
 * a test of its own.
 */
#include "core/health/Fortnight.h"
#include "home/Findings.h"
#include "home/FindingsPrompt.h"
#include "phone/PhoneData.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include "../../../bench/BenchLibrary.h"
#include "support/TestSupport.h"

#include <QTimeZone>

namespace vitrel {
namespace {

using test::qs;

const QTimeZone kUtc = QTimeZone::utc();

// Every key the findings read, with the phone's own results of one week,
// some numbers written as text.
PhoneLibrary findingsFixture() {
    // Starts from the shared fortnight and sets the keys below on top of it, so what is not named
    // here keeps its value from there.
    PhoneLibrary lib = test::fortnightLibrary();
    // The entry of 30 March lies in the future for most of the days tested and takes over once the
    // range reaches it. On the 28th wristTemp has the largest z but is not available, which leaves
    // rhr and hrv as the strongest.
    lib[PhoneData::sentinelKey] = qs(R"({"2026-03-27":{"state":"clear"},"2026-03-28":{"state":"watch",
        "persistence":"3","signals":[{"id":"rhr","z":2.4,"deviation":"3.1"},{"id":"hrv","z":"-1.9",
        "deviation":-8},{"id":"wristTemp","z":3,"available":false},{"id":"resp","z":0.4}]},
        "2026-03-30":{"state":"clear"}})");
    // The usual "93" is a text and equals the number 93, and the flag is set, so this entry takes
    // the alert line wording. The second rhr entry loses to the first. The hrv entry matters on 20
    // and 21 March, when it is today's or yesterday's.
    lib[PhoneData::anomaliesKey] = qs(R"([{"date":"2026-03-28","metricId":"rhr","label":"Resting heart rate",
        "unit":"bpm","direction":"high","observedValue":"61","baselineMean":54.2},
        {"date":"2026-03-27","metricId":"spo2","label":"Blood oxygen","unit":"%","direction":"low",
        "observedValue":93,"baselineMean":"93","absoluteThresholdTriggered":true},
        {"date":"2026-03-28","metricId":"rhr","observedValue":70},
        {"date":"2026-03-20","metricId":"hrv","observedValue":30}])");
    QString hrv = QStringLiteral("{\"nights\":[");
    // 75 nights from 13 January to 28 March. Each fifth one, starting with the first, carries its
    // value as a text from 40 to 42, the others a number from 45 to 51.
    for (int d = 0; d < 75; ++d)
        hrv += (d ? QStringLiteral(",") : QString()) + QStringLiteral("{\"date\":\"") +
               QDate(2026, 1, 13).addDays(d).toString(Qt::ISODate) + QStringLiteral("\",\"hrvMs\":") +
               (d % 5 ? QString::number(45 + d % 7) : QStringLiteral("\"") + QString::number(40 + d % 3) + u'"') +
               u'}';
    lib[PhoneData::hrvNightsKey] = hrv + QStringLiteral("]}");
    QString nights = QStringLiteral("{\"nights\":{");
    // 14 nights from 15 to 28 March, keyed by date instead of listed. Each fourth one is a text
    // with a fraction, 400.5 for the first; the others are whole numbers, such as 389 for the
    // second.
    for (int d = 0; d < 14; ++d)
        nights += (d ? QStringLiteral(",") : QString()) + u'"' + QDate(2026, 3, 15 + d).toString(Qt::ISODate) +
                  QStringLiteral("\":{\"asleepMinutes\":") +
                  (d % 4 ? QString::number(380 + 9 * d) : u'"' + QString::number(400.5 + d) + u'"') +
                  QStringLiteral(",\"source\":\"Watch\"}");
    lib[PhoneData::nightsKey] = nights + QStringLiteral("}}");
    // Four labels are texts, one more than the three that Findings::patterns gives without its
    // flag for all, and the third entry has a number as its label.
    lib[PhoneData::correlationsKey] = qs(R"({"patterns":[{"label":"Sauna days, higher HRV","metric":"hrv",
        "eventType":"sauna"},{"label":"Late caffeine, shorter sleep","metric":"sleep_duration",
        "eventType":"caffeine"},{"label":3},{"label":"Steps up, resting rate down"},
        {"label":"Alcohol, lower HRV","metric":"hrv","eventType":"alcohol"}]})");
    lib[PhoneData::commitmentListKey] = qs(R"([{"id":"walk","name":"Evening walk","isActive":true},
        {"id":"mg","name":"Magnesium","isActive":true,"isPaused":false},
        {"id":"sauna","name":"Sauna","isActive":true,"isPaused":true},
        {"id":"read","name":"Read","isActive":1}])");
    // Week 13 runs from 23 to 29 March 2026. The two walk entries add up to 2.1 of 5.2, from
    // numbers and texts mixed. The week 12 entry of mg counts on the days of that week, and sauna
    // is paused in the list above.
    lib[PhoneData::commitmentComplianceKey] = qs(R"({"walk:2026-W13":{"week":"2026-W13","commitmentId":"walk",
        "logged":"2","target":5},"walk:2026-W13b":{"week":"2026-W13","commitmentId":"walk","logged":0.1,
        "target":"0.2"},"mg:2026-W13":{"week":"2026-W13","commitmentId":"mg","logged":3,"target":7},
        "mg:2026-W12":{"week":"2026-W12","commitmentId":"mg","logged":1,"target":7},
        "sauna:2026-W13":{"week":"2026-W13","commitmentId":"sauna","logged":0,"target":2}})");
    return lib;
}

// Each builder over the snapshot's records gives the text path's findings,
// for every day of the given range.
void expectSameFindings(test::Golden& golden, const PhoneLibrary& library, const QDate& first, int days, int step,
                        const QTimeZone& calendar, bool digest = false) {
    // The records do not depend on the day, so they are built once for the whole range.
    const auto data = PhoneData::make(library);
    std::vector<std::vector<Finding>> all;
    // Steps through the offsets below days, so 61 days in steps of 4 give 16 moments, the last at
    // offset 60. The step must be positive or the loop does not end.
    for (int d = 0; d < days; d += step) {
        const QDateTime now(first.addDays(d), QTime(7, 30), kUtc);
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const auto want = Findings::fromData(*data, now, calendar);
        all.push_back(want);
        // The text entry points read the same records.
        if (d == 0) {
            // This comparison runs on the first day of a range. To have another day compared with
            // the text entry point, start a range on it.
            EXPECT_EQ(Findings::make(library, now, calendar), want);
        }
    }
    // The whole range is checked in one call, so a difference on one day fails the range. With
    // digest set, checkDigest takes the place of the full check.
    EXPECT_TRUE(digest ? golden.checkDigest(QStringLiteral("findings"), all)
                       : golden.check(QStringLiteral("findings"), all));
}

TEST(FindingsFromRecords, FixturesGiveTheTextPathsFindings) {
    test::Golden golden;
    for (const PhoneLibrary& library : {test::fortnightLibrary(), test::fortnightBoardLibrary(), findingsFixture()})
        expectSameFindings(golden, library, QDate(2026, 3, 14), 20, 1, kUtc);
    expectSameFindings(golden, findingsFixture(), QDate(2026, 3, 26), 5, 1, QTimeZone("Pacific/Auckland"));
    // Every builder has something to say on the fixture's last day.
    const auto found = Findings::fromData(PhoneData::read(findingsFixture()),
                                          QDateTime(QDate(2026, 3, 28), QTime(9, 0), kUtc), kUtc);
    // Keeps the part of the id before the first dot, so "anomaly.rhr" and "anomaly.spo2" fall
    // together. The set shows that each kind is present; it says nothing about order or number.
    std::set<QString> ids;
    for (const Finding& f : found)
        ids.insert(f.id.section(u'.', 0, 0));
    EXPECT_EQ(ids, (std::set<QString>{QStringLiteral("recovery"), QStringLiteral("sentinel"),
                                      QStringLiteral("anomaly"), QStringLiteral("hrv"), QStringLiteral("night"),
                                      QStringLiteral("patterns"), QStringLiteral("commitment")}));
}

// The findings of the last two months of a generated library, as written and
// with the sentinel's signals under the names and members the findings read.
void expectGeneratedFindings(test::Golden& golden, int days, bool digest) {
    PhoneLibrary library = bench::realisticLibrary(days);
    // Covers 15 October to 14 December. The step of 4 here and of 3 below both land on the last
    // day, because 60 is divisible by both.
    expectSameFindings(golden, library, QDate(2026, 12, 14).addDays(-60), 61, 4, kUtc, digest);
    // A reference into the library, so the replacements change the library that the second run and
    // the records below are built from.
    QString& sentinel = library[PhoneData::sentinelKey];
    // Works on the raw JSON text and matches the exact spelling, without blanks after the colon.
    // If the generator wrote it differently, nothing would be replaced and no error would show.
    sentinel.replace(QStringLiteral("\"metric\":"), QStringLiteral("\"id\":"));
    // The sign keeps the meaning of the direction, negative for down and positive for up. One
    // deviation is a text and the other a number, so both forms are read.
    sentinel.replace(QStringLiteral("\"direction\":\"down\""), QStringLiteral("\"deviation\":\"-0.5\""));
    sentinel.replace(QStringLiteral("\"direction\":\"up\""), QStringLiteral("\"deviation\":0.75"));
    expectSameFindings(golden, library, QDate(2026, 12, 14).addDays(-60), 61, 3, kUtc, digest);

    const auto data = PhoneData::make(library);
    // The checks from here on make sure that the comparisons above did not run on empty records.
    // For 90 days this asks for at least 89 sentinel days, 89 hrv nights and 3 compliance entries.
    EXPECT_GE(data->sentinel.days.size(), std::size_t(days - 1));
    EXPECT_GE(data->hrvNights.nights.size(), std::size_t(days - 1));
    EXPECT_FALSE(data->anomalies.items.empty());
    EXPECT_FALSE(data->commitments.list.empty());
    EXPECT_GE(data->commitments.compliance.size(), std::size_t(days / 30));
    const auto found = Findings::fromData(*data, QDateTime(QDate(2026, 12, 14), QTime(9, 0), kUtc), kUtc);
    EXPECT_GE(found.size(), 6u);
}

TEST(FindingsFromRecords, AGeneratedQuarterGivesTheTextPathsFindings) {
    test::Golden golden;
    expectGeneratedFindings(golden, 90, false);
}

TEST(FindingsFromRecords, SlowThreeGeneratedYearsGiveTheirFindings) {
    test::Golden golden;
    // 1096 days, three years with one leap day. The last argument selects the digest check.
    expectGeneratedFindings(golden, 3 * 365 + 1, true);
}

// The block of a chat question reads the patterns from the records too.
TEST(FindingsFromRecords, ThePromptBlockGivesTheTextPathsBlock) {
    test::Golden golden;
    // Pairs each library with a day that its data covers, which then serves as today.
    const std::pair<PhoneLibrary, QDate> libraries[] = {{findingsFixture(), QDate(2026, 3, 28)},
                                                        {bench::realisticLibrary(90), QDate(2026, 12, 14)}};
    for (const auto& [library, today] : libraries) {
        // Findings::block takes no calendar, so the moment is given in the system's zone.
        const QDateTime now(today, QTime(9, 0), QTimeZone::systemTimeZone());
        const auto data = PhoneData::make(library);
        for (const char* question : {"how did I sleep", "Why did my HRV drop?"}) {
            for (bool compact : {false, true}) {
                const QString block = Findings::block(*data, qs(question), compact, now);
                EXPECT_TRUE(golden.check(QStringLiteral("block"), block)) << question;
                // The overload that takes the library must give the same block as the one that
                // takes the records.
                EXPECT_EQ(Findings::block(library, qs(question), compact, now), block) << question;
            }
        }
    }
}

// The text replaces the whole value under the key; the other keys keep the fixture's values.
struct KeyCase {
    const char* name;
    const char* key;
    const char* text;
};

// Hostile texts of one key: the builders over its records find what the text path found.
TEST(FindingsFromRecords, HostileTextsGiveTheTextPathsFindings) {
    test::Golden golden;
    const KeyCase cases[] = {
        {"recovery: latest is no object", "@recovery/scores_v1",
         R"({"2026-03-27":{"score":70},"2026-03-28":5})"},
        {"recovery: scores as text, booleans skipped", "@recovery/scores_v1",
         R"({"2026-03-20":{"score":"80"},"2026-03-21":{"score":true},"2026-03-22":{"score":"81"},
            "2026-03-23":{"score":82},"2026-03-24":{"score":"8e1"},"2026-03-25":{"score":79},
            "2026-03-26":null,"2026-03-27":{"score":" 77 "},"2026-03-28":{"score":"60","label":"Low",
            "components":{"hrv":"0.2","rhr":true,"sleep":0.4,"spo2":"x"}}})"},
        {"recovery: duplicate keys keep the last", "@recovery/scores_v1",
         R"({"2026-03-28":{"score":90},"2026-03-28":{"score":30,"score":"31"}})"},
        {"recovery: canonically equal keys", "@recovery/scores_v1",
         R"({"2026-03-2\u00e9":{"score":50},"2026-03-2e\u0301":{"score":60}})"},
        {"recovery: a score beyond 64 bits", "@recovery/scores_v1", R"({"2026-03-28":{"score":"1e300"}})"},
        {"recovery: not finite as text", "@recovery/scores_v1", R"({"2026-03-28":{"score":"inf"}})"},
        {"sentinel: persistence beyond 64 bits", "@sentinel/results_v1",
         R"({"2026-03-28":{"state":"watch","persistence":1e300}})"},
        {"sentinel: signals with one wrong element", "@sentinel/results_v1",
         R"({"2026-03-28":{"state":"watch","signals":[{"id":"rhr","z":2},3]}})"},
        {"sentinel: duplicates and wrong types", "@sentinel/results_v1",
         R"({"2026-03-28":{"state":"watch","state":7},"2026-03-27":{"state":"x"}})"},
        {"sentinel: canonically equal keys", "@sentinel/results_v1",
         R"({"2026-03-2\u00e9":{"state":"a"},"2026-03-2e\u0301":{"state":"b"}})"},
        {"sentinel: signals", "@sentinel/results_v1",
         R"({"2026-03-28":{"state":"watch","persistence":"2.9","signals":[{"id":"spo2","z":"-2",
            "available":true},{"id":"x","z":-2,"deviation":true},{"id":"hrv","z":2,"available":0},
            {"id":5,"z":9},{"id":"rhr","z":"nan"}]}})"},
        {"sentinel: an array", "@sentinel/results_v1", R"([{"state":"watch"}])"},
        {"anomalies: one wrong element", "@anomaly/history_v1",
         R"([{"date":"2026-03-28","metricId":"rhr","observedValue":61},null])"},
        {"anomalies: texts and flags", "@anomaly/history_v1",
         R"([{"date":"2026-03-28","metricId":"rhr","observedValue":"61.0","baselineMean":"61",
            "absoluteThresholdTriggered":"yes","direction":5,"unit":["bpm"]},
            {"date":"2026-03-2\u0038","metricId":"RHR","observedValue":1e300},
            {"date":"2026-03-27","metricId":"hrv","observedValue":"x"},
            {"date":"2026-03-27","metricId":"hrv","observedValue":30,"observedValue":"31"}])"},
        {"anomalies: an object", "@anomaly/history_v1", R"({"date":"2026-03-28"})"},
        {"hrv: nights with texts and wrong types", "@hrv/nights_v1",
         R"({"nights":[{"date":"2026-03-28","hrvMs":"50"},{"date":"2026-03-27","hrvMs":true},
            {"date":7,"hrvMs":40}],"nights":[{"date":"2026-03-28","hrvMs":"1e999"}]})"},
        {"hrv: nights not all objects", "@hrv/nights_v1", R"({"nights":[{"date":"2026-03-28","hrvMs":50},1]})"},
        {"nights: asleep as text, booleans skipped", "@nights/derived_v1",
         R"({"nights":{"2026-03-26":{"asleepMinutes":"400"},"2026-03-27":{"asleepMinutes":true},
            "2026-03-28":{"asleepMinutes":"390.5","asleepMinutes":"391"},"2026-03-29":{"asleepMinutes":-5},
            "2026-03-25":[],"2026-03-24":{"asleepMinutes":1e300}}})"},
        {"nights: canonically equal keys", "@nights/derived_v1",
         R"({"nights":{"2026-03-2\u00e9":{"asleepMinutes":300},"2026-03-2e\u0301":{"asleepMinutes":420}}})"},
        {"patterns: labels of other types", "@health/correlations_v1",
         R"({"patterns":[{"label":1},{"label":"a","label":"b"},{"label":null}]})"},
        {"patterns: not all objects", "@health/correlations_v1", R"({"patterns":[{"label":"a"},"b"]})"},
        {"patterns: duplicate lists", "@health/correlations_v1",
         R"({"patterns":[{"label":"a"}],"patterns":[{"label":"b"}]})"},
        {"commitments: a list with one wrong element", "@commitments/list_v1",
         R"([{"id":"walk","name":"Walk","isActive":true},1])"},
        {"commitments: duplicate members", "@commitments/list_v1",
         R"([{"id":"walk","name":"Walk","isActive":true,"isActive":false},
            {"id":"mg","name":"Mg","isActive":true,"isPaused":true,"isPaused":"no"},
            {"id":"mg\u0301","name":"Mg2","isActive":true}])"},
        {"compliance: duplicate keys, texts, order of the sums", "@commitments/compliance_v1",
         R"({"b":{"week":"2026-W13","commitmentId":"walk","logged":0.1,"target":"0.7"},
            "a":{"week":"2026-W13","commitmentId":"walk","logged":"0.2","target":0.3},
            "\u00e9":{"week":"2026-W13","commitmentId":"walk","logged":0.3,"target":1},
            "\ud83d\ude00":{"week":"2026-W13","commitmentId":"walk","logged":1e-17,"target":1},
            "e\u0301":{"week":"2026-W13","commitmentId":"walk","logged":"1e-16","target":1},
            "a":{"week":"2026-W13","commitmentId":"walk","logged":0.25,"target":0.3},
            "c":7,"d":{"week":"2026-W13","commitmentId":"walk","logged":1,"target":"-1"}})"},
        {"compliance: an array", "@commitments/compliance_v1",
         R"([{"week":"2026-W13","commitmentId":"walk","logged":1,"target":5}])"},
    };
    const PhoneLibrary base = findingsFixture();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that a replaced key does not leak into the next one.
        PhoneLibrary library = base;
        library[QString::fromLatin1(c.key)] = qs(c.text);
        // The three days make 28 March, the date most rows use, tomorrow, today and yesterday in
        // turn.
        expectSameFindings(golden, library, QDate(2026, 3, 27), 3, 1, kUtc);
        // Missing, and not JSON at all.
        library.erase(QString::fromLatin1(c.key));
        expectSameFindings(golden, library, QDate(2026, 3, 28), 1, 1, kUtc);
        // The text breaks off after a colon, so it is invalid JSON under whichever key it is put.
        // The assignment also puts the erased key back.
        library[QString::fromLatin1(c.key)] = QStringLiteral("{\"nights\":");
        expectSameFindings(golden, library, QDate(2026, 3, 28), 1, 1, kUtc);
    }
    // A deep nesting under a key the findings read.
    PhoneLibrary deep = base;
    // 600 arrays inside each other, opened and closed in balance, so the depth is what stands out
    // here and not the syntax.
    deep[PhoneData::sentinelKey] = QStringLiteral("{\"2026-03-28\":") + QString(600, u'[') + QString(600, u']') + u'}';
    expectSameFindings(golden, deep, QDate(2026, 3, 28), 1, 1, kUtc);
}

} // namespace
} // namespace vitrel
