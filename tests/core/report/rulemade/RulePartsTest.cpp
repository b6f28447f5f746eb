/*
 * Tests the parts behind a rule-made page one at a time, then once together. Small hand-made
 * registries, candidates and series go into the choice of profile, page kind, headline, action and
 * chart, and into hydration and linting, and the result is compared with exact values. Where a
 * test reuses one candidate or gate outcome and changes it step by step, the later checks depend
 * on the state left by the earlier ones. The last test replaces the fixtures with computed nights
 * and takes them through gate, page, hydration and lint.
 */
#include "support/Printers.h"
#include "core/report/RulePageFixtures.h"
#include "report/gate/NoveltyGate.h"
#include "report/compute/ReportCompute.h"
#include "report/checks/ReportCopy.h"
#include "report/checks/ReportDirection.h"
#include "report/records/ReportHydrator.h"
#include "report/checks/ReportLinter.h"
#include "report/rules/ReportPolarity.h"
#include "report/rulemade/ReportShell.h"
#include "report/rulemade/ReportTemplates.h"
#include "report/records/ReportVisual.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using T = ReportRoutine::Template;
using B = ReportBlock;
using H = HydratedBlock;
using test::candidate;
using test::fact;
using test::fixture;

TEST(ReportVisual, ProfileAndVariant) {
    // The size in the tag decides. In these rows 0.5b and 1b give rules, 3b and 3.8b narrow, 7b
    // and above full; 8x7b and a tag without a size also give full. Letter case does not matter,
    // as 70B shows.
    const std::pair<const char*, ReportVisual::Profile> models[] = {
        {"llama3.2:3b", ReportVisual::Profile::narrow},  {"phi3:3.8b", ReportVisual::Profile::narrow},
        {"qwen2.5:7b-instruct", ReportVisual::Profile::full}, {"Llama3.1:70B", ReportVisual::Profile::full},
        {"gemma3:1b", ReportVisual::Profile::rules},     {"qwen2.5:0.5b", ReportVisual::Profile::rules},
        {"mixtral:8x7b", ReportVisual::Profile::full},   {"mistral:latest", ReportVisual::Profile::full}};
    for (const auto& [name, profile] : models)
        EXPECT_EQ(ReportVisual::profile(AdvisorModelKind::ollama(QString::fromLatin1(name))), profile) << name;
    EXPECT_EQ(ReportVisual::profile(AdvisorModelKind::apple()), ReportVisual::Profile::narrow);
    EXPECT_EQ(ReportVisual::profile(AdvisorModelKind::gemini()), ReportVisual::Profile::full);

    // Variants take turns by week, starting on Monday. 1 January 2024 is a Monday and gives 0
    // through the 7th, the 8th gives 1, the 15th 2 and the 22nd 0 again. Earlier weeks count back
    // without a negative remainder: 31 December is in week -1 and gives 2, 24 December is in week
    // -2 and gives 1. A text that is no date gives 0.
    const std::pair<const char*, int> days[] = {{"2024-01-01", 0}, {"2024-01-07", 0}, {"2024-01-08", 1},
                                                {"2024-01-15", 2}, {"2024-01-22", 0}, {"2023-12-31", 2},
                                                {"2023-12-24", 1}, {"soon", 0}};
    for (const auto& [day, v] : days) EXPECT_EQ(ReportVisual::variant(QString::fromLatin1(day)), v) << day;
}

