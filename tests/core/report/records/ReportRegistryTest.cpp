/*
 * Exercises the registry of facts, series, actions, pairs and events: lookups, event counts, JSON,
 * the content hash, and the two filters applied before a model sees it. One filter drops entries
 * by category switch, the other replaces names by aliases, and both return a new registry. Helpers
 * build minimal entries, and a flattening helper turns a filtered registry into one short text
 * that can be compared at once. The absent event list and the empty one are kept apart throughout.
 * The last test builds facts from lab result fields.
 */
#include "report/records/ReportRegistry.h"

#include "common/Ids.h"
#include "common/Json.h"

#include "core/report/ReportTestText.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <limits>

using namespace vitrel;
using test::qs;

namespace {

// Leaving out the category keeps it unset, which is not the same input as an empty text; the
// gating tests use both.
ReportFact fact(const char* id, std::optional<const char*> category = std::nullopt,
                const char* label = "Label", const char* display = "1") {
    ReportFact f;
    f.id = qs(id);
    f.label = qs(label);
    f.display = qs(display);
    f.value = 1;
    f.source = qs("iPhone sleep data");
    f.calc = qs("mean of nights v1");
    if (category) f.category = qs(*category);
    return f;
}

ReportSeries series(const char* id, std::optional<const char*> category = std::nullopt) {
    ReportSeries s;
    s.id = qs(id);
    s.label = qs("Series");
    s.format = qs("hours");
    s.points = {{qs("2026-03-01"), 7.5, std::nullopt, std::nullopt}};
    if (category) s.category = qs(*category);
    return s;
}

ReportEvent event(const char* kind, std::optional<double> minute = std::nullopt) {
    return {qs("2026-03-04"), minute, qs(kind), qs("Logged")};
}

// Two facts share the id "a" on purpose, so that a lookup has a duplicate to choose from. Events
// stay unset, which several tests rely on.
ReportRegistry sample() {
    ReportRegistry r;
    r.facts = {fact("a"), fact("b", "sleep"), fact("a", "sleep", "Second a")};
    r.series = {series("s1"), series("s2", "heartVitals")};
    r.actions = {{qs("action_rest_day"), qs("Rest")}};
    r.pairs = {{qs("a"), qs("b"), qs("a")}};
    return r;
}

// The switches are stored as JSON text under one settings key, so malformed text can be passed in
// as well.
PhoneLibrary switches(const char* json) {
    return {{qs("@settings/aiEnabledCategories"), qs(json)}};
}

// Joins fact ids, series ids, the third member of each pair and event kinds, with a bar between
// groups. An unset event list adds "absent" while an empty one adds nothing, so the two differ in
// the text.
QStringList ids(const ReportRegistry& r) {
    QStringList out;
    for (const auto& f : r.facts)
        out << f.id;
    out << qs("|");
    for (const auto& s : r.series)
        out << s.id;
    out << qs("|");
    for (const auto& p : r.pairs)
        out << p.delta;
    out << qs("|");
    if (r.events)
        for (const auto& e : *r.events)
            out << e.kind;
    else
        out << qs("absent");
    return out;
}

// A fixed time, so that the filter results do not depend on the clock.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1773000000);

} // namespace

TEST(ReportRegistry, LookupsTakeTheFirstMatch) {
    const ReportRegistry r = sample();
    ASSERT_TRUE(r.fact(qs("a")));
    EXPECT_EQ(r.fact(qs("a"))->label, qs("Label"));
    // Ids are compared exactly: neither another case nor a trailing space matches.
    EXPECT_FALSE(r.fact(qs("A")));
    EXPECT_FALSE(r.fact(qs("a ")));
    EXPECT_EQ(r.seriesNamed(qs("s2"))->category, qs("heartVitals"));
    EXPECT_FALSE(r.seriesNamed(qs("s3")));
    EXPECT_EQ(r.action(qs("action_rest_day"))->label, qs("Rest"));
    EXPECT_FALSE(r.action(qs("action_keep")));
    EXPECT_TRUE(r.hasPair(qs("a"), qs("b"), qs("a")));
    // The order of a pair's members matters; the same ids swapped are another pair.
    EXPECT_FALSE(r.hasPair(qs("b"), qs("a"), qs("a")));
    EXPECT_FALSE(r.hasPair(qs("a"), qs("b"), qs("b")));
}

