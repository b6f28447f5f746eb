/*
 * Runs ReportComposer::compose against a scripted model and compares the outcome with the page the
 * rules would write by themselves. A test sets up a Composition, queues the model's answers in its
 * script, runs compose, then reads both the returned Result and the requests the script recorded.
 * Changes to the fixture, the outcome or the answers must come before compose, which works from
 * them as they stand at the call. In the full profile the model writes a whole report document; in
 * the narrow one it fills in a small form. In both, a reply that cannot be used leads to one
 * repair request, and after a second such reply the rules' page is taken.
 */
#include "core/report/ReportRunSupport.h"

#include "report/writer/ReportComposer.h"
#include "report/rulemade/ReportTemplates.h"
#include "report/checks/ReportValidator.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using Profile = ReportVisual::Profile;
using Status = ReportRun::Status;
using test::qs;

// Holds the inputs of one run: the passing fixture, a gate outcome that says ready with the
// fixture's top finding as its one passed finding, and the script. The script is shared because
// test::scripted gets it for the run while the test still needs it afterwards to look at the
// recorded requests. The outcome is filled from f.top on construction, so a test that later
// replaces f or edits f.top has to set outcome.passed again, as the stack item test does.
struct Composition {
    test::Fixture f = test::passingFixture();
    GateOutcome outcome;
    std::shared_ptr<test::Script> script = std::make_shared<test::Script>();

    Composition() {
        outcome.result = GateResult::ready;
        outcome.templateOnly = false;
        outcome.passed = {f.top};
    }
    // The page expected when the model is of no use: the template page after it has gone through
    // the validator with the run's registry and budget, so whatever the validator drops or changes
    // is part of the expectation. It is worked out anew from f and outcome at each call and
    // therefore follows a changed budget.
    QList<ReportBlock> ruleBlocks() const {
        return ReportValidator::check(ReportTemplates::page(f.routine, f.input, outcome).blocks,
                                      f.input.registry, f.routine.budget, std::nullopt)
            .blocks;
    }
    // waitFor blocks until the coroutine has finished, so the tests can read the result straight
    // away. The registry is handed over twice, inside the input and as the model's view of it.
    // Here both are the same; a run with aliases has to call ReportComposer::compose itself with
    // an aliased registry.
    ReportComposer::Result compose(Profile profile) {
        return QCoro::waitFor(ReportComposer::compose(f.routine, f.input, outcome, f.input.registry, profile,
                                                      test::scripted(script)));
    }
};

// A narrow answer using the fixture's ids.
QString narrowAnswer(const char* framing = "progress") {
    // The words before the brace are deliberate: the narrow reply must be accepted even when prose
    // precedes the JSON object. The framing is spliced in between two raw strings so that a test
    // can send a value outside the allowed list while the rest of the answer stays valid.
    return qs(R"(Here it is: {"headline":"Nights ran longer","hero_ref":"fact_sleep_avg_current","scene":"sleep",)"
             R"("framing":")") +
           qs(framing) +
           qs(R"(","evidence":"none","takeaway":"Nights came to {{fact_sleep_avg_current}}.",)"
             R"("evidence_refs":["fact_sleep_avg_current"],"action_id":"action_keep_window","details":["metric_tiles"]})");
}

// A document whose one block names a number where the contract wants text.
const char* kWrongNumber =
    R"({"schema":"app.vitrel.report.v1","blocks":[{"type":"headline","text":42,"tone":"neutral"}]})";

// A failed call is not a bad reply: no repair is asked for, so one request is recorded and replies
// and issues stay empty. With no reply to check, the checks text is a dash instead of a count, and
// the provider's message becomes the note word for word.
TEST(ReportComposer, ModelOfflineGivesTheRulePageAndTheErrorAsNote) {
    Composition run;
    run.script->answers = {test::failure("The provider did not answer.")};
    const auto r = run.compose(Profile::full);
    EXPECT_EQ(r.status, Status::generationFailed);
    EXPECT_EQ(r.blocks, run.ruleBlocks());
    EXPECT_TRUE(r.replies.isEmpty());
    EXPECT_TRUE(r.issues.isEmpty());
    EXPECT_EQ(r.checks, qs("\u2013"));
    EXPECT_EQ(r.note, qs("The provider did not answer."));
    EXPECT_FALSE(r.framing);
    EXPECT_EQ(run.script->requests.size(), 1u);
}

