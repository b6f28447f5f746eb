/*
 * Checks the functions that turn a stored report run, and its draft if there is one, into what the
 * report page shows: header texts, blocks arranged in rows, the coverage banner, footers, the
 * cover's context, the receipt and the feedback buttons. Most tests start from sampleRun(), change
 * a few fields and ask again, so each expectation rests on the fields set just above it. The
 * helpers block() and blocks() supply empty blocks where only the kind matters. Tests that expect
 * a clock time hold a ZoneGuard, since run times are shown in the local zone.
 */
#include "app/model/ReportPageModel.h"
#include "app/model/ReportTime.h"

#include "../../../core/report/ReportRunSupport.h"
#include "report/rulemade/ReportTemplates.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace vitrel {
namespace {

using test::qs;

namespace M = ReportPageModel;

} // namespace

namespace ReportPageModel {
// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand in
// ReportPageModel itself. That is why the unnamed namespace is closed before it and opened again
// after.
void PrintTo(const ReceiptRow& r, std::ostream* os) {
    *os << r.label.toStdString() << " = " << r.value.toStdString() << " (" << int(r.style) << ")";
}
} // namespace ReportPageModel

namespace {

using H = HydratedBlock;
using Kind = M::Kind;

// A run made by rules, without a model, for 3 to 9 March 2026, built on the passing fixture. It
// carries no feedback, and its gate is left at the default, so tests that need a gate result set
// one themselves.
ReportRun sampleRun() {
    const test::Fixture f = test::passingFixture();
    ReportRun run;
    run.id = QStringLiteral("run-1");
    // Shares the fixture's id, so a lookup by the run's routine id can be checked against
    // f.routine.
    run.routineID = f.routine.id;
    run.routineName = QStringLiteral("Sleep week");
    run.question = QStringLiteral("How did I sleep this week?");
    run.ranAt = QStringLiteral("2026-03-03T07:12:00Z");
    run.trigger = ReportTrigger::afterSync;
    run.from = QStringLiteral("2026-03-03");
    run.to = QStringLiteral("2026-03-09");
    run.input = f.input;
    run.status = ReportRun::Status::fromTemplate;
    // A lone dash in place of a count. The receipt shows it as it is, whereas a real count such as
    // "4 of 5" gets "passed" after it.
    run.checks = qs("\u2013");
    return run;
}

// One block of each kind, in case order.
H block(Kind kind) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added.
    switch (kind) {
    case Kind::headline: return H::Headline{};
    case Kind::tiles: return H::Tiles{};
    case Kind::chart: return H::Chart{};
    case Kind::comparison: return H::Comparison{};
    case Kind::takeaway: return H::Takeaway{};
    case Kind::checklist: return H::Checklist{};
    case Kind::followUp: return H::FollowUp{};
    case Kind::disclosure: return H::Disclosure{};
    case Kind::cover: return H::Cover{};
    case Kind::thenVsNow: return H::ThenVsNow{};
    case Kind::weekTimeline: return H::Timeline{};
    case Kind::table: return H::Table{};
    case Kind::record: return H::Record{};
    case Kind::ring: return H::Ring{};
    case Kind::onePicture: return H::OnePicture{};
    }
    // Reached only with a value outside the enumerators; without it such a value would run off the
    // end of the function.
    return H::Headline{};
}

// Keeps the order given, because the rows test expects indexes into this very list.
QList<H> blocks(std::initializer_list<Kind> kinds) {
    QList<H> out;
    for (Kind k : kinds)
        out.append(block(k));
    return out;
}

TEST(ReportTime, RunTimes) {
    test::ZoneGuard zone("UTC");
    EXPECT_EQ(ReportTime::ran(QStringLiteral("2026-03-03T07:12:00Z")), QStringLiteral("Tue 3 Mar, 07:12"));
    // An offset in the stored time is honoured: 07:12 at +02:00 is 05:12 in UTC.
    EXPECT_EQ(ReportTime::ran(QStringLiteral("2026-03-03T07:12:00+02:00")), QStringLiteral("Tue 3 Mar, 05:12"));
    // Fractions of a second, a missing zone, an empty text and plain words are not parsed; they
    // come back unchanged, so the page shows the stored text rather than a wrong time.
    for (const char* unchanged : {"2026-03-03T07:12:00.5Z", "2026-03-03T07:12:00", "", "yesterday"})
        EXPECT_EQ(ReportTime::ran(QString::fromLatin1(unchanged)), QString::fromLatin1(unchanged)) << unchanged;
}

