/*
 * Checks the built-in report routines and the rules for copying, storing and describing a routine.
 * The built-ins form one constant list with one entry per template, and most tests copy an entry,
 * change a few fields and compare the derived text, actions or JSON. Templates and cadences are
 * stored as raw texts, which must convert back to the same value. Reading is strict: a missing
 * required field or a value of the wrong type gives no routine.
 */
#include "report/records/ReportRoutine.h"

#include "common/Json.h"

#include "core/report/ReportTestText.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace vitrel;
using test::qs;
using Template = ReportRoutine::Template;
using Cadence = ReportRoutine::Cadence;

namespace {

// Uses the enumerator's number as an index, so the list must stand in the order in which the
// templates are declared. The returned reference points into the shared list, so tests that change
// a routine take a copy.
const ReportRoutine& builtIn(Template t) {
    return ReportRoutine::builtIns()[static_cast<size_t>(t)];
}

QStringList routineIds(const std::vector<ReportAction>& actions) {
    QStringList out;
    for (const auto& a : actions)
        out << a.id;
    return out;
}

QJsonObject sleepWeekJson() {
    return builtIn(Template::sleepWeek).toJson();
}

} // namespace

TEST(ReportRoutine, BuiltInsOnePerTemplate) {
    struct Row {
        const char* id;
        qint64 period;
        Cadence cadence;
        qint64 minBlocks;
        qint64 minimumDays;
        qint64 cooldownDays;
    };
    // Rows are matched to the list by position, not by id, so a new or moved built-in needs its
    // row in the same place.
    const Row rows[] = {
        {"builtin.sleep_week", 7, Cadence::weekly, 3, 5, 21},
        {"builtin.training_recovery", 7, Cadence::weekly, 4, 5, 21},
        {"builtin.caffeine_bedtime", 30, Cadence::monthly, 4, 10, 28},
        {"builtin.stack_check", 30, Cadence::monthly, 4, 10, 28},
        {"builtin.month_review", 30, Cadence::monthly, 4, 20, 90},
        {"builtin.fitness_vo2", 30, Cadence::monthly, 4, 14, 28},
        {"builtin.strength_week", 7, Cadence::weekly, 3, 5, 14},
        {"builtin.nutrition_week", 7, Cadence::weekly, 3, 4, 14},
    };
    const auto& all = ReportRoutine::builtIns();
    ASSERT_EQ(all.size(), 8u);
    // The same address on both calls means one shared list, which is what lets references into it
    // outlive the call.
    EXPECT_EQ(&all, &ReportRoutine::builtIns());
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& r = all[i];
        const Template t = ReportRoutine::allTemplates()[i];
        EXPECT_EQ(r.id, qs(rows[i].id));
        EXPECT_EQ(r.routineTemplate, t);
        EXPECT_EQ(r.name, ReportRoutine::title(t));
        EXPECT_TRUE(r.builtIn);
        EXPECT_TRUE(r.goal.isEmpty());
        EXPECT_EQ(r.periodDays, rows[i].period);
        EXPECT_EQ(r.cadence, rows[i].cadence);
        // The upper limit of 11 blocks and the size scale of 1.0 are common to every built-in;
        // only the other numbers come from the row.
        EXPECT_EQ(r.budget, (ReportBudget{rows[i].minBlocks, 11}));
        EXPECT_EQ(r.gate, (GateSettings{rows[i].minimumDays, 1.0, rows[i].cooldownDays}));
        EXPECT_FALSE(r.model || r.personality || r.notify || r.deleted);
        // A built-in starts with every action its template offers.
        EXPECT_EQ(routineIds(r.allowedActions()), routineIds(ReportRoutine::actionChoices(t)));
    }
    EXPECT_EQ(builtIn(Template::caffeineBedtime).data, (QStringList{"awake", "overnight", "sleep_length"}));
    EXPECT_EQ(builtIn(Template::monthReview).data,
              (QStringList{"sleep", "steps", "hrv", "resting", "workouts"}));
    EXPECT_EQ(builtIn(Template::stackCheck).question,
              qs("Is my Stack routine consistent, and did any logged link change?"));
    EXPECT_EQ(builtIn(Template::fitness).name, qs("Fitness and VO\u2082max"));
}

