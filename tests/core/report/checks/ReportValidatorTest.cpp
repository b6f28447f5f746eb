/*
 * Runs model replies through validation and checks which blocks survive, which issues are noted
 * and when a reply is refused as a whole. validate() cuts the JSON out of the reply, parses it,
 * sets aside unknown look words, applies the schema, and then puts the blocks through the
 * capability, reference, copy and budget stages, which check() also runs on ready-made blocks. The
 * table test goes on to ReportDirection::apply(), whose lint issues follow the validator's. The
 * later tests take single steps: extraction, fatal replies, trimming, scoring, and the JSON form
 * of issues and the caps per type.
 */
#include "report/checks/ReportValidator.h"
#include "core/report/ReportCheckSupport.h"
#include "report/checks/ReportDirection.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vitrel {

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// ReportIssue, outside the unnamed one. An issue about the whole reply prints "-" where the block
// position would be.
void PrintTo(const ReportIssue& i, std::ostream* os) {
    *os << "{" << ReportIssue::rawValue(i.stage).toStdString() << ", "
        << (i.block ? std::to_string(*i.block) : std::string("-")) << ", \"" << i.message.toStdString()
        << "\", " << i.outcome.toStdString() << "}";
}

namespace {

using test::B;
using test::finding;
using test::qs;
using S = ReportIssue::Stage;

// A block of nullopt marks an issue that concerns the whole reply instead of one block.
ReportIssue issue(S stage, std::optional<qint64> block, const char* message, const char* outcome) {
    return ReportIssue{stage, block, qs(message), qs(outcome)};
}

// extra lands between the schema and blocks keys, so it has to end with its own comma, as in
// "style":"fancy",.
QString reply(const char* blocks, const char* extra = "") {
    return qs(R"({"schema":"app.vitrel.report.v1",)") + qs(extra) + qs(R"("blocks":[)") + qs(blocks) + qs("]}");
}

// No digits, no tokens and no claim of change, so this headline passes the stages and serves as
// the good neighbour of broken blocks.
const char* kHeadline = R"({"type":"headline","text":"Sleep held steady","tone":"neutral"})";
const char* kChart =
    R"({"type":"chart","chart_kind":"trend_line","series_refs":["series_sleep"],"range":"full"})";
// Unlike the other snippets this one begins with a comma, so it can only follow another block.
const char* kTakeaway =
    R"(,{"type":"takeaway","text":"Nights ran close to {{fact_sleep_avg}}.","evidence_refs":["fact_sleep_avg"],"confidence":"descriptive"})";
const char* kChecklist =
    R"({"type":"checklist","items":[{"action_id":"action_wind_down","label":"Wind down a little earlier","priority":"primary"}]})";

// Decides good and bad news for apply(); keys not listed here count as neutral.
QString testTone(const ReportCandidate& c) {
    if (c.key == QLatin1String("sleep.duration.week_up") || c.key == QLatin1String("month.steps.up"))
        return qs("positive");
    if (c.key == QLatin1String("sleep.duration.week_down")) return qs("attention");
    return qs("neutral");
}

// Handed to validate() as the chart to use when a reply asks for a kind that has no renderer. Its
// range is "current" where the replies use "full", so a comparison can tell it from a reply's own
// chart.
const ReportBlock kFallback = B::Chart{qs("bars"), {qs("series_sleep")}, qs("current"), std::nullopt};

// The composer's path for a full-form reply: validate, then keep the words
// from contradicting the findings.
struct Row {
    const char* name;
    QString reply;
    QStringList types; // the block types that remain, in order
    // The validator's issues first, then those of the direction check.
    QList<ReportIssue> issues;
    // Set for replies that are refused as a whole; such rows expect no blocks.
    bool fatal = false;
};

TEST(ReportDraftChecks, TableOfDrafts) {
    const ReportRegistry registry = test::checkRegistry();
    // The second number is the most blocks a page may hold. The first does not make a short page
    // fail: rows that end with one block, or none, still raise no budget issue.
    const ReportBudget budget{3, 8};
    // With sleep up as the only finding, "fell" and "shorter" contradict it, while "Sleep held
    // steady" is left as it is.
    const std::vector<ReportCandidate> passed{
        finding("sleep.duration.week_up", ReportCandidate::Direction::up)};
    const ReportDirection::RulesText rules{
        qs("Sleep rose by {{fact_sleep_delta}}"),
        ReportBlock(B::Takeaway{
            qs("Nights ran longer by {{fact_sleep_delta}}."), {qs("fact_sleep_delta")}, qs("descriptive")})};
    // Prose and a code fence surround the JSON. Neither contains a brace, so cutting from the
    // first opening to the last closing brace gives the bare object.
    const QString fenced = qs("Here is the report:\n```json\n") +
                           reply((std::string(kHeadline) + kTakeaway).c_str()) + qs("\n```\nHope this helps.");

    // The reply cut short loses its final "]}" and gains half a takeaway. Its last closing brace
    // is now the headline's, so a span is found but does not parse; the next row has no closing
    // brace and gives no span. Both end in the same message. With three charts and two headlines,
    // positions 2 and 4 go, since the caps are two and one. A page emptied by the reference or
    // copy stage is not fatal.
    const std::vector<Row> rows{
        {"a fact id that does not exist",
         reply(
             (std::string(kHeadline) +
              R"(,{"type":"takeaway","text":"Nights ran close to usual.","evidence_refs":["fact_sleep_mean"],"confidence":"descriptive"})")
                 .c_str()),
         {qs("headline")},
         {issue(S::refs, 1, "Unknown fact id fact_sleep_mean.", "dropped")}},
        {"a fact token that does not exist",
         reply(R"({"type":"headline","text":"Sleep at {{fact_sleep_mean}}","tone":"neutral"})"),
         {},
         {issue(S::refs, 0, "Unknown fact id fact_sleep_mean in the text.", "dropped")}},
        {"a raw number in a headline",
         reply((std::string(R"({"type":"headline","text":"You slept 7 hours","tone":"neutral"},)") + kChart)
                   .c_str()),
         {qs("chart")},
         {issue(S::copy, 0, "A number written out instead of a {{fact_id}} token: \"You slept 7 hours\".",
                "dropped")}},
        {"a causal claim",
         reply(
             R"({"type":"takeaway","text":"Short nights were caused by late dinners.","evidence_refs":["fact_sleep_avg"],"confidence":"suggestive"})"),
         {qs("takeaway")},
         {issue(S::copy, 0, "Rewrote \"were caused by\".", "rewritten")}},
        {"a banned medical word",
         reply(R"({"type":"headline","text":"No sign of insomnia","tone":"neutral"})"),
         {},
         {issue(S::copy, 0, "Wording not allowed: \"insomnia\".", "dropped")}},
        {"a direction the facts contradict",
         reply(
             (std::string(R"({"type":"headline","text":"Sleep fell this week","tone":"attention"},)") +
              kChart +
              R"(,{"type":"takeaway","text":"Sleep was shorter than before.","evidence_refs":["fact_sleep_avg"],"confidence":"descriptive"})")
                 .c_str()),
         {qs("headline"), qs("chart"), qs("takeaway")},
         {issue(S::lint, 0, "direction: \"fell\" says down, but the finding went up.", "replaced"),
          issue(S::lint, 2, "direction: \"shorter\" says down, but the finding went up.", "replaced")}},
        {"too many blocks of one type",
         reply(
             (std::string(kChart) + "," + kChart + "," + kChart + "," + kHeadline + "," + kHeadline).c_str()),
         {qs("chart"), qs("chart"), qs("headline")},
         {issue(S::budget, 2, "More than 2 chart block.", "trimmed"),
          issue(S::budget, 4, "More than 1 headline block.", "trimmed")}},
        {"a reply with text around its JSON", fenced, {qs("headline"), qs("takeaway")}, {}},
        {"a reply whose JSON is cut short",
         reply(kHeadline).left(reply(kHeadline).size() - 2) + qs(R"(,{"type":"takeaway","text":"Nights ran)"),
         {},
         {issue(S::parse, std::nullopt, "The reply is not JSON.", "")},
         true},
        {"a reply cut before any closing brace",
         qs(R"({"schema":"app.vitrel.report.v1","blocks":[{"type":"hea)"),
         {},
         {issue(S::parse, std::nullopt, "The reply is not JSON.", "")},
         true},
        {"a chart kind no page draws",
         reply(
             R"({"type":"chart","chart_kind":"timing_strip","series_refs":["series_sleep"],"range":"full"})"),
         {qs("chart")},
         {issue(S::capability, 0, "No renderer for timing_strip yet.", "replaced")}},
        {"a block the schema rejects",
         reply((std::string(kHeadline) +
                R"(,{"type":"takeaway","text":"","evidence_refs":[],"confidence":"sure"})")
                   .c_str()),
         {qs("headline")},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fallback chart is given to every row, but only the row with the undrawable kind
        // makes use of it.
        const ReportValidation v = ReportValidator::validate(row.reply, registry, budget, kFallback);
        ASSERT_EQ(v.fatal, row.fatal);
        // This runs for refused replies as well; their block list is empty, so nothing is added.
        const ReportDirection::Applied applied = ReportDirection::apply(v.blocks, passed, rules, testTone);
        QStringList types;
        for (const ReportBlock& b : applied.blocks)
            types << b.type();
        EXPECT_EQ(types, row.types);
        // The wording of schema messages belongs to the schema check, so this row tests stage,
        // position, outcome and the path at the start of the message instead of whole sentences.
        if (QString::fromUtf8(row.name) == QLatin1String("a block the schema rejects")) {
            // Each violation of block 1 is noted and the block dropped; the messages are the schema check's.
            ASSERT_GE(v.issues.size(), 3);
            // The takeaway breaks three rules, with an empty text, no evidence and an unknown
            // confidence, hence at least three issues for one dropped block.
            for (const ReportIssue& i : v.issues) {
                EXPECT_EQ(i.stage, S::schema);
                EXPECT_EQ(i.block, 1);
                EXPECT_EQ(i.outcome, qs("dropped"));
                EXPECT_TRUE(i.message.startsWith(qs("$.blocks[1]"))) << i.message.toStdString();
            }
            // The row's own issue list is empty and would not match, so the exact comparison below
            // is skipped.
            continue;
        }
        // Order matters in this comparison: stages report in the order they run, and lint comes
        // last.
        EXPECT_EQ(v.issues + applied.issues, row.issues);
    }
}

// The table above compares only block types, so the texts that come out are checked here.
TEST(ReportDraftChecks, RewrittenAndReplacedTextsAreTheNewOnes) {
    const ReportRegistry registry = test::checkRegistry();
    const ReportValidation v = ReportValidator::validate(
        reply(
            R"({"type":"takeaway","text":"Short nights were caused by late dinners.","evidence_refs":["fact_sleep_avg"],"confidence":"suggestive"})"),
        registry, ReportBudget{1, 8}, std::nullopt);
    // ASSERT guards the call to front(), which must not be made on an empty list.
    ASSERT_EQ(v.blocks.size(), 1);
    // Only the causal phrase is exchanged: "were caused by" becomes "coincided with" and the rest
    // of the sentence stays.
    EXPECT_EQ(v.blocks.front().texts(), QStringList{qs("Short nights coincided with late dinners.")});

    // The schema knows a chart kind the page cannot draw yet; the rules' chart stands in.
    const ReportValidation strip = ReportValidator::validate(
        reply(R"({"type":"chart","chart_kind":"timing_strip","series_refs":["series_hrv"],"range":"full"})"),
        registry, ReportBudget{1, 8}, kFallback);
    // The reply asked for series_hrv and the result shows series_sleep: the block is replaced
    // whole, not redrawn as another kind.
    EXPECT_EQ(strip.blocks, QList<ReportBlock>{kFallback});
}

// The span runs from the first opening brace to the last closing one. It is not checked for being
// JSON; that is left to the parser.
TEST(ReportValidator, ExtractJSON) {
    EXPECT_EQ(ReportValidator::extractJSON(qs("Here: {\"a\":{}} Hope this helps.")), qs("{\"a\":{}}"));
    // Both braces are present but in the wrong order, so there is no span.
    EXPECT_EQ(ReportValidator::extractJSON(qs("} before {")), std::nullopt);
    EXPECT_EQ(ReportValidator::extractJSON(qs("no braces")), std::nullopt);
    EXPECT_EQ(ReportValidator::extractJSON(qs("{")), std::nullopt);
    // The shortest span there is: two braces with nothing between them.
    EXPECT_EQ(ReportValidator::extractJSON(qs("{}")), qs("{}"));
    // A brace joined with a combining mark is part of a larger character.
    EXPECT_EQ(ReportValidator::extractJSON(qs("{\"a\":1}}\u0301")), qs("{\"a\":1}"));
    // The first brace carries an accent and is passed over, so the span starts at the second.
    EXPECT_EQ(ReportValidator::extractJSON(qs("{\u0301 {\"a\":1}")), qs("{\"a\":1}"));
}

TEST(ReportValidator, FatalReplies) {
    const ReportRegistry registry = test::checkRegistry();
    const ReportBudget budget{1, 8};
    const ReportIssue notJSON = issue(S::parse, std::nullopt, "The reply is not JSON.", "");
    // The inputs fail in different ways but share one issue. "Use {{fact_sleep_avg}} here" shows a
    // limit of the extraction: the span starts at the token's braces, so the valid object after it
    // is lost. The number 1e400 is beyond the range of a double, and the reply is refused for it.
    for (const char* text :
         {"} nothing {", "Use {{fact_sleep_avg}} here: {\"schema\":\"app.vitrel.report.v1\"}", "{not json}",
          "", "{\"a\":1e400}"}) {
        SCOPED_TRACE(text);
        const ReportValidation v = ReportValidator::validate(qs(text), registry, budget, std::nullopt);
        EXPECT_TRUE(v.fatal);
        EXPECT_EQ(v.issues, QList<ReportIssue>{notJSON});
        EXPECT_TRUE(v.blocks.isEmpty());
    }

    // Every block broken: fatal, and the issues of earlier steps are not kept.
    const ReportValidation allBroken = ReportValidator::validate(
        reply(R"({"type":"headline","text":"","tone":"neutral"},{"type":"nope"})", R"("style":"fancy",)"),
        registry, budget, std::nullopt);
    EXPECT_TRUE(allBroken.fatal);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(allBroken.issues.isEmpty());
    // Although the faults lie inside blocks, the issues carry no position and no outcome, because
    // the whole reply is refused. The "ignored" issue that "fancy" would bring must not be among
    // them.
    for (const ReportIssue& i : allBroken.issues) {
        EXPECT_EQ(i.stage, S::schema);
        EXPECT_EQ(i.block, std::nullopt);
        EXPECT_EQ(i.outcome, QString());
    }
    EXPECT_FALSE(allBroken.style);

    // Violations outside the blocks: fatal with at most eight issues.
    QJsonObject many{{"schema", "other"}, {"blocks", QJsonArray()}};
    // Ten unknown keys are already more than the limit of eight, before the wrong schema name is
    // counted.
    for (int k = 0; k < 10; ++k)
        many.insert(QStringLiteral("extra_%1").arg(k), k);
    const ReportValidation tooMany =
        ReportValidator::validate(QString::fromUtf8(QJsonDocument(many).toJson(QJsonDocument::Compact)),
                                  registry, budget, std::nullopt);
    EXPECT_TRUE(tooMany.fatal);
    EXPECT_EQ(tooMany.issues.size(), 8);

    // The JSON parses, so of the five scored stages only schema fails: 5 - 1 = 4.
    const ReportValidation noBlocks =
        ReportValidator::validate(qs(R"({"schema":"app.vitrel.report.v1"})"), registry, budget, std::nullopt);
    EXPECT_TRUE(noBlocks.fatal);
    EXPECT_EQ(noBlocks.passedCount(), 4);
}

// Unknown look words and cover tones are cleared before the schema sees them, so they cost a note
// but neither the block nor the reply.
TEST(ReportValidator, LookWordsAndCoverTonesAreSetAside) {
    const ReportRegistry registry = test::checkRegistry();
    const ReportValidation v = ReportValidator::validate(
        reply(
            R"({"type":"cover","text":"A calm week","scene":"sleep","hero_ref":"fact_sleep_avg","tone":"sad"},)"
            R"({"type":"cover","text":"Second","scene":"sleep","hero_ref":"fact_sleep_avg","tone":3})",
            R"("style":"fancy","mood":["x"],"framing":"contrast",)"),
        registry, ReportBudget{1, 8}, std::nullopt);
    EXPECT_FALSE(v.fatal);
    // Issues come in the order of the work: top-level words, cover tones by position, then the
    // budget. The second cover is noted twice because its tone is looked at before the cap trims
    // it. Values that are not strings are shown in their JSON form, such as ["x"] and 3.
    EXPECT_EQ(v.issues,
              (QList<ReportIssue>{
                  issue(S::schema, std::nullopt, "Unknown style \"fancy\"; the default is used.", "ignored"),
                  issue(S::schema, std::nullopt, "Unknown mood \"[\"x\"]\"; the default is used.", "ignored"),
                  issue(S::schema, 0, "Unknown cover tone \"sad\"; neutral is used.", "ignored"),
                  issue(S::schema, 1, "Unknown cover tone \"3\"; neutral is used.", "ignored"),
                  issue(S::budget, 1, "More than 1 cover block.", "trimmed")}));
    EXPECT_EQ(v.style, std::nullopt);
    EXPECT_EQ(v.mood, std::nullopt);
    // A known word is kept although its two neighbours were set aside.
    EXPECT_EQ(v.framing, qs("contrast"));
    ASSERT_EQ(v.blocks.size(), 1);
    // No tone on the cover stands for the neutral one the issue speaks of.
    EXPECT_EQ(v.blocks.front(),
              ReportBlock(B::Cover{qs("A calm week"), qs("sleep"), qs("fact_sleep_avg"), std::nullopt}));
}

TEST(ReportValidator, SchemaDropsOnlyTheBrokenBlocks) {
    const ReportRegistry registry = test::checkRegistry();
    // Block 2 breaks two rules, block 4 one; positions of later checks count the survivors.
    const std::string blocks =
        std::string(kHeadline) + "," + kChart + "," +
        R"({"type":"takeaway","text":"","evidence_refs":["fact_sleep_avg"],"confidence":"sure"})" + "," +
        kChecklist + "," + R"({"type":"one_picture"})";
    // The braces in last place give an empty optional, so there is no fallback chart.
    const ReportValidation v =
        ReportValidator::validate(reply(blocks.c_str()), registry, ReportBudget{1, 8}, {});
    EXPECT_FALSE(v.fatal);
    // An empty text and the unknown confidence "sure" make two issues for block 2; one_picture
    // without its series makes one for block 4.
    ASSERT_EQ(v.issues.size(), 3);
    EXPECT_EQ(v.issues[0].block, 2);
    EXPECT_EQ(v.issues[1].block, 2);
    EXPECT_EQ(v.issues[2].block, 4);
    // Five blocks less the two broken ones.
    EXPECT_EQ(v.blocks.size(), 3);
    // Three issues in one stage cost a single point, 5 - 1 = 4, since stages are counted and not
    // issues.
    EXPECT_EQ(v.passedCount(), 4);
}

// Calls check() directly, so kinds the schema may not know, such as "pie", can be tried.
TEST(ReportValidator, CheckCapabilityFallbackAndBudget) {
    const ReportRegistry registry = test::checkRegistry();
    const ReportBlock pie = B::Chart{qs("pie"), {qs("series_sleep")}, qs("full"), std::nullopt};
    // The kind can be drawn but the series is unknown, so this fallback passes the capability
    // stage and then fails on its references.
    const ReportBlock badFallback = B::Chart{qs("bars"), {qs("series_missing")}, qs("full"), std::nullopt};

    EXPECT_EQ(ReportValidator::check({pie}, registry, {1, 8}, std::nullopt).issues,
              QList<ReportIssue>{issue(S::capability, 0, "No renderer for pie yet.", "dropped")});
    const ReportValidation failing = ReportValidator::check({pie}, registry, {1, 8}, badFallback);
    // The replacement keeps position 0 and goes through the later stages like any other block,
    // which gives two issues for one position.
    EXPECT_EQ(failing.issues,
              (QList<ReportIssue>{issue(S::capability, 0, "No renderer for pie yet.", "replaced"),
                                  issue(S::refs, 0, "Unknown series id series_missing.", "dropped")}));
    EXPECT_TRUE(failing.blocks.isEmpty());
    // Only the reference stage lowers the score here; capability is not among the scored stages.
    EXPECT_EQ(failing.passedCount(), 4);

    const ReportBlock head = B::Headline{qs("Sleep held"), qs("neutral")};
    const ReportBlock take = B::Takeaway{qs("Steady nights"), {qs("fact_sleep_avg")}, qs("descriptive")};
    const ReportBlock chart = B::Chart{qs("bars"), {qs("series_sleep")}, qs("full"), std::nullopt};
    const ReportBlock list =
        B::Checklist{{B::Item{qs("action_wind_down"), qs("Wind down earlier"), qs("primary")}}};
    const ReportBlock more = B::Disclosure{qs("How"), {qs("fact_sleep_avg")}};
    const QList<ReportBlock> page{head, take, chart, list, take, more};

    const ReportValidation three = ReportValidator::check(page, registry, {1, 3}, std::nullopt);
    // Trimming does not simply cut the tail. Headline, chart and checklist are kept ahead of the
    // takeaway at position 1, and the survivors stay in page order.
    EXPECT_EQ(three.blocks, (QList<ReportBlock>{head, chart, list}));
    EXPECT_EQ(three.issues, (QList<ReportIssue>{issue(S::budget, 1, "Over the 3-block budget.", "trimmed"),
                                                issue(S::budget, 4, "Over the 3-block budget.", "trimmed"),
                                                issue(S::budget, 5, "Over the 3-block budget.", "trimmed")}));
    // One of six blocks has to go, and it is the second takeaway; the disclosure after it stays.
    EXPECT_EQ(ReportValidator::check(page, registry, {1, 5}, std::nullopt).blocks,
              (QList<ReportBlock>{head, take, chart, list, more}));
    // A limit of zero empties the page.
    EXPECT_TRUE(ReportValidator::check(page, registry, {1, 0}, std::nullopt).blocks.isEmpty());
    // A first number larger than the page drops nothing.
    EXPECT_EQ(ReportValidator::check(page, registry, {9, 9}, std::nullopt).blocks, page);
}

// essentials() picks the positions that are kept first when a page is over its limit.
TEST(ReportValidator, Essentials) {
    const ReportBlock head = B::Headline{qs("h"), qs("neutral")};
    const ReportBlock cover = B::Cover{qs("c"), qs("sleep"), qs("fact_sleep_avg"), std::nullopt};
    const ReportBlock pair = B::Comparison{qs("c"), qs("a"), qs("b"), qs("d")};
    const ReportBlock split = B::ThenVsNow{qs("t"), {qs("series_sleep")}};
    const ReportBlock more = B::Disclosure{qs("d"), {qs("a")}};
    const QList<ReportBlock> page{pair, head, more, split, cover};
    // Each larger limit adds to the picks before it: cover and then-and-now block first, then the
    // disclosure, then the comparison. The cover is taken ahead of the headline, and position 1
    // stays out even at a limit of 4. The sets sort themselves, so the order written here only
    // shows the ranking.
    EXPECT_EQ(ReportValidator::essentials(page, 2), (std::set<qsizetype>{4, 3}));
    EXPECT_EQ(ReportValidator::essentials(page, 3), (std::set<qsizetype>{4, 3, 2}));
    EXPECT_EQ(ReportValidator::essentials(page, 4), (std::set<qsizetype>{4, 3, 2, 0}));
    // A negative limit gives an empty set.
    EXPECT_EQ(ReportValidator::essentials(page, -1), std::set<qsizetype>());
    // Without a cover the headline takes the first place, wherever it stands on the page.
    EXPECT_EQ(ReportValidator::essentials({pair, head}, 1), std::set<qsizetype>{1});
    EXPECT_EQ(ReportValidator::essentials({head, pair}, 2), (std::set<qsizetype>{0, 1}));
}

TEST(ReportValidator, ScoredStagesAndEquality) {
    ReportValidation v;
    // Capability and lint are not scored, so issues from them alone leave the full 5.
    v.issues = {issue(S::capability, 0, "x", "dropped"), issue(S::lint, 1, "y", "replaced")};
    EXPECT_EQ(v.passedCount(), 5);
    // Two copy issues and one budget issue fail two stages: 5 - 2 = 3.
    v.issues = {issue(S::copy, 0, "x", "dropped"), issue(S::budget, 1, "y", "trimmed"),
                issue(S::copy, 2, "z", "rewritten")};
    EXPECT_EQ(v.passedCount(), 3);
    const auto checks = v.checks();
    // The fixed size protects the indexed reads below. The list follows the order of the stages,
    // with parse at 0 and copy at 3.
    ASSERT_EQ(checks.size(), 5);
    EXPECT_EQ(checks[3], std::make_pair(S::copy, false));
    EXPECT_EQ(checks[0], std::make_pair(S::parse, true));

    // Equality passes over style and framing but not over fatal. A test that cares about the look
    // has to compare those members itself.
    ReportValidation other = v;
    other.style = qs("poster");
    other.framing = qs("contrast");
    EXPECT_EQ(v, other);
    other.fatal = true;
    EXPECT_NE(v, other);
}

TEST(ReportIssue, JsonRoundTrip) {
    const ReportIssue withBlock = issue(S::refs, 3, "Unknown fact id fact_x.", "dropped");
    const ReportIssue whole = issue(S::parse, std::nullopt, "The reply is not JSON.", "");
    EXPECT_EQ(withBlock.toJson(), (QJsonObject{{"stage", "refs"},
                                               {"block", 3},
                                               {"message", "Unknown fact id fact_x."},
                                               {"outcome", "dropped"}}));
    // An issue about the whole reply leaves the key out instead of writing null.
    EXPECT_FALSE(whole.toJson().contains(qs("block")));
    for (const ReportIssue& i : {withBlock, whole})
        EXPECT_EQ(ReportIssue::fromJson(i.toJson()), i);
    // Stage names are matched with their case, so "Refs" is refused and no issue is built.
    EXPECT_EQ(ReportIssue::fromJson(QJsonObject{{"stage", "Refs"}, {"message", "m"}, {"outcome", "o"}}),
              std::nullopt);
    // Only block may be absent; without an outcome the object is refused.
    EXPECT_EQ(ReportIssue::fromJson(QJsonObject{{"stage", "lint"}, {"message", "m"}}), std::nullopt);
    // A fractional position is refused, not rounded.
    EXPECT_EQ(ReportIssue::fromJson(
                  QJsonObject{{"stage", "lint"}, {"block", 1.5}, {"message", "m"}, {"outcome", ""}}),
              std::nullopt);
    // The five scored stages together with capability and lint.
    EXPECT_EQ(ReportIssue::allStages().size(), 7);
}

TEST(ReportBudget, PerTypeCaps) {
    // Pinned so that a new block type gets its cap on purpose.
    EXPECT_EQ(ReportBudget::perType().size(), 15u);
    EXPECT_EQ(ReportBudget::cap(qs("chart")), 2);
    EXPECT_EQ(ReportBudget::cap(qs("takeaway")), 2);
    EXPECT_EQ(ReportBudget::cap(qs("cover")), 1);
    // A type the table does not list falls back to a cap of one.
    EXPECT_EQ(ReportBudget::cap(qs("unheard_of")), 1);
}

} // namespace
} // namespace vitrel