TEST(ReportShell, KindFramingOrderAndBudget) {
    // A rise is bad for the first fact and good for the next one, so the same candidate turns from
    // exception to progress. Reversing the direction turns it back.
    ReportCandidate up = candidate("sleep.bedtime.spread_up", "Bedtime", {"fact_bedtime_spread_change"});
    EXPECT_EQ(ReportShell::framing(ReportShell::Kind::drift, &up), QStringLiteral("exception"));
    up.factIDs = {QStringLiteral("fact_sleep_delta")};
    EXPECT_EQ(ReportShell::framing(ReportShell::Kind::drift, &up), QStringLiteral("progress"));
    up.direction = ReportCandidate::Direction::down;
    EXPECT_EQ(ReportShell::framing(ReportShell::Kind::drift, &up), QStringLiteral("exception"));

    GateOutcome o;
    // The stable result decides the kind even though a candidate has passed.
    o.result = GateResult::stable;
    o.passed = {up};
    EXPECT_EQ(ReportShell::kind(T::sleepWeek, o), ReportShell::Kind::steady);
    o.result = GateResult::ready;
    o.passed.front().key = QStringLiteral("stack.link.mag.awake_better");
    EXPECT_EQ(ReportShell::kind(T::stackCheck, o), ReportShell::Kind::link);
    // The key still names a link here, so the record flag is shown to outrank it.
    o.passed.front().record = true;
    EXPECT_EQ(ReportShell::kind(T::monthReview, o), ReportShell::Kind::record);

    const B chartA = B::Chart{QStringLiteral("bars"), {QStringLiteral("a")}, QStringLiteral("full"), {}};
    const B chartB = B::Chart{QStringLiteral("trend_line"), {QStringLiteral("b")}, QStringLiteral("full"), {}};
    const B take = B::Takeaway{QStringLiteral("t"), {}, QStringLiteral("descriptive")};
    const B cover = B::Cover{QStringLiteral("c"), QStringLiteral("sleep"), QStringLiteral("f"), std::nullopt};
    const B disc = B::Disclosure{QStringLiteral("d"), {}};
    const B list = B::Checklist{{}};
    // The first chart moves up behind the cover; the second comes after the checklist, and the
    // disclosure closes the page.
    EXPECT_EQ(ReportShell::order({take, chartA, cover, chartB, disc, list}),
              (QList<B>{cover, chartA, take, list, chartB, disc}));
    // A chart placed before the lead is not the page's picture family.
    EXPECT_EQ(ReportShell::look({chartA, cover}, QStringLiteral("progress"), ReportShell::Kind::drift, T::sleepWeek).chart,
              QStringLiteral("bars"));
    // Without a picture on the page the family comes from the template, here scatter for
    // caffeineBedtime.
    EXPECT_EQ(ReportShell::look({cover}, QStringLiteral("progress"), ReportShell::Kind::drift, T::caffeineBedtime).chart,
              QStringLiteral("scatter"));

    const ReportShell::Look last{QStringLiteral("number"), QStringLiteral("line"), QStringLiteral("progress"),
                                 QStringLiteral("sleep")};
    const ReportShell::Look fresh{QStringLiteral("badge"), QStringLiteral("pair"), QStringLiteral("exception"),
                                  QStringLiteral("record")};
    // fresh differs from last in all four fields. The first two changes are kept and the other two
    // fall back on last.
    EXPECT_EQ(ReportShell::budget(fresh, last, ReportShell::Kind::record, T::sleepWeek),
              (ReportShell::Look{QStringLiteral("badge"), QStringLiteral("pair"), QStringLiteral("progress"),
                                 QStringLiteral("sleep")}));
    // A steady page ignores both looks and gets the template's baseline.
    EXPECT_EQ(ReportShell::budget(fresh, last, ReportShell::Kind::steady, T::sleepWeek), ReportShell::baseline(T::sleepWeek));
}