TEST(ReportRoutine, TemplateAndCadenceTables) {
    QStringList raws;
    for (Template t : ReportRoutine::allTemplates()) {
        raws << ReportRoutine::rawValue(t);
        // Text and value must convert both ways, or a stored routine could not be read back. The
        // check after the loop shows that case matters.
        EXPECT_EQ(ReportRoutine::templateFromRaw(ReportRoutine::rawValue(t)), t);
    }
    EXPECT_EQ(raws.join(u','), qs("sleep_week,training_recovery,caffeine_bedtime,stack_check,month_review,"
                                  "fitness_vo2,strength_week,nutrition_week"));
    EXPECT_FALSE(ReportRoutine::templateFromRaw(qs("Sleep_week")));
    EXPECT_EQ(ReportRoutine::unit(Template::sleepWeek), qs("nights"));
    EXPECT_EQ(ReportRoutine::unit(Template::monthReview), qs("days"));
    EXPECT_EQ(ReportRoutine::periodChoices(Template::caffeineBedtime), (std::vector<qint64>{30, 60, 90}));
    EXPECT_EQ(ReportRoutine::dataChoices(Template::fitness)[0].label, qs("VO\u2082max trend (90 days)"));
    // The two templates offer an equal action at this position.
    EXPECT_EQ(ReportRoutine::actionChoices(Template::caffeineBedtime)[2],
              ReportRoutine::actionChoices(Template::monthReview)[2]);

    QStringList cadences;
    for (Cadence c : ReportRoutine::allCadences()) {
        cadences << ReportRoutine::rawValue(c);
        // The unqualified call is for the trigger's own type, so this keeps its texts in step with
        // those of the cadences.
        EXPECT_EQ(rawValue(ReportRoutine::trigger(c)), ReportRoutine::rawValue(c));
        EXPECT_EQ(ReportRoutine::cadenceFromRaw(ReportRoutine::rawValue(c)), c);
    }
    EXPECT_EQ(cadences.join(u','), qs("on_demand,after_sync,daily,weekly,monthly"));
    EXPECT_EQ(ReportRoutine::hint(Cadence::weekly), qs("Monday 07:00. Under a minute to read."));
    EXPECT_EQ(ReportRoutine::title(Cadence::afterSync), qs("After sync"));
}

TEST(ReportRoutine, PeriodAndComparisonTexts) {
    ReportRoutine sleep = builtIn(Template::sleepWeek);
    sleep.periodDays = 14;
    // The length of the period appears in the text, while the usual 30 nights stay fixed.
    EXPECT_EQ(sleep.comparisonText(), qs("The 14 nights before \u00B7 your usual 30"));
    EXPECT_EQ(sleep.periodText(), qs("Last 14 nights"));
    ReportRoutine month = builtIn(Template::monthReview);
    month.periodDays = 60;
    EXPECT_EQ(month.comparisonText(), qs("The 60 days before"));
    EXPECT_EQ(month.periodText(), qs("Last 60 days"));
    ReportRoutine caffeine = builtIn(Template::caffeineBedtime);
    // An entry in the data list, not just the template, takes part in the comparison text: with
    // weekends chosen, it ends in "weekdays".
    caffeine.data << QStringLiteral("weekends");
    EXPECT_EQ(caffeine.comparisonText(),
              qs("Nights with little against some caffeine on board \u00B7 weekdays"));
    EXPECT_EQ(builtIn(Template::fitness).comparisonText(),
              qs("The 30 days before \u00B7 VO\u2082max: two halves of 90 days \u00B7 general guides"));
}

