/*
 * Tests the rules that hold a report's wording to the findings behind it: how a text is split into
 * words, when a word claims something the findings don't back, and what happens to the block that
 * says it. The checks build up from words() through problem(), which judges one text, to apply(),
 * which walks a whole page, replaces or drops what contradicts, and notes an issue with the
 * block's position. Findings and a tone callback are handed in by each test, so good and bad news
 * is decided here by key. toneLine() turns the same findings into one line of instruction.
 */
#include "report/checks/ReportDirection.h"
#include "core/report/ReportCheckSupport.h"
#include "core/report/ReportTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::qs;
using D = ReportCandidate::Direction;
using test::finding;

// A stand-in for the rules' tone: the keys the tests call good or bad news.
QString tone(const ReportCandidate& c) {
    // Keys in neither list, such as month.steps.record, month.hrv.steady and
    // sleep.duration.back_to_usual, come out neutral. Several rows below need that, because praise
    // is refused for a finding whose tone is not positive.
    static const QStringList positive{qs("sleep.duration.week_up"), qs("month.steps.up")};
    static const QStringList attention{qs("sleep.duration.week_down"), qs("month.steps.down")};
    if (positive.contains(c.key)) return qs("positive");
    if (attention.contains(c.key)) return qs("attention");
    return qs("neutral");
}

TEST(ReportDirection, Words) {
    // The text is lowercased, the token vanishes with its braces, and the apostrophe splits
    // "didn't" into "didn" and "t". The subscript two stays inside its word, which is how the
    // table of areas spells it too.
    EXPECT_EQ(ReportDirection::words(qs("VO\u2082max didn't RISE, {{fact_vo2}} ml")),
              (QStringList{qs("vo\u2082max"), qs("didn"), qs("t"), qs("rise"), qs("ml")}));
    // Blanks inside the braces don't stop a token from being removed, and two tokens side by side
    // leave no empty word behind.
    EXPECT_EQ(ReportDirection::words(qs("{{ fact_a }}{{fact_b}}")), QStringList());
    // A combining accent stays with its letter and is not composed: e plus U+0301 comes back as
    // the same two code points. A digit can begin a word.
    EXPECT_EQ(ReportDirection::words(qs("Caf\u00e9 e\u0301t\u00e9 3rd")),
              (QStringList{qs("caf\u00e9"), qs("e\u0301t\u00e9"), qs("3rd")}));
}

// One row of the table: the text is judged against the passed findings, and the expected message
// is given in full.
struct Case {
    const char* text;
    std::vector<ReportCandidate> passed;
    const char* problem; // nullptr: the text is fine
};