TEST(ReportTime, FollowsTheLocalZone) {
    // Berlin is one hour ahead of UTC in early March, so 23:30 becomes 00:30 and both the weekday
    // and the date move on.
    test::ZoneGuard zone("Europe/Berlin");
    EXPECT_EQ(ReportTime::ran(QStringLiteral("2026-03-03T23:30:00Z")), QStringLiteral("Wed 4 Mar, 00:30"));
}

TEST(ReportPageModel, HeaderTexts) {
    test::ZoneGuard zone("UTC");
    ReportRun run = sampleRun();
    EXPECT_EQ(M::runLine(run), qs("Ran Tue 3 Mar, 07:12 \u00B7 after a sync \u00B7 \u201CHow did I sleep this week?\u201D"));
    // Within one month the month is written once, after both days, and in capitals for the pill.
    EXPECT_EQ(M::periodPill(run), qs("3\u20139 MAR"));
    EXPECT_EQ(M::title(&run), QStringLiteral("Sleep week"));
    // A null run is allowed and gets a general title.
    EXPECT_EQ(M::title(nullptr), QStringLiteral("Report"));
    const std::pair<ReportTrigger, const char*> words[] = {{ReportTrigger::onDemand, "on demand"},
                                                           {ReportTrigger::afterSync, "after a sync"},
                                                           {ReportTrigger::daily, "daily"},
                                                           {ReportTrigger::weekly, "weekly"},
                                                           {ReportTrigger::monthly, "monthly"}};
    for (const auto& [trigger, text] : words)
        EXPECT_EQ(M::triggerWords(trigger), QString::fromLatin1(text));
}

TEST(ReportPageModel, StoredBlocksNeverAskForTheRoutine) {
    const test::Fixture f = test::passingFixture();
    ReportRun run = sampleRun();
    // This gate only feeds the templates that make the stored blocks. The run's own gate stays
    // unset, so the page cannot have been built from it.
    GateOutcome gate;
    gate.result = GateResult::ready;
    gate.passed = {f.top};
    const QList<ReportBlock> stored = ReportTemplates::blocks(f.routine, f.input, gate);
    ReportDraft draft{QStringLiteral("s"), stored, {}, {}, {}, {}};
    // Counts the calls. The lookup also finds no routine, so a page that relied on it would come
    // out empty and fail the later checks too.
    int asked = 0;
    const M::RoutineLookup lookup = [&](const QString&) {
        ++asked;
        return std::optional<ReportRoutine>();
    };
    const M::Blocks b = M::blocks(run, draft, lookup);
    EXPECT_EQ(asked, 0);
    // The raw blocks are exactly the stored ones; the shown list holds their filled-in form, which
    // is what the page draws.
    EXPECT_EQ(b.raw, stored);
    EXPECT_FALSE(b.shown.isEmpty());
    EXPECT_EQ(M::kind(b.shown.front()), Kind::headline);
}

TEST(ReportPageModel, ARunWithoutBlocksShowsItsRoutinesRulesOrNothing) {
    const test::Fixture f = test::passingFixture();
    ReportRun run = sampleRun();
    // With no draft the blocks are made again from the routine's rules, and those work from the
    // run's own input and gate, so both must be filled in before the call.
    run.gate.result = GateResult::ready;
    run.gate.passed = {f.top};
    const M::Blocks made = M::blocks(run, std::nullopt, [&](const QString& id) {
        EXPECT_EQ(id, f.routine.id);
        return std::optional<ReportRoutine>(f.routine);
    });
    EXPECT_EQ(made.raw, ReportTemplates::blocks(f.routine, run.input, run.gate));
    EXPECT_FALSE(made.shown.isEmpty());

    // If the routine no longer exists there are no rules to apply, and the page has no blocks at
    // all instead of an error.
    const M::Blocks gone = M::blocks(run, std::nullopt, [](const QString&) { return std::optional<ReportRoutine>(); });
    EXPECT_TRUE(gone.raw.isEmpty());
    EXPECT_TRUE(gone.shown.isEmpty());
}