TEST(ReportHeadline, SentencesAndTones) {
    struct Case {
        const char* key;
        const char* area;
        ReportCandidate::Direction dir;
        const char* headline;
        const char* tone;
    };
    using D = ReportCandidate::Direction;
    // The rows show how the sentence is found. Direction separates a short week from a long one, a
    // key ending in _once gets the cautious wording, and the same below_range is neutral for a
    // month but attention for training. A key with an extra part or a capital letter matches no
    // fixed sentence and falls back on the area name in lower case.
    const Case cases[] = {
        {"sleep.duration.back_to_usual", "Sleep", D::up, "Back in your usual range after a short week.", "neutral"},
        {"sleep.duration.back_to_usual", "Sleep", D::none, "Back in your usual range after a long week.", "neutral"},
        {"training.recovery.back_to_usual", "Recovery", D::up, "Recovery is back in your usual range.", "neutral"},
        {"month.sleep.up", "Sleep", D::up, "Your sleep rose this month.", "positive"},
        {"month.hrv.down", "HRV", D::down, "Your HRV fell this month.", "neutral"},
        {"month.hrv.below_range", "HRV", D::down, "Your seven-day HRV sat below your normal range.", "neutral"},
        {"month.hrv.above_range", "HRV", D::up, "Your seven-day HRV sat above your normal range.", "positive"},
        {"caffeine.onboard.awake_worse_once", "Caffeine", D::up, "A possible caffeine link, worth a Lab test.", "neutral"},
        {"caffeine.onboard.odd", "Caffeine", D::up, "Caffeine at bedtime and your nights moved together.", "neutral"},
        {"caffeine.total.up", "Caffeine", D::up, "Something moved in caffeine.", "neutral"},
        {"stack.link.mag.awake_worse_once", "Stack", D::up, "A possible Stack link, worth a Lab test.", "neutral"},
        {"stack.link.mag.awake_worse", "Stack", D::up, "Time awake differed on nights with {{fact_link_item}}.", "neutral"},
        {"training.hrv.below_range", "HRV", D::down, "Your HRV sat below its normal range.", "attention"},
        {"fitness.vo2.up", "Fitness", D::up, "Your VO\u2082max trended up over three months.", "positive"},
        {"sleep.a.b.week_up", "Sleep", D::up, "Something moved in sleep.", "neutral"},
        {"Sleep.duration.week_up", "Sleep", D::up, "Something moved in sleep.", "neutral"},
        {"", "Odd Area", D::up, "Something moved in odd area.", "neutral"},
    };
    const ReportRoutine routine = ReportRoutine::builtIns().front();
    for (const Case& c : cases) {
        ReportCandidate top = candidate(c.key, c.area, {QStringLiteral("fact_x")}, c.dir);
        EXPECT_EQ(ReportTemplates::headline(&top, routine), QString::fromUtf8(c.headline)) << c.key;
        EXPECT_EQ(ReportTemplates::tone(&top), QString::fromLatin1(c.tone)) << c.key;
    }
    EXPECT_EQ(ReportTemplates::tone(nullptr), QStringLiteral("neutral"));
    // Every fixed sentence passes the copy check that rejects digits.
    for (const Case& c : cases) {
        ReportCandidate top = candidate(c.key, c.area, {QStringLiteral("fact_x")}, c.dir);
        const B headline = B::Headline{ReportTemplates::headline(&top, routine), QStringLiteral("neutral")};
        // The token {{fact_link_item}} and the subscript two in the fitness sentence must not be
        // taken for digits.
        EXPECT_FALSE(std::holds_alternative<ReportCopy::Rejected>(ReportCopy::check(headline))) << c.key;
    }
}

