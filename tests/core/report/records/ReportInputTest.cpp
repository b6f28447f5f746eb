/*
 * Checks how a report input is written to JSON, read back and prepared for a model. A small valid
 * input is the base; tests add optional fields, remove required ones or replace a value, then
 * compare the round trip or expect a refusal. The last test follows facts through both steps of
 * the model's copy, the category gate and the replacement of names by aliases.
 */
#include "report/records/ReportInput.h"

#include "common/Json.h"

#include "core/report/ReportTestText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::qs;

namespace {

// Fills the required fields and leaves the comparison dates, notes and aliases unset, so tests can
// add them one at a time. A new object is built on every call, so changes do not leak between
// tests.
ReportInput input() {
    ReportInput in;
    ReportFact f;
    f.id = qs("fact_sleep_avg_current");
    f.label = qs("Average sleep");
    f.display = qs("7 h 03 min");
    f.value = 7.05;
    f.unit = qs("h");
    f.precision = 1;
    f.source = qs("iPhone sleep data");
    f.calc = qs("mean of nights v1");
    in.registry.facts = {f};
    ReportCandidate c;
    c.key = qs("sleep.length");
    c.area = qs("sleep");
    c.direction = ReportCandidate::Direction::up;
    c.size = 20;
    c.threshold = 15;
    c.factIDs = {"fact_sleep_avg_current"};
    in.candidates = {c};
    in.coverage = {6, 5, qs("nights"), {"2026-03-04"}};
    in.from = qs("2026-03-03");
    in.to = qs("2026-03-09");
    in.source = qs("iPhone sleep data");
    return in;
}

// QJsonObject returns its keys sorted, so expected lists must be alphabetical.
QStringList keys(const QJsonObject& o) {
    return o.keys();
}

} // namespace

TEST(ReportInput, OnlyPresentOptionalsAreWritten) {
    const ReportInput in = input();
    EXPECT_EQ(keys(in.toJson()), (QStringList{"candidates", "coverage", "from", "registry", "source", "to"}));
    EXPECT_EQ(ReportInput::fromJson(in.toJson()), in);

    ReportInput full = in;
    full.compareFrom = qs("2026-02-24");
    full.compareTo = qs("2026-03-02");
    full.notes = QStringList{"The recording device changed on 5 Mar."};
    full.aliases = std::map<QString, QString>{{qs("Magnesium"), qs("Stack item one")}};
    // The six keys above plus compareFrom, compareTo, notes and aliases make ten.
    EXPECT_EQ(keys(full.toJson()).size(), 10);
    EXPECT_EQ(ReportInput::fromJson(full.toJson()), full);
}

TEST(ReportInput, AbsentAndEmptyDiffer) {
    ReportInput empty = input();
    // A set but empty list is written as [] and must come back set; an unset one writes no key at
    // all.
    empty.notes = QStringList{};
    EXPECT_NE(empty, input());
    EXPECT_EQ(*json::writeCompact(empty.toJson().value(qs("notes"))), QByteArray("[]"));
    EXPECT_EQ(ReportInput::fromJson(empty.toJson()), empty);
    empty.aliases = std::map<QString, QString>{};
    EXPECT_EQ(ReportInput::fromJson(empty.toJson()), empty);
}

TEST(ReportInput, StrictReading) {
    for (const char* key : {"registry", "candidates", "coverage", "from", "to", "source"}) {
        QJsonObject o = input().toJson();
        o.remove(qs(key));
        EXPECT_FALSE(ReportInput::fromJson(o)) << key;
    }
    // Replaces one key in otherwise valid JSON, so a refusal can come only from that value.
    auto with = [](const char* key, const QJsonValue& v) {
        QJsonObject o = input().toJson();
        o.insert(qs(key), v);
        return ReportInput::fromJson(o);
    };
    EXPECT_FALSE(with("notes", QJsonArray{1}));
    EXPECT_FALSE(with("aliases", QJsonObject{{qs("a"), 1}}));
    EXPECT_FALSE(with("aliases", QJsonArray{}));
    EXPECT_FALSE(with("compareFrom", 20260224));
    EXPECT_FALSE(with("candidates", QJsonArray{QJsonObject{}}));
    // Null counts as absent for an optional field, and an unknown key is ignored rather than
    // refused.
    EXPECT_EQ(with("notes", QJsonValue::Null), input());
    EXPECT_EQ(with("unknown", 1), input());
}

TEST(ReportInput, PeriodText) {
    test::ZoneGuard zone("Europe/Warsaw");
    EXPECT_EQ(input().periodText(), qs("3\u20139 Mar"));
}

TEST(ReportInput, ModelsGetTheGatedAndAliasedRegistry) {
    ReportInput in = input();
    ReportFact stack = in.registry.facts[0];
    stack.id = qs("fact_stack_taken");
    stack.label = qs("Nights with Magnesium glycinate");
    stack.display = qs("Magnesium glycinate on 12 of 30 days");
    // A fact without a category is not subject to the switches, so this one stays while the
    // heartVitals fact is dropped.
    stack.category.reset();
    ReportFact heart = stack;
    heart.id = qs("fact_hrv");
    heart.category = qs("heartVitals");
    in.registry.facts = {stack, heart};
    // One name begins with the other. Replacing the shorter first would leave "Stack item two
    // glycinate", so the longer must go first.
    in.aliases = std::map<QString, QString>{{qs("Magnesium"), qs("Stack item two")},
                                            {qs("Magnesium glycinate"), qs("Stack item one")}};
    const PhoneLibrary library{{qs("@settings/aiEnabledCategories"), qs(R"({"heartVitals":false})")}};
    const ReportRegistry m = in.registryForModel(library, QDateTime::fromSecsSinceEpoch(1773000000));
    ASSERT_EQ(m.facts.size(), 1u);
    EXPECT_EQ(m.facts[0].label, qs("Nights with Stack item one"));
    EXPECT_EQ(m.facts[0].display, qs("Stack item one on 12 of 30 days"));
    // The model gets a changed copy; the input keeps the real names.
    EXPECT_EQ(in.registry.facts[0].label, qs("Nights with Magnesium glycinate"));
}
