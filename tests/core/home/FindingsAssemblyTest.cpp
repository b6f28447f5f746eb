/*
 * Feeds small JSON texts to the builders of Findings and compares the findings they return, down
 * to the exact wording. Single results go through check() with an Expect, while lists are reduced
 * by ids() or compared element by element. The dates and moments are fixed and passed in, so the
 * results do not depend on the clock. The commitment tests also pin the local time zone, because
 * the week is taken from the local day. The last two tests run Findings::make over a whole
 * library, where the order of the builders and the choice of today and yesterday come into play.
 */
#include "FindingsExpect.h"
#include "support/Printers.h"
#include "home/Findings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace vitrel;
using Severity = Finding::Severity;

using test::check;
using test::Expect;
using test::js;

namespace {

// The builders receive the days as text in the same ISO form as the dates in the JSON. The table
// cases below repeat these two dates, and the words "today" and "yesterday" in the expected texts
// depend on them, so they have to change together.
const QString kToday = QStringLiteral("2026-03-02");
const QString kYesterday = QStringLiteral("2026-03-01");

// Keeps the order of the findings, so one comparison of the result covers number, order and
// identity at once.
std::vector<QString> ids(const std::vector<Finding>& findings) {
    std::vector<QString> out;
    for (const Finding& f : findings)
        out.push_back(f.id);
    return out;
}

} // namespace

// ---- body signals ---------------------------------------------------------------

TEST(FindingsSentinel, TriggersAndTexts) {
    // The question expected for a state other than "clear". The comparison is case-sensitive:
    // "Clear" gets this question and the watch severity.
    const char* watchQuestion = "Is my body fighting something?";
    // Signals are ranked by |z| and two are named: of z 1, 2.5 and -3.0 the line names -3.0 and
    // then 2.5. An entry without an id (z 9) or without a z (resp) does not take part. Where
    // deviation is missing, the sign of z decides between up and down. Persistence 3 becomes "3
    // days" and the text "2" becomes "2 days", while 1.9 is left out of the sentence. 1e300 gives
    // no finding at all, and neither does a latest day whose state is not a text; the builder does
    // not fall back to the day before.
    const struct {
        const char* name;
        const char* json;
        Expect want;
    } cases[] = {
        {"elevated with two named signals",
         R"({"2026-03-02":{"state":"elevated","persistence":3,"signals":[
              {"id":"rhr","z":2.4,"deviation":5.1},{"id":"hrv","z":-2.1,"deviation":-12}]}})",
         {"Body signals 2026-03-02: elevated, 3 days. Strongest: resting heart rate up (z 2.4), HRV down (z "
          "-2.1).",
          "Elevated, 3 days. Resting heart rate is up, HRV is down.", Severity::watch, watchQuestion,
          "2026-03-02:elevated"}},
        {"clear even with signals listed",
         R"({"2026-03-02":{"state":"clear","signals":[{"id":"rhr","z":3,"deviation":5}]}})",
         {"Body signals 2026-03-02: clear.", "Body signals are clear.", Severity::info,
          "Are my body signals normal this week?", "2026-03-02:clear"}},
        {"Clear is not clear",
         R"({"2026-03-02":{"state":"Clear"}})",
         {"Body signals 2026-03-02: Clear.", "Clear.", Severity::watch, watchQuestion, "2026-03-02:Clear"}},
        {"persistence 1.9 is written nowhere",
         R"({"2026-03-02":{"state":"elevated","persistence":1.9}})",
         {"Body signals 2026-03-02: elevated.", "Elevated.", Severity::watch, watchQuestion,
          "2026-03-02:elevated"}},
        {"persistence 2 as a text",
         R"({"2026-03-02":{"state":"elevated","persistence":"2"}})",
         {"Body signals 2026-03-02: elevated, 2 days.", "Elevated, 2 days.", Severity::watch, watchQuestion,
          "2026-03-02:elevated"}},
        {"signals that are not available never appear",
         R"({"2026-03-02":{"state":"elevated","signals":[{"id":"rhr","z":3,"available":false}]}})",
         {"Body signals 2026-03-02: elevated.", "Elevated.", Severity::watch, watchQuestion,
          "2026-03-02:elevated"}},
        {"the largest |z| first, two named, unknown ids by name, deviation from z",
         R"({"2026-03-02":{"state":"watch","signals":[{"id":"spo2","z":1},{"id":"wristTemp","z":2.5,"available":true},
              {"id":"glucose","z":-3.0},{"id":"resp"},{"z":9}]}})",
         {"Body signals 2026-03-02: watch. Strongest: glucose down (z -3.0), wrist temperature up (z 2.5).",
          "Watch. Glucose is down, wrist temperature is up.", Severity::watch, watchQuestion,
          "2026-03-02:watch"}},
        {"signals with a non-object are ignored",
         R"({"2026-03-02":{"state":"elevated","signals":[{"id":"rhr","z":3},5]}})",
         {"Body signals 2026-03-02: elevated.", "Elevated.", Severity::watch, watchQuestion,
          "2026-03-02:elevated"}},
        {"tomorrow is ignored",
         R"({"2026-03-01":{"state":"clear"},"2026-03-03":{"state":"elevated"}})",
         {"Body signals 2026-03-01: clear.", "Body signals are clear.", Severity::info,
          "Are my body signals normal this week?", "2026-03-01:clear"}},
        {"a latest result without a state",
         R"({"2026-03-01":{"state":"clear"},"2026-03-02":{"state":1}})",
         {""}},
        {"an array at the top", R"([{"state":"clear"}])", {""}},
        {"a persistence too large to write",
         R"({"2026-03-02":{"state":"elevated","persistence":1e300}})",
         {""}},
    };
    // The name goes into the failure trace, which is how a failing row of the table is found.
    for (const auto& c : cases)
        check(Findings::sentinel(js(c.json), kToday), c.want, c.name);
    // A key that is missing from the phone's data arrives as nullopt and gives no finding, like an
    // unusable text.
    EXPECT_FALSE(Findings::sentinel(std::nullopt, kToday));
}

