/*
 * Checks the text that a health question sends to a model, using a fixed corpus, phone library and
 * clock. A question becomes a request in selectorAsk, and send passes it through
 * ContextSelector::select and then AdvisorClient::userPayload; the result is compared with strings
 * assembled from the constants and helpers at the top. The single-question tests pin layout, day
 * ranges and budget cuts. The last two sweep grids of settings, questions and models, one for
 * texts that must be absent, one for the equality of two ways to select. A change in wording,
 * order or line breaks has to be made in these strings too.
 */
#include "advisor/ContextSelector.h"
#include "advisor/AdvisorClient.h"
#include "advisor/SliceChip.h"

#include "AdvisorTestSupport.h"
#include "ContextFixture.h"
#include "support/TestSupport.h"

#include "common/Text.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::test::context;

namespace {

// Its 27 characters are part of the 43 taken off in PointLinesAreCutToTheBudget, so a longer
// profile line changes that sum as well.
const QString kProfile = QStringLiteral("PROFILE: 41 y, male, 180 cm");
const QString kFindings = QStringLiteral("FINDINGS (the phone's own results)\n"
                                         "Recovery 2026-12-13: 78 (steady), usual 69.\n"
                                         "HRV status: balanced (7-night 43 ms, normal 41\u201347).\n"
                                         "Last night (2026-12-13): 7 h 30 asleep, need 7 h 15.");
const QString kLogHeading = QStringLiteral(
    "ACTIVITY LOG (workouts, sauna and other sessions, caffeine, check-ins, everything logged)");
// The memory rows come first, then the goals key standing as a heading over its stored JSON. The
// tests expect this block at the very end of the context, after the question data.
const QString kStanding = QStringLiteral("STANDING\n"
                                         "USER MEMORY (from prior conversations):\n"
                                         "Goals: Run a half marathon in spring\n"
                                         "Health conditions: Mild asthma\n"
                                         "Recent topics: knee, running (2026-12-01)\n"
                                         "@goals/list_v1\n"
                                         "[{\"title\":\"Half marathon\",\"target\":\"2027-04-12\"}]");

// The sentence is expected when a request carries fewer than the 60 stored days; a test that
// selects all of them, or names a lab range, expects no such line. Both arguments are read as
// Latin-1, so keep them plain ASCII dates.
QString coverage(const char* from, const char* to) {
    return QStringLiteral("DATA ON THIS MAC: 15 Oct 2026 to 13 Dec 2026, 60 days. This request carries ") +
           QLatin1String(from) + QStringLiteral(" to ") + QLatin1String(to) +
           QStringLiteral(
               " only. If the answer needs older days, say they are on this Mac and suggest asking for a "
               "longer period, such as \"the last 6 months\" or \"all my history\".");
}

// The eleven logged events, newest first, as every log line writes them.
QStringList eventLines() {
    // Ten lines fall in December and the last one in October. The order matters to the dated test,
    // which takes the first ten with mid(0, 10) to drop the October workout.
    return {
        "2026-12-11 07:00 \u00B7 workout \u00B7 running \u00B7 40 min \u00B7 easy run, knee fine",
        "2026-12-10 18:00 \u00B7 session \u00B7 sauna \u00B7 20 min \u00B7 85\u00B0C",
        "2026-12-10 09:30 \u00B7 event \u00B7 caffeine \u00B7 95 mg \u00B7 NUTRITIONMARK espresso",
        "2026-12-08 07:00 \u00B7 workout \u00B7 running \u00B7 40 min \u00B7 easy run, knee fine",
        "2026-12-06 09:30 \u00B7 event \u00B7 caffeine \u00B7 95 mg \u00B7 NUTRITIONMARK espresso",
        "2026-12-05 07:00 \u00B7 workout \u00B7 running \u00B7 40 min \u00B7 easy run, knee fine",
        "2026-12-04 14:00 \u00B7 session \u00B7 nap \u00B7 25 min \u00B7 SLEEPMARK nap after lunch",
        "2026-12-03 18:00 \u00B7 session \u00B7 sauna \u00B7 20 min \u00B7 85\u00B0C",
        "2026-12-02 09:30 \u00B7 event \u00B7 caffeine \u00B7 95 mg \u00B7 NUTRITIONMARK espresso",
        "2026-12-02 07:00 \u00B7 workout \u00B7 running \u00B7 40 min \u00B7 easy run, knee fine",
        "2026-10-21 07:00 \u00B7 workout \u00B7 running \u00B7 40 min \u00B7 easy run, knee fine",
    };
}

// Pack and budget both come from the model, so a test picks the compact or the larger layout by
// its choice of model. Span and receipt stay unset here; tests that need a lab range fill them in
// afterwards.
ContextSelector::Request selectorAsk(const QString& q, const AdvisorModelKind& model) {
    ContextSelector::Request r;
    r.question = q;
    r.pack = model.pack();
    r.now = kNow;
    r.maxChars = model.sliceBudget();
    return r;
}

// Role and content are decoded as Latin-1, so they must stay ASCII. The chip is taken as a QString
// because its text holds a middle dot.
ChatTurn turn(const char* role, const char* content, std::optional<QString> chip = std::nullopt) {
    ChatTurn t;
    t.id = QUuid::createUuid();
    t.role = QString::fromLatin1(role);
    t.content = QString::fromLatin1(content);
    t.chip = std::move(chip);
    t.createdAt = QStringLiteral("2026-12-14T07:50:00Z");
    return t;
}

// Everything a model sees of one question: the selection, then the user message.
struct Sent {
    SelectedContext context;
    QString payload;
};

// The history goes into the payload alone and is not passed to select, so earlier turns cannot
// alter the selection in these tests. The library defaults to the full fixture; pass an empty one
// to see the context without phone data.
Sent send(const ContextSelector::Request& r, const PhoneLibrary& lib = library(),
          const QList<ChatTurn>& history = {}) {
    Sent s;
    s.context = ContextSelector::select(r, corpus(), lib, kNow);
    s.payload = AdvisorClient::userPayload(s.context.text, r.question, history);
    return s;
}

// The payload up to the question: the person's own words may name anything.
QString withoutQuestion(const QString& payload) {
    // Cutting at the last marker keeps any earlier text that looks like one in the searched part.
    // If the marker were missing, lastIndexOf would give -1 and left(-1) the whole payload, so a
    // search would cover more text, not less.
    return payload.left(payload.lastIndexOf(QStringLiteral("\n\nQuestion: ")));
}

class ContextSelection : public ::testing::Test {
protected:
    // The guard is a fixture member, so it lives through the whole body of a test and is built
    // anew for the next. Expected stamps such as 07:00 are written for UTC.
    test::ZoneGuard zone{"UTC"};
};

} // namespace

