/*
 * Checks questionData, which gathers the stored phone texts that a question calls for and joins
 * them into one string. What goes in depends on the words of the question, the field groups, the
 * number of nights, a dated span and whether prose is wanted. Every case goes through data(),
 * which reads the library and fixes the current time. Nearly all compare the full string, so the
 * order of the parts and the key lines above the values are fixed too.
 */
#include "advisor/CompanionLibrary.h"

#include "AdvisorTestSupport.h"
#include "support/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::CompanionLibrary;
using G = FieldGroup;

namespace {

const QDateTime kQuestionDataNow(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc());

// The defaults ask for no group, 7 nights, no prose and no span, so a call with two arguments
// tests what the words alone bring in.
QString data(const QString& question, const PhoneLibrary& lib, std::vector<FieldGroup> groups = {},
             qint64 nights = 7, bool prose = false, std::optional<DaySpan> span = std::nullopt) {
    return questionData(question, groups, nights, PhoneData::read(lib), prose, span, kQuestionDataNow);
}

} // namespace

TEST(QuestionData, TopicsByWholeWord) {
    const PhoneLibrary lib{{"@macAdvisor/allergies", "ALLERGIES (user-reported):\n  Birch pollen"},
                           {"@macAdvisor/medications", "MEDICATIONS:\n  Ibuprofen"},
                           {"@longevitySignals/snapshot.v1", "{\"a\":1}"},
                           {"@longevitySignals/history.v1", "{}"},
                           {"@nutrition/mealIndex", "[\"m\"]"},
                           {"@stress/v1", "[1]"}};
    // The storage key is printed as a line above its value. Medications in the next case come
    // without that line.
    EXPECT_EQ(data("allergies this spring", lib),
              "@macAdvisor/allergies\nALLERGIES (user-reported):\n  Birch pollen");
    EXPECT_EQ(data("Did my pills help?", lib), "MEDICATIONS:\n  Ibuprofen");
    EXPECT_EQ(data("Show my reports", lib), "@longevitySignals/snapshot.v1\n{\"a\":1}");
    // The word late contains ate, which does bring in the meals in the next case, so the match has
    // to be by whole word.
    EXPECT_EQ(data("late dinner", lib), "");
    EXPECT_EQ(data("what I ate", lib), "@nutrition/mealIndex\n[\"m\"]");
    // Stress comes first although its key sorts after the allergies.
    EXPECT_EQ(data("stress and allergic", lib),
              "@stress/v1\n[1]\n@macAdvisor/allergies\nALLERGIES (user-reported):\n  Birch pollen");
}

TEST(QuestionData, LatestTwelveMealsSmallestFirst) {
    PhoneLibrary lib;
    // The two-digit numbers make the order of the keys the order of the meals, so 10 does not sort
    // before 2.
    for (int i = 1; i <= 14; ++i)
        lib[QString::asprintf("@nutrition/meal/%02d", i)] = QString::asprintf("[%d]", i);
    lib["@nutrition/meal/15"] = QString(700, u'x');
    const QStringList lines = data("my meals", lib).split('\n');
    // Twelve meals, 04 to 15, give a key line and a value line each: 24. The check stops the test
    // before lines is indexed beyond its end.
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[0], "@nutrition/meal/04");
    EXPECT_EQ(lines[21], "[14]");
    EXPECT_EQ(lines[22], "@nutrition/meal/15");
    // The 700 characters are cut to 600 and an ellipsis.
    EXPECT_EQ(lines[23], QString(600, u'x') + QStringLiteral("\u2026"));
}

TEST(QuestionData, SleepStagesRecoveryHrvAndBioAge) {
    const PhoneLibrary lib{
        {"@health/summaries_v8",
         R"([{"date":"2026-03-01","sleep":{"phases":{"deepMinutes":84.5,"remMinutes":90,"coreMinutes":200}}},
             {"date":"2026-03-02","sleep":{"phases":{"awakeMinutes":12}}},
             {"date":"2026-03-03","sleep":{"phases":{"deepMinutes":"a lot"}}},
             {"date":"2026-03-08","sleep":{"phases":{"deepMinutes":60}}}])"},
        {"@recovery/scores_v1", "[70]"},
        {"@hrv/nights_v1", "[48]"},
        {"@bioage/snapshot.v2", "null"},
        {"@bioAge/result", "{\"age\":38}"}};
    // The nights are not counted back from today, 14 March, or the 8th would be out of reach. The
    // 3rd has no number for its phase and prints nothing, and the 2nd does not take its place.
    EXPECT_EQ(data("sleep?", lib, {G::sleep}, 2), "2026-03-08 | Deep 60m");
    // The span overrules the limit of one night: both days print, 84.5 is rounded to 85, and
    // phases without a value are left out.
    EXPECT_EQ(data("sleep?", lib, {G::sleep}, 1, false, DaySpan{"2026-03-01", "2026-03-07"}),
              "2026-03-01 | Deep 85m | REM 90m | Core 200m\n2026-03-02 | Awake 12m");
    // The group decides, not the word sleep, so no sleep lines appear.
    EXPECT_EQ(data("sleep?", lib, {G::hrv}, 7), "@hrv/nights_v1\n[48]");
    EXPECT_EQ(data("Show restraint", lib), "@recovery/scores_v1\n[70]");
    // A stored null counts as nothing, and the other key supplies the value.
    EXPECT_EQ(data("bio age", lib, {G::bioAge}), "@bioAge/result\n{\"age\":38}");
}

TEST(QuestionData, OrderOfTheParts) {
    test::ZoneGuard zone("UTC");
    const PhoneLibrary lib{
        {"@events/log_v1", R"([{"timestamp":"2026-03-13T07:00:00Z","kind":"checkin","notes":"knee sore"}])"},
        {"@smartAlarm/v1", "{\"at\":\"06:30\"}"},
        {"@hrv/nights_v1", "[48]"},
        {"@chat/sessions_v1",
         R"([{"title":"Knee","messages":[{"role":"user","content":"my knee again"}]}])"}};
    // Recovery is asked for too, but the library has no scores, so that part is left out without a
    // heading.
    EXPECT_EQ(data("My alarm and my knee, recovery and HRV?", lib, {G::hrv}, 7, true),
              "ACTIVITY LOG (workouts, sauna and other sessions, caffeine, check-ins, everything logged)\n"
              "2026-03-13 07:00 \u00B7 checkin \u00B7 knee sore\n"
              "@smartAlarm/v1\n{\"at\":\"06:30\"}\n"
              "@hrv/nights_v1\n[48]\n"
              "PHONE CHATS\n- Knee\n  user: my knee again"); // the note is in the log already
    // The prose excerpt alone when nothing else is found.
    EXPECT_EQ(data("knee", {{"@chat/sessions_v1", lib.at("@chat/sessions_v1")}}, {}, 7, true),
              "PHONE CHATS\n- Knee\n  user: my knee again");
    // Even with three groups and prose asked for, an empty library gives an empty string.
    EXPECT_EQ(data("knee", {}, {G::sleep, G::hrv, G::bioAge}, 7, true), "");
}