// The first reply has no JSON in it, which triggers the repair call, and that call fails. The
// status is then generationFailed, not fromTemplate, and the one reply that did arrive is still
// recorded.
TEST(ReportComposer, FailureOnTheRepairCallKeepsTheFirstReply) {
    Composition run;
    run.script->answers = {test::reply(qs("no json here")), test::failure("Timed out.")};
    const auto r = run.compose(Profile::full);
    EXPECT_EQ(r.status, Status::generationFailed);
    EXPECT_EQ(r.replies, QStringList{qs("no json here")});
    EXPECT_EQ(r.note, qs("Timed out."));
}

// The scripted failure is there just to end the run after one call, since the request is what
// matters. The user prompt must equal the one built from the validated rule draft, so a change in
// how compose prepares that draft shows up here.
TEST(ReportComposer, FullRequestCarriesTheContract) {
    Composition run;
    run.script->answers = {test::failure("x")};
    run.compose(Profile::full);
    ASSERT_EQ(run.script->requests.size(), 1u);
    const AdvisorRequest& q = run.script->requests[0];
    EXPECT_EQ(q.system, ReportComposer::system());
    EXPECT_EQ(q.user,
              ReportComposer::user(run.f.routine, run.f.input, run.outcome, run.f.input.registry,
                                   ReportValidator::check(
                                       ReportTemplates::page(run.f.routine, run.f.input, run.outcome).blocks,
                                       run.f.input.registry, run.f.routine.budget, std::nullopt)
                                       .blocks,
                                   std::nullopt, std::nullopt));
    EXPECT_EQ(q.contextTokens, 8192);
    EXPECT_TRUE(q.minimalSystem.isEmpty());
    EXPECT_EQ(q.jsonSchema, ReportContract::jsonSchemaText(false, false));
    EXPECT_EQ(q.strictSchema, ReportContract::jsonSchema(true));
    // The full profile leaves both fields unset; the narrow profile fills them with its form's
    // schema and a temperature of 0.
    EXPECT_FALSE(q.format);
    EXPECT_FALSE(q.temperature);
}

// The rules' own page serves as the draft because it is known to pass. Wrapping it in a Markdown
// code fence proves that the fence is removed before parsing, and the single request proves that
// this does not cost a repair.
TEST(ReportComposer, ValidDraftIsReady) {
    Composition run;
    QList<ReportBlock> page = run.ruleBlocks();
    run.script->answers = {test::reply(qs("```json\n") + test::document(page) + qs("\n```"))};
    const auto r = run.compose(Profile::full);
    EXPECT_EQ(r.status, Status::ready);
    EXPECT_EQ(r.replies.size(), 1);
    EXPECT_FALSE(r.note);
    EXPECT_TRUE(r.checks.endsWith(qs(" of 5")));
    EXPECT_FALSE(r.blocks.isEmpty());
    EXPECT_EQ(run.script->requests.size(), 1u);
}

// The third answer is queued so that a further call would be served and then show up in the
// request count, which must stay at 2.
TEST(ReportComposer, WrongNumberIsRepairedOnceThenTheRulesWrite) {
    Composition run;
    run.script->answers = {test::reply(qs(kWrongNumber)), test::reply(qs(kWrongNumber)),
                           test::reply(qs("never"))};
    const auto r = run.compose(Profile::full);
    ASSERT_EQ(run.script->requests.size(), 2u);
    const AdvisorRequest& first = run.script->requests[0];
    const AdvisorRequest& second = run.script->requests[1];
    // The repair prompt is the whole first prompt with an addition: a list of complaints, the
    // reply as it came, and the closing instruction. The start and the end are compared separately
    // because the complaint texts in between are left open.
    EXPECT_TRUE(second.user.startsWith(first.user + qs("\n\nYour previous reply could not be used:\n- ")));
    EXPECT_TRUE(second.user.endsWith(qs("Previous reply:\n") + qs(kWrongNumber) +
                                     qs("\n\nSend the corrected JSON object only.")));
    // Putting the first prompt back into a copy of the second request leaves two equal requests,
    // which shows that the repair changes the user text and nothing else that the comparison
    // covers, such as the system text or the schema.
    AdvisorRequest same = second;
    same.user = first.user;
    EXPECT_EQ(same, first);

    EXPECT_EQ(r.status, Status::fromTemplate);
    EXPECT_EQ(r.blocks, run.ruleBlocks());
    EXPECT_EQ(r.replies, (QStringList{qs(kWrongNumber), qs(kWrongNumber)}));
    ASSERT_FALSE(r.issues.isEmpty());
    EXPECT_EQ(r.issues[0].stage, ReportIssue::Stage::schema);
    // A count is given here although the rules wrote the page. The dash is what the offline run
    // and the narrow replies that do not decode give.
    EXPECT_EQ(r.checks, qs("4 of 5"));
    EXPECT_EQ(r.note, qs("The reply did not match the report format twice, so the rules wrote this."));
    EXPECT_FALSE(r.framing);
}