TEST(ReportBuilders, ActionsChartsAndDisclosure) {
    ReportRegistry reg;
    reg.actions = {{QStringLiteral("action_keep_plan"), QStringLiteral("Keep")},
                   {QStringLiteral("action_collect_week"), QStringLiteral("Collect")},
                   {QStringLiteral("action_easy_two"), QStringLiteral("Easy")},
                   {QStringLiteral("action_lab_test"), QStringLiteral("Lab")}};
    // One candidate is changed step by step. The training ramp picks the easy action, but a
    // confidence of 0.4 gives the collecting one instead. The confidence is still 0.4 when the key
    // ends in awake_worse_once, so the Lab test outranks it.
    ReportCandidate c = candidate("training.ramp.up", "Load", {QStringLiteral("f")});
    EXPECT_EQ(ReportTemplates::action(&c, reg)->id, QStringLiteral("action_easy_two"));
    c.confidence = 0.4;
    EXPECT_EQ(ReportTemplates::action(&c, reg)->id, QStringLiteral("action_collect_week"));
    c.key = QStringLiteral("caffeine.onboard.awake_worse_once");
    EXPECT_EQ(ReportTemplates::action(&c, reg)->id, QStringLiteral("action_lab_test"));
    c.key = QStringLiteral("month.resting.down");
    c.confidence = 0.9;
    EXPECT_EQ(ReportTemplates::action(&c, reg)->id, QStringLiteral("action_keep_plan"));
    EXPECT_FALSE(ReportTemplates::action(&c, ReportRegistry{}));

    // The 25 facts share one id, so the result of 20 shows a plain cap with no merging of
    // duplicates.
    for (int i = 0; i < 25; ++i) reg.facts.push_back(fact("fact_n", "n", "1"));
    EXPECT_EQ(ReportTemplates::disclosure(reg).as<B::Disclosure>()->factRefs.size(), 20);

    test::Fixture f = fixture(T::caffeineBedtime);
    // Two points are too few for this chart, so none is made.
    f.input.registry.series.front().points.resize(2);
    EXPECT_FALSE(ReportTemplates::defaultChart(f.routine, f.input.registry, nullptr));
    f = fixture(T::sleepWeek);
    // The annotation depends on this fact; without it the chart is still made, just without the
    // note.
    std::erase_if(f.input.registry.facts, [](const ReportFact& x) { return x.id == QLatin1String("fact_sleep_avg_current"); });
    const auto chart = ReportTemplates::defaultChart(f.routine, f.input.registry, nullptr);
    ASSERT_TRUE(chart);
    EXPECT_FALSE(chart->as<B::Chart>()->annotation);
}

TEST(ReportPageParts, RecordBadgeNeedsOneUnit) {
    test::Fixture f = fixture(T::stackCheck);
    ReportCandidate full = candidate("stack.month.full", "Stack", {"fact_any_days", "fact_items"});
    full.record = true;
    // "14 of 14" days against "5 items" is no record: the drift evidence stands in.
    auto b = ReportTemplates::evidence(ReportShell::Kind::record, f.routine, f.input.registry, &full);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->type(), QStringLiteral("chart"));
    // Both facts now count days, so the badge can set one against the other.
    full.factIDs = {QStringLiteral("fact_full_days_count"), QStringLiteral("fact_period_days")};
    b = ReportTemplates::evidence(ReportShell::Kind::record, f.routine, f.input.registry, &full);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, B(B::RecordBadge{QStringLiteral("Every Stack item was logged every day."),
                                   QStringLiteral("fact_full_days_count"), QStringLiteral("fact_period_days")}));
}

TEST(ReportPageParts, HeroTableAndThenVsNow) {
    const test::Fixture f = fixture(T::sleepWeek);
    EXPECT_EQ(ReportTemplates::heroFact(f.routine, f.input.registry, &f.top), QStringLiteral("fact_sleep_delta"));
    // The hero fact has to be in the registry; a candidate whose fact is missing gets none, not a
    // substitute.
    const ReportCandidate missing = candidate("sleep.duration.week_up", "Sleep", {"fact_none"});
    EXPECT_FALSE(ReportTemplates::heroFact(f.routine, f.input.registry, &missing));
    const auto table = ReportTemplates::table(f.input.registry);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->as<B::SmallTable>()->rows.front().label, QStringLiteral("Sleep"));
    // A null candidate is enough here, since label and reference come from the series.
    EXPECT_EQ(*ReportTemplates::thenVsNow(f.routine, f.input.registry, nullptr),
              B(B::ThenVsNow{QStringLiteral("Sleep, before and now"), {QStringLiteral("series_sleep_nights")}}));
}