TEST(ReportPageModel, Rows) {
    const struct {
        const char* layout;
        std::initializer_list<Kind> kinds;
        // Each inner list is one row and holds indexes into the kinds given, not the kinds
        // themselves.
        std::vector<std::vector<int>> rows;
    } cases[] = {
        {"editorial",
         {Kind::headline, Kind::tiles, Kind::takeaway, Kind::checklist, Kind::chart},
         {{0}, {1}, {2, 3}, {4}}},
        {"dashboard", {Kind::tiles, Kind::chart, Kind::takeaway}, {{0, 1}, {2}}},
        {"dashboard", {Kind::headline, Kind::tiles, Kind::chart, Kind::comparison}, {{0}, {1, 2}, {3}}},
        {"editorial", {Kind::takeaway, Kind::headline, Kind::checklist}, {{0}, {1}, {2}}},
        {"poster", {Kind::takeaway, Kind::checklist, Kind::record}, {{0}, {1}, {2}}},
        // A disclosure draws nothing but still splits its small neighbours.
        {"editorial", {Kind::takeaway, Kind::disclosure, Kind::checklist}, {{0}, {1}, {2}}},
        {"editorial", {Kind::thenVsNow, Kind::table, Kind::record, Kind::ring, Kind::comparison},
         {{0, 1}, {2, 3}, {4}}},
        {"editorial", {}, {}},
    };
    // Rows fill greedily from the left with at most two small neighbours. In the editorial case of
    // five, 0 pairs with 1 and 2 with 3, and the comparison at 4 is left alone. Tiles and a chart
    // share a row only in the dashboard, and a headline between two small blocks keeps them apart.
    for (const auto& c : cases)
        EXPECT_EQ(M::rows(blocks(c.kinds), QString::fromLatin1(c.layout)), c.rows) << c.layout;
    // The words are compared exactly.
    EXPECT_EQ(M::rows(blocks({Kind::tiles, Kind::chart}), QStringLiteral("Dashboard")),
              (std::vector<std::vector<int>>{{0}, {1}}));
}

TEST(ReportPageModel, LookWords) {
    EXPECT_EQ(M::layoutWord(std::nullopt), QStringLiteral("editorial"));
    ReportDraft draft;
    // An empty draft must read the same as no draft: editorial layout and calm mood.
    EXPECT_EQ(M::layoutWord(draft), QStringLiteral("editorial"));
    EXPECT_EQ(M::moodWord(draft), QStringLiteral("calm"));
    draft.style = QStringLiteral("poster");
    draft.mood = QStringLiteral("bright");
    EXPECT_EQ(M::layoutWord(draft), QStringLiteral("poster"));
    EXPECT_EQ(M::moodWord(draft), QStringLiteral("bright"));
    EXPECT_EQ(M::personality(QStringLiteral("dashboard")), QStringLiteral("analytical"));
    EXPECT_EQ(M::personality(QStringLiteral("poster")), QStringLiteral("playful"));
    // Only the exact words are known; "Poster" with a capital gets the calm default.
    EXPECT_EQ(M::personality(QStringLiteral("Poster")), QStringLiteral("calm"));
}

TEST(ReportPageModel, PartNamesAreFixedAndDistinct) {
    QSet<QString> names;
    // Walks the enumerators as numbers, which needs them to run from 0 without gaps and onePicture
    // to be the last. A kind added after it would not be visited until this bound is moved.
    for (int k = 0; k <= int(Kind::onePicture); ++k) {
        const QString name = M::partName(Kind(k));
        EXPECT_FALSE(name.isEmpty());
        names.insert(name);
        // Makes a block of the kind and reads the kind back, so a mix-up between the enumerators
        // and the block types shows up here.
        EXPECT_EQ(M::kind(block(Kind(k))), Kind(k));
    }
    // The set drops repeats, so two kinds sharing a name would leave fewer than 15. The number has
    // to grow with each new kind.
    EXPECT_EQ(names.size(), 15);
    EXPECT_EQ(M::partName(Kind::checklist), QStringLiteral("ONE ACTION"));
    EXPECT_EQ(M::partName(Kind::cover), qs("COVER \u00B7 SCENE + HERO NUMBER"));
    EXPECT_EQ(M::partTitle(QStringLiteral("A record")), QStringLiteral("A RECORD"));
    EXPECT_EQ(M::partTitle(QString()), QString());
}

