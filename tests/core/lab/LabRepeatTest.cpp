/*
 * Checks how repeated tries of one question are gathered, compared and put into words.
 * LabRepeat::group takes one experiment and the whole list, gets results and devices through
 * callbacks, and returns the tries, their pairs and a decision. The decision rules are then run
 * alone through decide() with handmade tries and pairs, because their order matters. The last test
 * covers the smaller questions of what heads a chain, what makes two questions the same and when
 * another try is wanted. The helpers build experiments that ask the same question, so a test
 * changes a field to set one apart.
 */
#include "lab/LabRepeat.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <map>

using namespace vitrel;
using LabRepeat::Label;

namespace {

QString labRepeatDay(int d) {
    return QDate(2026, 1, 1).addDays(d - 1).toString(Qt::ISODate);
}

// Change, metric and status are the same for all of them, so two such experiments count as tries
// of one question. Setting basedOn makes one a follow-up of another instead of a separate try.
LabExperiment repeated(const char* id, std::optional<QString> basedOn = std::nullopt) {
    LabExperiment t;
    t.id = QString::fromLatin1(id);
    t.name = QStringLiteral("Try ") + t.id;
    t.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
    t.metric = LabMetric::hrv;
    t.status = LabExperiment::Status::ended;
    t.basedOn = std::move(basedOn);
    return t;
}

// Counted days first..last, with the given verdict and direction.
LabResult repeatResult(int first, int last, LabVerdict v, double with = 50, bool mixed = false) {
    LabResult r;
    for (int d = first; d <= last; ++d)
        r.days.push_back({labRepeatDay(d), d % 2 ? LabPart::without : LabPart::with, LabDayState::counted(), 1.0});
    // The extra day is not counted but still moves lastDay to last + 1. Shared days and the gap
    // between tries therefore come out of different ranges, and a mix-up of the two shows.
    r.days.push_back({labRepeatDay(last + 1), LabPart::with, LabDayState::notCounted(QStringLiteral("x")), {}});
    r.firstDay = labRepeatDay(first);
    r.lastDay = labRepeatDay(last + 1);
    // The median without is fixed at 45, so the default 50 points higher, 40 points lower and 45
    // points nowhere.
    r.primary = {LabMetric::hrv, 10, 10,    45.0,
                 with,           v,  mixed, v == LabVerdict::tooFew ? std::nullopt : std::optional(0.5)};
    r.isComplete = true;
    return r;
}

LabRepeat::Try tryOf(const char* id, LabVerdict v, double with = 50, bool mixed = false) {
    // Counted days stay empty, since decide() is given the overlap separately as pairs.
    LabRepeat::Try t;
    t.id = QString::fromLatin1(id);
    t.metric = {LabMetric::hrv, 10, 10, 45.0, with, v, mixed, std::nullopt};
    return t;
}

} // namespace