TEST(ReportRegistry, EventSummary) {
    ReportRegistry r = sample();
    EXPECT_EQ(r.eventSummary(), QString());
    r.events.emplace();
    EXPECT_EQ(r.eventSummary(), QString());
    r.events = {event("meditation"), event("Caffeine")};
    EXPECT_EQ(r.eventSummary(), QString());
    // The counts come in an order of their own, neither that of the events nor by size: caffeine
    // is logged first and most often, yet workout leads. Meditation has no place in the text, and
    // the capitalised "Caffeine" above is not counted either.
    r.events = {event("caffeine"), event("note"),     event("caffeine"),
                event("workout"),  event("caffeine"), event("meditation")};
    EXPECT_EQ(r.eventSummary(), qs("workout 1, caffeine 3, note 1"));
}

TEST(ReportRegistry, JsonRoundTripAndStrictReading) {
    ReportRegistry r = sample();
    EXPECT_FALSE(r.toJson().contains(qs("events")));
    EXPECT_EQ(ReportRegistry::fromJson(r.toJson()), r);
    r.events.emplace();
    EXPECT_EQ(ReportRegistry::fromJson(r.toJson()), r);
    EXPECT_NE(ReportRegistry::fromJson(r.toJson()), sample()); // an empty list is not absent
    r.events = {event("caffeine", 510)};
    EXPECT_EQ(ReportRegistry::fromJson(r.toJson()), r);

    QJsonObject o = sample().toJson();
    // Null reads as absent, but in the next step one incomplete event makes the whole registry
    // unreadable.
    o.insert(qs("events"), QJsonValue::Null);
    EXPECT_EQ(ReportRegistry::fromJson(o), sample());
    o.insert(qs("events"), QJsonArray{QJsonObject{{qs("date"), qs("2026-03-04")}}});
    EXPECT_FALSE(ReportRegistry::fromJson(o));
    for (const char* key : {"facts", "series", "actions", "pairs"}) {
        QJsonObject missing = sample().toJson();
        missing.remove(qs(key));
        EXPECT_FALSE(ReportRegistry::fromJson(missing)) << key;
    }
    QJsonObject badFact = sample().toJson();
    // toArray and toObject return copies, so the shortened fact has to be put back at each level
    // for the removal to take effect.
    QJsonArray facts = badFact.value(qs("facts")).toArray();
    QJsonObject first = facts.at(0).toObject();
    first.remove(qs("calc"));
    facts.replace(0, first);
    badFact.insert(qs("facts"), facts);
    EXPECT_FALSE(ReportRegistry::fromJson(badFact));
}

TEST(ReportRegistry, InputHash) {
    const QString h = sample().inputHash();
    EXPECT_FALSE(h.isEmpty());
    EXPECT_EQ(sample().inputHash(), h);
    EXPECT_EQ(ReportRegistry::fromJson(sample().toJson())->inputHash(), h);

    ReportRegistry changed = sample();
    changed.facts[1].display = qs("2");
    EXPECT_NE(changed.inputHash(), h);
    changed = sample();
    // The display text stays the same here, so the hash must cover the raw number too.
    changed.facts[1].value = 1.0000001;
    EXPECT_NE(changed.inputHash(), h);
    changed = sample();
    // The same facts in another order give another hash.
    std::swap(changed.facts[0], changed.facts[1]);
    EXPECT_NE(changed.inputHash(), h);
    changed = sample();
    changed.events.emplace();
    EXPECT_NE(changed.inputHash(), h);

    // The hashed text is the compact, key-sorted JSON with every slash escaped.
    ReportRegistry tiny;
    // The slash in this id is what makes the escaping visible in the expected text.
    tiny.actions = {{qs("a/b"), qs("x")}};
    EXPECT_EQ(tiny.inputHash(),
              fnv1aHex(qs(R"({"actions":[{"id":"a\/b","label":"x"}],"facts":[],"pairs":[],"series":[]})")));

    // JSON has no form for NaN or infinity, so there is no text to hash and the result is empty,
    // whether the number sits in a fact or in a series point.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        ReportRegistry broken = sample();
        broken.facts[0].value = bad;
        EXPECT_EQ(broken.inputHash(), QString());
        broken = sample();
        broken.series[0].points[0].value = bad;
        EXPECT_EQ(broken.inputHash(), QString());
    }
}