TEST(ReportPageModel, NumberCountCountsDistinctFactsOfTheStoredPage) {
    EXPECT_EQ(M::numberCount(std::nullopt), 0);
    ReportDraft draft;
    // The headline names a and b inside its text, the comparison names a, c and d in its fields.
    // The repeated a counts once, which gives 4; the "x" is a plain text and does not count.
    draft.blocks = {ReportBlock(ReportBlock::Headline{QStringLiteral("Up {{a}} and {{b}}"), QString()}),
                    ReportBlock(ReportBlock::Comparison{QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("c"),
                                                        QStringLiteral("d")})};
    EXPECT_EQ(M::numberCount(draft), 4);
    EXPECT_EQ(M::footerRight(1), QStringLiteral("1 numbers, all from your computer"));
}

TEST(ReportPageModel, CoverageBanner) {
    ReportRun run = sampleRun();
    // The sample run was made by rules and did not lack data, so it has no banner.
    EXPECT_FALSE(M::coverage(run));
    run.status = ReportRun::Status::insufficientData;
    // Three nights present, five needed and no missing days listed: 5 − 3 = 2 more nights, and the
    // line about missing days is left out altogether.
    run.gate.coverage = ReportCoverage{3, 5, QStringLiteral("nights"), {}};
    M::Coverage c = *M::coverage(run);
    EXPECT_EQ(c.needed, QStringLiteral("3 of 5 nights needed"));
    EXPECT_FALSE(c.missing);
    EXPECT_EQ(c.until, QStringLiteral("The routine becomes useful after 2 more nights with data. Nothing else is "
                                      "said until then."));

    // Pads the day to two digits, so 1 becomes 2026-03-01. Ten days is the most the line lists in
    // full.
    for (int d = 1; d <= 10; ++d)
        run.gate.coverage.missing << QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
    c = *M::coverage(run);
    EXPECT_EQ(*c.missing, QStringLiteral("No data on 1 Mar, 2 Mar, 3 Mar, 4 Mar, 5 Mar, 6 Mar, 7 Mar, 8 Mar, 9 Mar, "
                                         "10 Mar."));
    // An eleventh day is not written out; the list stops at ten and ends with "and more".
    run.gate.coverage.missing << QStringLiteral("2026-03-11");
    EXPECT_TRUE(M::coverage(run)->missing->endsWith(QStringLiteral("10 Mar and more.")));

    // More than needed, and counts from an imported book that would overflow.
    run.gate.coverage.have = 9;
    EXPECT_TRUE(M::coverage(run)->until.contains(QStringLiteral("after 0 more")));
    // The largest count minus the smallest does not fit into 64 bits, and overflow of a signed
    // integer is undefined in C++. The result must stop at the largest value, 9223372036854775807.
    run.gate.coverage.have = std::numeric_limits<qint64>::min();
    run.gate.coverage.need = std::numeric_limits<qint64>::max();
    EXPECT_TRUE(M::coverage(run)->until.contains(QStringLiteral("after 9223372036854775807 more")));
}

TEST(ReportPageModel, FooterAndRulesLine) {
    ReportRun run = sampleRun();
    // Without a draft the look falls back to calm and the framing to a dash. Who laid the page out
    // comes from the run's status, not from the draft.
    EXPECT_EQ(M::footerLeft(run, std::nullopt),
              qs("Look: calm \u00B7 framing: \u2014 \u00B7 laid out by rules \u00B7 order and look set by Vitrel"));
    ReportDraft draft;
    draft.style = QStringLiteral("dashboard");
    draft.framing = QStringLiteral("progress");
    // The status now says a model wrote the report, but the run names none, so the footer speaks
    // of "the model" until a name is set below.
    run.status = ReportRun::Status::ready;
    EXPECT_EQ(M::footerLeft(run, draft), qs("Look: analytical \u00B7 framing: progress \u00B7 parts picked by the model "
                                           "\u00B7 order and look set by Vitrel"));
    run.model = QStringLiteral("Claude");
    EXPECT_TRUE(M::footerLeft(run, draft).contains(QStringLiteral("parts picked by Claude")));

    // Only the two statuses in which rules wrote the text give a line, and a failed model adds the
    // reason. The other three must give no value, not an empty line.
    const std::pair<ReportRun::Status, std::optional<QString>> lines[] = {
        {ReportRun::Status::fromTemplate, QStringLiteral("Made by rules on this computer.")},
        {ReportRun::Status::generationFailed,
         QStringLiteral("Made by rules on this computer: the model did not answer.")},
        {ReportRun::Status::ready, std::nullopt},
        {ReportRun::Status::stable, std::nullopt},
        {ReportRun::Status::insufficientData, std::nullopt},
    };
    for (const auto& [status, line] : lines) {
        run.status = status;
        EXPECT_EQ(M::rulesLine(run), line);
    }
}