TEST(ReportHydrator, FillsAndScales) {
    ReportRegistry reg;
    // The value of fact_t looks like a token itself. It must come out as it stands, because
    // filling goes over the text once.
    reg.facts = {fact("fact_sleep", "Sleep", "7 h"), fact("fact_t", "T", "{{fact_sleep}}")};
    // Spaces inside the braces are allowed. Names with a capital or a leading digit are no ids and
    // stay untouched, whereas a well-formed id that is unknown becomes an en dash.
    EXPECT_EQ(ReportHydrator::fill(QStringLiteral("a {{ fact_sleep }} b {{Fact_sleep}} {{1x}} {{fact_no}} {{fact_t}}"), reg),
              QStringLiteral("a 7 h b {{Fact_sleep}} {{1x}} \u2013 {{fact_sleep}}"));

    ReportSeries s = test::series("series_x", "X", "count", 0);
    // Over the 14 points the values climb evenly from 50 to 50 + 13 × 30 / 13 = 80. The panel
    // starts at 0, not at 50, and its top is 80 × 1.08 = 86.4.
    for (size_t i = 0; i < s.points.size(); ++i) s.points[i].value = 50 + double(i) * 30 / 13;
    reg.series = {s};
    const auto h = ReportHydrator::hydrate({B::ThenVsNow{QStringLiteral("X"), {QStringLiteral("series_x")}}}, reg);
    ASSERT_EQ(h.size(), 1);
    const auto* tvn = h.front().as<H::ThenVsNow>();
    EXPECT_EQ(tvn->low, 0);
    EXPECT_DOUBLE_EQ(tvn->high, 80 * 1.08);
    EXPECT_EQ(tvn->panels.front().title, QStringLiteral("Before \u00B7 1\u20137 Mar"));

    reg.events = std::vector<ReportEvent>{};
    // The minutes are out of order, and 100 comes in last of the four. Finding it second among the
    // three kept events shows that sorting precedes the cut; the event without a time goes first.
    for (int m : {600, 300, 900, 100})
        reg.events->push_back({QStringLiteral("2026-03-14"), double(m), QStringLiteral("workout"), QStringLiteral("W")});
    reg.events->push_back({QStringLiteral("2026-03-14"), std::nullopt, QStringLiteral("workout"), QStringLiteral("N")});
    const auto t = ReportHydrator::hydrate(
        {B::WeekTimeline{QStringLiteral("Week"), QStringLiteral("series_x"), {QStringLiteral("workout")}}}, reg);
    const auto* tl = t.front().as<H::Timeline>();
    // The timeline covers the last seven of the series' 14 days, 8 to 14 March.
    ASSERT_EQ(tl->days.size(), 7);
    EXPECT_EQ(tl->days.front().date, QStringLiteral("2026-03-08"));
    ASSERT_EQ(tl->days.back().events.size(), 3u);
    EXPECT_EQ(tl->days.back().events[0].label, QStringLiteral("N"));
    EXPECT_EQ(tl->days.back().events[1].minute, 100);
    // The timeline leaves less room above than the panels do: 80 × 1.05 = 84.
    EXPECT_DOUBLE_EQ(tl->high, 80 * 1.05);

    // One missing fact is enough to drop the whole comparison.
    EXPECT_TRUE(ReportHydrator::hydrate({B::Comparison{QStringLiteral("c"), QStringLiteral("fact_sleep"),
                                                       QStringLiteral("fact_no"), QStringLiteral("fact_t")}},
                                        reg)
                    .isEmpty());
}