TEST(ReportRoutine, DuplicateIsAnOnDemandCopy) {
    ReportRoutine original = builtIn(Template::sleepWeek);
    original.notify = true;
    const ReportRoutine copy = original.duplicate();
    EXPECT_EQ(copy.name, qs("Sleep week (copy)"));
    EXPECT_FALSE(copy.builtIn);
    EXPECT_EQ(copy.cadence, Cadence::onDemand);
    EXPECT_NE(copy.id, original.id);
    // The id is an upper-case UUID without braces, in groups of 8, 4, 4, 4 and 12 hexadecimal
    // digits.
    EXPECT_TRUE(
        QRegularExpression(qs("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(copy.id).hasMatch());
    EXPECT_NE(copy.id, original.duplicate().id);
    // Puts back the four fields that a copy changes, so that one comparison covers all the others,
    // including any added later that take part in equality.
    ReportRoutine same = copy;
    same.id = original.id;
    same.name = original.name;
    same.builtIn = true;
    same.cadence = original.cadence;
    EXPECT_EQ(same, original); // everything else, notify included, is kept
}

TEST(ReportRoutine, AllowedActionsKeepTheTemplateOrder) {
    ReportRoutine r = builtIn(Template::sleepWeek);
    // The list is out of order, repeats one id and holds one that this template does not offer.
    // The result follows the template's order, names each action once and drops the foreign one.
    r.actions = {"action_daylight", "action_keep_window", "action_daylight", "action_rest_day"};
    EXPECT_EQ(routineIds(r.allowedActions()), (QStringList{"action_keep_window", "action_daylight"}));
    r.actions.clear();
    EXPECT_TRUE(r.allowedActions().empty());
}

TEST(ReportRoutine, JsonRoundTripAndStrictReading) {
    for (const auto& r : ReportRoutine::builtIns())
        EXPECT_EQ(ReportRoutine::fromJson(r.toJson()), r);

    const QJsonObject plain = sleepWeekJson();
    EXPECT_FALSE(plain.contains(qs("model")));
    EXPECT_FALSE(plain.contains(qs("personality")));
    EXPECT_EQ(plain.value(qs("template")).toString(), qs("sleep_week"));
    // These are the fourteen required keys, the same ones removed one by one at the end of this
    // test. Model and personality are optional and left out while unset.
    EXPECT_EQ(plain.size(), 14);
    EXPECT_EQ(*json::writeCompact(plain.value(qs("gate"))),
              QByteArray(R"({"cooldownDays":21,"minimumDays":5,"sizeScale":1})"));

    ReportRoutine custom = builtIn(Template::nutritionWeek).duplicate();
    custom.model = qs("ollama:qwen2.5:7b-instruct");
    custom.personality = qs("playful");
    custom.goal = qs("More fibre");
    EXPECT_EQ(ReportRoutine::fromJson(custom.toJson()), custom);

    QJsonObject extra = plain;
    // An unknown key is ignored and a null model reads as unset, so the result still equals the
    // built-in.
    extra.insert(qs("later"), 1);
    extra.insert(qs("model"), QJsonValue::Null);
    EXPECT_EQ(ReportRoutine::fromJson(extra), builtIn(Template::sleepWeek));

    // This helper and the next start from valid JSON and alter a single key, so a refusal can be
    // traced to that key.
    auto with = [&](const char* key, const QJsonValue& v) {
        QJsonObject o = plain;
        o.insert(qs(key), v);
        return ReportRoutine::fromJson(o);
    };
    auto without = [&](const char* key) {
        QJsonObject o = plain;
        o.remove(qs(key));
        return ReportRoutine::fromJson(o);
    };
    EXPECT_FALSE(with("cadence", qs("fortnightly")));
    EXPECT_FALSE(with("template", qs("Sleep week")));
    // The field takes whole numbers, so 7.5 is refused rather than rounded; likewise 0 is not
    // accepted as false in the next line.
    EXPECT_FALSE(with("periodDays", 7.5));
    EXPECT_FALSE(with("notify", 0));
    EXPECT_FALSE(with("data", QJsonArray{1}));
    // Nested objects are read as strictly: this budget has no upper limit, and the gate below
    // lacks its cooldown.
    EXPECT_FALSE(with("budget", QJsonObject{{"minBlocks", 3}}));
    EXPECT_FALSE(with("gate", QJsonObject{{"minimumDays", 5}, {"sizeScale", 1}}));
    EXPECT_FALSE(with("personality", 3));
    for (const char* key : {"id", "name", "template", "builtIn", "question", "goal", "data", "periodDays",
                            "cadence", "budget", "actions", "gate", "notify", "deleted"})
        EXPECT_FALSE(without(key)) << key;
    EXPECT_FALSE(ReportRoutine::fromJson(QJsonArray{}));
}