TEST(ReportRegistry, ForModelLeavesOutEveryGatedCategory) {
    const char* names[] = {"sleep",     "heartVitals", "bodyComposition", "activityEnergy", "mobility",
                           "nutrition", "environment", "allergies",       "medications"};
    for (const char* off : names) {
        ReportRegistry r;
        // The temporary byte array lives until the end of the statement, long enough for the
        // helper to read from it.
        r.facts = {fact("keep"), fact("mixed", QString(qs(off) + qs(",mobility")).toUtf8().constData()),
                   fact("only", off), fact("typo", "Sleep"), fact("blank", " sleep")};
        r.series = {series("s_keep"), series("s_off", off)};
        // A pair survives only with all its facts. The first names three that stay; the second
        // ends in "only", which is gated, so the pair goes too.
        r.pairs = {{qs("keep"), qs("typo"), qs("blank")}, {qs("keep"), qs("typo"), qs("only")}};
        r.events = {event("travel"),  event("note"),      event("caffeine"), event("workout"),
                    event("session"), event("late_meal"), event("alcohol")};
        // Medications is off unless switched on, so it is turned on here to leave exactly one
        // category off per round. The next line replaces the text when medications is itself the
        // one tested, as the key would otherwise appear twice.
        QString json = QStringLiteral("{\"%1\":false,\"medications\":true}").arg(qs(off));
        if (qs(off) == u"medications") json = qs(R"({"medications":false})");
        const ReportRegistry m = r.forModel(switches(json.toUtf8().constData()), kNow);
        QStringList eventKinds{"travel"};
        for (const char* kind : {"note", "caffeine", "workout", "session", "late_meal", "alcohol"})
            if (event(kind).category() != qs(off)) eventKinds << qs(kind);
        // "mixed" names the switched-off category beside an allowed one; "typo" and
        // " sleep" name no category and never block.
        EXPECT_EQ(ids(m).join(u','), qs("keep,typo,blank,|,s_keep,|,blank,|,") + eventKinds.join(u','))
            << off;
        EXPECT_EQ(m.actions, r.actions);
    }
}

TEST(ReportRegistry, ForModelDefaultsAndShapes) {
    ReportRegistry r;
    // One gated name in a list is enough to drop a fact, so "both" goes although sleep is on.
    // Lists with nothing between the commas, and an empty text, name no category and stay.
    r.facts = {fact("sleep", "sleep"), fact("meds", "medications"), fact("both", "sleep,medications"),
               fact("commas", ",,"), fact("empty", "")};
    r.series = {series("s", "medications")};
    // Without switches only medications is off.
    EXPECT_EQ(ids(r.forModel(PhoneLibrary{}, kNow)).join(u','), qs("sleep,commas,empty,|,|,|,absent"));
    // A switch that is not a Boolean is no switch; an unreadable setting gives none.
    EXPECT_EQ(ids(r.forModel(switches(R"({"medications":"yes","sleep":1})"), kNow)).join(u','),
              qs("sleep,commas,empty,|,|,|,absent"));
    EXPECT_EQ(ids(r.forModel(switches("not json"), kNow)).join(u','), qs("sleep,commas,empty,|,|,|,absent"));
    EXPECT_EQ(ids(r.forModel(switches(R"({"medications":true})"), kNow)).join(u','),
              qs("sleep,meds,both,commas,empty,|,s,|,|,absent"));
    // With a list present, even an empty one, the result keeps an empty list instead of becoming
    // absent.
    r.events.emplace();
    EXPECT_EQ(r.forModel(PhoneLibrary{}, kNow).events, std::vector<ReportEvent>{});
    // The registry itself is not changed.
    EXPECT_EQ(r.facts.size(), 5u);
}

