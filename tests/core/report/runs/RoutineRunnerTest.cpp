/*
 * Follows a routine and its input all the way to a finished run, with a scripted model in place of
 * a real one. Each test sets up a Runner, changes the fields it is about, calls run() and looks at
 * the run and the memory that come back. The cases turn on who writes the page: the model, the
 * rules when the model is missing, fails or may not be asked, or nobody when the gate stays quiet.
 * The script also records the requests, which shows what a model was sent and whether it was asked
 * at all.
 */
#include "core/report/ReportRunSupport.h"

#include "report/rulemade/ReportShell.h"
#include "report/rulemade/ReportTemplates.h"
#include "report/checks/ReportValidator.h"
#include "report/runs/RoutineRunner.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vitrel {
namespace {

using test::B;
using Profile = ReportVisual::Profile;
using Status = ReportRun::Status;
using test::qs;

// The runner is handed the day and the time, so results do not depend on the clock. kToday has to
// stay the date of kNow.
const QString kToday = QStringLiteral("2026-03-15");
const QString kNow = QStringLiteral("2026-03-15T07:30:00Z");

// Holds the arguments of RoutineRunner::run, with defaults that let a model write the page: a
// name, the full profile and a way to send.
struct Runner {
    test::Fixture f = test::passingFixture();
    ReportMemory memory;
    ReportTrigger trigger = ReportTrigger::weekly;
    PhoneLibrary library;
    std::optional<QString> modelName = QStringLiteral("Claude");
    bool cloud = true;
    Profile profile = Profile::full;
    std::optional<ReportShell::Look> lastLook;
    // Shared with the send function that run() builds, so a test can still read the requests after
    // the run is over.
    std::shared_ptr<test::Script> script = std::make_shared<test::Script>();
    bool canSend = true;