// ---- anomalies ------------------------------------------------------------------

TEST(FindingsAnomalies, TextsOfOneItem) {
    // Values are compared as they are written, not as numbers: 54.04 and 53.96 both become "54.0",
    // so the text says "slightly low" and leaves out the usual. With the threshold flag set, equal
    // texts give the alert line wording instead. Whole numbers are written without decimals, and
    // 38.25 is expected as "38.2". Without a label the metric id stands in, and without a
    // direction the text and the question say "high" while the line leaves its place empty. The
    // question lowers the first letter of "Resting heart rate" but keeps "HRV".
    const struct {
        const char* name;
        // One array element without its brackets; the loop below adds them.
        const char* item;
        Expect want;
    } cases[] = {
        {"high with a usual",
         R"({"date":"2026-03-02","metricId":"rhr","observedValue":61,"label":"Resting heart rate","unit":"bpm",
             "direction":"high","baselineMean":54})",
         {"Anomaly 2026-03-02: Resting heart rate high at 61 bpm, usual 54 bpm.",
          "Resting heart rate was high today: 61 bpm, usual 54 bpm.", Severity::notice,
          "Why was my resting heart rate high?", "2026-03-02:rhr:61"}},
        {"percent without a usual, yesterday",
         R"({"date":"2026-03-01","metricId":"spo2","observedValue":"94","label":"Blood oxygen","unit":"%",
             "direction":"low"})",
         {"Anomaly 2026-03-01: Blood oxygen low at 94%.", "Blood oxygen was low yesterday: 94%.",
          Severity::notice, "Why was my blood oxygen low?", "2026-03-01:spo2:94"}},
        {"same text as the usual: slightly",
         R"({"date":"2026-03-01","metricId":"rhr","observedValue":54.04,"label":"Resting heart rate","unit":"bpm",
             "direction":"low","baselineMean":53.96})",
         {"Anomaly 2026-03-01: Resting heart rate low at 54.0 bpm, usual 54.0 bpm.",
          "Resting heart rate was slightly low yesterday: 54.0 bpm.", Severity::notice,
          "Why was my resting heart rate low?", "2026-03-01:rhr:54.0"}},
        {"same text with the alert flag",
         R"({"date":"2026-03-02","metricId":"rhr","observedValue":54,"label":"Resting heart rate","unit":"bpm",
             "direction":"low","baselineMean":54,"absoluteThresholdTriggered":true})",
         {"Anomaly 2026-03-02: Resting heart rate low at 54 bpm, usual 54 bpm.",
          "Resting heart rate was 54 bpm today, at the low alert line.", Severity::notice,
          "Why was my resting heart rate low?", "2026-03-02:rhr:54"}},
        {"no label, unit or direction",
         R"({"date":"2026-03-02","metricId":"HRV","observedValue":38.25})",
         {"Anomaly 2026-03-02: HRV  at 38.2.", "HRV was high today: 38.2.", Severity::notice,
          "Why was my HRV high?", "2026-03-02:HRV:38.2"}},
        {"two days ago", R"({"date":"2026-02-28","metricId":"rhr","observedValue":61})", {""}},
        {"no observed value", R"({"date":"2026-03-02","metricId":"rhr"})", {""}},
        {"no metric", R"({"date":"2026-03-02","observedValue":61})", {""}},
    };
    // The day list holds today first and yesterday second. Swapping them would swap the two words
    // in the texts.
    for (const auto& c : cases) {
        const auto list =
            Findings::anomalies(QStringLiteral("[") + QString::fromUtf8(c.item) + u']', {kToday, kYesterday});
        // An assertion here ends the whole test, so the later rows are not run after a failure.
        ASSERT_LE(list.size(), 1u) << c.name;
        // Turns the list into the optional that check() takes, so that an empty list matches an
        // Expect with an empty line.
        check(list.empty() ? std::nullopt : std::optional<Finding>(list.front()), c.want, c.name);
        if (!list.empty()) {
            // Expect has no fields for id and area, so they are checked here. The metric differs
            // from row to row, which is why the prefix alone is compared.
            EXPECT_TRUE(list.front().id.startsWith(QStringLiteral("anomaly."))) << c.name;
            // The area must equal the part of the text before " was ", for example "Blood oxygen"
            // in "Blood oxygen was low yesterday: 94%.". A label that itself contains " was "
            // would not fit this check.
            EXPECT_EQ(list.front().area, list.front().text.section(QStringLiteral(" was "), 0, 0)) << c.name;
        }
    }
}

