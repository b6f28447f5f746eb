/*
 * Builds LabLog from the phone's JSON texts and checks what it holds for each day: supplements
 * taken, tags, sessions, workouts, their labels and the daily numbers. The sets of days then
 * answer three questions about a LabChange: on which days it happened (evidence), how much else
 * was logged (others), and which days to leave out (excluded). Times are turned into local days,
 * so a test that reads the fixture sets its ZoneGuard before LabLog::make. The last test takes the
 * second way in, through LabLogInput and a snapshot, and requires an equal log.
 */
#include "lab/LabLog.h"

#include "health/HealthRows.h"
#include "home/HomeDay.h"

#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Europe/Warsaw moves from +01:00 to +02:00 at 01:00Z on 29 March 2026.
PhoneLibrary fixture() {
    PhoneLibrary lib;
    // One good item and three odd ones. "d3" has a start date but marks it as unknown, so no start
    // is kept; the item with an empty id is dropped; "fish" stays, but a name that is a number
    // reads as empty.
    lib[QStringLiteral("@supplements/items_v1")] = QStringLiteral(R"([
        {"id":"mg","name":"Magnesium","startedAt":"2026-03-01T08:00:00Z"},
        {"id":"d3","name":"","startedAt":"2026-02-01","startedUnknown":true},
        {"id":"","name":"Nameless"},
        {"id":"fish","name":7,"startedAt":""}])");
    // Only the exact status "taken" counts, so "skipped" and "Taken" are dropped. A date needs ten
    // characters, which leaves out "2026-3-30" with nine. A time is moved to the local day: 21:00Z
    // on 28 March is 22:00, still the 28th.
    lib[QStringLiteral("@supplements/intakes_v1")] = QStringLiteral(R"([
        {"status":"taken","itemId":"mg","date":"2026-03-28T21:00:00Z"},
        {"status":"taken","itemId":"mg","date":"2026-03-29"},
        {"status":"skipped","itemId":"mg","date":"2026-03-30"},
        {"status":"taken","itemId":"d3","date":"2026-03-29"},
        {"status":"taken","itemId":"zinc","date":"2026-3-30"},
        {"status":"Taken","itemId":"zinc","date":"2026-03-30"},
        {"status":"taken","itemId":"zinc","date":"2026-03-31"},
        {"status":"taken","itemId":"iron","date":"2026-03-03\u0301"}])");
    // The times sit just beside the limits, on both sides of the clock change. Custom tags are
    // trimmed and lowercased into one key, so " Sauna " and "sauna\n" are the same tag and a blank
    // label gives none. The travel event has a date but no time and leaves no tag day, and the
    // note is not read as caffeine, as its kind is not "event".
    lib[QStringLiteral("@events/log_v1")] = QStringLiteral(R"([
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-28T12:59:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-29T11:59:00.500Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-30T12:00:00Z"},
        {"kind":"event","subtype":"alcohol","timestamp":"2026-03-28T23:30:00Z"},
        {"kind":"event","subtype":"late_coffee","timestamp":"2026-03-31T08:00:00Z"},
        {"kind":"event","subtype":"custom","label":" Sauna ","timestamp":"2026-03-28T18:00:00Z"},
        {"kind":"event","subtype":"custom","label":"sauna\n","timestamp":"2026-03-30T18:00:00Z"},
        {"kind":"event","subtype":"custom","label":"  ","timestamp":"2026-03-30T18:00:00Z"},
        {"kind":"event","subtype":"travel","timestamp":"2026-03-31"},
        {"kind":"session","subtype":"box_breathing","timestamp":"2026-03-29T06:00:00Z"},
        {"kind":"session","timestamp":"2026-03-29T06:00:00Z"},
        {"kind":"workout","id":"w1","subtype":"run","durationMinutes":30,"timestamp":"2026-03-28T18:59:59Z"},
        {"kind":"workout","id":"w2","durationMinutes":45,"timestamp":"2026-03-28T19:00:00Z"},
        {"kind":"workout","id":"w3","subtype":"run","durationMinutes":20,"timestamp":"2026-03-29T17:59:59Z"},
        {"kind":"workout","id":"w4","subtype":"strength","durationMinutes":50,"timestamp":"2026-03-30T18:00:00Z"},
        {"kind":"checkin","ratings":{"mood":3,"energy":7},"timestamp":"2026-03-29T07:00:00Z"},
        {"kind":"checkin","ratings":{"mood":4,"stress":"5"},"timestamp":"2026-03-29T19:00:00Z"},
        {"kind":"note","subtype":"caffeine","timestamp":"2026-03-31T12:00:00Z"}])");
    // "w1" has five zones, "w2" four, and "w3" also brings its own count of hard minutes; "w4" has
    // no summary at all. Each shape leads to a different set of daily numbers.
    lib[QStringLiteral("@workouts/derived_v1")] = QStringLiteral(R"({"summaries":{
        "w1":{"zoneMinutes":[5,10,8,4,3],"distanceMetres":5200,"load":40},
        "w2":{"zoneMinutes":[10,20,10,5],"load":35.5},
        "w3":{"highIntensityMinutes":6,"zoneMinutes":[1,2,3,4,5]}}})");
    // The text score of 30 March is passed over, so that day gets no recovery value.
    lib[QStringLiteral("@recovery/scores_v1")] =
        QStringLiteral(R"({"2026-03-29":{"score":71},"2026-03-30":{"score":"x"}})");
    return lib;
}

