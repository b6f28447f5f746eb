/*
 * Checks how the next lab test is suggested. `LabFollowUp` copies an existing test while leaving
 * out a rival change or a set of dates, and refuses when too few days would remain.
 * `LabProposalMaker::make` tries its rules in order and returns the first that fits: leave out a
 * rival, repeat a test, follow a pattern saved by the phone, or take the most even split in the
 * catalog. The results are built by hand, so no plan is worked out here. Dates are day numbers,
 * with day 1 as 1 January 2026.
 */
#include "lab/LabProposal.h"
#include "lab/LabFollowUp.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <map>

using namespace vitrel;

namespace {

// Day numbers start at 1, hence the subtraction. Day 60, used as today below, is 1 March.
QString labProposalDay(int d) {
    return QDate(2026, 1, 1).addDays(d - 1).toString(Qt::ISODate);
}

// One change of each kind the tests need. The helpers take their changes by value, so the move
// inside `choice` empties a copy and leaves these constants intact.
const LabChange mg{LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
const LabChange sauna{LabChange::Kind::tag, QStringLiteral("sauna"), QStringLiteral("Sauna")};
const LabChange yoga{LabChange::Kind::session, QStringLiteral("yoga"), QStringLiteral("Yoga")};

// Makes a fresh test that starts on day 1. The gap of 2 is set so that a follow-up with a gap of 0
// visibly differs from its source. `endedAt` stays unset even for an ended test, so a value found
// there later was put in by the follow-up.
LabExperiment proposal(const char* id, LabExperiment::Status status, const char* updated) {
    LabExperiment t;
    t.id = QString::fromLatin1(id);
    t.name = QStringLiteral("Magnesium and HRV");
    t.change = mg;
    t.metric = LabMetric::hrv;
    t.start = labProposalDay(1);
    t.withoutDays = 10;
    t.withDays = 10;
    t.gapDays = 2;
    t.status = status;
    t.updatedAt = QString::fromLatin1(updated);
    return t;
}

// Ten counted days a side: without 1..10, with 11..20; day 21 to come.
LabResult result(LabVerdict verdict, std::vector<LabRival> rivals = {}) {
    LabResult r;
    for (int d = 1; d <= 20; ++d)
        r.days.push_back({labProposalDay(d), d <= 10 ? LabPart::without : LabPart::with, LabDayState::counted(), 1.0});
    // A day in the result that has not been counted, there so that a request to leave it out can
    // be shown to have no effect.
    r.days.push_back({labProposalDay(21), LabPart::with, LabDayState::toCome(), {}});
    r.primary = {LabMetric::hrv, 10, 10, 40.0, 48.0, verdict, false, 0.9};
    r.rivals = std::move(rivals);
    r.switchDay = labProposalDay(11);
    r.isComplete = true;
    return r;
}

// Sets the first `with` of 60 recent days as days with the change. The mask length is what yields
// texts such as "28 days with it and 32 without, in the last 60."
LabChoice choice(LabChange change, int with, std::optional<QString> firstDay = labProposalDay(1)) {
    LabChoice c;
    c.change = std::move(change);
    c.firstDay = std::move(firstDay);
    for (int i = 0; i < 60; ++i)
        c.recentMask.push_back(i < with);
    c.recentDays = with;
    c.totalDays = with;
    return c;
}

LabMetricChoice metric(LabMetric m, qint64 days) {
    return {m, days, {}, 1.0};
}

} // namespace

// Follows a fresh source first and then a look-back one, since the two differ in where the new
// test starts and whether it is still running.
TEST(LabFollowUp, LeavingOutARival) {
    LabExperiment s = proposal("S", LabExperiment::Status::running, "t");
    s.exclude = {mg, sauna};
    s.excludeDates = {labProposalDay(3)};
    // `short4` and `five` differ in their last number alone: 4 is refused and 5 accepted, which
    // puts the limit at five. `already` names a change the source leaves out as it is, to check
    // that it is not listed twice.
    const LabRival short4{yoga, 3, 3, 5, 4}, five{yoga, 3, 3, 5, 5}, already{sauna, 1, 1, 9, 9};
    EXPECT_FALSE(LabFollowUp::leavingOut(short4, s, labProposalDay(11), QStringLiteral("now")));

    const auto f = LabFollowUp::leavingOut(five, s, labProposalDay(11), QStringLiteral("now"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id.size(), 36);
    EXPECT_EQ(f->name, QStringLiteral("Magnesium and HRV, without Yoga")); // label kept as stored
    EXPECT_EQ(f->exclude, (std::vector<LabChange>{sauna, yoga}));          // own change dropped
    EXPECT_EQ(f->excludeDates, QStringList{labProposalDay(3)});
    EXPECT_EQ(f->mode, LabExperiment::Mode::lookBack);
    EXPECT_EQ(f->start, labProposalDay(11)); // a fresh source starts at its switch day
    EXPECT_EQ(f->gapDays, 0);
    EXPECT_EQ(f->status, LabExperiment::Status::running);
    // The source is still running, so its follow-up runs on too and has no end time.
    EXPECT_FALSE(f->endedAt);
    EXPECT_EQ(f->basedOn, QStringLiteral("S"));
    EXPECT_EQ(LabFollowUp::leavingOut(already, s, labProposalDay(11), QStringLiteral("now"))->exclude,
              (std::vector<LabChange>{sauna}));

    s.mode = LabExperiment::Mode::lookBack;
    const auto back = LabFollowUp::leavingOut(five, s, labProposalDay(11), QStringLiteral("now"));
    // The start of a look-back test is already the first day with the change, so day 1 is kept and
    // the switch day passed in is not used.
    EXPECT_EQ(back->start, labProposalDay(1));
    // The source's status is still running at this point, yet the look-back follow-up comes out
    // ended and carries the time passed in.
    EXPECT_EQ(back->status, LabExperiment::Status::ended);
    EXPECT_EQ(back->endedAt, QStringLiteral("now"));
}

// Dates count toward a follow-up when they match a counted day of the result, and each side must
// keep at least five counted days.
TEST(LabFollowUp, LeavingOutDates) {
    LabExperiment s = proposal("S", LabExperiment::Status::ended, "t");
    // Out of order on purpose: the stored dates must keep their order in the follow-up, ahead of
    // the new ones.
    s.excludeDates = {labProposalDay(30), labProposalDay(4)};
    const LabResult r = result(LabVerdict::clear);
    const QString label = QStringLiteral("Travel days");
    // To-come and unknown dates are no hit.
    EXPECT_FALSE(LabFollowUp::leavingOut({labProposalDay(21), labProposalDay(40)}, label, s, r, QStringLiteral("now")));
    // Five left on each side.
    const auto f = LabFollowUp::leavingOut({labProposalDay(20), labProposalDay(4), labProposalDay(2), labProposalDay(3), labProposalDay(1), labProposalDay(5), labProposalDay(40)}, label,
                                           s, r, QStringLiteral("now"));
    ASSERT_TRUE(f);
    // The label is lowercased inside the name here, unlike the label of a rival, which stays as
    // stored.
    EXPECT_EQ(f->name, QStringLiteral("Magnesium and HRV, without travel days"));
    // Of the seven dates asked for, 4 is already stored and 40 is not in the result, so 1, 2, 3, 5
    // and 20 are added in date order. That leaves days 6 to 10 on the without side, exactly five,
    // and 11 to 19 on the with side.
    EXPECT_EQ(f->excludeDates, (QStringList{labProposalDay(30), labProposalDay(4), labProposalDay(1), labProposalDay(2), labProposalDay(3), labProposalDay(5), labProposalDay(20)}));
    EXPECT_EQ(f->start, labProposalDay(11));
    EXPECT_EQ(f->status, LabExperiment::Status::ended);
    // One more without day than before: 1 to 6 leave four days there, so there is no follow-up
    // even though the with side is untouched.
    EXPECT_FALSE(LabFollowUp::leavingOut({labProposalDay(1), labProposalDay(2), labProposalDay(3), labProposalDay(4), labProposalDay(5), labProposalDay(6)}, label, s, r,
                                         QStringLiteral("now")));
}

// The rows take the rules away one at a time, so each reason shows which rule was reached.
TEST(LabProposalMaker, EachRuleInOrder) {
    // The day counts set the order for the split rule. Magnesium is even at 30 against 30, "Late"
    // is 4 apart at 28 against 32, and sauna is 20 apart at 20 against 40. Yoga has 4 days, too
    // few for its pattern to be proposed.
    LabCatalog catalog;
    catalog.metrics = {metric(LabMetric::deep, 50), metric(LabMetric::hrv, 40), metric(LabMetric::steps, 60)};
    catalog.stack = {choice(mg, 30)};
    catalog.tags = {choice(sauna, 20),
                    choice({LabChange::Kind::tag, QStringLiteral("late"), QStringLiteral("Late")}, 28)};
    catalog.sessions = {choice(yoga, 4)};
    const PhoneLibrary patterns{
        {QStringLiteral("@health/correlations_v1"),
         QStringLiteral(
             R"({"patterns":[{"eventType":"yoga","metric":"hrv"},{"eventType":"sauna","metric":"rem"},)"
             R"({"eventType":"sauna","metric":"steps"}]})")}};

    const LabRival rival{yoga, 2, 7, 8, 5};
    LabExperiment ended = proposal("E", LabExperiment::Status::ended, "2026-02-01");
    // Has the earlier update date but comes first in the lists below, so the order of the list
    // does not decide which test is the latest.
    LabExperiment older = proposal("O", LabExperiment::Status::ended, "2026-01-01");
    older.metric = LabMetric::deep;
    // Based on E and without yoga, which makes it the follow-up that the rival rule would propose.
    // While it exists, that rule is passed over.
    LabExperiment followed = proposal("F", LabExperiment::Status::running, "2026-03-01");
    followed.basedOn = QStringLiteral("E");
    followed.exclude = {yoga};
    // The same follow-up marked as deleted. It no longer counts, so the first row still proposes
    // to leave yoga out.
    LabExperiment deletedFollowUp = followed;
    deletedFollowUp.deleted = true;
    // Tests the very pair that the saved pattern suggests, sauna and steps. As it is deleted, it
    // does not stand in the way of that proposal.
    LabExperiment deletedPattern = proposal("X", LabExperiment::Status::running, "x");
    deletedPattern.change = sauna;
    deletedPattern.metric = LabMetric::steps;
    deletedPattern.deleted = true;

    struct Case {
        const char* name;
        std::vector<LabExperiment> tests;
        std::map<QString, LabResult> results;
        PhoneLibrary library;
        std::optional<QString> reason;
    };
    // Rows 0 and 2 are used again by position after the loop. In the fourth row magnesium has
    // already been tested, so the split falls to "Late"; in the last row there are no tests and
    // magnesium wins. That last row also shows that a pattern entry of the wrong shape is passed
    // over rather than stopping the search.
    const std::vector<Case> cases{
        {"rival of the latest ended test",
         {older, ended, deletedFollowUp},
         {{QStringLiteral("E"), result(LabVerdict::clear, {rival})},
          {QStringLiteral("O"), result(LabVerdict::none)}},
         patterns,
         QStringLiteral("Same test, without Yoga")},
        {"rival already left out: a repeat",
         {older, ended, followed},
         {{QStringLiteral("E"), result(LabVerdict::clear, {rival})},
          {QStringLiteral("O"), result(LabVerdict::none)}},
         patterns,
         QStringLiteral("Try it again: one more try shows whether it points the same way.")},
        {"no link to repeat: the pattern",
         {older, ended, deletedPattern},
         {{QStringLiteral("E"), result(LabVerdict::none)}, {QStringLiteral("O"), result(LabVerdict::none)}},
         patterns,
         QStringLiteral("Your iPhone already saved this pattern.")},
        {"no pattern entry: the split",
         {older, ended},
         {{QStringLiteral("E"), result(LabVerdict::none)}, {QStringLiteral("O"), result(LabVerdict::none)}},
         {},
         QStringLiteral("28 days with it and 32 without, in the last 60.")},
        {"malformed pattern entry: the split, magnesium untested",
         {},
         {},
         {{QStringLiteral("@health/correlations_v1"), QStringLiteral("{\"patterns\":[1]}")}},
         QStringLiteral("30 days with it and 30 without, in the last 60.")},
    };
    for (const Case& c : cases) {
        const auto p = LabProposalMaker::make(
            c.tests, [&](const LabExperiment& t) { return c.results.at(t.id); }, catalog, c.library, labProposalDay(60));
        // Ends the test on a mismatch, since the reason is read from both optionals just below.
        ASSERT_EQ(p.has_value(), c.reason.has_value()) << c.name;
        if (p) {
            EXPECT_EQ(p->reason, *c.reason) << c.name;
        }
    }

    // The proposals in full.
    auto first = LabProposalMaker::make(
        cases[0].tests, [&](const LabExperiment& t) { return cases[0].results.at(t.id); }, catalog, patterns,
        labProposalDay(60));
    // Compares the whole proposal. The start is day 11, the switch day of E's result, and not day
    // 1, where E itself began.
    EXPECT_EQ(*first, LabProposal::make(mg, LabMetric::hrv, QStringLiteral("Same test, without Yoga"),
                                        LabExperiment::Mode::lookBack, labProposalDay(11), {yoga}, QStringLiteral("E")));
    // The change loses its capital inside the sentence, while HRV keeps its capitals as an
    // abbreviation.
    EXPECT_EQ(first->sentence, QStringLiteral("Does magnesium go with a different HRV?"));
    // The reason is part of the id, so the same change and metric proposed for another reason gets
    // a different id.
    EXPECT_EQ(first->id(), QStringLiteral("stack:mg:hrv:Same test, without Yoga"));
    auto pattern = LabProposalMaker::make(
        cases[2].tests, [&](const LabExperiment& t) { return cases[2].results.at(t.id); }, catalog, patterns,
        labProposalDay(60));
    // yoga has 4 days; "rem" is not mapped; sauna and steps qualify.
    EXPECT_EQ(pattern->change, sauna);
    EXPECT_EQ(pattern->metric, LabMetric::steps);
    // Taken from the first day of the sauna entry in the catalog, which `choice` sets to day 1 by
    // default.
    EXPECT_EQ(pattern->since, labProposalDay(1));
    // With no tests the split watches HRV; magnesium (30 against 30) is the most even.
    auto split = LabProposalMaker::make({}, nullptr, catalog, PhoneLibrary{}, labProposalDay(60));
    // A null callback is accepted here, as there are no tests whose results could be asked for.
    EXPECT_EQ(split->change, mg);
    EXPECT_EQ(split->metric, LabMetric::hrv);
    EXPECT_EQ(split->mode, LabExperiment::Mode::lookBack);
    // Tests watching deep most: the split watches deep; magnesium is taken, so
    // the "Late" tag (28 against 32) is the most even left.
    split = LabProposalMaker::make(
        {older}, [&](const LabExperiment&) { return result(LabVerdict::none); }, catalog, PhoneLibrary{},
        labProposalDay(60));
    EXPECT_EQ(split->metric, LabMetric::deep);
    EXPECT_EQ(split->change.key, QStringLiteral("late"));
    // With no tests, no patterns and an empty catalog no rule can apply, and the answer is an
    // empty optional.
    EXPECT_FALSE(LabProposalMaker::make({}, nullptr, LabCatalog{}, PhoneLibrary{}, labProposalDay(60)));
}