TEST(LabRepeat, ChainOfThreeTriesWithAnOverlap) {
    // Three tries of one question (the third a threshold-free re-run of the
    // first), a follow-up of the first, a deleted try and one of another question.
    std::vector<LabExperiment> all{repeated("C"), repeated("A"), repeated("B"), repeated("A2", QStringLiteral("A")),
                                   repeated("D"), repeated("E")};
    all[4].deleted = true;
    all[5].metric = LabMetric::deep;
    all[1].change.label = QStringLiteral("Mg"); // labels are no part of the question
    // D and E have no entry on purpose: asking for either would make at() throw, so the test also
    // shows that the deleted try and the other question are never evaluated.
    std::map<QString, LabResult> results{
        {QStringLiteral("A"), repeatResult(1, 20, LabVerdict::clear)},
        {QStringLiteral("B"), repeatResult(30, 49, LabVerdict::small)},
        {QStringLiteral("C"), repeatResult(45, 64, LabVerdict::moderate)}, // shares 45..49 with B: 5 of 20
        {QStringLiteral("A2"), repeatResult(1, 20, LabVerdict::none)}};
    int calls = 0;
    // Starts from the follow-up A2, so the group has to be found through its chain head A.
    const auto g = LabRepeat::group(
        all[3], all,
        [&](const LabExperiment& t) {
            ++calls;
            return results.at(t.id);
        },
        [](const LabExperiment& t, const LabResult&) {
            return std::optional(t.id + QStringLiteral(" watch"));
        });
    ASSERT_TRUE(g);
    EXPECT_EQ(calls, 3); // once per try, never for the follow-up
    ASSERT_EQ(g->tries.size(), 3u);
    // The list holds C, A, B; the tries come back in order of their days.
    EXPECT_EQ(g->tries[0].id, QStringLiteral("A"));
    EXPECT_EQ(g->tries[0].versions, QStringList{QStringLiteral("A2")});
    EXPECT_EQ(g->tries[0].counted.size(), 20);
    EXPECT_EQ(g->tries[0].device, QStringLiteral("A watch"));
    EXPECT_EQ(g->tries[1].id, QStringLiteral("B"));
    EXPECT_EQ(g->tries[2].id, QStringLiteral("C"));
    ASSERT_EQ(g->pairs.size(), 3u);
    EXPECT_EQ(g->pairs[0], (LabRepeat::Pair{QStringLiteral("A"), QStringLiteral("B"), 0, 20, 8})); // 22..29
    // A ends on day 21 with its uncounted day and C starts on day 45, which leaves days 22 to 44,
    // 23 in all.
    EXPECT_EQ(g->pairs[1], (LabRepeat::Pair{QStringLiteral("A"), QStringLiteral("C"), 0, 20, 23}));
    EXPECT_EQ(g->pairs[2], (LabRepeat::Pair{QStringLiteral("B"), QStringLiteral("C"), 5, 20, 0}));
    EXPECT_EQ(g->label, Label::pointedSameWay); // 25% shared is still separate
    EXPECT_EQ(g->line, QStringLiteral("Pointed the same way in 3 of 3 tries."));

    // Six shared days of twenty reach the limit.
    results[QStringLiteral("C")] = repeatResult(44, 63, LabVerdict::moderate);
    // C now counts days 44 to 63 and shares 44 to 49 with B: 6 of 20 is 30%. One such pair decides
    // for the whole group, and the line speaks of that pair although there are three tries.
    const auto overlapping = LabRepeat::group(
        all[0], all, [&](const LabExperiment& t) { return results.at(t.id); },
        [](const LabExperiment&, const LabResult&) { return std::nullopt; });
    ASSERT_TRUE(overlapping);
    EXPECT_EQ(overlapping->label, Label::tooMuchOverlap);
    EXPECT_EQ(overlapping->line,
              QStringLiteral("These two tries share 6 of 20 days, so they are not separate looks."));

    // Alone, another question has no group.
    EXPECT_FALSE(LabRepeat::group(
        all[5], all, [&](const LabExperiment&) { return results.at(QStringLiteral("A")); },
        [](const LabExperiment&, const LabResult&) { return std::nullopt; }));
}

TEST(LabRepeat, DecisionRulesInOrder) {
    using V = LabVerdict;
    struct Case {
        std::vector<LabRepeat::Try> tries;
        std::vector<LabRepeat::Pair> pairs;
        Label label;
        const char* line;
    };
    // 3 of 10 is 30%, enough to be too much overlap, while the 2 of 10 below is not.
    const LabRepeat::Pair touching{QStringLiteral("a"), QStringLiteral("b"), 3, 10, 0};
    const LabRepeat::Pair apart{QStringLiteral("a"), QStringLiteral("b"), 2, 10, 0};
    // A try without counted days gives 0 of 0, which must not be read as overlap.
    const LabRepeat::Pair emptyTry{QStringLiteral("a"), QStringLiteral("b"), 0, 0, 0};
    // The order of the rules shows where a row fits more than one. The first has a tooFew try, yet
    // overlap wins. The third has a try with no link, yet opposite directions win over not
    // repeating. In the fourth the medians point opposite ways, but with a verdict of none they do
    // not count as directions. In the fifth both tries point higher, and the mixed halves of one
    // still decide.
    const Case cases[] = {
        {{tryOf("a", V::clear), tryOf("b", V::tooFew)},
         {touching},
         Label::tooMuchOverlap,
         "These two tries share 3 of 10 days, so they are not separate looks."},
        {{tryOf("a", V::tooFew), tryOf("b", V::tooFew)},
         {apart},
         Label::notYet,
         "0 of 2 tries have enough days to compare."},
        {{tryOf("a", V::small), tryOf("b", V::clear, 40), tryOf("c", V::none)},
         {emptyTry},
         Label::mixedAcrossTries,
         "Mixed across tries: 1 pointed higher and 1 lower."},
        {{tryOf("a", V::none), tryOf("b", V::none, 40)},
         {},
         Label::noLinkInAny,
         "No clear link in any of 2 tries."},
        {{tryOf("a", V::small, 50, true), tryOf("b", V::clear)},
         {},
         Label::mixedAcrossTries,
         "Mixed across tries: the two halves of a try pointed different ways."},
        {{tryOf("a", V::small), tryOf("b", V::clear), tryOf("c", V::none)},
         {},
         Label::didNotRepeat,
         "Did not repeat: 1 of 3 tries showed no clear link."},
        {{tryOf("a", V::small), tryOf("b", V::moderate)},
         {apart},
         Label::pointedSameWay,
         "Pointed the same way in 2 of 2 tries."},
        // Equal medians point nowhere, whatever the verdict.
        {{tryOf("a", V::clear, 45), tryOf("b", V::clear, 45)},
         {},
         Label::noLinkInAny,
         "No clear link in any of 2 tries."},
    };
    for (const Case& c : cases) {
        const LabRepeat::Decision d = LabRepeat::decide(c.tries, c.pairs);
        EXPECT_EQ(d.label, c.label) << c.line;
        EXPECT_EQ(d.line, QString::fromUtf8(c.line));
    }
    EXPECT_EQ(LabRepeat::label(u"notYet"), Label::notYet);
    // Names are matched with their exact case, and an unknown one gives no label rather than a
    // default.
    EXPECT_EQ(LabRepeat::label(u"NotYet"), std::nullopt);
    EXPECT_EQ(LabRepeat::title(Label::tooMuchOverlap), QStringLiteral("Too much day overlap"));
}

