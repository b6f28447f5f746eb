// The Routines page's rules without a window: the list's subtitles and the
// detail rule, and the editor cards' switches, labels, sentences and counts.
#include "app/model/RoutinesModel.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel::test {
namespace {

using M = RoutinesModel;
using Template = ReportRoutine::Template;
using Status = ReportRun::Status;
using Cadence = ReportRoutine::Cadence;

// Builds a run of the first built-in's kind with fixed ids, so a case differs from the next by
// status, time or answer alone. Passing no answer leaves the feedback empty, which is how an
// unanswered run looks. The default time ends in Z, so a test that expects it as text must pin the
// time zone first.
ReportRun runOf(Status status, QString ranAt = QStringLiteral("2025-11-03T07:41:00Z"),
                std::optional<bool> useful = std::nullopt) {
    ReportRun r;
    r.id = QStringLiteral("run");
    r.routineID = QStringLiteral("builtin.sleep_week");
    r.routineName = QStringLiteral("Sleep week");
    r.ranAt = std::move(ranAt);
    r.status = status;
    // Asks whether an answer was given, not whether it was yes: useful = false still stores
    // feedback, and the health test needs that to count a "not useful" answer.
    if (useful)
        r.feedback = ReportRun::Feedback{*useful, std::nullopt, QStringLiteral("2026-11-03T08:00:00Z")};
    return r;
}

// Starts from a complete built-in routine and changes the cadence alone, so nothing else can
// explain a difference in the subtitle.
ReportRoutine routineWith(Cadence cadence) {
    ReportRoutine r = ReportRoutine::builtIns().front();
    r.cadence = cadence;
    return r;
}

TEST(RoutinesRules, SubtitleIsCadenceWordAndNewestRunState) {
    // The runs are stored in UTC and the subtitles are expected at 07:41, which holds only while
    // the local zone is UTC. One hour further east the same run would read 08:41.
    ZoneGuard zone{"UTC"};
    struct Case {
        Cadence cadence;
        // Empty means the routine has never run; the loop below turns that into a null pointer.
        std::optional<ReportRun> last;
        QString expected;
    };
    const std::vector<Case> cases = {
        {Cadence::weekly, std::nullopt, QStringLiteral("Weekly \u00B7 not run yet")},
        {Cadence::onDemand, runOf(Status::ready),
         QStringLiteral("On demand \u00B7 new report, Mon 3 Nov, 07:41")},
        {Cadence::afterSync, runOf(Status::silent),
         QStringLiteral("After sync \u00B7 nothing new, Mon 3 Nov, 07:41")},
        {Cadence::daily, runOf(Status::fromTemplate),
         QStringLiteral("Daily \u00B7 report from rules, Mon 3 Nov, 07:41")},
        {Cadence::monthly, runOf(Status::generationFailed),
         QStringLiteral("Monthly \u00B7 rules (model did not answer), Mon 3 Nov, 07:41")},
        {Cadence::weekly, runOf(Status::stable), QStringLiteral("Weekly \u00B7 steady, Mon 3 Nov, 07:41")},
        // A time that is no instant is shown as stored.
        {Cadence::weekly, runOf(Status::insufficientData, QStringLiteral("last Tuesday")),
         QStringLiteral("Weekly \u00B7 not enough data, last Tuesday")},
    };
    // subtitle takes the newest run by pointer. The pointer reaches into the case itself, which
    // outlives the call, and null selects the "not run yet" wording.
    for (const Case& c : cases)
        EXPECT_EQ(M::subtitle(routineWith(c.cadence), c.last ? &*c.last : nullptr), c.expected);
}

// detail gets the selected id and the routine found for it, and gives a routine back only when
// both are there and the routine is not marked deleted.
TEST(RoutinesRules, DetailShowsOnlyASelectedRoutineThatIsNotDeleted) {
    ReportRoutine shown = ReportRoutine::builtIns().front();
    ReportRoutine deleted = shown;
    // A copy that differs in this one flag, so the empty result below can come from nothing else.
    deleted.deleted = true;
    const QString id = shown.id;
    EXPECT_EQ(M::detail(std::nullopt, std::nullopt), std::nullopt);
    // An id can stay selected after its routine is gone; the lookup then has nothing to pass and
    // no detail shows.
    EXPECT_EQ(M::detail(id, std::nullopt), std::nullopt);
    EXPECT_EQ(M::detail(id, deleted), std::nullopt);
    EXPECT_EQ(M::detail(id, shown), shown);
}

TEST(RoutinesRules, DataSwitchesAppendInClickOrderAndKeepTheLastOneOn) {
    const auto list = [](std::initializer_list<const char*> ids) {
        QStringList out;
        for (const char* id : ids)
            out << QString::fromLatin1(id);
        return out;
    };
    struct Case {
        QStringList data;
        QString id;
        bool on;
        // No value means the click is refused and the old list stays. That is a different result
        // from an empty list, which is an accepted change, as in the case with two copies of
        // "deep".
        std::optional<QStringList> expected;
    };
    const std::vector<Case> cases = {
        {list({"deep"}), QStringLiteral("deep"), false, std::nullopt}, // the last one cannot go
        {list({}), QStringLiteral("deep"), true, list({"deep"})},
        {list({"deep"}), QStringLiteral("bedtime"), true, list({"deep", "bedtime"})},
        // An id of no choice still counts, so the visible one can go.
        {list({"old_id", "deep"}), QStringLiteral("deep"), false, list({"old_id"})},
        // Every copy goes.
        {list({"deep", "sleep_length", "deep"}), QStringLiteral("deep"), false, list({"sleep_length"})},
        {list({"deep", "deep"}), QStringLiteral("deep"), false, list({})},
    };
    // Prints the starting list on a failure, since the cases have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(M::toggledData(c.data, c.id, c.on), c.expected) << c.data.join(',').toStdString();

    // Actions follow the same rules as data, appending at the end and removing every copy, but the
    // last one may go: the result is a plain list with no way to refuse.
    EXPECT_EQ(M::toggledActions(list({"a"}), QStringLiteral("a"), false), QStringList());
    EXPECT_EQ(M::toggledActions(list({"b"}), QStringLiteral("a"), true), list({"b", "a"}));
    EXPECT_EQ(M::toggledActions(list({"a", "b", "a"}), QStringLiteral("a"), false), list({"b"}));
}

TEST(RoutinesRules, PeriodLabelsUseTheTemplatesUnit) {
    EXPECT_EQ(M::periodLabel(Template::sleepWeek, 14), QStringLiteral("Last 14 nights"));
    EXPECT_EQ(M::periodLabel(Template::monthReview, 90), QStringLiteral("Last 90 days"));
    EXPECT_EQ(M::minimumDaysLabel(Template::sleepWeek), QStringLiteral("Nights with data at least"));
    // Walks the full set of templates, so one added later must use the wording in days or be named
    // here as another exception.
    for (const Template t : ReportRoutine::allTemplates()) {
        if (t != Template::sleepWeek) {
            EXPECT_EQ(M::minimumDaysLabel(t), QStringLiteral("Days with data at least"));
        }
    }
}

// The multiplier changes the thresholds and leaves fixed facts in the sentence alone. For the
// sleep week at 0.5, 15 min becomes 7.5 and shows as 8, and 20 min becomes 10. In the caffeine
// sentence "five nights a side" stays as it is at 1.5.
TEST(RoutinesRules, SizeSentencesScaleOnlyTheirPlaceholders) {
    struct Case {
        Template t;
        double scale;
        QString expected;
    };
    const std::vector<Case> cases = {
        {Template::sleepWeek, 1,
         QStringLiteral("Sleep length 15 min, bedtime 20 min, bedtime spread 10 min, deep sleep 10 min.")},
        {Template::sleepWeek, 0.5,
         QStringLiteral("Sleep length 8 min, bedtime 10 min, bedtime spread 5 min, deep sleep 5 min.")},
        {Template::monthReview, 1.5,
         QStringLiteral(
             "Sleep 23 min, steps 1500, HRV 5 ms, resting heart rate 3 bpm, workout time 180 min.")},
        {Template::trainingRecovery, 2,
         QStringLiteral("Load outside your usual range by a tenth of it (at least 20), Recovery 10 points.")},
        {Template::caffeineBedtime, 1.5,
         QStringLiteral(
             "Time awake 15 min or sleep 30 min apart, little against some caffeine on board (five "
             "nights a side).")},
        {Template::stackCheck, 0.5,
         QStringLiteral(
             "Items taken 8 points; time awake 5 min or HRV with against without, sleep and recovery "
             "items only (five nights a side).")},
        {Template::fitness, 2,
         QStringLiteral(
             "VO\u2082max 1.75 mL/kg/min (watch noise, three readings in each half of 90 days), zone two "
             "in recorded workouts 40 min a week, walking pace 0.2 km/h, resting heart rate 4 bpm. "
             "Recorded workout minutes are shown next to the WHO guide (150 min a week) but never read "
             "against it.")},
        // A damaged multiplier shows dashes, never a wrong number.
        {Template::sleepWeek, std::numeric_limits<double>::quiet_NaN(),
         QStringLiteral(
             "Sleep length \u2013 min, bedtime \u2013 min, bedtime spread \u2013 min, deep sleep \u2013 "
             "min.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::sizeHint(c.t, c.scale), c.expected);
    // These two templates have no number that scales, so every size on offer must give the same
    // sentence as size 1.
    for (const Template fixed : {Template::strengthWeek, Template::nutritionWeek})
        for (const M::SizeOption& o : M::sizeOptions())
            EXPECT_EQ(M::sizeHint(fixed, o.scale), M::sizeHint(fixed, 1));
    // The loop above compares the sentence with itself at other sizes; this pins the actual words.
    EXPECT_EQ(
        M::sizeHint(Template::nutritionWeek, 1),
        QStringLiteral("Four fully logged days (1000 kcal or half your goal). Guides: protein 1.2\u20131.6 "
                       "g/kg, fiber 25 g, last meal 3 h before bed."));
}

TEST(RoutinesRules, WeeksAndBlocks) {
    // Only whole weeks count: 90 / 7 is 12.86 and shows as 12, while 182 / 7 is exactly 26. The
    // word stays plural even for one week.
    EXPECT_EQ(M::weeksText(90), QStringLiteral("12 weeks"));
    EXPECT_EQ(M::weeksText(182), QStringLiteral("26 weeks"));
    EXPECT_EQ(M::weeksText(7), QStringLiteral("1 weeks"));
    EXPECT_EQ(M::sizeLabel(ReportBudget{4, 11}), QStringLiteral("4\u201311 blocks"));
    struct Case {
        qint64 min;
        qint64 low;
    };
    // The low end is held between 3 and 8: 2 is raised to 3, 12 is lowered to 8, and 3, 5 and 8
    // pass unchanged.
    for (const Case c : std::vector<Case>{{2, 3}, {3, 3}, {5, 5}, {8, 8}, {12, 8}})
        EXPECT_EQ(M::sizeLow(ReportBudget{c.min, 11}), c.low) << c.min;
}

// The list runs from the default entry through the on-device model and the local models, in the
// order given, to the three hosted ones. The on-device entry depends on the last argument.
TEST(RoutinesRules, ModelEntriesInOrderAndTheKindWhoseProblemShows) {
    const auto titles = [](const std::vector<M::ModelEntry>& entries) {
        QStringList out;
        for (const M::ModelEntry& e : entries)
            out << e.title;
        return out;
    };
    const std::vector<M::ModelEntry> two =
        M::modelEntries(AdvisorModelKind::apple(), {QStringLiteral("llama3"), QStringLiteral("qwen")}, true);
    EXPECT_EQ(titles(two), (QStringList{QStringLiteral("Default (Apple Intelligence)"),
                                        QStringLiteral("Apple Intelligence"), QStringLiteral("llama3"),
                                        QStringLiteral("qwen"), QStringLiteral("Claude Opus 5.5"),
                                        QStringLiteral("GPT-6 Luna"), QStringLiteral("Gemini 3.8 Flash")}));
    // The default entry stores no id, even though its title names the model it stands for now.
    // problemKind below resolves such an empty choice to the fallback.
    EXPECT_EQ(two[0].stored, std::nullopt);
    EXPECT_EQ(two[1].stored, QStringLiteral("apple"));
    // Local models are stored with a prefix in front of the bare name shown as the title, and
    // problemKind reads the same form back.
    EXPECT_EQ(two[3].stored, QStringLiteral("ollama:qwen"));
    EXPECT_EQ(two[6].stored, QStringLiteral("gemini"));
    const std::vector<M::ModelEntry> none =
        M::modelEntries(AdvisorModelKind::ollama(QStringLiteral("x")), {}, true);
    // Five entries with no local models: the default, the on-device model and the three hosted
    // ones. The default still names "x", although the list of local models is empty.
    EXPECT_EQ(none.size(), 5u);
    EXPECT_EQ(none[0].title, QStringLiteral("Default (x)"));
    // Without an on-device model it is not offered.
    const std::vector<M::ModelEntry> linux = M::modelEntries(
        AdvisorModelKind::ollama(QStringLiteral("llama3")), {QStringLiteral("llama3")}, false);
    EXPECT_EQ(titles(linux), (QStringList{QStringLiteral("Default (llama3)"), QStringLiteral("llama3"),
                                          QStringLiteral("Claude Opus 5.5"), QStringLiteral("GPT-6 Luna"),
                                          QStringLiteral("Gemini 3.8 Flash")}));
    // Nothing answers there: the default is no model, and its entry asks for
    // one as the chat's menu does, never naming the on-device model.
    const std::vector<M::ModelEntry> nothing = M::modelEntries(AdvisorModelKind::apple(), {}, false);
    EXPECT_EQ(titles(nothing),
              (QStringList{QStringLiteral("Choose a model"), QStringLiteral("Claude Opus 5.5"),
                           QStringLiteral("GPT-6 Luna"), QStringLiteral("Gemini 3.8 Flash")}));
    // The entry that asks for a model stores nothing, just like a normal default entry.
    EXPECT_EQ(nothing[0].stored, std::nullopt);

    // The fallback differs from the ids tried below, so the result shows which of the two was
    // used. A missing id and one that cannot be read both give the fallback; a readable one wins
    // over it.
    const AdvisorModelKind fallback = AdvisorModelKind::openai();
    EXPECT_EQ(M::problemKind(std::nullopt, fallback).storageID(), QStringLiteral("openai"));
    EXPECT_EQ(M::problemKind(QStringLiteral("not-a-model"), fallback).storageID(), QStringLiteral("openai"));
    EXPECT_EQ(M::problemKind(QStringLiteral("ollama:qwen"), fallback).storageID(),
              QStringLiteral("ollama:qwen"));
}

TEST(RoutinesRules, PersonalityHintFallsBackToCalm) {
    const QString calm = M::personalityHint(std::nullopt);
    // Pins the calm text itself, so the comparisons with it below cannot pass on some other shared
    // wording.
    EXPECT_TRUE(calm.startsWith(QStringLiteral("Soft green")));
    EXPECT_EQ(M::personalityHint(QStringLiteral("calm")), calm);
    EXPECT_EQ(M::personalityHint(QStringLiteral("loud")), calm);
    EXPECT_TRUE(
        M::personalityHint(QStringLiteral("analytical")).startsWith(QStringLiteral("A grid of parts")));
    EXPECT_TRUE(M::personalityHint(QStringLiteral("playful")).startsWith(QStringLiteral("Big cover")));
}

TEST(RoutinesRules, HealthFiguresOverTheRuns) {
    ZoneGuard zone{"UTC"};
    // With no runs the figures are all at their defaults, and the texts still read as sentences,
    // with zeros or a "not yet" form.
    EXPECT_EQ(M::health({}), M::Health{});
    EXPECT_EQ(M::usefulText(M::health({})), QStringLiteral("No answers yet"));
    EXPECT_EQ(M::runsText(M::health({})), QStringLiteral("0, 0 shown"));
    EXPECT_EQ(M::quietText(M::health({})), QStringLiteral("0 of the last 0"));
    EXPECT_EQ(M::lastRunText({}), QStringLiteral("Not yet"));

    // Newest eight: three steady, two silent, three new; then four older silent ones.
    std::vector<M::RunRow> twelve;
    for (const Status s :
         {Status::stable, Status::ready, Status::silent, Status::stable, Status::ready, Status::silent,
          Status::stable, Status::ready, Status::silent, Status::silent, Status::silent, Status::silent})
        twelve.push_back(M::RunRow::of(runOf(s)));
    const M::Health h = M::health(twelve);
    // Silent runs are the ones not shown: 12 runs less 6 silent leaves 6, so the three steady runs
    // count as shown.
    EXPECT_EQ(M::runsText(h), QStringLiteral("12, 6 shown"));
    // Quiet covers steady and silent runs together, among the newest eight: 3 + 2 = 5. The four
    // older silent runs at the end of the list fall outside that window.
    EXPECT_EQ(M::quietText(h), QStringLiteral("5 of the last 8"));
    EXPECT_EQ(M::lastRunText(twelve), QStringLiteral("Mon 3 Nov, 07:41"));

    // Seven unanswered runs come first, then three answered ones. Unanswered runs stay out of the
    // total, giving 2 of 3 rather than 2 of 10. The last two answers lie beyond the newest eight,
    // so this figure looks at the whole list.
    std::vector<M::RunRow> ten(7, M::RunRow::of(runOf(Status::ready)));
    for (const bool useful : {true, false, true})
        ten.push_back(M::RunRow::of(runOf(Status::ready, QStringLiteral("2025-11-03T07:41:00Z"), useful)));
    EXPECT_EQ(M::usefulText(M::health(ten)), QStringLiteral("2 of 3 reports"));
}

TEST(RoutinesRules, HistoryTexts) {
    // On demand has no next scheduled run to name, so the sentence drops the cadence word that the
    // other two put in, in lower case.
    EXPECT_EQ(M::emptyHistoryText(Cadence::onDemand),
              QStringLiteral("Nothing yet. Press Run now, or wait for the next run."));
    EXPECT_EQ(M::emptyHistoryText(Cadence::weekly),
              QStringLiteral("Nothing yet. Press Run now, or wait for the next weekly run."));
    EXPECT_EQ(M::emptyHistoryText(Cadence::afterSync),
              QStringLiteral("Nothing yet. Press Run now, or wait for the next after sync run."));
    EXPECT_EQ(M::historyHeadline(runOf(Status::silent)), QStringLiteral("Nothing new, no card"));
    // Without a report to read, the routine's name stands in.
    EXPECT_EQ(M::historyHeadline(runOf(Status::ready)), QStringLiteral("Sleep week"));
}

} // namespace
} // namespace vitrel::test