TEST_F(ContextSelection, SleepLastWeekOnTheOnDeviceModel) {
    // The first turn has a chip of its own, which the payload prints as "(data: HRV · 30 days)".
    // The topic must still come out as sleep, from the new question.
    const QList<ChatTurn> history{turn("user", "How was my HRV?", QStringLiteral("HRV \u00B7 30 days")),
                                  turn("assistant", "Steady, around 44 ms.")};
    const Sent s = send(selectorAsk("How did I sleep last week?", AdvisorModelKind::apple()), library(), history);
    EXPECT_EQ(s.context.chip, "Sleep \u00B7 7 nights");
    EXPECT_EQ(s.context.topic, QStringList{"sleep"});

    // Newest day first, under a fact line. Both 8 Dec and 13 Dec print 7.5, and the fact line
    // names the earlier one as best.
    const QString numbers = QStringLiteral(
        "SLEEP facts | latest 7.5 (13 Dec) | best 7.5 (8 Dec) | lowest 6.5 (9 Dec) | 7 readings, 7 "
        "Dec\u201313 Dec\n"
        "2026-12-13 | Sleep 7.5h\n2026-12-12 | Sleep 7.2h\n2026-12-11 | Sleep 7h\n2026-12-10 | Sleep 6.8h\n"
        "2026-12-09 | Sleep 6.5h\n2026-12-08 | Sleep 7.5h\n2026-12-07 | Sleep 7.2h");
    // These rows run oldest first, the reverse of the numbers above, and come after the log lines
    // under the same heading.
    const QString stages = QStringLiteral("2026-12-07 | Deep 80m | REM 95m | Core 220m | Awake 15m\n"
                                          "2026-12-08 | Deep 85m | REM 100m | Core 220m | Awake 15m\n"
                                          "2026-12-09 | Deep 90m | REM 105m | Core 220m | Awake 15m\n"
                                          "2026-12-10 | Deep 60m | REM 90m | Core 220m | Awake 15m\n"
                                          "2026-12-11 | Deep 65m | REM 95m | Core 220m | Awake 15m\n"
                                          "2026-12-12 | Deep 70m | REM 100m | Core 220m | Awake 15m\n"
                                          "2026-12-13 | Deep 75m | REM 105m | Core 220m | Awake 15m");
    // The three line breaks after the coverage line leave two empty lines, the places before and
    // after the plain day rows. A question about a measure has no such rows there; the blood
    // pressure test shows them filled. The string is shared by the full and the small budget case
    // below.
    const QString head = kProfile + "\n\n" + coverage("7 Dec 2026", "13 Dec 2026") + "\n\n\nQUESTION DATA\n" +
                         kFindings + "\n" + numbers + "\n";
    EXPECT_EQ(s.payload, "Health data:\n" + head + kLogHeading + "\n" + eventLines().join('\n') + "\n" +
                             stages + "\n" + kStanding +
                             "\n\nEarlier in this chat:\n"
                             "User (data: HRV \u00B7 30 days): How was my HRV?\n"
                             "Vitrel: Steady, around 44 ms.\n\n"
                             "Question: How did I sleep last week?");
    // The chip kept with the turn counts the days that left with it.
    EXPECT_EQ(SliceChip::label(s.context.chip, s.payload), "Sleep \u00B7 7 nights, 7 Dec\u201313 Dec");

    // On a small budget the question data no longer fits beside the numbers
    // and is left out whole; findings and the standing block are not counted.
    ContextSelector::Request small = selectorAsk("How did I sleep last week?", AdvisorModelKind::apple());
    small.maxChars = 1500;
    // The heading of the log goes together with its lines: head ends in a line break and the
    // standing block follows directly.
    EXPECT_EQ(send(small).context.text, head + kStanding);
}

