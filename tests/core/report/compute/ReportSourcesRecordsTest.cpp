
/*
 * Runs hand-written and generated phone libraries through PhoneData::read and ReportSources::make,
 * then compares the compounds, the energy goal and the notes with golden values. Nights, days and
 * the lab log are passed in empty, so the results rest on the library alone. Two helpers reduce
 * the event list to notes and turn those into strings, and a third makes the three comparisons for
 * one library. The tests move from odd JSON through lone surrogates to long generated spans.
 */
#include "../../../../bench/BenchLibrary.h"
#include "lab/LabLog.h"
#include "phone/PhoneData.h"
#include "report/compute/ReportSources.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {


// Joins id and text with a bar in list order, so a comparison notices a changed text or a changed
// order as well as a missing event.
QStringList idsOf(const std::vector<ReportEvent>& events) {
    QStringList out;
    for (const ReportEvent& e : events)
        out << e.id() + u'|' + e.text();
    return out;
}

// Keeps the notes in their relative order, so the order can still be compared after the filter.
std::vector<ReportEvent> notesOf(const std::vector<ReportEvent>& events) {
    std::vector<ReportEvent> out;
    for (const ReportEvent& e : events)
        if (e.kind == u"note") out.push_back(e);
    return out;
}

// The notes, the compounds and the energy goal of the report sources are the
// text path's.
void expectTheTextPaths(test::Golden& golden, const PhoneLibrary& library, const char* name) {
    const PhoneData phone = PhoneData::read(library);
    const ReportSources s = ReportSources::make({}, {}, phone, LabLog());
    // These expectations are non-fatal, so all three comparisons run even when the first fails,
    // and the streamed name tells which library was in use.
    EXPECT_TRUE(golden.check(QStringLiteral("compounds"), s.stackCompound)) << name;
    EXPECT_TRUE(golden.check(QStringLiteral("energy goal"), s.kcalGoal)) << name;
    EXPECT_TRUE(golden.check(QStringLiteral("notes"), idsOf(notesOf(s.events)))) << name;
}

// In the key order case the emoji key begins with the UTF-16 unit D83D, which sorts before FFFF
// although its code point is the higher one, so the case can tell the two orders apart. In the
// unreadable case the notes lack a closing brace, 1e400 is too large for a double and 1e-400 too
// small.
TEST(ReportSourcesRecords, GiveTheTextPathsOnOddTexts) {
    test::Golden golden;
    struct Case {
        const char* name;
        const char* notes;
        const char* items;
        const char* baseline;
    } cases[] = {
        {"missing", nullptr, nullptr, nullptr},
        {"plain",
         R"({"2026-03-06T07:00:00Z":{"tags":["sore throat","late dinner","noise"]},"2026-03-05":{"tags":["a"]}})",
         R"([{"id":"mg","compoundId":"magnesium_citrate"},{"id":"d","compoundId":"vitamin-d3"}])",
         R"({"dailyKcal":2200})"},
        {"wrong types",
         R"({"2026-03-01":{"tags":"a"},"2026-03-02":{"tags":["a",1]},"2026-03-03":{"tags":[]},"2026-03-04":5,)"
         R"("2026-03-05":{"tags":[null]},"x":{"tags":["short key"]},"":{"tags":["empty key"]}})",
         R"([{"id":"a","compoundId":5},{"id":7,"compoundId":"b"},{"id":"","compoundId":"c"},{"id":"d","compoundId":""},)"
         R"({"id":"e"},{"id":"f","compoundId":["g"]}])",
         R"({"dailyKcal":"2200"})"},
        {"duplicates: the last counts",
         R"({"2026-03-01":{"tags":["a"]},"2026-03-01":{"tags":["b"]},"2026-03-02":{"tags":["c"]},"2026-03-02":1,)"
         R"("2026-03-03":{"tags":["d"],"tags":7},"2026-03-04":{"tags":5,"tags":["e","f"]}})",
         R"([{"id":"a","compoundId":"x","compoundId":"y"},{"id":"a","compoundId":"z"},{"id":"b","id":1,"compoundId":"q"}])",
         R"({"dailyKcal":2200,"dailyKcal":true})"},
        {"keys in the object's order",
         R"({"\uffff":{"tags":["last"]},"\ud83d\ude00 night":{"tags":["emoji"]},"2026-03-09":{"tags":["x"]},)"
         R"("2026-03-09T23:00":{"tags":["y"]},"2026-03-09 ":{"tags":["z"]},"\u00e9":{"tags":["\u00e9t\u00e9"]}})",
         R"([{"id":"a","compoundId":"x"},null])", R"({"dailyKcal":-5})"},
        {"not objects", R"(["2026-03-01"])", R"({"id":"a","compoundId":"x"})", R"([{"dailyKcal":2200}])"},
        {"unreadable", R"({"2026-03-01":{"tags":["a"]})", R"([{"id":"a","compoundId":"x","n":1e400}])",
         R"({"dailyKcal":2200,"x":1e-400})"},
        {"a huge goal", nullptr, nullptr, R"({"dailyKcal":1e300})"},
    };
    for (const Case& c : cases) {
        // A fresh library per case keeps the keys of one case out of the next.
        PhoneLibrary library;
        if (c.notes) library[QStringLiteral("@nights/notes_v1")] = QString::fromUtf8(c.notes);
        if (c.items) library[QStringLiteral("@supplements/items_v1")] = QString::fromUtf8(c.items);
        if (c.baseline)
            library[QStringLiteral("@settings/nutritionBaseline")] = QString::fromUtf8(c.baseline);
        expectTheTextPaths(golden, library, c.name);
    }
}

