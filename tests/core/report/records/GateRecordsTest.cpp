/*
 * Checks the records around the gate: what a candidate derives from its own numbers, how an
 * outcome explains itself, and the JSON form in which candidates, settings, coverage, decisions
 * and outcomes are stored. Round trips go through written text and compare whole records. Reading
 * is strict: a missing required field or a wrong type fails the record that holds it, and a bad
 * candidate also fails the outcome around it. Size tier and confidence class matter beyond this,
 * since the gate compares them with the remembered ones to tell a changed finding from a repeated
 * one.
 */
#include "report/records/GateRecords.h"
#include "support/Printers.h"
#include "common/Json.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace vitrel;
using Direction = ReportCandidate::Direction;

namespace {

ReportCandidate candidate(double size, double threshold, double confidence = 0.8) {
    // cooldownDays and rule stay unset, so tests can see how absent optional fields are written
    // and read.
    ReportCandidate c;
    c.key = QStringLiteral("sleep.length.week_up");
    c.area = QStringLiteral("sleep");
    c.direction = Direction::up;
    c.size = size;
    c.threshold = threshold;
    c.lastedDays = 5;
    c.neededDays = 3;
    c.confidence = confidence;
    c.goalRelevance = 0.6;
    c.actionability = 0.4;
    c.factIDs = {QStringLiteral("sleep.avg"), QStringLiteral("sleep.prev")};
    c.summary = QStringLiteral("You slept longer this week.");
    return c;
}

GateDecision passing(const char* key, const char* reason) {
    return GateDecision{QString::fromUtf8(key), QString(), QString::fromUtf8(reason), 0.5, std::nullopt};
}

GateDecision failing(const char* key, const char* gate, const char* reason) {
    return GateDecision{QString::fromUtf8(key), QString::fromUtf8(gate), QString::fromUtf8(reason), 0,
                        std::nullopt};
}

QJsonObject reread(const QJsonObject& o) {
    // Through the bytes, as a stored run would travel.
    return json::parseObject(*json::writeCompact(o)).value();
}

} // namespace

