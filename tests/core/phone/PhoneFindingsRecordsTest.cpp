/*
 * Runs the readers of the phone's own findings (sentinel, anomalies, HRV nights, correlations and
 * commitments) on hostile JSON and compares the records with golden ones. The first test calls the
 * readers directly, first with texts shared by them all, then with texts shaped for each one, and
 * last with deep nesting. The second puts one good text under each of six keys and goes through
 * PhoneData::read, which shows that each key ends up in its own records. Commitments come from two
 * texts, a list and a compliance object, so some checks pass nullopt for one to look at the other
 * alone.
 */
#include "core/health/HealthTestSupport.h"
#include "phone/PhoneData.h"
#include "support/GoldenRecords.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::qs;

// The head and tail must make valid JSON around the arrays: {"a": and } with a depth of 2 give
// {"a":[[]]}. A depth of 0 would leave the member without a value.
QString nestedIn(const char* head, int depth, const char* tail) {
    return qs(head) + QString(depth, u'[') + QString(depth, u']') + qs(tail);
}

// Each reader of the phone's own results gives the text path's records on
// hostile texts: wrong types, numbers as text, non-finite or huge numbers,
// duplicate keys, canonically equal keys, deep nesting.
TEST(PhoneFindingsRecords, ReadAsTheTextPathOnHostileInput) {
    test::Golden golden;
    // Wrong at or near the top level, whichever reader gets them. Some readers want a list and
    // others an object, so [] and {} are each the wrong shape for one of them. The last text is
    // well formed, but its number is beyond the double range.
    const char* common[] = {"", "not json", "5", "\"text\"", "null", "[]", "{}", "[1,{}]", "{\"a\":1e400}"};
    // Days keyed by date, with faults at each level: numbers written as texts in forms such as
    // "0x10", " 4" and "1e999", a signal that isn't an object, days that aren't objects, and a day
    // given twice with the good value first in one case and last in the other. One text has two
    // keys that differ as written but are canonically equal.
    const char* sentinel[] = {
        R"({"2026-03-28":{"state":"watch","persistence":"2.5","signals":[{"id":"rhr","z":"1.5","deviation":true,
            "available":false},{"id":3,"z":1e300,"deviation":"-0"},{"z":"0x10"},{"z":" 4"},{"z":"1e999"}]}})",
        R"({"d":{"signals":[{"id":"a"},1]},"e":5,"f":null,"g":[]})",
        R"({"d":{"state":"a","state":null,"signals":[{"id":"a"}],"signals":{}}})",
        R"({"d":{"state":"a"},"d":7,"e":3,"e":{"state":"b"}})",
        R"({"\u00e9":{"state":"a"},"e\u0301":{"state":"b"}})",
        R"({"d":{"persistence":18446744073709551616,"signals":[{"z":-9223372036854775809}]}})",
        R"({"d":{"persistence":"-0","signals":[{"z":-0,"deviation":"+1"}]}})",
    };
    for (const char* t : common) {
        // The text itself serves as the trace, so a failure shows the input that caused it.
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneSentinel::read"), PhoneSentinel::read(qs(t))));
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneAnomalies::read"), PhoneAnomalies::read(qs(t))));
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneHrvNights::read"), PhoneHrvNights::read(qs(t))));
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneCorrelations::read"), PhoneCorrelations::read(qs(t))));
        // The same text goes in both places, so the list reader and the compliance reader both
        // meet it, though one expects a list and the other an object.
        EXPECT_TRUE(
            golden.check(QStringLiteral("PhoneCommitments::read"), PhoneCommitments::read(qs(t), qs(t))));
    }
    for (const char* t : sentinel) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneSentinel::read"), PhoneSentinel::read(qs(t))));
    }
    // The quoted "1e309", "NaN" and "-inf" are texts that a number parser has to judge, while a
    // bare 1e400, as in the shared texts, is already a matter for the JSON parser. The flag is
    // tried as 1 and as "true" to see that neither passes unnoticed for a real boolean.
    const char* anomalies[] = {
        R"([{"date":"d","metricId":"rhr","observedValue":"61.5","baselineMean":"x","label":null,"unit":"%",
            "direction":["low"],"absoluteThresholdTriggered":1}])",
        R"([{"date":"d","date":5,"observedValue":1,"observedValue":"2","absoluteThresholdTriggered":true,
            "absoluteThresholdTriggered":"true"}])",
        R"([{"date":"d"},[]])",
        R"([{"observedValue":1e308,"baselineMean":"1e309"},{"observedValue":"NaN","baselineMean":"-inf"}])",
    };
    for (const char* t : anomalies) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneAnomalies::read"), PhoneAnomalies::read(qs(t))));
    }
    // "nights" is given twice in two of these, once with another list last and once with 5 last,
    // to pin which one counts and whether a good list survives a bad successor. The others spoil
    // the list with a null, give an object in its place, or wrap everything in a list.
    const char* hrv[] = {
        R"({"nights":[{"date":"d","hrvMs":"50.5"},{"date":1,"hrvMs":false},{"hrvMs":"1e2"}]})",
        R"({"nights":[{"date":"d"}],"nights":[{"date":"e","date":"f"}]})",
        R"({"nights":[{"date":"d"}],"nights":5})",
        R"({"nights":[{"date":"d"},null]})",
        R"({"nights":{"date":"d"}})",
        R"([{"nights":[]}])",
    };
    for (const char* t : hrv) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneHrvNights::read"), PhoneHrvNights::read(qs(t))));
    }
    // The same kinds of fault as for the nights: a repeated list, an element that isn't an object,
    // and an object where the list belongs. The last pattern in the first text is {}, which has
    // none of the members.
    const char* correlations[] = {
        R"({"patterns":[{"label":"a","metric":"hrv","eventType":"sauna"},{"label":1,"metric":null},{}]})",
        R"({"patterns":[{"label":"a","label":"b"}],"patterns":[{"label":"c"}]})",
        R"({"patterns":[{"label":"a"},"b"]})",
        R"({"patterns":{"label":"a"}})",
    };
    for (const char* t : correlations) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneCorrelations::read"), PhoneCorrelations::read(qs(t))));
    }
    // isPaused as 1 and isActive as "true" try values that resemble booleans; a repeated isActive
    // ends in null after true.
    const char* lists[] = {
        R"([{"id":"a","name":"A","isActive":true,"isPaused":1},{"id":2,"name":["x"],"isActive":"true"}])",
        R"([{"id":"a","id":"b","isActive":true,"isActive":null}])",
        R"([{"id":"a"},2])",
    };
    for (const char* t : lists) {
        SCOPED_TRACE(t);
        // With no compliance text given, just the list is compared, so a failure points to that
        // reader.
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneCommitments::read"),
                                 PhoneCommitments::read(qs(t), std::nullopt).list));
    }
    const char* compliance[] = {
        R"({"b":{"week":"W","commitmentId":"a","logged":"1.5","target":true},"a":{"logged":1e300,"target":"2"}})",
        R"({"a":{"logged":1},"a":{"logged":2,"logged":"3"},"b":{"logged":4},"b":5})",
        R"({"\ud83d\ude00":{"logged":1},"\u00ff":{"logged":2},"\u00e9":{"logged":3},"e\u0301":{"logged":4},
            "B":{"logged":5},"a":{"logged":6}})",
        "{\"\xf0\x9f\x98\x80\":{\"logged\":1},\"\xef\xbf\xbf\":{\"logged\":2},\"\xc3\xa9\":{\"logged\":3}}",
        R"({"a":[],"b":null})",
    };
    for (const char* t : compliance) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneCommitments::read"),
                                 PhoneCommitments::read(std::nullopt, qs(t)).compliance));
    }
    // Nesting at the text path's limit and beyond it.
    for (int depth : {100, 1000, 5000}) {
        SCOPED_TRACE(depth);
        // The arrays stand where the signals belong, inside two objects, so a depth of 1000 makes
        // 1002 levels in all. A state comes before them, which makes it visible in the record
        // whether the day survives.
        const QString deepSentinel = nestedIn(R"({"d":{"state":"a","signals":)", depth, "}}");
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneSentinel::read"), PhoneSentinel::read(deepSentinel)));
        // Here the arrays take the place of a name, so the member has the wrong type even where
        // the depth is acceptable.
        const QString deepList = nestedIn(R"([{"id":"a","name":)", depth, "}]");
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneCommitments::read"),
                                 PhoneCommitments::read(deepList, std::nullopt).list));
    }
}