// A lone surrogate escape has no UTF-8 form: the records hold U+FFFD where the
// text path held the lone half, as every record family does.
TEST(ReportSourcesRecords, LoneSurrogatesReadAsReplacementCharacters) {
    // The id ends in a lone high half, while the compound and the start of the tag are lone low
    // halves, so both kinds are tried.
    const PhoneLibrary library{
        {QStringLiteral("@nights/notes_v1"), QStringLiteral(R"({"2026-03-01":{"tags":["\udc00 tag"]}})")},
        {QStringLiteral("@supplements/items_v1"),
         QStringLiteral(R"([{"id":"a\ud800","compoundId":"\udfff"}])")}};
    const ReportSources s = ReportSources::make({}, {}, PhoneData::read(library), LabLog());
    EXPECT_EQ(s.stackCompound,
              (std::map<QString, QString>{{QStringLiteral("a\uFFFD"), QStringLiteral("\uFFFD")}}));
    const auto notes = notesOf(s.events);
    // A wrong count must end the test here, because the next line indexes the first note.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].label, QStringLiteral("\uFFFD tag"));
}

TEST(ReportSourcesRecords, AGeneratedQuarterGivesTheTextPaths) {
    test::Golden golden;
    const PhoneLibrary library = bench::realisticLibrary(90);
    expectTheTextPaths(golden, library, "90 days");
    const ReportSources s = ReportSources::make({}, {}, PhoneData::read(library), LabLog());
    // Fixed expectations beside the golden ones show that the generated library really yields
    // compounds, a goal, notes and meals, so agreement on empty results would not pass.
    EXPECT_EQ(s.stackCompound.size(), 2u);
    EXPECT_EQ(s.kcalGoal, 2200);
    EXPECT_FALSE(notesOf(s.events).empty());
    EXPECT_FALSE(s.mealMinutes.empty()); // one key per logged meal, named by its instant
}

TEST(ReportSourcesRecords, SlowThreeGeneratedYearsGiveTheirDigest) {
    test::Golden golden;
    // This makes 1096 days, three years with one leap day.
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    const ReportSources s = ReportSources::make({}, {}, PhoneData::read(library), LabLog());
    EXPECT_TRUE(golden.check(QStringLiteral("compounds"), s.stackCompound));
    EXPECT_EQ(s.kcalGoal, 2200);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("notes"), idsOf(notesOf(s.events))));
}

} // namespace
} // namespace vitrel