TEST(ReportLinter, BrokenPageFindings) {
    ReportRegistry reg;
    reg.facts = {fact("fact_a", "A", "5 h"), fact("fact_b", "Target", "7 h"), fact("fact_c", "C", "3")};
    ReportSeries band = test::series("series_band", "Band", "count", 1);
    // Setting bandLow gives the series a band that nothing explains, and clearing the source takes
    // away its coverage line. The chart below trips on both.
    band.bandLow = 0;
    band.source.reset();
    const QList<H> blocks{
        H::Tiles{{H::Tile{QStringLiteral("A"), QStringLiteral("5 h"), std::nullopt, {QStringLiteral("fact_a")}},
                  H::Tile{QStringLiteral("A"), QStringLiteral("6 h"), std::nullopt, {QStringLiteral("fact_a")}}}},
        H::Ring{QStringLiteral("Ring"), reg.facts[0], reg.facts[1]},
        H::Chart{QStringLiteral("bars"), {band}, QStringLiteral("full"), {}, {}, {}},
        H::Record{QStringLiteral("R"), fact("fact_gone", "G", "1"), reg.facts[2]},
        H::Cover{QString(), QStringLiteral("sleep"), QStringLiteral("neutral"), std::nullopt},
        H::Headline{QStringLiteral("{{fact_a}}"), QStringLiteral("neutral")},
    };
    using F = ReportLinter::Finding;
    // The order matters, as whole vectors are compared: findings follow the blocks, and the number
    // is the block's position. The second tile yields two, since its 6 h contradicts both the
    // registry and the first tile. Only the coverage finding is soft.
    const std::vector<F> expected{
        {QStringLiteral("reconcile"), 0, QStringLiteral("fact_a shows \"6 h\", the registry has \"5 h\"."), true},
        {QStringLiteral("reconcile"), 0, QStringLiteral("fact_a reads \"6 h\" here and \"5 h\" earlier."), true},
        {QStringLiteral("provenance"), 1,
         QStringLiteral("The ring's target does not say whether it is your goal, your usual or a general guide."), true},
        {QStringLiteral("coverage"), 2, QStringLiteral("series_band has no source or aggregation for its coverage line."), false},
        {QStringLiteral("provenance"), 2, QStringLiteral("series_band draws a band without saying what it is."), true},
        {QStringLiteral("reconcile"), 3, QStringLiteral("fact_gone is not in the registry."), true},
        {QStringLiteral("accessibility"), 4, QStringLiteral("No text alternative."), true},
    };
    EXPECT_EQ(ReportLinter::lint(blocks, reg), expected);
    // Blocks 0 to 4 have at least one hard finding each and are dropped. The headline has none and
    // remains.
    const auto pass = ReportLinter::passing(blocks, reg);
    ASSERT_EQ(pass.blocks.size(), 1);
    EXPECT_TRUE(pass.blocks.front().as<H::Headline>());
}

TEST(ReportLinter, DisplayHelpers) {
    using P = ReportPolarity::Polarity;
    EXPECT_EQ(ReportPolarity::polarity(QStringLiteral("fact_deep_delta")), P::neutral);
    EXPECT_EQ(ReportPolarity::polarity(QStringLiteral("fact_sleep_delta")), P::higherIsBetter);
    EXPECT_EQ(ReportPolarity::polarity(QStringLiteral("fact_bedtime_spread_change")), P::lowerIsBetter);
    EXPECT_EQ(ReportPolarity::polarity(QStringLiteral("fact_awake_gap")), P::neutral);

    // The minus sign of −0.4 h becomes an arrow and a word, and the number loses its sign. The
    // tone is bad because higher is better for this fact.
    ReportFact f = fact("fact_sleep_delta", "d", "\u22120.4 h", -0.4, "h");
    EXPECT_EQ(ReportLinter::delta(f).text(), QStringLiteral("\u2193 0.4 h less"));
    EXPECT_EQ(ReportLinter::delta(f).tone, ReportLinter::Tone::bad);
    // The same −0.4 counted in minutes is too small to report.
    f.unit = QStringLiteral("min");
    EXPECT_EQ(ReportLinter::delta(f).words, QStringLiteral("no change"));

    ReportSeries s;
    // A single value has no span, so a margin is added that depends on the value: 10 gives 9 to
    // 11, and 0 gives an empty range at 0.
    s.points = {{QStringLiteral("2026-03-01"), 10.0, {}, {}}};
    const auto d = ReportLinter::lineDomain({s});
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->first, 9);
    EXPECT_DOUBLE_EQ(d->second, 11);
    s.points.front().value = 0;
    EXPECT_EQ(ReportLinter::lineDomain({s}), (std::pair{0.0, 0.0}));
    EXPECT_FALSE(ReportLinter::lineDomain({ReportSeries{}}));
    EXPECT_FALSE(ReportLinter::axisNote(s, 0, 5));
}