// The first reply is prose and the second is the rules' page, so the repair is certain to pass.
// The status is the same as for a draft that passed at once; what tells the two apart is the note,
// of which just the beginning is compared.
TEST(ReportComposer, RepairThatPassesIsReadyWithANote) {
    Composition run;
    run.script->answers = {test::reply(qs("Sorry, I cannot.")), test::reply(test::document(run.ruleBlocks()))};
    const auto r = run.compose(Profile::full);
    EXPECT_EQ(r.status, Status::ready);
    EXPECT_EQ(r.replies.size(), 2);
    ASSERT_TRUE(r.note);
    EXPECT_TRUE(r.note->startsWith(qs("Repaired on the second try.")));
    // The repair prompt quotes the parse complaint.
    EXPECT_TRUE(
        run.script->requests[1].user.contains(qs("\n- The reply is not JSON.\nPrevious reply:\nSorry")));
}

// The model sends 2 blocks against a minimum of 4, so 4 - 2 = 2 come from the rule page, and the
// note names that number. The model's page counts as ready, not as fromTemplate.
TEST(ReportComposer, ShortPageIsToppedUpFromTheRules) {
    Composition run;
    run.f.routine.budget.minBlocks = 4;
    run.script->answers = {test::reply(
        test::document({B::Headline{qs("Your nights this week"), qs("neutral")},
                        B::Chart{qs("trend_line"), {qs("series_sleep_nights")}, qs("full"), std::nullopt}}))};
    const auto r = run.compose(Profile::full);
    ASSERT_EQ(r.status, Status::ready);
    EXPECT_EQ(r.blocks.size(), 4);
    EXPECT_EQ(r.note, qs("2 blocks added by the rules to reach the routine's minimum."));
    // The rule page's cover never joins a page that has a headline.
    for (const ReportBlock& b : r.blocks)
        EXPECT_FALSE(b.as<B::Cover>());
}

// With a minimum of 1 the lone headline would satisfy the count, so this shows that a page made of
// nothing but a lead is refused on its own grounds. The note differs from the one for replies in
// the wrong format, because this reply did match it.
TEST(ReportComposer, OnlyALeadLeftFallsBackToTheRules) {
    Composition run;
    run.f.routine.budget.minBlocks = 1;
    run.script->answers = {
        test::reply(test::document({B::Headline{qs("Your nights this week"), qs("neutral")}}))};
    const auto r = run.compose(Profile::full);
    EXPECT_EQ(r.status, Status::fromTemplate);
    EXPECT_EQ(r.blocks, run.ruleBlocks());
    EXPECT_EQ(r.note, qs("The model's blocks did not pass, so the rules wrote this."));
    EXPECT_TRUE(r.checks.endsWith(qs(" of 5")));
}

// The narrow request carries the same jsonSchema text as the full one and adds the form's own
// schema as text in format. That text is parsed here instead of compared, and ASSERT_TRUE must
// come first because format is dereferenced next.
TEST(ReportComposer, NarrowRequestAndSuccess) {
    Composition run;
    run.script->answers = {test::reply(narrowAnswer())};
    const auto r = run.compose(Profile::narrow);
    ASSERT_EQ(run.script->requests.size(), 1u);
    const AdvisorRequest& q = run.script->requests[0];
    EXPECT_EQ(q.system, ReportComposer::narrowSystem());
    EXPECT_EQ(q.temperature, 0.0);
    EXPECT_EQ(q.contextTokens, 8192);
    EXPECT_EQ(q.jsonSchema, ReportContract::jsonSchemaText(false, false));
    ASSERT_TRUE(q.format);
    const QJsonObject format = QJsonDocument::fromJson(q.format->toUtf8()).object();
    EXPECT_EQ(format.value(qs("type")).toString(), qs("object"));
    EXPECT_TRUE(q.user.startsWith(qs("QUESTION: ")));

    EXPECT_EQ(r.status, Status::ready);
    EXPECT_EQ(r.framing, qs("progress"));
    EXPECT_EQ(r.note, qs("Narrow spec for a small local model."));
}

