/*
 * Checks how a test's notes are summed up, sent to a language model and read back. One fixture
 * gives a 21-day result with lost, gap and future days, and another gives notes that fall on
 * different kinds of those days. Coverage counts the noted days on each side, the payload lists
 * the ticked notes with the role of their day, and parsing keeps from the reply only what ticked
 * notes on counted days support. The expected values depend on the exact days in both fixtures, so
 * a change there shifts several tests.
 */
#include "lab/LabContext.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

QString day(int d) {
    return QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
}

// Ten without-days (1-10), a gap day (11), ten with-days (12-21); day 5 and
// day 15 not counted, day 21 still to come.
LabResult result() {
    LabResult r;
    for (int d = 1; d <= 21; ++d) {
        // The gap is tested before the with side, since day 11 would otherwise fall through to it.
        const LabPart part = d <= 10 ? LabPart::without : d == 11 ? LabPart::gap : LabPart::with;
        r.days.push_back({day(d), part, d == 11 ? LabDayState::gap() : LabDayState::counted(), 50.0});
    }
    // The index is the day minus one. These three changes leave 9 counted without-days and 8
    // counted with-days, the totals the coverage test expects.
    r.days[4].state = LabDayState::notCounted(QStringLiteral("Travel"));
    r.days[14].state = LabDayState::notCounted(QStringLiteral("Ill"));
    r.days[20].state = LabDayState::toCome();
    return r;
}

// Ids follow the position in the list, so two notes on one day stay separate notes.
LabExperiment withNotes(const std::vector<int>& days) {
    LabExperiment t;
    int n = 0;
    for (int d : days) {
        ++n;
        t.notes.push_back({QStringLiteral("n%1").arg(n), day(d), QStringLiteral("note %1").arg(d)});
    }
    return t;
}

// The notes are out of day order, and b stands before a on the same day, so a sorted payload can't
// come from list order. Note b holds a line break that the payload must flatten. Day 15 is not
// counted, day 30 lies outside the test, and f is the note the tests leave unticked.
LabExperiment noted() {
    LabExperiment t;
    t.notes = {{"b", day(14), QStringLiteral("Late dinner at Caf\u00E9 Rosa\nthen bed")},
               {"a", day(14), QStringLiteral("Work deadline")},
               {"c", day(3), QStringLiteral("Late dinner again")},
               {"d", day(15), QStringLiteral("Late dinner, ill")},
               {"e", day(30), QStringLiteral("Late dinner after the test")},
               {"f", day(12), QStringLiteral("Quiet day")}};
    return t;
}

} // namespace

// The length and the closing words pin the prompt text, so an edit to it shows up here. The empty
// answer the prompt asks for is one that parsing turns into no proposal.
TEST(LabContext, Texts) {
    EXPECT_EQ(LabContext::system.size(), 613);
    EXPECT_TRUE(LabContext::system.endsWith(
        QStringLiteral("If no context shows up, return {\"label\":\"\",\"dates\":[]}.")));
    EXPECT_EQ(LabContext::promptVersion, QStringLiteral("lab-context-1"));
    EXPECT_EQ(LabContext::consentKey, QStringLiteral("lab-notes"));
}

// Days are counted, not notes: day 12 has two notes and adds one. Days 2 and 3 make up the without
// side.
TEST(LabContext, CoverageCountsNotedCountedDays) {
    // Two notes on day 12, one on the uncounted day 15 and the gap day 11.
    const auto c = LabContext::coverage(withNotes({12, 12, 15, 11, 2, 3}), result());
    EXPECT_EQ(c, (LabContext::Coverage{1, 8, 2, 9}));
    EXPECT_EQ(c.line(), QStringLiteral("Notes on 1 of 8 with-days and 2 of 9 without-days."));
}