TEST(ReportDirection, RulesOverloadsUseTheRulePage) {
    const test::Fixture f = fixture(T::sleepWeek);
    GateOutcome o;
    o.result = GateResult::ready;
    o.passed = {f.top};
    o.coverage = f.input.coverage;
    EXPECT_TRUE(ReportDirection::toneLine(o.passed).startsWith(QStringLiteral("TONE: ")));
    // The sentence claims the opposite of the fixture's week, where sleep rose. apply() replaces
    // it with the headline of the rule page for the same routine, input and outcome.
    const QList<B> blocks{B::Headline{QStringLiteral("You slept less this week."), QStringLiteral("positive")}};
    const auto applied = ReportDirection::apply(blocks, f.routine, f.input, o);
    ASSERT_EQ(applied.blocks.size(), 1);
    EXPECT_EQ(applied.blocks.front().as<B::Headline>()->text, QStringLiteral("You slept longer this week."));
}

// The ids the computations register are the ones the rule builders read: a
// computed sleep week makes a page with its chart and tiles and no hard finding.
TEST(RulePageFromComputation, SleepWeekLintsClean) {
    std::vector<SleepNight> nights;
    // Sixty nights from 1 January end on 1 March, the date used as today. The hours cycle through
    // 6.5, 6.8, 7.1, 7.4 and 7.7, and the last seven nights (d from 53 to 59) get 0.8 more. Their
    // average is about 8.03, against about 7.1 before.
    for (int d = 0; d < 60; ++d) {
        SleepNight n;
        n.date = QDate(2026, 1, 1).addDays(d).toString(QStringLiteral("yyyy-MM-dd"));
        n.hours = 6.5 + (d % 5) * 0.3 + (d >= 53 ? 0.8 : 0);
        // Bedtime falls on the evening before the night's date, between 23:10 and 23:29.
        n.start = QDateTime(QDate(2026, 1, 1).addDays(d - 1), QTime(23, 10 + d % 20));
        nights.push_back(n);
    }
    const ReportRoutine& routine = ReportRoutine::builtIns().front();
    const QString today = QStringLiteral("2026-03-01");
    const ReportInput input = ReportCompute::sleepWeek(routine, nights, today);
    const GateOutcome outcome = NoveltyGate::evaluate(input.candidates, input.coverage, routine.gate, {}, today,
                                                      ReportTrigger::onDemand,
                                                      [](const ReportCandidate&) { return true; });
    const auto page = ReportTemplates::page(routine, input, outcome);
    const auto hydrated = ReportHydrator::hydrate(page.blocks, input.registry);
    EXPECT_EQ(hydrated.size(), page.blocks.size());
    bool chart = false;
    // The gate's outcome is not pinned here, and ready and stable sleep pages use different
    // pictures, so one of three kinds will do.
    for (const ReportBlock& b : page.blocks) chart = chart || b.as<B::Chart>() || b.as<B::OnePicture>() || b.as<B::ThenVsNow>();
    EXPECT_TRUE(chart);
    for (const auto& finding : ReportLinter::lint(hydrated, input.registry))
        EXPECT_FALSE(finding.hard) << finding.message.toStdString();
}

} // namespace
} // namespace vitrel