TEST(ReportCandidate, SizeTierByRatioOfSizeToThreshold) {
    struct Case {
        double size, threshold;
        int tier;
    };
    // A bound belongs to the higher tier: below 1 is tier 0, from 1 tier 1, from 2 tier 2, from 4
    // tier 3. So 30 / 15 = 2 gives tier 2, while 1.99 stays in tier 1. A threshold that is zero,
    // negative or NaN has no useful ratio and gives tier 1, for size 0 and 100 alike.
    const Case cases[] = {
        {100, 0, 1}, {0, 0, 1},    {5, -2, 1}, {5, std::nan(""), 1}, {0.99, 1, 0}, {1, 1, 1}, {1.99, 1, 1},
        {2, 1, 2},   {3.99, 1, 2}, {4, 1, 3},  {40, 1, 3},           {30, 15, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(candidate(c.size, c.threshold).sizeTier(), c.tier) << c.size << " / " << c.threshold;
}

TEST(ReportCandidate, ConfidenceClassBoundaries) {
    // 0.75 and 0.5 belong to the upper class, and nothing is rounded first: 0.7499 stays medium.
    // Crossing a bound lets a finding through its cooldown, because it then counts as changed.
    EXPECT_EQ(candidate(1, 1, 0.75).confidenceClass(), "high");
    EXPECT_EQ(candidate(1, 1, 1.0).confidenceClass(), "high");
    EXPECT_EQ(candidate(1, 1, 0.7499).confidenceClass(), "medium");
    EXPECT_EQ(candidate(1, 1, 0.5).confidenceClass(), "medium");
    EXPECT_EQ(candidate(1, 1, 0.4999).confidenceClass(), "low");
    EXPECT_EQ(candidate(1, 1, 0).confidenceClass(), "low");
}

TEST(ReportCandidate, JsonKeysAndOptionalFields) {
    ReportCandidate c = candidate(20, 15);
    const QJsonObject o = c.toJson();
    // QJsonObject returns its keys sorted, so the list is alphabetical whatever order toJson()
    // inserts them in. Unset optional fields are left out, not written as null.
    EXPECT_EQ(o.keys(),
              (QStringList{"actionability", "area", "confidence", "direction", "factIDs", "goalRelevance",
                           "key", "lastedDays", "neededDays", "record", "size", "summary", "threshold"}));
    EXPECT_EQ(o.value("direction").toString(), "up");

    const auto back = ReportCandidate::fromJson(reread(o));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    EXPECT_FALSE(back->cooldownDays);
    EXPECT_FALSE(back->rule);

    c.cooldownDays = 30;
    c.rule = QStringLiteral("Counted as a change: more than 15 min (the fixed floor).");
    EXPECT_EQ(ReportCandidate::fromJson(reread(c.toJson())), c);
    EXPECT_EQ(c.toJson().value("cooldownDays").toInteger(), 30);
}

TEST(ReportCandidate, StrictReadingFailsTheWholeRecord) {
    const QJsonObject good = candidate(20, 15).toJson();
    // Both helpers change a copy, so each check has one defect and no other can hide it.
    auto without = [&](const char* key) {
        QJsonObject o = good;
        o.remove(QString::fromUtf8(key));
        return o;
    };
    auto with = [&](const char* key, const QJsonValue& v) {
        QJsonObject o = good;
        o.insert(QString::fromUtf8(key), v);
        return o;
    };
    EXPECT_FALSE(ReportCandidate::fromJson(without("summary")));
    EXPECT_FALSE(ReportCandidate::fromJson(without("factIDs")));
    EXPECT_FALSE(ReportCandidate::fromJson(with("direction", "sideways")));
    EXPECT_FALSE(ReportCandidate::fromJson(with("direction", "Up")));
    // JSON types are not converted: 1 is not a bool, true and "20" are not numbers, and 2.5 is not
    // cut down to whole days.
    EXPECT_FALSE(ReportCandidate::fromJson(with("record", 1)));
    EXPECT_FALSE(ReportCandidate::fromJson(with("size", true)));
    EXPECT_FALSE(ReportCandidate::fromJson(with("size", "20")));
    EXPECT_FALSE(ReportCandidate::fromJson(with("lastedDays", 2.5)));
    EXPECT_FALSE(ReportCandidate::fromJson(with("factIDs", QJsonArray{1})));
    // An optional field may be absent, but a wrong type in it fails the record instead of counting
    // as unset.
    EXPECT_FALSE(ReportCandidate::fromJson(with("cooldownDays", "7")));
    EXPECT_FALSE(ReportCandidate::fromJson(with("rule", 3)));
    EXPECT_FALSE(ReportCandidate::fromJson(QJsonValue(QJsonArray{})));
    // Unknown keys are ignored; a whole number reads as a float field.
    EXPECT_TRUE(ReportCandidate::fromJson(with("extra", "x")));
    EXPECT_EQ(ReportCandidate::fromJson(with("size", 20))->size, 20.0);
}

TEST(GateRecords, EnumerationRawTexts) {
    EXPECT_EQ(rawValue(ReportTrigger::onDemand), "on_demand");
    EXPECT_EQ(rawValue(ReportTrigger::afterSync), "after_sync");
    EXPECT_EQ(rawValue(ReportTrigger::monthly), "monthly");
    EXPECT_EQ(triggerFromRaw("weekly"), ReportTrigger::weekly);
    // The stored texts use underscores where the enumerators use capitals, so an enumerator's own
    // spelling is refused on reading.
    EXPECT_FALSE(triggerFromRaw("onDemand"));
    EXPECT_EQ(rawValue(GateResult::insufficientData), "insufficient_data");
    EXPECT_EQ(gateResultFromRaw("silent"), GateResult::silent);
    EXPECT_FALSE(gateResultFromRaw("insufficientData"));
    EXPECT_EQ(rawValue(Direction::steady), "steady");
    EXPECT_EQ(directionFromRaw("none"), Direction::none);
}

TEST(GateRecords, SettingsCoverageAndDecisionRoundTrip) {
    const GateSettings s{7, 1.5, 21};
    EXPECT_EQ(GateSettings::fromJson(reread(s.toJson())), s);
    // One setting is left out; no default is filled in for it.
    EXPECT_FALSE(GateSettings::fromJson(QJsonObject{{"minimumDays", 7}, {"sizeScale", 1.5}}));

    const ReportCoverage c{4, 5, QStringLiteral("nights"), {QStringLiteral("sleep stages")}};
    EXPECT_EQ(ReportCoverage::fromJson(reread(c.toJson())), c);
    EXPECT_FALSE(c.enough());
    EXPECT_TRUE((ReportCoverage{5, 5, QStringLiteral("nights"), {}}.enough()));

    GateDecision d = failing("k", "size", "10 under 15");
    EXPECT_FALSE(d.toJson().contains("rule"));
    d.rule = QStringLiteral("a/b");
    EXPECT_EQ(GateDecision::fromJson(reread(d.toJson())), d);
}

TEST(GateOutcome, WhyByResult) {
    // One outcome is changed step by step. Its decisions stay empty until after the first silent
    // check, which therefore sees the fixed text.
    GateOutcome o;
    o.coverage = ReportCoverage{4, 5, QStringLiteral("nights"), {}};

    o.result = GateResult::insufficientData;
    EXPECT_EQ(o.why(), "4 of 5 nights with data");

    o.result = GateResult::stable;
    o.coverage.have = 6;
    EXPECT_EQ(o.why(), QStringLiteral("No change past its threshold \u00B7 6 nights"));

    o.result = GateResult::silent;
    EXPECT_EQ(o.why(), "Nothing new");
    // The first blocked decision gives the reason: a has passed and is skipped, and c comes too
    // late.
    o.decisions = {passing("a", "ra"), failing("b", "novelty", "shown 3 days ago, same direction and size"),
                   failing("c", "burden", "today's 2 cards are used")};
    EXPECT_EQ(o.why(), "shown 3 days ago, same direction and size");

    // Decision order, not priority order; only the first three passing ones.
    o.result = GateResult::ready;
    // x is blocked and does not use up one of the three places, so r3 still appears while r4 and
    // r5 are dropped.
    o.decisions = {passing("a", "r1"), failing("x", "size", "1 under 2"),
                   passing("b", "r2"), passing("c", "r3"),
                   passing("d", "r4"), passing("e", "r5")};
    EXPECT_EQ(o.why(), QStringLiteral("r1 \u00B7 r2 \u00B7 r3"));
}

TEST(GateOutcome, JsonRoundTripComparesEqual) {
    GateOutcome o;
    o.result = GateResult::ready;
    // Each candidate sets one optional field and leaves the other empty, so both states of both
    // fields make the trip.
    ReportCandidate first = candidate(30, 15);
    first.rule = QStringLiteral("Counted as a change: more than 15 min.");
    ReportCandidate second = candidate(16, 15, 0.3);
    second.key = QStringLiteral("hrv.down");
    second.direction = Direction::down;
    second.cooldownDays = 7;
    o.passed = {first, second};
    o.templateOnly = false;
    o.decisions = {passing("sleep.length.week_up", "30 \u2265 15 \u00B7 not shown before"),
                   failing("steps.up", "persistence", "2 of 3 days")};
    o.coverage = ReportCoverage{7, 5, QStringLiteral("nights"), {}};

    const auto back = GateOutcome::fromJson(reread(o.toJson()));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, o);

    // Each time a fresh copy gets one defect: an unknown result, a candidate with only a key, or
    // no coverage. One is enough to fail the whole outcome.
    QJsonObject broken = o.toJson();
    broken.insert("result", "done");
    EXPECT_FALSE(GateOutcome::fromJson(broken));
    broken = o.toJson();
    broken.insert("passed", QJsonArray{QJsonObject{{"key", "x"}}});
    EXPECT_FALSE(GateOutcome::fromJson(broken));
    broken = o.toJson();
    broken.remove("coverage");
    EXPECT_FALSE(GateOutcome::fromJson(broken));
}