// The label stays empty, as the lookups in these tests go by kind and key.
LabChange change(LabChange::Kind kind, const char* key) {
    return {kind, QString::fromLatin1(key), QString()};
}

LabDaySet set(std::initializer_list<const char*> days) {
    LabDaySet out;
    for (const char* d : days)
        out.insert(QString::fromLatin1(d));
    return out;
}

} // namespace

// Each day of the fixture with what the log says was logged on it.
TEST(LabLog, DaysAcrossAClockChange) {
    test::ZoneGuard zone("Europe/Warsaw");
    const LabLog log = LabLog::make(fixture());

    struct Row {
        const char* day;
        QStringList labels;
    };
    // A supplement that was taken but has no usable name shows as "Stack item": "d3" on the 29th
    // with an empty name, "zinc" on the 31st without an item. The untyped workout of the 28th
    // gives no label of its own, nor does the session without a subtype on the 29th.
    const Row rows[] = {
        // 13:59 caffeine is not late; the run at 19:59 is not late; the untyped workout at 20:00 is.
        {"2026-03-28",
         {QStringLiteral("Caffeine"), QStringLiteral("Magnesium"), QStringLiteral("Run workout"),
          QStringLiteral("sauna")}},
        // 00:30 local is already the next day; 11:59Z is 13:59 after the change.
        {"2026-03-29",
         {QStringLiteral("Alcohol"), QStringLiteral("Box breathing"), QStringLiteral("Caffeine"),
          QStringLiteral("Magnesium"), QStringLiteral("Run workout"), QStringLiteral("Stack item")}},
        // The custom tag carries its latest text, which sorts after the capitals.
        {"2026-03-30",
         {QStringLiteral("Caffeine"), QStringLiteral("Strength workout"), QStringLiteral("sauna")}},
        {"2026-03-31", {QStringLiteral("Late coffee"), QStringLiteral("Stack item")}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(log.labels(QString::fromLatin1(r.day)), r.labels) << r.day;

    struct Evidence {
        LabChange change;
        LabDaySet days;
    };
    // Workouts count from 20:00 as late: "w2" at 19:00Z on the 28th and "w4" at 18:00Z on the 30th
    // both start at 20:00 local time. The untyped "w2" is in "any" and "late" but under no type.
    // Caffeine is late from 14:00, which 12:00Z on the 30th just reaches.
    const Evidence evidence[] = {
        {change(LabChange::Kind::stack, "mg"), set({"2026-03-28", "2026-03-29"})},
        {change(LabChange::Kind::stack, "d3"), set({"2026-03-29"})},
        {change(LabChange::Kind::stack, "zinc"), set({"2026-03-31"})},
        {change(LabChange::Kind::tag, "caffeine"), set({"2026-03-28", "2026-03-29", "2026-03-30"})},
        {change(LabChange::Kind::tag, "caffeine_late"), set({"2026-03-30"})},
        {change(LabChange::Kind::tag, "alcohol"), set({"2026-03-29"})},
        {change(LabChange::Kind::tag, "custom:sauna"), set({"2026-03-28", "2026-03-30"})},
        {change(LabChange::Kind::tag, "travel"), set({})},
        {change(LabChange::Kind::session, "box_breathing"), set({"2026-03-29"})},
        {change(LabChange::Kind::workout, "run"), set({"2026-03-28", "2026-03-29"})},
        {change(LabChange::Kind::workout, "any"), set({"2026-03-28", "2026-03-29", "2026-03-30"})},
        {change(LabChange::Kind::workout, "late"), set({"2026-03-28", "2026-03-30"})},
        {change(LabChange::Kind::workout, "strength"), set({"2026-03-30"})},
        {change(LabChange::Kind::measure, "steps|ge|1.0"), set({})},
    };
    for (const Evidence& e : evidence) {
        EXPECT_EQ(log.days(e.change), e.days) << e.change.id().toStdString();
        // Without day rows, a logged change gives the same days and no unknown ones. The measure
        // gives nothing, as it needs rows to read from.
        EXPECT_EQ(log.evidence(e.change, {}), (LabLog::Evidence{e.days, {}})) << e.change.id().toStdString();
    }

    EXPECT_EQ(log.tagLabels.at(QStringLiteral("caffeine_late")), QStringLiteral("Caffeine after 14:00"));
    EXPECT_EQ(log.tagLabels.at(QStringLiteral("custom:sauna")), QStringLiteral("sauna")); // the latest text
    // Session labels share the map with the tags, and the prefix keeps a session apart from a tag
    // of the same name.
    EXPECT_EQ(log.tagLabels.at(QStringLiteral("session:box_breathing")), QStringLiteral("Box breathing"));
    // The empty name is stored as it is; the "Stack item" wording is added when labels are made.
    EXPECT_EQ(log.stackNames.at(QStringLiteral("fish")), QString());
    // Ten characters, counted as people see them: an accent adds none.
    EXPECT_EQ(log.days(change(LabChange::Kind::stack, "iron")),
              (LabDaySet{QStringLiteral("2026-03-03\u0301")}));
    EXPECT_FALSE(log.stackNames.contains(QString()));
    // Just "mg" has a start, cut down to its day: "d3" is marked unknown, "fish" has an empty date
    // and the item without an id is gone.
    EXPECT_EQ(log.stackStart,
              (std::map<QString, QString, TextLess>{{QStringLiteral("mg"), QStringLiteral("2026-03-01")}}));
}

TEST(LabLog, DailyValuesFromCheckInsSessionsAndRecovery) {
    test::ZoneGuard zone("Europe/Warsaw");
    const LabLog log = LabLog::make(fixture());
    // Sums over "w1" and "w2": 30 + 45 = 75 minutes, 5 + 10 = 15 in zone 1, 40 + 35.5 = 75.5 load.
    // Zone 4 adds up from both, 4 + 5 = 9, but zone 5 and the hard minutes come from "w1" alone.
    // The 5200 metres are kept as 5.2 km.
    const LabExtras day28{
        {QStringLiteral("workoutMinutes"), 75}, {QStringLiteral("workoutCount"), 2},
        {QStringLiteral("hardMinutes"), 7}, // zone 4 + zone 5 of the run; none from four zones
        {QStringLiteral("zone1"), 15},          {QStringLiteral("zone2"), 30},
        {QStringLiteral("zone3"), 18},          {QStringLiteral("zone4"), 9},
        {QStringLiteral("zone5"), 3},           {QStringLiteral("distance"), 5.2},
        {QStringLiteral("trainingLoad"), 75.5}};
    EXPECT_EQ(log.daily.at(QStringLiteral("2026-03-28")), day28);
    // Mood is the mean of the day's two check-ins, (3 + 4) / 2 = 3.5, and the stress given as text
    // is ignored. The hard minutes are the 6 the summary states, which go before the 4 + 5 = 9 of
    // its zones.
    const LabExtras day29{{QStringLiteral("mood"), 3.5},          {QStringLiteral("energy"), 7},
                          {QStringLiteral("workoutMinutes"), 20}, {QStringLiteral("workoutCount"), 1},
                          {QStringLiteral("hardMinutes"), 6},     {QStringLiteral("zone1"), 1},
                          {QStringLiteral("zone2"), 2},           {QStringLiteral("zone3"), 3},
                          {QStringLiteral("zone4"), 4},           {QStringLiteral("zone5"), 5},
                          {QStringLiteral("recovery"), 71}};
    EXPECT_EQ(log.daily.at(QStringLiteral("2026-03-29")), day29);
    // Without a summary a workout still gives its minutes and its count. Zones, load and distance
    // stay absent and are not stored as 0.
    EXPECT_EQ(log.daily.at(QStringLiteral("2026-03-30")),
              (LabExtras{{QStringLiteral("workoutMinutes"), 50}, {QStringLiteral("workoutCount"), 1}}));
}

// For a measure, evidence returns two sets: the days that meet the limit, and the days whose row
// lacks the number. Keeping the second apart stops a day without data from passing as a day
// without the change.
TEST(LabLog, EvidenceOfAMeasureReadsOnlyKnownRows) {
    LabLog log;
    log.daily[QStringLiteral("2026-03-04")] = {{QStringLiteral("workoutMinutes"), 40}};
    log.daily[QStringLiteral("2026-03-09")] = {{QStringLiteral("workoutMinutes"), 90}}; // no row
    // Sized before the loop, because the rows below keep pointers to its elements; growing it
    // afterwards would leave them dangling.
    std::vector<AdvisorDay> days(4);
    const std::pair<const char*, std::optional<qint64>> steps[] = {
        {"2026-03-01", 10000}, {"2026-03-02", std::nullopt}, {"2026-03-03", 9999}, {"2026-03-04", 3000}};
    LabDayRows rows;
    for (size_t i = 0; i < days.size(); ++i) {
        days[i].date = QString::fromLatin1(steps[i].first);
        days[i].steps = steps[i].second;
        rows.emplace(days[i].date, &days[i]);
    }
    // The limit itself counts in both directions: 10000 meets "at least 10000" here, and 9999
    // meets "at most 9999" in the next check. 2 March has a row but no steps, so it is unknown
    // both times.
    EXPECT_EQ(log.evidence(LabChange::measure(LabMetric::steps, true, 10000), rows),
              (LabLog::Evidence{set({"2026-03-01"}), set({"2026-03-02"})}));
    EXPECT_EQ(log.evidence(LabChange::measure(LabMetric::steps, false, 9999), rows),
              (LabLog::Evidence{set({"2026-03-03", "2026-03-04"}), set({"2026-03-02"})}));
    // A training metric reads 0 on a row without sessions, so no day is unknown.
    EXPECT_EQ(log.evidence(LabChange::measure(LabMetric::workoutMinutes, true, 30), rows),
              (LabLog::Evidence{set({"2026-03-04"}), {}}));
    // A key that does not parse is read like a logged change: from the log alone.
    EXPECT_EQ(log.evidence(change(LabChange::Kind::measure, "steps||1"), rows), LabLog::Evidence{});
}

// Counts on one day what else was logged besides the tested change. The derived entries, late
// caffeine, "any" workout and late workout, add nothing, as they describe something already
// counted.
TEST(LabLog, OthersAndExclusions) {
    test::ZoneGuard zone("Europe/Warsaw");
    LabLog log;
    const QString day = QStringLiteral("2026-03-10");
    log.stack[QStringLiteral("mg")].insert(day);
    log.stack[QStringLiteral("d3")].insert(day);
    log.tags[QStringLiteral("caffeine")].insert(day);
    log.tags[QStringLiteral("caffeine_late")].insert(day);
    log.workouts[QStringLiteral("run")].insert(day);
    log.workouts[QStringLiteral("any")].insert(day);
    log.lateWorkoutDays.insert(day);
    // Left over are "d3", caffeine and the run, which makes 3.
    EXPECT_EQ(log.others(day, change(LabChange::Kind::stack, "mg")), 3);
    EXPECT_EQ(log.others(day, change(LabChange::Kind::tag, "caffeine")), 3);
    EXPECT_EQ(log.others(day, change(LabChange::Kind::workout, "run")), 3);
    // A measure is not in the log, so nothing is taken off: two supplements, caffeine and the run
    // make 4.
    EXPECT_EQ(log.others(day, LabChange::measure(LabMetric::steps, true, 1)), 4);
    EXPECT_EQ(log.others(QStringLiteral("2026-03-11"), change(LabChange::Kind::stack, "mg")), 0);

    log.tags[QStringLiteral("travel")] = set({"2026-03-01", "2026-03-02"});
    log.tags[QStringLiteral("illness")] = set({"2026-03-02", "2026-03-03"});
    log.tags[QStringLiteral("alcohol")] = set({"2026-03-05"});
    const auto all = log.excluded(change(LabChange::Kind::stack, "mg"));
    // Travel, illness and alcohol cover 2 + 2 + 1 days, but 2 March is in two of them, so 4 dates
    // remain. Caffeine on the 10th is no reason to leave a day out.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.at(QStringLiteral("2026-03-01")), QStringLiteral("Travel"));
    EXPECT_EQ(all.at(QStringLiteral("2026-03-03")), QStringLiteral("Illness"));
    EXPECT_EQ(all.at(QStringLiteral("2026-03-05")), QStringLiteral("Alcohol"));
    // A test of travel itself keeps its travel days.
    const auto travel = log.excluded(change(LabChange::Kind::tag, "travel"));
    EXPECT_FALSE(travel.contains(QStringLiteral("2026-03-01")));
    // Sparing travel does not free a day that another reason also covers: 2 March stays out, now
    // as illness.
    EXPECT_EQ(travel.at(QStringLiteral("2026-03-02")), QStringLiteral("Illness"));
    // Only a tag change is spared: a session called "travel" is not.
    EXPECT_TRUE(
        log.excluded(change(LabChange::Kind::session, "travel")).contains(QStringLiteral("2026-03-01")));
}

TEST(LabLog, LabelsFallBackAndSortByScalars) {
    LabLog log;
    const QString day = QStringLiteral("2026-03-10");
    log.stack[QStringLiteral("x")].insert(day);
    log.stackNames[QStringLiteral("x")] = QString();
    log.tags[QStringLiteral("illness")].insert(day);
    log.tagLabels[QStringLiteral("illness")] = QStringLiteral("Illness");
    log.tags[QStringLiteral("no_label")].insert(day);
    log.tags[QStringLiteral("empty")].insert(day);
    log.tagLabels[QStringLiteral("empty")] = QString();
    log.workouts[QStringLiteral("strength")].insert(day);
    log.workouts[QStringLiteral("any")].insert(day);
    log.sessions[QStringLiteral("\u00e9tirement")].insert(day);
    // A missing label is made from the key, so "no_label" reads "No label", while a stored empty
    // label stays empty and sorts first. An empty supplement name becomes "Stack item" instead.
    // "any" adds no label. The accented capital comes last, since the order goes by character
    // number and not by alphabet.
    EXPECT_EQ(log.labels(day), (QStringList{QString(), QStringLiteral("Illness"), QStringLiteral("No label"),
                                            QStringLiteral("Stack item"), QStringLiteral("Strength workout"),
                                            QStringLiteral("\u00c9tirement")}));
    EXPECT_EQ(LabLog::readable(QString()), QString());
    EXPECT_EQ(LabLog::readable(QStringLiteral("late_coffee")), QStringLiteral("Late coffee"));
}

// An entry of the wrong shape is dropped whole: the number 3 at the end of the event list also
// costs the good event before it, and an object in place of the intake list gives no intakes.
TEST(LabLog, UnreadableEntriesGiveAnEmptyLog) {
    PhoneLibrary lib;
    lib[QStringLiteral("@supplements/items_v1")] = QStringLiteral("{");
    lib[QStringLiteral("@supplements/intakes_v1")] = QStringLiteral(R"({"status":"taken"})");
    lib[QStringLiteral("@events/log_v1")] =
        QStringLiteral(R"([{"kind":"event","subtype":"x","timestamp":"2026-03-01T10:00:00Z"},3])");
    lib[QStringLiteral("@recovery/scores_v1")] = QStringLiteral("[]");
    EXPECT_EQ(LabLog::make(lib), LabLog{});
    EXPECT_EQ(LabLog::make(PhoneLibrary{}), LabLog{});
}

// The input read from a snapshot's records is what the library's own texts
// give: sessions from events, else from the day rows' workouts, and the
// recovery scores, readable or not.
TEST(LabLog, InputFromASnapshotMatchesTheLibraryTexts) {
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary rowsOnly;
    // Three workouts over two days, one of them with neither a start time nor a duration.
    rowsOnly[QStringLiteral("@history/daily_v1")] = QStringLiteral(R"([
        {"date":"2026-03-28","workouts":[{"type":"running","startTime":"2026-03-28T17:00:00Z",
                                          "durationMinutes":31.6,"activeEnergyKcal":250}]},
        {"date":"2026-03-29","workouts":[{"type":"yoga","durationMinutes":20},{"type":"hiit"}]}])");
    rowsOnly[QStringLiteral("@health/summaries_v8")] =
        QStringLiteral(R"([{"date":"2026-03-29","steps":9000},{"date":"2026-03-30","workouts":[]}])");
    rowsOnly[QStringLiteral("@recovery/scores_v1")] = QStringLiteral("{");
    PhoneLibrary both = fixture();
    // Both halves bring recovery scores, so the scores used in the comparison are set after the
    // merge.
    both.insert(rowsOnly.begin(), rowsOnly.end());
    // Scores before, on, between and after the days the log already holds.
    both[QStringLiteral("@recovery/scores_v1")] = QStringLiteral(R"({"2026-03-01":{"score":50},
        "2026-03-28":{"score":55},"2026-03-28b":{"score":1},"2026-03-30":{"score":64.5},
        "2026-04-02":{"score":80}})");

    // Covers sessions from events, from day rows, from both together and from nothing.
    for (const PhoneLibrary& library : {fixture(), rowsOnly, both, PhoneLibrary{}}) {
        const auto data = PhoneData::make(library);
        const LabLogInput in = LabLogInput::of(*data);
        // The sessions and the recoveries are compared before the logs, so a failure shows which
        // part of the input went wrong and not just that the logs differ.
        EXPECT_EQ(in.sessions,
                  TrainingSessions::make(AdvisorCorpus::empty(), library, HealthRows::daily(library)));
        EXPECT_EQ(in.recoveries, HomeDays::recoveriesOf(PhoneData::read(library).recoveries));
        EXPECT_EQ(LabLog::make(in), LabLog::make(library));
    }
    const LabLog log = LabLog::make(both);
    const QString recovery = QStringLiteral("recovery");
    // The keys are taken as they stand, so "2026-03-28b" makes a day of its own although it is no
    // date. It sorts between the 28th and the 29th and tests the merge between days the log
    // already has.
    for (const auto& [day, score] : std::map<QString, double>{{QStringLiteral("2026-03-01"), 50},
                                                               {QStringLiteral("2026-03-28"), 55},
                                                               {QStringLiteral("2026-03-28b"), 1},
                                                               {QStringLiteral("2026-03-30"), 64.5},
                                                               {QStringLiteral("2026-04-02"), 80}})
        EXPECT_EQ(log.daily.at(day).at(recovery), score) << day.toStdString();
    // A day known from its score alone holds that one number and no zeros for training.
    EXPECT_EQ(log.daily.at(QStringLiteral("2026-03-01")).size(), 1u);
    // 30 + 45 from the events. The 31.6 minutes in the day row of the same date are not added,
    // because rows are read just when no event is a workout.
    EXPECT_EQ(log.daily.at(QStringLiteral("2026-03-28")).at(QStringLiteral("workoutMinutes")), 75);
    EXPECT_EQ(log.daily.size(), 6u); // 01, 28, 28b, 29, 30 and 02 from scores, training and check-ins

    // The rows' workouts are read when no event is one.
    const auto data = PhoneData::make(rowsOnly);
    // One workout on the 28th and two on the 29th: the one without a duration still counts as a
    // session.
    EXPECT_EQ(LabLogInput::of(*data).sessions.size(), 3u);
}