// The first rhr entry has no observed value and is passed over without using up its metric. The
// second one gives the finding, and the third is dropped because rhr is already taken. The hrv
// entry of yesterday stays, while the spo2 entry is two days old and falls out.
TEST(FindingsAnomalies, OneFindingPerMetricInArrayOrder) {
    const auto list = Findings::anomalies(js(R"([
        {"date":"2026-03-02","metricId":"rhr"},
        {"date":"2026-03-02","metricId":"rhr","observedValue":61,"label":"RHR"},
        {"date":"2026-03-01","metricId":"rhr","observedValue":70},
        {"date":"2026-03-01","metricId":"hrv","observedValue":30},
        {"date":"2026-02-28","metricId":"spo2","observedValue":90}])"),
                                          {kToday, kYesterday});
    // Asserted rather than expected, because the next check indexes into the list.
    ASSERT_EQ(ids(list),
              (std::vector<QString>{QStringLiteral("anomaly.rhr"), QStringLiteral("anomaly.hrv")}));
    // The value in the signature shows which of the rhr entries won: 61, not 70.
    EXPECT_EQ(list[0].signature, QStringLiteral("2026-03-02:rhr:61"));
    // One element that is not an object voids the whole list, even though the entry before it
    // would give a finding on its own.
    EXPECT_TRUE(Findings::anomalies(js(R"([{"date":"2026-03-02","metricId":"rhr","observedValue":61},1])"),
                                    {kToday, kYesterday})
                    .empty());
    EXPECT_TRUE(Findings::anomalies(js(R"({"a":1})"), {kToday, kYesterday}).empty());
}