// A library's records of these keys are the text path's.
TEST(PhoneFindingsRecords, ALibraryReadsEachKeyIntoItsRecords) {
    test::Golden golden;
    // The values are mostly plain, but observedValue is the text "61", so a number written as text
    // takes the library route too.
    PhoneLibrary library{
        {PhoneData::sentinelKey, qs(R"({"2026-03-28":{"state":"watch","signals":[{"id":"rhr","z":2}]}})")},
        {PhoneData::anomaliesKey, qs(R"([{"date":"2026-03-28","metricId":"rhr","observedValue":"61"}])")},
        {PhoneData::hrvNightsKey, qs(R"({"nights":[{"date":"2026-03-28","hrvMs":50}]})")},
        {PhoneData::correlationsKey, qs(R"({"patterns":[{"label":"a"}]})")},
        {PhoneData::commitmentListKey, qs(R"([{"id":"a","name":"A","isActive":true}])")},
        {PhoneData::commitmentComplianceKey,
         qs(R"({"a":{"week":"2026-W13","commitmentId":"a","logged":1}})")},
    };
    const PhoneData data = PhoneData::read(library);
    EXPECT_TRUE(golden.check(QStringLiteral("data"), data));
    // Each text holds exactly one record, so a count of 1 in each place shows that its key was
    // read and landed there. These counts hold without the golden record.
    EXPECT_EQ(data.sentinel.days.size(), 1u);
    EXPECT_EQ(data.anomalies.items.size(), 1u);
    EXPECT_EQ(data.hrvNights.nights.size(), 1u);
    EXPECT_EQ(data.correlations.patterns.size(), 1u);
    EXPECT_EQ(data.commitments.list.size(), 1u);
    EXPECT_EQ(data.commitments.compliance.size(), 1u);
    // The text has the integer 1, which is read as a double.
    EXPECT_EQ(data.commitments.compliance.front().logged, 1.0);
}

} // namespace
} // namespace vitrel
