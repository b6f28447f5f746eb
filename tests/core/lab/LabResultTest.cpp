/*
 * Checks the Lab value types on their way to JSON and back, and the small values worked out from
 * them. Most tests write a value, read it again and compare, then feed in malformed objects that
 * must be refused. Smaller types sit inside larger ones, so a bad day fails the whole result that
 * holds it. Optional fields are left out of the JSON when empty, and the fixtures supply the
 * filled-in results, receipts and replies.
 */
#include "LabFixtures.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::test;

TEST(LabDayState, OneKeyFormRoundTripsAndRefusesOtherShapes) {
    // The case name is the single key. Its payload is an empty object, except for notCounted,
    // which carries its reason under "_0".
    const std::pair<LabDayState, const char*> forms[] = {
        {LabDayState::counted(), R"({"counted":{}})"},
        {LabDayState::notCounted(QStringLiteral("Left out")), R"({"notCounted":{"_0":"Left out"}})"},
        {LabDayState::toCome(), R"({"toCome":{}})"},
        {LabDayState::gap(), R"({"gap":{}})"},
    };
    for (const auto& [state, text] : forms) {
        // Comparing the text as well as the value read back catches a mistake made the same way in
        // both directions.
        EXPECT_EQ(compact(state.toJson()), QByteArray(text));
        const auto back = LabDayState::fromJson(parsed(text));
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, state);
    }
    // Keys other than the four cases are ignored.
    EXPECT_EQ(LabDayState::fromJson(parsed(R"({"gap":{},"note":1})")).value(), LabDayState::gap());

    // Refused in turn: no case, two cases, a missing reason, a reason that is not a string, a
    // payload that is not an object, and a key with the wrong capital.
    for (const char* bad : {R"({})", R"({"counted":{},"gap":{}})", R"({"notCounted":{}})",
                            R"({"notCounted":{"_0":3}})", R"({"counted":true})", R"({"Counted":{}})"}) {
        EXPECT_FALSE(LabDayState::fromJson(parsed(bad))) << bad;
    }
    EXPECT_EQ(LabDayState::fromJson(parsed(R"({})")).error(),
              QStringLiteral("Invalid number of keys found, expected one."));
}

TEST(LabDay, ValueWrittenOnlyWhenPresent) {
    const LabDay counted{QStringLiteral("2026-03-04"), LabPart::with, LabDayState::counted(), 7.4};
    EXPECT_EQ(compact(counted.toJson()),
              QByteArray(R"({"date":"2026-03-04","part":"with","state":{"counted":{}},"value":7.4})"));
    // The last field is an empty optional, so the "value" key is absent and not written as null.
    const LabDay left{
        QStringLiteral("2026-03-05"), LabPart::with, LabDayState::notCounted(QStringLiteral("Left out")), {}};
    EXPECT_EQ(compact(left.toJson()),
              QByteArray(R"({"date":"2026-03-05","part":"with","state":{"notCounted":{"_0":"Left out"}}})"));
    EXPECT_EQ(LabDay::fromJson(left.toJson()).value(), left);
    // An unknown part and a missing state each fail the whole day.
    EXPECT_FALSE(LabDay::fromJson(parsed(R"({"date":"2026-03-05","part":"side","state":{"gap":{}}})")));
    EXPECT_FALSE(LabDay::fromJson(parsed(R"({"date":"2026-03-05","part":"gap"})")));
}