// An unknown framing costs the framing alone: the rest of the form is used and the run is still
// ready without a repair.
TEST(ReportComposer, NarrowFramingOutsideTheFiveIsDropped) {
    Composition run;
    run.script->answers = {test::reply(narrowAnswer("triumph"))};
    const auto r = run.compose(Profile::narrow);
    EXPECT_EQ(r.status, Status::ready);
    EXPECT_FALSE(r.framing);
}

// The reply is valid JSON but has one of the form's nine keys, so it does not decode. Two such
// replies leave a single parse issue, not one per try, since the whole list is compared.
TEST(ReportComposer, NarrowRepliesThatDoNotDecodeTwice) {
    Composition run;
    const QString missing = qs(R"({"headline":"x"})");
    run.script->answers = {test::reply(missing), test::reply(missing)};
    const auto r = run.compose(Profile::narrow);
    EXPECT_EQ(r.status, Status::fromTemplate);
    EXPECT_EQ(r.checks, qs("\u2013"));
    EXPECT_EQ(r.issues,
              (QList<ReportIssue>{ReportIssue{ReportIssue::Stage::parse, std::nullopt,
                                              qs("The reply does not match the narrow spec."), QString()}}));
    EXPECT_EQ(r.note, qs("The reply did not match the narrow spec twice, so the rules wrote this."));
    EXPECT_EQ(r.blocks, run.ruleBlocks());
}

// The names of a person's Stack items stay on this machine, whichever road the
// run takes and whatever the rules' own draft says.
TEST(ReportComposer, StackItemNamesNeverReachAModel) {
    for (Profile profile : {Profile::full, Profile::narrow}) {
        Composition run;
        // Replacing the fixture leaves outcome.passed with the finding of the old one, which is
        // why it is set again further down. The lines between put the item's real name into the
        // question, a fact label, a series label and the finding's summary and area, the places
        // from which it could reach a prompt.
        run.f = test::passingFixture(ReportRoutine::Template::stackCheck);
        run.f.routine.question = qs("Does my Magnesium glycinate help?");
        run.f.input.aliases = std::map<QString, QString>{{qs("Magnesium glycinate"), qs("Stack item one")}};
        ReportFact item =
            test::fact("fact_item_1", "Magnesium glycinate, days taken", "12 of 14", 12, "days");
        run.f.input.registry.facts.push_back(item);
        run.f.input.registry.series[0].label = qs("Magnesium glycinate, daily");
        run.f.top.summary = qs("Magnesium glycinate was logged on {{fact_item_1}}.");
        run.f.top.factIDs << qs("fact_item_1");
        run.f.top.area = qs("Magnesium glycinate");
        run.outcome.passed = {run.f.top};
        run.f.input.candidates = {run.f.top};
        // The rule-made draft the full prompt shows carries the finding's summary.
        ASSERT_TRUE(test::document(run.ruleBlocks()).contains(qs("Magnesium")));
        // Two replies without JSON force the repair call as well, so its prompt, which repeats the
        // first one, is searched too.
        run.script->answers = {test::reply(qs("not json")), test::reply(qs("still not json"))};
        const ReportInput input = run.f.input;
        // compose gets the input with the real names and, apart from it, a registry in which the
        // aliases have taken their place. The helper in Composition would pass the real registry
        // as the model's, so it is not used here.
        const ReportRegistry modelRegistry = input.registry.aliased(input.aliases);
        QCoro::waitFor(ReportComposer::compose(run.f.routine, input, run.outcome, modelRegistry, profile,
                                               test::scripted(run.script)));
        ASSERT_EQ(run.script->requests.size(), 2u);
        for (const AdvisorRequest& q : run.script->requests) {
            for (const QString& text : {q.system, q.user, q.minimalSystem, q.jsonSchema.value_or(QString()),
                                        q.format.value_or(QString())})
                EXPECT_FALSE(text.contains(qs("Magnesium"))) << text.toStdString();
        }
        // Without this check the test would also pass if the item had simply been left out of the
        // prompt.
        EXPECT_TRUE(run.script->requests[0].user.contains(qs("Stack item one")));
    }
}

} // namespace
} // namespace vitrel