// ---- patterns -------------------------------------------------------------------

TEST(FindingsPatterns, FirstThreeUnlessAll) {
    // Six entries, of which five have a label. The unlabelled one is skipped before the cut to
    // three, so C still makes it into the short list.
    const auto five = js(R"({"patterns":[{"label":"A"},{"label":"B"},{"x":1},{"label":"C"},{"label":"D"},
                                         {"label":"E"}]})");
    const struct {
        const char* name;
        // Optional, so that the last row can pass a missing key.
        std::optional<QString> json;
        // Lifts the limit of three. It changes the line and the signature, "A|B|C" against
        // "A|B|C|D|E", while the text names the first pattern in both cases.
        bool all;
        Expect want;
    } cases[] = {
        {"five cut to three",
         five,
         false,
         {"Patterns the phone found: A; B; C.", "A pattern the phone found: A.", Severity::info,
          "What patterns has my data shown lately?", "A|B|C"}},
        {"five all",
         five,
         true,
         {"Patterns the phone found: A; B; C; D; E.", "A pattern the phone found: A.", Severity::info,
          "What patterns has my data shown lately?", "A|B|C|D|E"}},
        {"three stay",
         js(R"({"patterns":[{"label":"A"},{"label":"B"},{"label":"C"}]})"),
         false,
         {"Patterns the phone found: A; B; C.", "A pattern the phone found: A.", Severity::info,
          "What patterns has my data shown lately?", "A|B|C"}},
        {"no labels", js(R"({"patterns":[{"x":1}]})"), false, {""}},
        {"a non-object pattern", js(R"({"patterns":[{"label":"A"},"B"]})"), false, {""}},
        {"missing", std::nullopt, true, {""}},
    };
    for (const auto& c : cases)
        check(Findings::patterns(c.json, c.all), c.want, c.name);
}

// ---- commitments ----------------------------------------------------------------