TEST_F(ContextSelection, PointLinesAreCutToTheBudget) {
    ContextSelector::Request r =
        selectorAsk("How did my deep sleep change over the last 60 nights?", AdvisorModelKind::apple());
    r.maxChars = 1200;
    const Sent s = send(r);
    EXPECT_EQ(s.context.chip, "Deep sleep \u00B7 60 nights");
    // Split into lines because the number of points that fit depends on the budget; the test pins
    // both ends and the total length, not the full list.
    const QStringList lines = s.context.text.split('\n');
    // Every day is selected, so there is no coverage line.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{kProfile, "", "", "QUESTION DATA"}));
    // The whole fact line is matched, so one differing character makes indexOf return -1. The
    // ASSERT_GT checks below then stop the test before that index is used to cut out the points.
    // The change of +10.0 equals 75 on 13 Dec less 65 on 13 Nov.
    const qsizetype facts =
        lines.indexOf(QStringLiteral("DEEP SLEEP facts | latest 75 (13 Dec) | best 90 (21 Oct) | lowest 60 "
                                     "(15 Oct) | 30-day change +10.0 | "
                                     "60 readings, 15 Oct\u201313 Dec"));
    const qsizetype standing = lines.indexOf("STANDING");
    ASSERT_GT(facts, 0);
    ASSERT_GT(standing, facts);
    // Takes the lines strictly between the fact line and the standing block: with facts at 8 and
    // standing at 30 that is 21 lines starting at 9.
    const QStringList points = lines.mid(facts + 1, standing - facts - 1);
    // The newest day is written singly while the oldest days share one week line. That week holds
    // 60, 65, 70, 75, 80, 85 and 90, hence mean 75, low 60 and high 90.
    EXPECT_EQ(points.front(), "2026-12-13 | Deep 75m");
    EXPECT_EQ(points.back(), "week 15 Oct\u201321 Oct | Deep mean 75 low 60 high 90");
    // 1200 less the payload frame and the question (78) less the profile line
    // and the heading (43) less the fact line and its line break.
    const qint64 budget = 1200 - 78 - 43 - graphemeCount(lines[facts]) - 1;
    EXPECT_LE(graphemeCount(points.join('\n')), budget);
    // Nothing of the log may appear once the points have used the budget, not even its heading.
    EXPECT_FALSE(s.context.text.contains(kLogHeading));
}