    RoutineRunner::Outcome run() {
        std::optional<ReportComposer::Send> send;
        // An unset send tells the runner that no model can be reached. waitFor blocks until the
        // coroutine ends, so the tests read a finished outcome.
        if (canSend) send = test::scripted(script);
        return QCoro::waitFor(RoutineRunner::run(f.routine, f.input, memory, trigger, kToday, kNow, library,
                                                 modelName, cloud, profile, lastLook, send));
    }
    // The rule-made page a model is shown, as a valid reply.
    QString validReply() const {
        GateOutcome gate;
        gate.result = GateResult::ready;
        gate.passed = {f.top};
        gate.templateOnly = false;
        return test::document(ReportTemplates::page(f.routine, f.input, gate).blocks);
    }
};

TEST(RoutineRunner, NoModelGivesTheRulePage) {
    Runner r;
    r.canSend = false;
    r.modelName = qs("Apple Intelligence");
    const auto out = r.run();
    EXPECT_EQ(out.run.status, Status::generationFailed);
    EXPECT_EQ(out.run.note, qs("Apple Intelligence is not available."));
    // The Runner has a model name and cloud set to true, but the run records neither, because no
    // words of a model were used.
    EXPECT_FALSE(out.run.model);
    EXPECT_FALSE(out.run.cloud);
    EXPECT_TRUE(out.run.replies.isEmpty());
    ASSERT_TRUE(out.run.blocks());
    EXPECT_FALSE(out.run.blocks()->isEmpty());
    EXPECT_TRUE(QRegularExpression(qs("^[0-5] of 5$")).match(out.run.checks).hasMatch());

    r.modelName.reset();
    EXPECT_EQ(r.run().run.note, qs("No model is available."));
}

TEST(RoutineRunner, ModelOfflineRecordsTheErrorAsNote) {
    Runner r;
    r.script->answers = {test::failure("Could not reach the model.")};
    const auto out = r.run();
    EXPECT_EQ(out.run.status, Status::generationFailed);
    EXPECT_EQ(out.run.note, qs("Could not reach the model."));
    EXPECT_FALSE(out.run.model);
    EXPECT_FALSE(out.run.cloud);
    ASSERT_TRUE(out.run.blocks());
    EXPECT_FALSE(out.run.blocks()->isEmpty());
    // The runner checks the rule page itself when the composer had nothing to count.
    EXPECT_NE(out.run.checks, qs("\u2013"));
    EXPECT_EQ(out.run.wordsBy(), qs("Rules (the model did not answer)"));
    // The finding was still shown.
    EXPECT_TRUE(out.memory.shown.count(r.f.top.key));
}

TEST(RoutineRunner, ValidDraftIsReadyAndRecordsTheModel) {
    Runner r;
    r.script->answers = {test::reply(r.validReply())};
    const auto out = r.run();
    const ReportRun& run = out.run;
    EXPECT_EQ(run.status, Status::ready);
    EXPECT_EQ(run.model, qs("Claude"));
    EXPECT_TRUE(run.cloud);
    EXPECT_EQ(run.replies, QStringList{r.validReply()});
    EXPECT_EQ(run.wordsBy(), qs("Claude"));
    EXPECT_TRUE(
        QRegularExpression(qs("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(run.id).hasMatch());
    EXPECT_EQ(run.ranAt, kNow);
    EXPECT_EQ(run.trigger, ReportTrigger::weekly);
    EXPECT_EQ(run.input, r.f.input);
    EXPECT_EQ(run.inputHash, r.f.input.registry.inputHash());
    EXPECT_EQ(run.gate.result, GateResult::ready);
    const auto draft = run.draft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->schema, qs("app.vitrel.report.v1"));
    EXPECT_EQ(draft->style, qs("editorial"));
    EXPECT_EQ(draft->mood, qs("calm"));
    ASSERT_TRUE(draft->look);
    EXPECT_EQ(draft->framing, draft->look->framing);
    // Ordering blocks that are already in order changes nothing, so equality here shows that the
    // stored page has been through order().
    EXPECT_EQ(draft->blocks, ReportShell::order(draft->blocks));
    EXPECT_EQ(out.memory.shown.at(r.f.top.key).lastShown, kToday);
    EXPECT_EQ(out.memory.daily.at(kToday), 1);

    // On demand: shown, but not counted against the day.
    Runner demand;
    demand.trigger = ReportTrigger::onDemand;
    demand.script->answers = {test::reply(demand.validReply())};
    const auto onDemand = demand.run();
    EXPECT_TRUE(onDemand.memory.shown.count(demand.f.top.key));
    EXPECT_FALSE(onDemand.memory.daily.count(kToday));
}

TEST(RoutineRunner, WrongNumberIsRepairedOnceThenTheRulesWrite) {
    Runner r;
    // text is the number 7 where the format needs a string, so the reply as a whole is refused.
    const QString wrong =
        qs(R"({"schema":"app.vitrel.report.v1","blocks":[{"type":"headline","text":7,"tone":"neutral"}]})");
    // The third answer is valid and must stay unused: one request and one repair is the limit. The
    // status is then fromTemplate and not generationFailed, which is for a model that gave no
    // answer.
    r.script->answers = {test::reply(wrong), test::reply(wrong), test::reply(r.validReply())};
    const auto out = r.run();
    EXPECT_EQ(r.script->requests.size(), 2u);
    EXPECT_EQ(out.run.status, Status::fromTemplate);
    EXPECT_EQ(out.run.replies.size(), 2);
    EXPECT_FALSE(out.run.model);
    EXPECT_FALSE(out.run.cloud);
    EXPECT_EQ(out.run.checks, qs("4 of 5"));
    EXPECT_EQ(out.run.note, qs("The reply did not match the report format twice, so the rules wrote this."));
    ASSERT_TRUE(out.run.blocks());
    EXPECT_FALSE(out.run.blocks()->isEmpty());
}

TEST(RoutineRunner, QuietGateIsSilent) {
    Runner r;
    r.trigger = ReportTrigger::afterSync;
    r.f.input.candidates.front().size = 1; // under its threshold
    // Puts older entries into the memory, so that the comparison at the end shows that a silent
    // run neither adds anything nor clears anything.
    r.memory.shown[qs("older.key")] =
        ReportMemory::Entry{qs("2026-03-01"), ReportCandidate::Direction::up, 1, qs("high")};
    r.memory.daily[qs("2026-03-10")] = 1;
    const auto out = r.run();
    EXPECT_EQ(out.run.status, Status::silent);
    EXPECT_FALSE(out.run.note);
    EXPECT_EQ(out.run.checks, qs("\u2013"));
    EXPECT_TRUE(out.run.issues.isEmpty());
    EXPECT_TRUE(r.script->requests.empty());
    const auto draft = out.run.draft();
    ASSERT_TRUE(draft);
    EXPECT_TRUE(draft->blocks.isEmpty());
    ASSERT_TRUE(draft->look);
    EXPECT_EQ(draft->look->hero, qs("quiet"));
    EXPECT_EQ(draft->look->framing, qs("consistency"));
    EXPECT_EQ(out.memory, r.memory);
    EXPECT_FALSE(out.run.surfaces());
}

TEST(RoutineRunner, RulesDecideBeforeAnyModelIsAsked) {
    // A finding resting on a fact the person keeps from models.
    Runner gated;
    // The category given to the fact has to match the one switched off in the library below, or
    // the switch would not apply to this finding.
    for (ReportFact& fact : gated.f.input.registry.facts)
        if (fact.id == QLatin1String("fact_sleep_delta")) fact.category = qs("heartVitals");
    gated.library = {{qs("@settings/aiEnabledCategories"), qs(R"({"heartVitals":false})")}};
    const auto out = gated.run();
    EXPECT_EQ(out.run.status, Status::fromTemplate);
    EXPECT_EQ(out.run.note, qs("Some facts are behind an AI data switch, so the rules wrote this."));
    EXPECT_TRUE(gated.script->requests.empty());

    Runner small;
    // The rules profile is enough to keep the model out: no request is made although a send
    // function is there. The missing name does not change the note to the one for no model.
    small.profile = Profile::rules;
    small.modelName.reset();
    const auto rules = small.run();
    EXPECT_EQ(rules.run.status, Status::fromTemplate);
    EXPECT_EQ(rules.run.note, qs("This model is small for a composed page, so the rules laid it out."));
    EXPECT_TRUE(small.script->requests.empty());
    EXPECT_EQ(rules.run.wordsBy(), qs("Rules on this computer"));
}

TEST(RoutineRunner, LookIsDrawnTowardsTheLastOne) {
    Runner r;
    r.canSend = false;
    // Without a model both pages come from the rules on the same input, so only lastLook can make
    // the two looks differ. Framing and illustration are taken over from it, while hero and chart
    // stay as they were in the first run.
    const ReportShell::Look fresh = *r.run().run.draft()->look;
    r.lastLook = ReportShell::Look{qs("other"), qs("other"), qs("recovery"), qs("hrv")};
    const ReportShell::Look drawn = *r.run().run.draft()->look;
    EXPECT_EQ(drawn.hero, fresh.hero);
    EXPECT_EQ(drawn.chart, fresh.chart);
    EXPECT_EQ(drawn.framing, qs("recovery"));
    EXPECT_EQ(drawn.illustration, qs("hrv"));
}

TEST(RoutineRunner, StackItemNamesNeverReachAModel) {
    for (Profile profile : {Profile::full, Profile::narrow}) {
        Runner r;
        r.profile = profile;
        r.f = test::passingFixture(ReportRoutine::Template::stackCheck);
        // Maps the real name to the one a model may see. Zinc then goes into a fact's label and
        // text and into the finding's summary, from where it could slip into a prompt.
        r.f.input.aliases = std::map<QString, QString>{{qs("Zinc"), qs("Stack item one")}};
        r.f.input.registry.facts.push_back(
            test::fact("fact_item_1", "Zinc, days taken", "Zinc on 12 of 14", 12));
        r.f.input.candidates.front().summary = qs("Zinc was logged on {{fact_item_1}}.");
        // A lone brace cannot be parsed, so the runner asks a second time and the repair request
        // is checked for the name as well.
        r.script->answers = {test::reply(qs("{")), test::reply(qs("{"))};
        const auto out = r.run();
        ASSERT_EQ(r.script->requests.size(), 2u) << ReportVisual::rawValue(profile).toStdString();
        for (const AdvisorRequest& q : r.script->requests)
            EXPECT_FALSE((q.system + q.user + q.format.value_or(QString())).contains(qs("Zinc")));
        // The stored run keeps the real names for the person.
        EXPECT_EQ(out.run.input.registry.facts.back().label, qs("Zinc, days taken"));
    }
}

// Only the bad part is removed: the whole fact, one point of the series, which leaves 13, and the
// lower band limit, while the series itself stays. A NaN left in the run would make
// ReportBook::save fail, since JSON cannot hold it.
TEST(RoutineRunner, NumbersThatAreNotFiniteNeverReachTheRun) {
    Runner r;
    r.canSend = false;
    r.f.input.registry.facts.push_back(
        test::fact("fact_broken", "Broken", "nan", std::numeric_limits<double>::quiet_NaN()));
    r.f.input.registry.series[0].points[0].value = std::numeric_limits<double>::infinity();
    r.f.input.registry.series[0].bandLow = std::numeric_limits<double>::quiet_NaN();
    const auto out = r.run();
    EXPECT_FALSE(out.run.input.registry.fact(qs("fact_broken")));
    EXPECT_EQ(out.run.input.registry.series[0].points.size(), 13u);
    EXPECT_FALSE(out.run.input.registry.series[0].bandLow);
    EXPECT_FALSE(out.run.inputHash.isEmpty());
}

} // namespace
} // namespace vitrel

namespace vitrel {
namespace {

// Every lint finding is recorded as an issue and counted under its rule, and
// every direction correction of the model's words is counted too.
TEST(RoutineRunner, LintAndDirectionFindingsAreCounted) {
    Runner r;
    // Stands for a count from earlier runs, so the totals below show that new findings are added
    // to it and do not replace it.
    r.memory.lint[qs("coverage")] = 5;
    GateOutcome gate;
    gate.result = GateResult::ready;
    gate.passed = {r.f.top};
    QList<ReportBlock> page = ReportTemplates::page(r.f.routine, r.f.input, gate).blocks;
    // The finding says sleep went up; the model says it fell.
    page.prepend(B::Headline{qs("Your sleep fell this week"), qs("neutral")});
    r.script->answers = {test::reply(test::document(page))};
    const auto out = r.run();
    ASSERT_EQ(out.run.status, Status::ready);

    qint64 direction = 0;
    std::map<QString, qint64> lint;
    for (const ReportIssue& issue : out.run.issues) {
        if (issue.message.startsWith(QLatin1String("direction:"))) ++direction;
        // Direction corrections are counted above whatever their stage, so they are skipped here.
        // For the others the text before the first colon is the rule's name, which is also the key
        // in the memory.
        if (issue.stage != ReportIssue::Stage::lint || issue.message.startsWith(QLatin1String("direction:")))
            continue;
        lint[issue.message.section(u':', 0, 0)] += 1;
        EXPECT_TRUE(issue.outcome == QLatin1String("dropped") || issue.outcome == QLatin1String("noted"));
    }
    EXPECT_GE(direction, 1);
    // at() throws on a missing key, so count() goes first and a missing entry shows up as 0
    // against the number found.
    EXPECT_EQ(out.memory.lint.count(qs("direction")) ? out.memory.lint.at(qs("direction")) : 0, direction);
    for (const auto& [rule, n] : lint)
        EXPECT_EQ(out.memory.lint.at(rule), n + (rule == QLatin1String("coverage") ? 5 : 0)) << rule.toStdString();
    // When the page drew no coverage finding, the loop above did not look at the old count, so it
    // is checked here and must still be 5.
    if (!lint.count(qs("coverage"))) {
        EXPECT_EQ(out.memory.lint.at(qs("coverage")), 5);
    }
}

} // namespace
} // namespace vitrel