// The rows fix precedence as well as outcomes. "Sleep got better and longer" without findings
// reports "longer" although "better" stands first, so the direction word wins over the verdict
// word. In "More steps, less sleep" each word is held against its own area, "more" against steps
// and "less" against sleep, and both agree with their findings.
TEST(ReportDirection, ProblemOfOneText) {
    const auto sleepUp = finding("sleep.duration.week_up", D::up);
    const auto sleepDown = finding("sleep.duration.week_down", D::down);
    const auto stepsUp = finding("month.steps.up", D::up);
    const auto stepsDown = finding("month.steps.down", D::down);
    // A return to the usual range does not count as a change, so "better" is refused with the same
    // message as when there are no findings.
    const auto back = finding("sleep.duration.back_to_usual", D::down);
    // A link between two things lets "more" through but no verdict such as "better".
    const auto onboard = finding("caffeine.onboard.sleep", D::down);
    // A steady finding backs no rise, and its neutral tone backs no praise, even when another
    // finding in the list is good news.
    const auto hrvSteady = finding("month.hrv.steady", D::steady);
    // One positive finding in the area is enough for praise: "better" passes with stepsUp beside
    // the neutral steps record and is refused with the record alone. "Steps and protein rose"
    // fails because protein has no finding of its own, although steps did rise. "Things improved"
    // names no area, so there is no finding to hold it against.
    const std::vector<Case> cases{
        {"Sleep held at {{fact_sleep_avg}}", {}, nullptr},
        {"{{fact_a}} {{fact_b}}", {sleepDown}, nullptr},
        {"Sleep got better", {back}, "\"better\" claims a change, but no finding passed."},
        {"Sleep got better and longer", {}, "\"longer\" claims a change, but no finding passed."},
        {"Things improved", {sleepUp}, "\"improved\" claims a change without naming what changed."},
        {"Sleep got better", {onboard}, "\"better\" passes a verdict on a link."},
        {"Sleep got more", {onboard}, nullptr},
        {"Steps and protein rose", {stepsUp}, "\"rose\" next to protein, but no finding passed for it."},
        {"Steps rose", {stepsDown}, "\"rose\" says up, but the finding went down."},
        {"Steps rose", {stepsUp}, nullptr},
        {"Steps fell", {stepsUp}, "\"fell\" says down, but the finding went up."},
        {"Sleep ran longer", {sleepUp}, nullptr},
        {"Sleep ran shorter", {sleepUp}, "\"shorter\" says down, but the finding went up."},
        {"More steps, less sleep", {stepsUp, sleepDown}, nullptr},
        {"HRV rose", {hrvSteady}, "\"rose\" says up, but the finding went down."},
        {"HRV got better", {sleepUp}, "\"better\" next to hrv, but no finding passed for it."},
        {"HRV got better", {hrvSteady, sleepUp}, "\"better\" praises a finding that is not good news."},
        {"Steps rose, better than before", {stepsUp, finding("month.steps.record", D::up)}, nullptr},
        {"Steps rose and got better",
         {finding("month.steps.record", D::up)},
         "\"better\" praises a finding that is not good news."},
        {"Sleep got worse", {sleepUp}, "\"worse\" calls a finding bad that is not."},
        {"Sleep got worse", {sleepDown}, nullptr},
        {"Steps rose, gains all round", {stepsUp}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QString> p = ReportDirection::problem(qs(c.text), c.passed, tone);
        if (c.problem)
            EXPECT_EQ(p, qs(c.problem));
        else
            EXPECT_EQ(p, std::nullopt);
    }
}

// A single upward sleep finding is set against blocks of different types, most of which say the
// opposite, to show how much of each block is replaced.
TEST(ReportDirection, ApplyReplacesOrDropsContradictingTexts) {
    const std::vector<ReportCandidate> passed{finding("sleep.duration.week_up", D::up)};
    const ReportBlock rulesTakeaway = B::Takeaway{
        qs("Nights ran longer by {{fact_sleep_delta}}."), {qs("fact_sleep_delta")}, qs("descriptive")};
    // The first member replaces the text of headlines and covers, the second stands in for a whole
    // takeaway block.
    const ReportDirection::RulesText rules{qs("Sleep rose by {{fact_sleep_delta}}"), rulesTakeaway};

    const QList<ReportBlock> page{
        B::Headline{qs("Sleep fell"), qs("attention")},
        B::Cover{qs("Shorter sleep"), qs("sleep"), qs("fact_a"), qs("attention")},
        B::Takeaway{qs("Sleep fell this week"), {qs("fact_a")}, qs("suggestive")},
        B::Chart{
            qs("bars"), {qs("series_sleep")}, qs("full"), B::Annotation{qs("Sleep dropped here"), qs("fact_a")}},
        B::Chart{qs("bars"), {qs("series_sleep")}, qs("full"), std::nullopt},
        B::MetricTiles{{B::Tile{qs("Sleep fell"), qs("fact_a"), std::nullopt}}},
        B::Takeaway{qs("Sleep rose"), {qs("fact_a")}, qs("suggestive")},
    };
    const ReportDirection::Applied applied = ReportDirection::apply(page, passed, rules, tone);
    // Headline and cover change only their text and keep tone, scene and hero reference. The
    // takeaway is swapped whole, so evidence and confidence come from the rules as well. A chart
    // loses just its note, which makes the fourth block equal to the fifth.
    const QList<ReportBlock> expected{
        B::Headline{qs("Sleep rose by {{fact_sleep_delta}}"), qs("attention")},
        B::Cover{qs("Sleep rose by {{fact_sleep_delta}}"), qs("sleep"), qs("fact_a"), qs("attention")},
        rulesTakeaway,
        B::Chart{qs("bars"), {qs("series_sleep")}, qs("full"), std::nullopt},
        page[4],
        page[5], // tile labels are not judged
        page[6],
    };
    EXPECT_EQ(applied.blocks, expected);
    const QString says = qs("\"fell\" says down, but the finding went up.");
    // Positions are those of the input page. A dropped chart note is reported as "dropped"
    // although its chart stays; the "(chart note)" ending tells the two cases apart. Blocks 4 to 6
    // raise no issue.
    EXPECT_EQ(
        applied.issues,
        (QList<ReportIssue>{{ReportIssue::Stage::lint, 0, qs("direction: ") + says, qs("replaced")},
                            {ReportIssue::Stage::lint, 1,
                             qs("direction: \"shorter\" says down, but the finding went up."), qs("replaced")},
                            {ReportIssue::Stage::lint, 2, qs("direction: ") + says, qs("replaced")},
                            {ReportIssue::Stage::lint, 3,
                             qs("direction: \"dropped\" says down, but the finding went up. (chart note)"),
                             qs("dropped")}}));

    // Without a rules' takeaway the contradicting one goes, and later blocks keep their positions.
    const ReportDirection::Applied noTakeaway =
        ReportDirection::apply({page[2], page[6]}, passed, {rules.headline, std::nullopt}, tone);
    // page[2] sits at position 0 of this two-block input, so its issue carries 0, and only page[6]
    // comes through.
    EXPECT_EQ(noTakeaway.blocks, QList<ReportBlock>{page[6]});
    ASSERT_EQ(noTakeaway.issues.size(), 1);
    EXPECT_EQ(noTakeaway.issues[0].outcome, qs("dropped"));
    EXPECT_EQ(noTakeaway.issues[0].block, 0);
}

// With nothing new to tell, a headline or takeaway that differs from the rules' is replaced even
// if it claims no change, as "Sleep held" and "Nights held" show.
TEST(ReportDirection, ApplyWhenNothingNewPassed) {
    const ReportBlock rulesTakeaway =
        B::Takeaway{qs("Nothing moved past its usual swing."), {}, qs("descriptive")};
    const ReportDirection::RulesText rules{qs("A steady week"), rulesTakeaway};
    const QList<ReportBlock> page{
        B::Headline{qs("A steady week"), qs("neutral")},
        B::Headline{qs("Sleep held"), qs("neutral")},
        B::Cover{qs("A steady week"), qs("sleep"), qs("fact_a"), std::nullopt},
        rulesTakeaway,
        B::Takeaway{qs("Nights held"), {}, qs("descriptive")},
    };
    // An empty list and a lone back-to-usual finding must give the same result.
    for (const std::vector<ReportCandidate>& passed :
         {std::vector<ReportCandidate>{}, {finding("sleep.duration.back_to_usual", D::down)}}) {
        const ReportDirection::Applied applied = ReportDirection::apply(page, passed, rules, tone);
        // Blocks 0, 2 and 3 already match the rules and pass without an issue. The rules' takeaway
        // then stands on the page twice, because apply() does not remove repeats.
        EXPECT_EQ(applied.blocks, (QList<ReportBlock>{page[0], B::Headline{qs("A steady week"), qs("neutral")},
                                                      page[2], rulesTakeaway, rulesTakeaway}));
        EXPECT_EQ(
            applied.issues,
            (QList<ReportIssue>{
                {ReportIssue::Stage::lint, 1,
                 qs("direction: nothing new passed, so the rules wrote the headline."), qs("replaced")},
                {ReportIssue::Stage::lint, 4,
                 qs("direction: nothing new passed, so the rules wrote the takeaway."), qs("replaced")}}));
    }
    // The rules' own headline is still judged.
    const ReportDirection::Applied judged = ReportDirection::apply(
        {B::Headline{qs("Sleep rose"), qs("neutral")}}, {}, {qs("Sleep rose"), std::nullopt}, tone);
    // The text equals the rules' headline, so there is nothing to swap, yet "rose" has no finding
    // behind it and is noted.
    ASSERT_EQ(judged.issues.size(), 1);
    EXPECT_EQ(judged.issues[0].message, qs("direction: \"rose\" claims a change, but no finding passed."));
}

TEST(ReportDirection, ToneLine) {
    EXPECT_EQ(ReportDirection::toneLine({}, tone),
              qs("TONE: steady. Nothing changed past its threshold: claim no change, no gains, no falls."));
    // The finding's upward direction is left out of the line, since a return to the usual range is
    // not a gain.
    EXPECT_EQ(ReportDirection::toneLine({finding("sleep.duration.back_to_usual", D::up)}, tone),
              qs("TONE: back to usual. Say it is back in the usual range; claim no gains."));
    // The shortfall sets the line although the back-to-usual finding comes first in the list.
    EXPECT_EQ(ReportDirection::toneLine({finding("sleep.duration.back_to_usual", D::up),
                                         finding("sleep.duration.week_down", D::down)},
                                        tone),
              qs("TONE: attention, direction down. This is a shortfall or a fall: say it plainly, no praise, "
                "no gains."));
    EXPECT_EQ(ReportDirection::toneLine({finding("month.steps.up", D::up)}, tone),
              qs("TONE: positive, direction up. Say what went well, plainly."));
    // Direction none is written out as "steady", and a neutral tone brings the ban on verdict
    // words.
    EXPECT_EQ(
        ReportDirection::toneLine({finding("month.hrv.steady", D::none)}, tone),
        qs("TONE: neutral, direction steady. Describe it plainly; no praise, no verdict words such as better, "
          "worse or stronger."));
}

TEST(ReportDirection, Tables) {
    // The sizes are pinned, so a word added to or lost from a table fails here until the number is
    // changed as well.
    EXPECT_EQ(ReportDirection::upWords().size(), 26);
    EXPECT_EQ(ReportDirection::downWords().size(), 27);
    EXPECT_EQ(ReportDirection::praiseWords().size(), 8);
    EXPECT_EQ(ReportDirection::blameWords().size(), 5);
    // ASSERT ends the test before the indexed reads below could run past a shorter table.
    ASSERT_EQ(ReportDirection::areas().size(), 21u);
    // These two lines also pin the order of the areas: moving an entry fails them even if its
    // content is the same.
    EXPECT_EQ(ReportDirection::areas()[12].words.front(), qs("vo\u2082max"));
    EXPECT_EQ(ReportDirection::areas()[6].keys, (QStringList{qs("resting"), qs(".rhr")}));
}

} // namespace
} // namespace vitrel