TEST(ReportPageModel, TileChangeNeedsADeltaTwoIdsAndAKnownSecondFact) {
    // Binding a reference to a member of the returned run keeps the whole temporary run alive
    // until the end of the test, so the registry stays valid.
    const ReportRegistry& registry = sampleRun().input.registry;
    // The first id is the value on the tile and the second the change, so the second is the fact
    // that must come back.
    H::Tile tile{QStringLiteral("Sleep"), QStringLiteral("7 h"), QStringLiteral("+24 min"),
                 {QStringLiteral("fact_sleep_avg_current"), QStringLiteral("fact_sleep_delta")}};
    ASSERT_TRUE(M::tileChange(tile, registry));
    EXPECT_EQ(M::tileChange(tile, registry)->id, QStringLiteral("fact_sleep_delta"));
    H::Tile oneID = tile;
    oneID.factIDs.removeLast();
    H::Tile noDelta = tile;
    noDelta.delta.reset();
    H::Tile unknown = tile;
    unknown.factIDs[1] = QStringLiteral("fact_nowhere");
    // Each copy breaks just one condition: a single id, no delta text, or a second id the registry
    // does not know. Each alone is enough for no change.
    for (const H::Tile& t : {oneID, noDelta, unknown})
        EXPECT_FALSE(M::tileChange(t, registry));
}

TEST(ReportPageModel, CoverContext) {
    ReportRun run = sampleRun();
    run.routineName = QStringLiteral("Sleep week");
    M::CoverContext c = M::coverContext(run, std::nullopt);
    EXPECT_EQ(c.kicker, qs("SLEEP WEEK \u00B7 3\u20139 MAR"));
    EXPECT_FALSE(c.poster);
    EXPECT_EQ(c.hero, QStringLiteral("number"));

    ReportDraft draft;
    // The framing, when set, goes in front of the routine's name in the kicker, in capitals like
    // the rest.
    draft.framing = QStringLiteral("progress");
    draft.style = QStringLiteral("poster");
    draft.look = ReportShell::Look{QStringLiteral("badge"), {}, {}, {}};
    // A period across two months names both, and the dash then gets spaces around it.
    run.from = QStringLiteral("2026-02-28");
    run.to = QStringLiteral("2026-03-06");
    c = M::coverContext(run, draft);
    EXPECT_EQ(c.kicker, qs("PROGRESS \u00B7 SLEEP WEEK \u00B7 28 FEB \u2013 6 MAR"));
    EXPECT_TRUE(c.poster);
    EXPECT_EQ(c.hero, QStringLiteral("badge"));
    draft.style = QStringLiteral("dashboard");
    // Only the poster style turns the flag on; the hero style comes separately from the look.
    EXPECT_FALSE(M::coverContext(run, draft).poster);

    // Three weeks in a row give three variants; two days of one week the same.
    QSet<int> variants;
    // These are Mondays one week apart. Only the end date changes between the calls, so it is the
    // end date that picks the variant.
    for (const char* day : {"2026-03-02", "2026-03-09", "2026-03-16"}) {
        run.to = QString::fromLatin1(day);
        variants.insert(M::coverContext(run, std::nullopt).variant);
    }
    EXPECT_EQ(variants.size(), 3);
    // The 17th is a Tuesday and the 22nd the Sunday of that same week, so the variant must hold
    // from one to the other.
    run.to = QStringLiteral("2026-03-17");
    const int tuesday = M::coverContext(run, std::nullopt).variant;
    run.to = QStringLiteral("2026-03-22");
    EXPECT_EQ(M::coverContext(run, std::nullopt).variant, tuesday);
    // Dates that cannot be read give variant 0, and the period falls back to the stored words
    // joined by "to".
    run.to = QStringLiteral("soon");
    run.from = QStringLiteral("now");
    c = M::coverContext(run, std::nullopt);
    EXPECT_EQ(c.variant, 0);
    EXPECT_EQ(c.kicker, qs("SLEEP WEEK \u00B7 NOW TO SOON"));
}