TEST(FindingsCommitments, OpenCommitmentsOfThisWeek) {
    // Findings::commitments has no zone parameter and takes the week from the local day, so the
    // guard has to be in place before the calls below.
    const test::ZoneGuard zone("UTC");
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc()); // 2026-W10
    // Two of these can give a finding, walk and read. The others fail on a flag, on a missing name
    // or on their compliance entry: isActive must be a real true, so the number 1 of "loose" does
    // not count, whereas an explicit isPaused of false does no harm.
    const auto list = js(R"([
        {"id":"walk","name":"Walk","isActive":true},
        {"id":"met","name":"Met","isActive":true},
        {"id":"paused","name":"Paused","isActive":true,"isPaused":true},
        {"id":"off","name":"Off","isActive":false},
        {"id":"loose","name":"Loose","isActive":1},
        {"id":"zero","name":"Zero","isActive":true},
        {"id":"other","name":"Other week","isActive":true},
        {"id":"noname","isActive":true},
        {"id":"read","name":"Read \"more\"","isActive":true,"isPaused":false}])");
    // The two walk entries are added up before they are cut to whole numbers: 1 + 2.9 = 3.9 gives
    // 3, and 2.5 + 2.5 = 5 gives 5. Cutting the targets first would give 2 + 2 = 4. "met" has
    // reached its target, "zero" has none to reach, and "other" belongs to the week before. The
    // last member is not an object and is ignored without voiding the rest, unlike in the list of
    // commitments.
    const auto compliance = js(R"({
        "a":{"week":"2026-W10","commitmentId":"walk","logged":1,"target":2.5},
        "b":{"week":"2026-W10","commitmentId":"walk","logged":2.9,"target":"2.5"},
        "c":{"week":"2026-W10","commitmentId":"met","logged":5,"target":5},
        "d":{"week":"2026-W10","commitmentId":"paused","logged":0,"target":5},
        "e":{"week":"2026-W10","commitmentId":"off","logged":0,"target":5},
        "f":{"week":"2026-W10","commitmentId":"loose","logged":0,"target":5},
        "g":{"week":"2026-W10","commitmentId":"zero","logged":0,"target":0},
        "h":{"week":"2026-W09","commitmentId":"other","logged":0,"target":5},
        "i":{"week":"2026-W10","commitmentId":"noname","logged":0,"target":5},
        "j":{"week":"2026-W10","commitmentId":"read","logged":0,"target":3},
        "k":5})");
    const auto found = Findings::commitments(list, compliance, now);
    ASSERT_EQ(ids(found),
              (std::vector<QString>{QStringLiteral("commitment.walk"), QStringLiteral("commitment.read")}));
    // The signature joins the week and the logged count, so it changes with the next whole step or
    // the next week.
    check(found[0],
          {"Commitment \"Walk\": 3 of 5 this week.", "Walk: 3 of 5 this week.", Severity::info,
           "How am I doing with Walk this week?", "2026-W10:3"},
          "summed");
    EXPECT_EQ(found[0].area, QStringLiteral("Commitment"));
    // Quotes inside a name are written as they are, without escaping.
    EXPECT_EQ(found[1].line, QStringLiteral("Commitment \"Read \"more\"\": 0 of 3 this week."));

    // Both texts are needed: the list gives the names and flags, the compliance the numbers.
    EXPECT_TRUE(Findings::commitments(list, std::nullopt, now).empty());
    EXPECT_TRUE(Findings::commitments(std::nullopt, compliance, now).empty());
    // A wrong element voids the commitment list, and an array in place of the compliance object
    // gives nothing either.
    EXPECT_TRUE(
        Findings::commitments(js(R"([{"id":"walk","name":"Walk","isActive":true},1])"), compliance, now)
            .empty());
    EXPECT_TRUE(Findings::commitments(list, js("[]"), now).empty());
}

TEST(FindingsCommitments, TheWeekIsTheIsoWeekOfTheLocalDay) {
    // Both blocks use the same two texts, so the different results come from the moment and the
    // local zone alone.
    const auto list = js(R"([{"id":"c","name":"C","isActive":true}])");
    const auto compliance = js(R"({"x":{"week":"2026-W53","commitmentId":"c","logged":1,"target":2}})");
    {
        const test::ZoneGuard zone("UTC");
        // Friday 1 January 2027 belongs to week 53 of 2026.
        const QDateTime now(QDate(2027, 1, 1), QTime(10, 0), QTimeZone::utc());
        ASSERT_EQ(Findings::commitments(list, compliance, now).size(), 1u);
    }
    {
        // 22:30 UTC on Sunday 3 January 2027 is still week 53 of 2026 in UTC,
        // but already Monday of week 1 at Helsinki (UTC+2).
        const test::ZoneGuard zone("Europe/Helsinki");
        // The moment is given in UTC although the guard sets Helsinki: the builder has to convert
        // it to local time, 00:30 on Monday 4 January, before it takes the week. Taking the week
        // from the UTC date would still match W53 and give a finding.
        const QDateTime now(QDate(2027, 1, 3), QTime(22, 30), QTimeZone::utc());
        EXPECT_TRUE(Findings::commitments(list, compliance, now).empty());
    }
}

// ---- assembly -------------------------------------------------------------------