TEST(LabRepeat, RootsQuestionsAndAnotherTry) {
    // A loop: neither labRepeatTest is a chain head.
    const std::vector<LabExperiment> loop{repeated("X", QStringLiteral("Y")), repeated("Y", QStringLiteral("X"))};
    // Following basedOn from X reaches Y and would then return to X; the walk has to stop there
    // instead of running forever.
    EXPECT_EQ(LabRepeat::root(loop[0], loop).id, QStringLiteral("Y"));
    // When the experiment it was based on is not in the list, the follow-up is its own root.
    EXPECT_EQ(LabRepeat::root(repeated("Z", QStringLiteral("gone")), loop).id, QStringLiteral("Z"));

    LabExperiment a = repeated("a"), b = repeated("b");
    a.change = LabChange::measure(LabMetric::steps, true, 8000);
    // A threshold 500 steps away is still the same question and one 1500 away is not. Turning the
    // flag around makes a different question even at the same 8000.
    b.change = LabChange::measure(LabMetric::steps, true, 8500);
    EXPECT_TRUE(LabRepeat::sameQuestion(a, b));
    b.change = LabChange::measure(LabMetric::steps, true, 9500);
    EXPECT_FALSE(LabRepeat::sameQuestion(a, b));
    b.change = LabChange::measure(LabMetric::steps, false, 8000);
    EXPECT_FALSE(LabRepeat::sameQuestion(a, b));
    b = repeated("b");
    a = repeated("a");
    // Exclusions belong to the question, so one on a single side sets the two apart. As with the
    // change itself, their labels are not compared.
    b.exclude = {{LabChange::Kind::tag, QStringLiteral("t"), QStringLiteral("T")}};
    EXPECT_FALSE(LabRepeat::sameQuestion(a, b));
    a.exclude = {{LabChange::Kind::tag, QStringLiteral("t"), QStringLiteral("Other label")}};
    EXPECT_TRUE(LabRepeat::sameQuestion(a, b));

    const LabResult clear = repeatResult(1, 20, LabVerdict::clear);
    const LabExperiment x = repeated("x");
    // A follow-up of x looks at the same try again, so it does not count as the other try.
    EXPECT_TRUE(LabRepeat::wantsAnotherTry(x, {x, repeated("f", QStringLiteral("x"))}, clear));
    LabExperiment draft = repeated("d");
    draft.status = LabExperiment::Status::draft;
    // A draft of the same question is enough: the next try is already planned.
    EXPECT_FALSE(LabRepeat::wantsAnotherTry(x, {x, draft}, clear));
    EXPECT_FALSE(LabRepeat::wantsAnotherTry(x, {x}, repeatResult(1, 20, LabVerdict::none)));
    LabExperiment running = repeated("r");
    running.status = LabExperiment::Status::running;
    // The result is clear and complete, so it is the running status that holds this back.
    EXPECT_FALSE(LabRepeat::wantsAnotherTry(running, {}, clear));
    running.mode = LabExperiment::Mode::lookBack; // a complete look-back counts as finished
    EXPECT_TRUE(LabRepeat::wantsAnotherTry(running, {}, clear));
}