// The numbers are noted and counted with-days, then noted and counted without-days. A warning
// needs a clear gap in the counts and a smaller share that, doubled, is at most the larger: for 6
// and 2 of 10, twice 0.2 is 0.4, below 0.6. With no counted days on a side there is no share to
// compare.
TEST(LabContext, CoverageWarning) {
    const QString with = QStringLiteral(
        "Most notes are on the with side. Notes written after the fact can tell a neat story.");
    const QString without = QStringLiteral(
        "Most notes are on the without side. Notes written after the fact can tell a neat story.");
    struct Case {
        LabContext::Coverage coverage;
        std::optional<QString> warning;
    };
    const std::vector<Case> cases{
        {{6, 10, 2, 10}, with},         {{5, 10, 3, 10}, std::nullopt}, // counts differ by only 2
        {{3, 10, 0, 10}, with},                                 // twice a zero share is never above the other
        {{0, 10, 4, 10}, without},      {{6, 10, 3, 10}, with}, // twice 0.3 is 0.6: at most, so a warning
        {{6, 10, 4, 10}, std::nullopt},                         // twice 0.4 is above 0.6
        {{6, 0, 0, 0}, std::nullopt},                           // a side without counted days
        {{6, 10, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.coverage.warning(), c.warning) << c.coverage.line().toStdString();
}

TEST(LabContext, PayloadListsTickedNotesInDayOrder) {
    const QSet<QString> ticked{"a", "b", "c", "d", "e"};
    // Labels are looked up by the date of the note, so both notes of day 14 carry the same list.
    // The line break in the second label must become a space, as each note takes one line.
    auto labels = [](const QString& key) {
        return key == day(14) ? QStringList{"Magnesium", "Late\nmeal"} : QStringList{};
    };
    // Notes are ordered by date and then by id, which puts a before b. Days that are not counted
    // or lie outside the test are still listed, but marked as such.
    const QString payload =
        LabContext::payload(noted(), result(), QStringLiteral("LAB RESULT\n[x] X: 1"), ticked, labels);
    EXPECT_EQ(payload,
              QStringLiteral(
                  "LAB RESULT\n[x] X: 1\n\nNotes\n"
                  "2026-03-03 \u00B7 without-day \u00B7 \"Late dinner again\"\n"
                  "2026-03-14 \u00B7 with-day \u00B7 \"Work deadline\" \u00B7 logged: Magnesium, Late meal\n"
                  "2026-03-14 \u00B7 with-day \u00B7 \"Late dinner at Caf\u00E9 Rosa then bed\" \u00B7 "
                  "logged: Magnesium, Late meal\n"
                  "2026-03-15 \u00B7 not counted \u00B7 \"Late dinner, ill\"\n"
                  "2026-03-30 \u00B7 outside the test \u00B7 \"Late dinner after the test\""));
    // With nothing ticked the heading stays and no note text is sent.
    EXPECT_EQ(LabContext::payload(noted(), result(), QStringLiteral("R"), {}, labels),
              QStringLiteral("R\n\nNotes"));
}

TEST(LabContext, ParseKeepsWhatTheTickedNotesBearOut) {
    const QSet<QString> ticked{"a", "b", "c", "d", "e"};
    // Day 15 is not counted, day 30 is outside the test, the note of day 12 is not ticked and day
    // 7 has no note, so all four dates go. Day 3 stays but loses "pizza", which its note does not
    // contain. The fragment for day 14 matches despite its case and keeps the spelling of the
    // reply. The dates come back in day order, and the suggested test, which contains a number, is
    // dropped.
    const QString reply = QStringLiteral(
        "Sure! Here it is:\n```json\n{\"label\":\" Late dinners \",\"dates\":["
        "{\"date\":\"2026-03-14 \",\"fragment\":\"late DINNER at caf\u00E9\"},"
        "{\"date\":\"2026-03-03\",\"fragment\":\"pizza\"},"
        "{\"date\":\"2026-03-14\",\"fragment\":\"Work deadline\"},"
        "{\"date\":\"2026-03-15\",\"fragment\":\"ill\"},"
        "{\"date\":\"2026-03-30\"},"
        "{\"date\":\"2026-03-12\",\"fragment\":\"Quiet\"},"
        "{\"date\":\"2026-03-07\"}],"
        "\"unclear\":\"Whether the meals were heavy\",\"test\":\"Leave out 2 late dinners\"}\n```");
    const auto p = LabContext::parse(reply, noted(), result(), ticked);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (LabContextProposal{
                      QStringLiteral("Late dinners"),
                      {{day(3), std::nullopt}, {day(14), QStringLiteral("late DINNER at caf\u00E9")}},
                      QStringLiteral("Whether the meals were heavy"),
                      std::nullopt}));
}

// A bad label or a malformed date entry rejects the whole reply, even when day 14 in it is usable.
// The last check sends a good reply with no ticked notes: a date needs a ticked note behind it.
TEST(LabContext, ParseGivesNothing) {
    const QSet<QString> ticked{"a", "b", "c", "d", "e"};
    const std::vector<std::pair<const char*, QString>> cases{
        {"no braces", QStringLiteral("Late dinners on 14 March")},
        {"braces the wrong way", QStringLiteral("} {")},
        {"not JSON", QStringLiteral("{label: late}")},
        {"an array", QStringLiteral("[{\"label\":\"x\"}]")},
        {"an empty label", QStringLiteral("{\"label\":\" \",\"dates\":[{\"date\":\"2026-03-14\"}]}")},
        {"a label with a number",
         QStringLiteral("{\"label\":\"2 dinners\",\"dates\":[{\"date\":\"2026-03-14\"}]}")},
        {"a label that is no text", QStringLiteral("{\"label\":7,\"dates\":[{\"date\":\"2026-03-14\"}]}")},
        {"no usable date",
         QStringLiteral("{\"label\":\"Late\",\"dates\":[{\"date\":\"2026-03-15\"},{\"date\":\"2026-03-30\"},"
                        "{\"date\":\"2026-03-12\"}]}")},
        {"a date that is not an object",
         QStringLiteral("{\"label\":\"Late\",\"dates\":[{\"date\":\"2026-03-14\"},1]}")},
        {"the model's empty answer", QStringLiteral("{\"label\":\"\",\"dates\":[]}")},
    };
    for (const auto& [name, reply] : cases)
        EXPECT_FALSE(LabContext::parse(reply, noted(), result(), ticked)) << name;
    EXPECT_FALSE(LabContext::parse(
        QStringLiteral("{\"label\":\"Late\",\"dates\":[{\"date\":\"2026-03-14\"}]}"), noted(), result(), {}));
}

// The first entry wins even though its fragment is not in the note and the second one's is; the
// date is kept without a fragment. An empty or non-text optional field becomes none and does not
// reject the reply, unlike a label of the wrong type.
TEST(LabContext, ParseKeepsTheFirstEntryOfADate) {
    const QString reply =
        QStringLiteral("{\"label\":\"Work\",\"dates\":[{\"date\":\"2026-03-14\",\"fragment\":\"nope\"},"
                       "{\"date\":\"2026-03-14\",\"fragment\":\"deadline\"}],\"unclear\":\"\",\"test\":5}");
    const auto p = LabContext::parse(reply, noted(), result(), {"a"});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->dates, (std::vector<LabContextDate>{{day(14), std::nullopt}}));
    EXPECT_FALSE(p->unclear);
    EXPECT_FALSE(p->test);
}