TEST_F(ContextSelection, HrvTrendAskedInPolish) {
    const Sent s = send(selectorAsk(QStringLiteral("Jak zmienia si\u0119 moje HRV?"), AdvisorModelKind::anthropic()));
    EXPECT_EQ(s.context.chip, "HRV \u00B7 30 days");
    EXPECT_EQ(s.context.topic, QStringList{"hrv"});

    QStringList points;
    // Thirty rows, newest first: day(59) is 13 Dec and day(30) is 14 Nov. The value 40 + i % 9
    // gives 45 at 59 and 43 at 30, which is the +2.0 in the fact line. The top value 48 also falls
    // on 28 Nov and 7 Dec, and the earliest day, 19 Nov, is the one named.
    for (int i = 59; i >= 30; --i)
        points << day(i) + " | HRV " + QString::number(40 + i % 9);
    const QString expected = kProfile + "\n\n" + coverage("14 Nov 2026", "13 Dec 2026") +
                             "\n\n\nQUESTION DATA\n" + kFindings + "\n" +
                             "HRV facts | latest 45 (13 Dec) | best 48 (19 Nov) | lowest 40 (20 Nov) | "
                             "30-day change +2.0 | 30 readings, "
                             "14 Nov\u201313 Dec\n" +
                             points.join('\n') + "\n" + kLogHeading + "\n" + eventLines().join('\n') +
                             "\n@hrv/nights_v1\n" + library().at("@hrv/nights_v1") + "\n" + kStanding;
    EXPECT_EQ(s.context.text, expected);
    EXPECT_EQ(s.payload,
              "Health data:\n" + expected + QStringLiteral("\n\nQuestion: Jak zmienia si\u0119 moje HRV?"));
}

TEST_F(ContextSelection, DatedSpanInThePlainContext) {
    const Sent s = send(selectorAsk("How was my blood pressure around 5 December?", AdvisorModelKind::openai()));
    // The chip keeps the window length; the lines follow the named day.
    EXPECT_EQ(s.context.chip, "Blood pressure \u00B7 14 days");
    EXPECT_TRUE(s.context.topic.isEmpty());
    QStringList days;
    // Seven days either side of 5 December, both ends included: day(44) is 28 Nov and day(58) is
    // 12 Dec, fifteen rows, oldest first. This is why the label below counts 15 while the chip
    // says 14.
    for (int i = 44; i <= 58; ++i)
        days << day(i) + " | BP 121/79";
    EXPECT_EQ(days.front(), "2026-11-28 | BP 121/79");
    // The log follows the same span, so the October workout drops out. The sleep question above
    // names no date and keeps it, although it is far older than the seven nights shown.
    EXPECT_EQ(s.payload, "Health data:\n" + kProfile + "\n\n" + coverage("28 Nov 2026", "12 Dec 2026") +
                             "\n\n" + days.join('\n') + "\n\nQUESTION DATA\n" + kFindings + "\n" +
                             kLogHeading + "\n" + eventLines().mid(0, 10).join('\n') + "\n" + kStanding +
                             "\n\nQuestion: How was my blood pressure around 5 December?");
    EXPECT_EQ(SliceChip::label(s.context.chip, s.payload),
              "Blood pressure \u00B7 15 days, 28 Nov\u201312 Dec");
}