TEST(ReportPageModel, ReceiptFacts) {
    const ReportRun run = sampleRun();
    const auto& all = run.input.registry.facts;
    // With no blocks to narrow the choice, the receipt lists every fact of the registry, in its
    // order.
    EXPECT_EQ(M::receiptFacts(run, {}), all);
    const QList<ReportBlock> withDisclosure{
        ReportBlock(ReportBlock::Headline{QStringLiteral("x"), QString()}),
        ReportBlock(ReportBlock::Disclosure{QStringLiteral("Facts"),
                                            {QStringLiteral("fact_nowhere"), QStringLiteral("fact_night_hrv"),
                                             QStringLiteral("fact_night_hrv")}}),
        ReportBlock(ReportBlock::Disclosure{QStringLiteral("Later"), {QStringLiteral("fact_sleep_delta")}})};
    // Only the first disclosure counts. Of its three ids the unknown one is skipped and the
    // repeated one is kept twice, which makes two facts; the id under "Later" is not added.
    const std::vector<ReportFact> facts = M::receiptFacts(run, withDisclosure);
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0].id, QStringLiteral("fact_night_hrv"));
    EXPECT_EQ(facts[1].id, QStringLiteral("fact_night_hrv"));
    // A disclosure that lists nothing gives an empty receipt, unlike a page without blocks, which
    // gives all facts.
    EXPECT_TRUE(M::receiptFacts(run, {ReportBlock(ReportBlock::Disclosure{QStringLiteral("None"), {}})}).empty());

    ReportFact fact = all.front();
    fact.samples = 1;
    EXPECT_EQ(M::factHelp(fact), QStringLiteral("mean v1, 1 readings"));
    // Without a sample count the help text ends after the method and its version; no zero is
    // shown.
    fact.samples.reset();
    EXPECT_EQ(M::factHelp(fact), QStringLiteral("mean v1"));
}