TEST(ReportRegistry, AliasedReplacesLongestNameFirst) {
    ReportRegistry r;
    r.facts = {fact("fact_ab", std::nullopt, "Days with Mag B6", "Mag B6 on 12 days"),
               fact("fact_a", std::nullopt, "Days with Mag", "Mag: 3"),
               fact("Mag", std::nullopt, "none", "none")};
    r.series = {series("Mag")};
    r.series[0].label = qs("Mag");
    r.events = {event("note")};
    EXPECT_EQ(r.aliased(std::nullopt), r);
    EXPECT_EQ(r.aliased(std::map<QString, QString>{}), r);

    // "Mag" is the start of "Mag B6", so replacing it first would give "Stack item two B6". The
    // empty key must be skipped, since it would match everywhere.
    const std::map<QString, QString> aliases{
        {qs("Mag"), qs("Stack item two")}, {qs("Mag B6"), qs("Stack item one")}, {qs(""), qs("oops")}};
    const ReportRegistry a = r.aliased(aliases);
    EXPECT_EQ(a.facts[0].label, qs("Days with Stack item one"));
    EXPECT_EQ(a.facts[0].display, qs("Stack item one on 12 days"));
    EXPECT_EQ(a.facts[1].label, qs("Days with Stack item two"));
    EXPECT_EQ(a.facts[1].display, qs("Stack item two: 3"));
    // Replacement touches the label and display of facts; ids, series and events keep the name,
    // even where it matches exactly.
    EXPECT_EQ(a.facts[2].id, qs("Mag"));
    EXPECT_EQ(a.series, r.series);
    EXPECT_EQ(a.events, r.events);

    // A later key also matches what an earlier replacement put in.
    const std::map<QString, QString> chained{{qs("Zinc"), qs("item")}, {qs("item"), qs("X")}};
    ReportRegistry z;
    z.facts = {fact("z", std::nullopt, "Zinc", "Zinc")};
    EXPECT_EQ(z.aliased(chained).facts[0].label, qs("X"));
}

TEST(ReportRegistry, LabFactsFromReceiptLines) {
    EXPECT_TRUE(ReportRegistry::labFacts({}, qs("Lab")).empty());
    const std::vector<LabField> fields{{qs("headline"), qs("Result"), qs("Clear link")},
                                       {qs("m.gap"), qs("Gap"), qs("1 h 21 min")}};
    const auto facts = ReportRegistry::labFacts(fields, qs("Lab test: Magnesium"));
    ASSERT_EQ(facts.size(), 2u);
    // Members not set here must keep their defaults for the comparison to hold, so a lab fact
    // carries text but no number or category.
    ReportFact expected;
    expected.id = qs("m.gap");
    expected.label = qs("Gap");
    expected.display = qs("1 h 21 min");
    expected.source = qs("Lab test: Magnesium");
    expected.calc = qs("lab-explain-3");
    EXPECT_EQ(facts[1], expected);
    EXPECT_EQ(facts[0].id, qs("headline"));
    EXPECT_EQ(facts[1].line(), fields[1].line());
    // The unset value and category are left out, while precision and unit are written even at
    // their defaults.
    EXPECT_EQ(facts[0].toJson().keys(),
              (QStringList{"calc", "display", "id", "label", "precision", "source", "unit"}));
}