TEST(LabMetricResult, OptionalNumbersAndWords) {
    // The count without comes before the count with, so 3 and 2 here are written as nWithout 3 and
    // nWith 2. Keys come out sorted, and the empty optionals are left out.
    const LabMetricResult few{LabMetric::hrv, 3, 2, {}, {}, LabVerdict::tooFew, false, {}};
    EXPECT_EQ(compact(few.toJson()),
              QByteArray(R"({"metric":"hrv","mixed":false,"nWith":2,"nWithout":3,"verdict":"tooFew"})"));
    EXPECT_EQ(LabMetricResult::fromJson(few.toJson()).value(), few);
    EXPECT_EQ(few.id(), QStringLiteral("hrv"));
    EXPECT_EQ(few.difference(), std::nullopt);

    // The difference is with minus without and needs both medians: 50 alone gives none, then 50 -
    // 44.5 gives 5.5.
    LabMetricResult half = few;
    half.medianWith = 50;
    EXPECT_EQ(half.difference(), std::nullopt);
    half.medianWithout = 44.5;
    EXPECT_EQ(half.difference(), 5.5); // given also for a tooFew result

    struct Case {
        LabVerdict verdict;
        bool mixed;
        QString words;
    };
    // The mixed flag shows in the words for small and moderate alone; the other verdicts ignore
    // it.
    const Case cases[] = {
        {LabVerdict::tooFew, true, QStringLiteral("Not enough days")},
        {LabVerdict::none, true, QStringLiteral("No clear link")},
        {LabVerdict::small, false, QStringLiteral("Small")},
        {LabVerdict::small, true, QStringLiteral("Small \u00B7 mixed")},
        {LabVerdict::moderate, false, QStringLiteral("Moderate")},
        {LabVerdict::moderate, true, QStringLiteral("Moderate \u00B7 mixed")},
        {LabVerdict::clear, true, QStringLiteral("Clear")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(metricResult(LabMetric::hrv, c.verdict, c.mixed).strength(), c.words);

    // Types are strict: 0 is not accepted for false, 2.5 is not a count, and an unknown verdict is
    // not mapped to a default.
    EXPECT_FALSE(LabMetricResult::fromJson(
        parsed(R"({"metric":"hrv","mixed":0,"nWith":2,"nWithout":3,"verdict":"none"})")));
    EXPECT_FALSE(LabMetricResult::fromJson(
        parsed(R"({"metric":"hrv","mixed":false,"nWith":2.5,"nWithout":3,"verdict":"none"})")));
    EXPECT_FALSE(LabMetricResult::fromJson(
        parsed(R"({"metric":"hrv","mixed":false,"nWith":2,"nWithout":3,"verdict":"big"})")));
}

TEST(LabRival, LeaveOutNeedsFiveOnTheShorterSide) {
    // The last two numbers are the days remaining on each side if the rival's days are left out.
    // The smaller decides: min(4, 9) is 4, below the limit of 5, while min(5, 7) just reaches it.
    const LabChange tag{LabChange::Kind::tag, QStringLiteral("alcohol"), QStringLiteral("Alcohol")};
    const LabRival few{tag, 8, 2, 4, 9};
    EXPECT_EQ(few.id(), QStringLiteral("tag:alcohol"));
    EXPECT_EQ(few.shorterIfLeftOut(), 4);
    EXPECT_FALSE(few.canLeaveOut());
    EXPECT_TRUE((LabRival{tag, 1, 1, 5, 7}.canLeaveOut()));
}

TEST(LabSource, MainDeviceAndSwitch) {
    // With 10 each, Ring is the main device; one more for Watch changes that. A switch needs a
    // main device on both sides, so it is false while withoutMain is empty.
    LabSource s{{{QStringLiteral("Watch"), 10}, {QStringLiteral("Ring"), 10}}, {}, QStringLiteral("Ring")};
    EXPECT_EQ(s.main(), QStringLiteral("Ring"));
    EXPECT_FALSE(s.switched());
    s.devices[QStringLiteral("Watch")] = 11;
    EXPECT_EQ(s.main(), QStringLiteral("Watch"));
    s.withoutMain = QStringLiteral("Watch");
    EXPECT_TRUE(s.switched());
    EXPECT_EQ(LabSource{}.main(), std::nullopt);
    EXPECT_EQ(LabSource::fromJson(s.toJson()).value(), s);
    // The device counts are required, and each must be a whole number.
    EXPECT_FALSE(LabSource::fromJson(parsed(R"({"withMain":"Ring"})")));
    EXPECT_FALSE(LabSource::fromJson(parsed(R"({"devices":{"Ring":1.5}})")));
}

TEST(LabResult, RoundTripsWithAndWithoutTiming) {
    const LabResult full = fullResult();
    EXPECT_EQ(LabResult::fromJson(full.toJson()).value(), full);

    LabResult untimed = full;
    // Both fields are optional, so clearing them must remove their keys and still give an equal
    // result when read back.
    untimed.timing.reset();
    untimed.switchDay.reset();
    const QJsonObject o = untimed.toJson();
    EXPECT_FALSE(o.contains(QStringLiteral("timing")));
    EXPECT_FALSE(o.contains(QStringLiteral("switchDay")));
    const auto back = LabResult::fromJson(o);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->timing);
    EXPECT_EQ(*back, untimed);

    // The headline has no default, so its absence fails the read.
    QJsonObject headless = o;
    headless.remove(QStringLiteral("headline"));
    EXPECT_FALSE(LabResult::fromJson(headless));
    QJsonObject badDay = o;
    badDay.insert(QStringLiteral("days"), QJsonArray{QJsonObject{{QStringLiteral("date"), 1}}});
    EXPECT_FALSE(LabResult::fromJson(badDay));
}

TEST(LabReceipts, ReceiptAndReplyRoundTrip) {
    const LabReceiptRecord receipt = fullReceipt();
    EXPECT_EQ(LabReceiptRecord::fromJson(receipt.toJson()).value(), receipt);
    // A receipt without its optional fields must come back equal, with neither filled in on
    // reading.
    LabReceiptRecord bare = receipt;
    bare.dataUpTo.reset();
    bare.source.reset();
    bare.schema = 1; // read as it stands
    EXPECT_EQ(LabReceiptRecord::fromJson(bare.toJson()).value(), bare);

    for (auto kind :
         {LabReply::Kind::explain, LabReply::Kind::compare, LabReply::Kind::days, LabReply::Kind::context}) {
        const LabReply r = reply(kind);
        EXPECT_EQ(LabReply::fromJson(r.toJson()).value(), r);
    }
    // An unknown kind is refused instead of being read as one of the four, and "shown" must be
    // present.
    QJsonObject unknown = reply(LabReply::Kind::days).toJson();
    unknown.insert(QStringLiteral("kind"), QStringLiteral("summary"));
    EXPECT_FALSE(LabReply::fromJson(unknown));
    QJsonObject unshown = reply(LabReply::Kind::days).toJson();
    unshown.remove(QStringLiteral("shown"));
    EXPECT_FALSE(LabReply::fromJson(unshown));
}