TEST(ReportPageModel, ReceiptRows) {
    using Style = M::ReceiptRow::Style;
    ReportRun run = sampleRun();
    run.source = QStringLiteral("iPhone sleep data");
    run.reportVersion = QStringLiteral("3");
    run.rulesVersion = QStringLiteral("rules 2");
    run.promptVersion = QStringLiteral("prompt 5");
    run.inputHash = QStringLiteral("abc123");
    run.compareFrom = QStringLiteral("2026-03-01");
    run.compareTo = QStringLiteral("2026-03-07");
    run.gate.result = GateResult::ready;
    // The third decision, with "size" filled in, is the one missing from "Why it showed". The
    // rules arrive as b, a, b and none, and must come out sorted and without repeats: "a rule",
    // then "b rule".
    run.gate.decisions = {GateDecision{QStringLiteral("a"), {}, QStringLiteral("Sleep up"), 1, QStringLiteral("b rule")},
                          GateDecision{QStringLiteral("b"), {}, QStringLiteral("HRV"), 1, QStringLiteral("a rule")},
                          GateDecision{QStringLiteral("c"), QStringLiteral("size"), QStringLiteral("small"), 0,
                                       QStringLiteral("b rule")},
                          GateDecision{QStringLiteral("d"), {}, QStringLiteral("Steps"), 1, std::nullopt}};
    run.input.notes = QStringList{QStringLiteral("No earlier week")};
    // Seven issues, one more than the receipt shows. The first also carries what was done about
    // it, which appears in brackets after the text.
    for (int i = 0; i < 7; ++i)
        run.issues.append(ReportIssue{ReportIssue::Stage::lint, std::nullopt, QStringLiteral("Issue %1").arg(i),
                                      i == 0 ? QStringLiteral("dropped") : QString()});
    std::vector<M::ReceiptRow> rows = M::receiptRows(run);
    // The order of the rows is part of the check. No "Note" row appears because the run has no
    // note yet.
    const std::vector<M::ReceiptRow> head{
        {QStringLiteral("Period"), qs("3\u20139 Mar vs 1\u20137 Mar"), Style::plain},
        {QStringLiteral("Source"), QStringLiteral("iPhone sleep data"), Style::plain},
        {QStringLiteral("Why it showed"), qs("Sleep up \u00B7 HRV \u00B7 Steps"), Style::plain},
        {QStringLiteral("Threshold"), QStringLiteral("a rule"), Style::secondary},
        {QStringLiteral("Threshold"), QStringLiteral("b rule"), Style::secondary},
        {QStringLiteral("Not compared"), QStringLiteral("No earlier week"), Style::secondary},
        {QStringLiteral("Words by"), QStringLiteral("Rules on this computer"), Style::plain},
        {QStringLiteral("Checks"), qs("\u2013"), Style::accent},
        {QStringLiteral("Versions"), qs("report 3 \u00B7 rules 2 \u00B7 prompt 5"), Style::plain},
        {QStringLiteral("Input"), QStringLiteral("abc123"), Style::mono},
        {QStringLiteral("Check: lint"), QStringLiteral("Issue 0 (dropped)"), Style::secondary},
    };
    // The 11 rows of head already include issue 0, and issues 1 to 5 follow, which makes 16. Issue
    // 6 is cut off, so the last row reads "Issue 5".
    ASSERT_EQ(rows.size(), head.size() + 5);
    EXPECT_EQ(std::vector<M::ReceiptRow>(rows.begin(), rows.begin() + long(head.size())), head);
    EXPECT_EQ(rows.back().value, QStringLiteral("Issue 5"));

    run.checks = QStringLiteral("4 of 5");
    // Clearing the end date alone is enough to drop the "vs" part, even though the start date of
    // the comparison is still set.
    run.compareTo.reset();
    // A note that is set but empty is not the same as no note, which is what the last two checks
    // depend on.
    run.note = QString();
    run.issues.clear();
    rows = M::receiptRows(run);
    EXPECT_EQ(rows[0].value, qs("3\u20139 Mar"));
    // Searches by label, because the position of this row shifts with the optional rows before it.
    const auto checks = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.label == "Checks"; });
    EXPECT_EQ(checks->value, QStringLiteral("4 of 5 passed"));
    // An empty note still has its row, the last.
    EXPECT_EQ(rows.back().label, QStringLiteral("Note"));
    EXPECT_EQ(rows.back().value, QString());
}

TEST(ReportPageModel, FeedbackStatesAndClicks) {
    ReportRun run = sampleRun();
    // The two flags are separate, so a run nobody has answered shows neither button as chosen.
    EXPECT_EQ(M::feedback(run), (M::Feedback{false, false, std::nullopt}));
    EXPECT_EQ(M::notUsefulClick(run), (M::Answer{false, std::nullopt}));

    // Changing from useful to not useful starts without a reason, since a useful answer has none
    // to pass on.
    run.feedback = ReportRun::Feedback{true, std::nullopt, QStringLiteral("t")};
    EXPECT_EQ(M::feedback(run), (M::Feedback{true, false, std::nullopt}));
    EXPECT_EQ(M::notUsefulClick(run), (M::Answer{false, std::nullopt}));

    run.feedback = ReportRun::Feedback{false, QStringLiteral("Too long"), QStringLiteral("t")};
    EXPECT_EQ(M::feedback(run), (M::Feedback{false, true, QStringLiteral("Too long")}));
    // "Not useful" again keeps the reason; "Useful" never carries one.
    EXPECT_EQ(M::notUsefulClick(run), (M::Answer{false, QStringLiteral("Too long")}));
    // Takes no run, so an earlier reason cannot slip into a useful answer.
    EXPECT_EQ(M::usefulClick(), (M::Answer{true, std::nullopt}));
    // Choosing a reason is itself a "not useful" answer, so one click is enough to store both.
    EXPECT_EQ(M::reasonClick(QStringLiteral("Unclear")), (M::Answer{false, QStringLiteral("Unclear")}));
}

} // namespace
} // namespace vitrel