TEST(FindingsMake, BuildersRunInTheirFixedOrder) {
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());
    // An empty library is valid input and gives an empty list.
    EXPECT_TRUE(Findings::make({}, now, QTimeZone::utc()).empty());

    const test::ZoneGuard zone("UTC");
    // The entries stand in a different order from the expected findings, so the result cannot
    // simply follow this list. The empty hrv nights give no finding, and the broken JSON under a
    // key the findings do not use must not disturb the others.
    const PhoneLibrary library{
        {QStringLiteral("@commitments/list_v1"),
         QStringLiteral(R"([{"id":"c","name":"C","isActive":true}])")},
        {QStringLiteral("@commitments/compliance_v1"),
         QStringLiteral(R"({"x":{"week":"2026-W10","commitmentId":"c","logged":1,"target":2}})")},
        {QStringLiteral("@health/correlations_v1"), QStringLiteral(R"({"patterns":[{"label":"A"}]})")},
        {QStringLiteral("@nights/derived_v1"),
         QStringLiteral(R"({"nights":{"2026-03-04":{"asleepMinutes":420}}})")},
        {QStringLiteral("@hrv/nights_v1"), QStringLiteral(R"({"nights":[]})")},
        {QStringLiteral("@anomaly/history_v1"),
         QStringLiteral(R"([{"date":"2026-03-03","metricId":"b","observedValue":1},
                            {"date":"2026-03-04","metricId":"a","observedValue":2}])")},
        {QStringLiteral("@sentinel/results_v1"), QStringLiteral(R"({"2026-03-04":{"state":"clear"}})")},
        {QStringLiteral("@recovery/scores_v1"), QStringLiteral(R"({"2026-03-04":{"score":70}})")},
        {QStringLiteral("@unrelated"), QStringLiteral("{")},
    };
    const auto found = Findings::make(library, now, QTimeZone::utc());
    // Within the anomalies the array order counts: b comes before a, although b is from yesterday
    // and a from today.
    EXPECT_EQ(ids(found), (std::vector<QString>{QStringLiteral("recovery"), QStringLiteral("sentinel"),
                                                QStringLiteral("anomaly.b"), QStringLiteral("anomaly.a"),
                                                QStringLiteral("night"), QStringLiteral("patterns"),
                                                QStringLiteral("commitment.c")}));
    EXPECT_EQ(found[2].text, QStringLiteral("b was high yesterday: 1."));
    EXPECT_EQ(found[3].text, QStringLiteral("a was high today: 2."));
}

TEST(FindingsMake, TodayAndYesterdayComeFromTheCalendar) {
    const PhoneLibrary library{
        {QStringLiteral("@anomaly/history_v1"),
         QStringLiteral(R"([{"date":"2026-03-06","metricId":"a","observedValue":2},
                            {"date":"2026-03-05","metricId":"b","observedValue":3},
                            {"date":"2026-03-04","metricId":"c","observedValue":4}])")},
    };
    // At 23:30 UTC on 5 March it is already 01:30 on 6 March two hours further east. There the 6th
    // is today and the 5th yesterday, so c falls out. In UTC the 6th is still tomorrow, so a falls
    // out and c counts as yesterday.
    const QDateTime now(QDate(2026, 3, 5), QTime(23, 30), QTimeZone::utc());
    // The QTimeZone constructor takes the offset in seconds, here two hours.
    const auto east = Findings::make(library, now, QTimeZone(2 * 3600));
    EXPECT_EQ(ids(east), (std::vector<QString>{QStringLiteral("anomaly.a"), QStringLiteral("anomaly.b")}));
    EXPECT_EQ(east[1].text, QStringLiteral("b was high yesterday: 3."));
    const auto utc = Findings::make(library, now, QTimeZone::utc());
    EXPECT_EQ(ids(utc), (std::vector<QString>{QStringLiteral("anomaly.b"), QStringLiteral("anomaly.c")}));
}