TEST_F(ContextSelection, LabRangeWithReceipt) {
    ContextSelector::Request r = selectorAsk("Did sauna change my sleep?", AdvisorModelKind::apple());
    // Both ends count, so 3 to 9 December gives the seven days in the chip.
    r.span = ContextSelector::DaySpan{"2026-12-03", "2026-12-09"};
    r.receipt = QStringLiteral("LAB TEST Sauna evenings \u00B7 receipt 7f3a");
    const Sent s = send(r);
    EXPECT_EQ(s.context.chip, "Lab \u00B7 7 days");
    // The word sauna narrows the log to events of kind session inside the range: the nap and the
    // sauna of 3 December stay, the runs and the coffee go, and the sauna of 10 December is too
    // late. The chat is there because its title shares the word sleep with the question.
    EXPECT_EQ(
        s.context.text,
        kProfile + "\n\n\nQUESTION DATA\n" + r.receipt + "\n" +
            // The compact pack shows the newest three days of the range.
            "2026-12-07 | Sleep 7.2h | Deep 80m | REM 95m | Core 220m | Awake 15m\n"
            "2026-12-08 | Sleep 7.5h | Deep 85m | REM 100m | Core 220m | Awake 15m\n"
            "2026-12-09 | Sleep 6.5h | Deep 90m | REM 105m | Core 220m | Awake 15m\n" +
            kFindings + "\n" + kLogHeading + "\n" +
            "2026-12-04 14:00 \u00B7 session \u00B7 nap \u00B7 25 min \u00B7 SLEEPMARK nap after lunch\n"
            "2026-12-03 18:00 \u00B7 session \u00B7 sauna \u00B7 20 min \u00B7 85\u00B0C\n"
            "2026-12-03 | Deep 60m | REM 95m | Core 220m | Awake 15m\n"
            "2026-12-04 | Deep 65m | REM 100m | Core 220m | Awake 15m\n"
            "2026-12-05 | Deep 70m | REM 105m | Core 220m | Awake 15m\n"
            "2026-12-06 | Deep 75m | REM 90m | Core 220m | Awake 15m\n"
            "2026-12-07 | Deep 80m | REM 95m | Core 220m | Awake 15m\n"
            "2026-12-08 | Deep 85m | REM 100m | Core 220m | Awake 15m\n"
            "2026-12-09 | Deep 90m | REM 105m | Core 220m | Awake 15m\n"
            "PHONE CHATS\n- Sleep and SLEEPMARK\n  user: I wake at 4 am, knee aches\n" +
            kStanding);

    // A range without days: the message, and the receipt still heads the data.
    r.span = ContextSelector::DaySpan{"2027-01-01", "2027-01-20"};
    // The empty library removes findings, log and standing block, while the corpus still supplies
    // the profile.
    const QString empty = send(r, {}).context.text;
    EXPECT_EQ(empty, kProfile + "\n\nNo matching days in this window.\n\nQUESTION DATA\n" + r.receipt);
    // The range spans twenty days but the chip reads 1, so its number does not come from the
    // length of the range.
    EXPECT_EQ(send(r, {}).context.chip, "Lab \u00B7 1 days");
}

TEST_F(ContextSelection, QuestionsWithoutData) {
    ContextSelector::Request hello = selectorAsk("hello", AdvisorModelKind::anthropic());
    // Calls select directly because send would bring in the filled corpus. With no corpus data
    // there is not even a profile line, and the topic list is empty.
    const SelectedContext nothing = ContextSelector::select(hello, AdvisorCorpus::empty(), {}, kNow);
    EXPECT_EQ(nothing,
              (SelectedContext{QStringLiteral("Overview \u00B7 7 days"), "No health data synced yet.", {}}));
    EXPECT_EQ(AdvisorClient::userPayload(nothing.text, "hello", {}),
              "Health data:\nNo health data synced yet.\n\nQuestion: hello");

    // No SpO2 reading anywhere: the measure road says so and keeps the rest.
    const Sent s =
        send(selectorAsk(QStringLiteral("How is my SpO\u2082 this month?"), AdvisorModelKind::anthropic()));
    EXPECT_EQ(s.context.chip, QStringLiteral("SpO\u2082 \u00B7 30 days"));
    EXPECT_EQ(s.context.topic, QStringList{"spo2"});
    // The coverage line still names the thirty days asked for; the message stands where day rows
    // would, and findings, log and standing block are kept.
    EXPECT_EQ(s.context.text, kProfile + "\n\n" + coverage("14 Nov 2026", "13 Dec 2026") +
                                  "\n\nNo matching days in this window.\n\nQUESTION DATA\n" + kFindings +
                                  "\n" + kLogHeading + "\n" + eventLines().join('\n') + "\n" + kStanding);
}

TEST_F(ContextSelection, SwitchedOffCategoriesNeverLeave) {
    // Each entry pairs one settings text with marks that must vanish. Recovery is listed under
    // both sleep and heartVitals, so turning off either one has to remove it.
    struct Switch {
        const char* settings;
        QStringList never; // texts of the switched-off categories
    } switches[] = {
        {R"({"sleep":false})",
         {"SLEEPMARK", "Sleep ", "Deep ", "REM ", "Last night", "Recovery", "@recovery/", "@smartAlarm/",
          "nap"}},
        {R"({"heartVitals":false})", {"HRV", "RHR ", "BP ", "@hrv/", "Recovery"}},
        {R"({"nutrition":false})", {"NUTRITIONMARK", "Food ", "\u00B7 caffeine", "@caffeine_presets/"}},
        {R"({"activityEnergy":false})",
         {"Steps ", "Active ", "Workouts:", "\u00B7 workout", "WORKOUTS", "easy run"}},
        {R"({"bodyComposition":false})", {"Weight ", "Fat ", "VO2 ", "Temp "}},
        {R"({"allergies":false})", {"Birch pollen"}},
        // Medications are off unless switched on.
        {R"({})", {"MEDICATIONMARK", "Ibuprofen"}},
    };
    const char* questions[] = {
        "How did I sleep last week?",
        "Jak zmienia si\u0119 moje HRV?",
        "What happened around 5 December?",
        "Did my medication or coffee affect my sleep and recovery?",
        "Any allergy or pollen trouble with my alarm this month?",
        "How is my training, weight and food this year?",
        "What did we discuss last time about my knee?",
        "hello",
    };
    // Seven settings, eight questions and two models make 112 cases, each selected twice: once as
    // asked and once with a lab range and receipt.
    for (const Switch& sw : switches)
        for (const char* q : questions)
            for (const AdvisorModelKind& model : {AdvisorModelKind::apple(), AdvisorModelKind::anthropic()}) {
                ContextSelector::Request r = selectorAsk(QString::fromUtf8(q), model);
                // Must be taken before span and receipt are set on the same request, or the plain
                // road would go untested.
                const QString plain = withoutQuestion(send(r, libraryWith(sw.settings)).payload);
                r.span = ContextSelector::DaySpan{"2026-11-01", "2026-12-13"};
                r.receipt = QStringLiteral("LAB TEST");
                const QString ranged = withoutQuestion(send(r, libraryWith(sw.settings)).payload);
                for (const QString& text : sw.never) {
                    EXPECT_FALSE(plain.contains(text))
                        << sw.settings << " | " << q << " | " << qPrintable(text);
                    EXPECT_FALSE(ranged.contains(text))
                        << sw.settings << " | " << q << " | " << qPrintable(text);
                }
            }

    // The same questions do carry these texts when the switches are on.
    const QString on = send(selectorAsk("Did my medication or coffee affect my sleep and recovery? Any pollen?",
                                AdvisorModelKind::anthropic()),
                            libraryWith(R"({"medications":true})"))
                           .payload;
    // Guards the sweep against passing for the wrong reason: if the fixture lost these marks,
    // their absence above would prove nothing.
    for (const char* text : {"MEDICATIONMARK", "NUTRITIONMARK", "Recovery", "@recovery/", "Birch pollen"})
        EXPECT_TRUE(on.contains(QLatin1String(text))) << text;
}

// A question asked of the phone's snapshot gets the text the library road
// gives, on every road and under every switch, and a second question of the
// day (served by the gated library kept with the snapshot) does too; a new day
// gates the library again.
TEST_F(ContextSelection, SnapshotRoadGivesTheLibraryRoadsText) {
    const char* settings[] = {R"({})", R"({"sleep":false,"medications":true})", R"({"heartVitals":false})"};
    const char* questions[] = {
        "How did I sleep last week?",
        "What happened around 5 December?",
        "Did my medication or coffee affect my sleep and recovery?",
        "What did we discuss last time about my knee?",
        "Is there a pattern between caffeine and deep sleep?",
        "hello",
    };
    for (const char* setting : settings) {
        const PhoneLibrary lib = libraryWith(setting);
        // One snapshot serves all three clocks and every question of a setting, so whatever it
        // keeps between calls is put to use. Making it inside the inner loops would leave that
        // untested.
        const auto snapshot = PhoneData::make(lib);
        for (const QDateTime& clock : {kNow, kNow.addSecs(3600), kNow.addDays(40)})
            for (const char* q : questions)
                for (const AdvisorModelKind& model : {AdvisorModelKind::apple(), AdvisorModelKind::anthropic()}) {
                    // The request keeps its own now at kNow; what moves is the clock argument,
                    // which both calls in a comparison receive alike.
                    ContextSelector::Request r = selectorAsk(QString::fromUtf8(q), model);
                    EXPECT_EQ(ContextSelector::selectFromSnapshot(r, corpus(), *snapshot, clock),
                              ContextSelector::select(r, corpus(), lib, clock))
                        << setting << " | " << q;
                    // The same request is compared again as a lab question, so the range and
                    // receipt road is held to the same equality.
                    r.span = ContextSelector::DaySpan{"2026-11-01", "2026-12-13"};
                    r.receipt = QStringLiteral("LAB TEST");
                    EXPECT_EQ(ContextSelector::selectFromSnapshot(r, corpus(), *snapshot, clock),
                              ContextSelector::select(r, corpus(), lib, clock))
                        << setting << " | " << q;
                }
    }
}
