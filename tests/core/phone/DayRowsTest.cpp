/*
 * Feeds day-history texts to PhoneDayRows and checks the DayRow values that come out. Most cases
 * build a PhoneLibrary from a history text and a summaries text, then pass it to expectSameRows,
 * which compares PhoneDayRows::read with golden records and with the rows a PhoneData snapshot
 * gives for the same library. A table of odd and malformed texts goes through that path, and so do
 * texts nested to several depths. The remaining tests write the expected values out by hand, so
 * the merging, typing and rounding rules can be read here without opening a golden record.
 */
#include "core/health/Fortnight.h"
#include "core/health/HealthTestSupport.h"
#include "phone/PhoneDayRows.h"
#include "support/GoldenRecords.h"

#include "phone/PhoneData.h"
#include <QJsonObject>

#include <gtest/gtest.h>

#include "../../../bench/BenchLibrary.h"

#include <limits>
#include <ostream>

namespace vitrel {

// Enough of a row to tell two apart in a failure message.
void PrintTo(const DayRow& r, std::ostream* os) {
    // Prints a number when there is one, so an absent value leaves no text at all and can't be
    // mistaken for a printed 0.
    auto n = [os](const char* name, const std::optional<double>& v) {
        if (v) *os << ' ' << name << '=' << *v;
    };
    *os << '{' << r.date.toStdString();
    n("steps", r.steps);
    // A measure has two readings that can differ, so both are printed: {"value":80} has no loose
    // number but a body number of 80.
    n("weight", r.weight.loose);
    n("weight.body", r.weight.body);
    n("sleep", r.sleep.totalHours);
    n("deep", r.sleep.deepMinutes);
    n("kcal", r.nutrition.kcal);
    // In the line printed after this one, an absent workout list shows as -1, which keeps it apart
    // from an empty list's 0.
    n("hrv", r.hrvAvg);
    *os << " workouts=" << (r.workouts ? qint64(r.workouts->size()) : -1)
        << " hourly=" << r.heartRateHourly.hours.size() << '}';
}

namespace {

using test::qs;

// A depth of 3 gives [[[]]]. The depth must be at least 1, since 0 gives no text and would leave a
// member without a value.
QString nestedArrays(int depth) {
    return QString(depth, u'[') + QString(depth, u']');
}

// `depth` objects inside each other under "avg", around the number 70.
QString nestedAvg(int depth) {
    // A depth of 2 gives {"avg":{"avg":70}}, and a depth of 0 gives the bare number.
    QString s;
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("{\"avg\":");
    s += u"70";
    s += QString(depth, u'}');
    return s;
}

// The test is isNull, not isEmpty: a null text leaves its key out of the library, while an empty
// but non-null text is stored. That lets a case tell a key that is missing from one that holds
// nothing.
PhoneLibrary library(const QString& history, const QString& summaries) {
    PhoneLibrary lib;
    if (!history.isNull()) lib[PhoneDayRows::historyKey] = history;
    if (!summaries.isNull()) lib[PhoneDayRows::summariesKey] = summaries;
    return lib;
}

// The rows of both keys read from the texts, as a snapshot reads them, and
// as the merged objects read through each board's rule.
void expectSameRows(test::Golden& golden, const PhoneLibrary& lib) {
    const std::vector<DayRow> rows = PhoneDayRows::read(lib);
    EXPECT_TRUE(golden.check(QStringLiteral("rows"), rows));
    // Compared with the rows just read rather than with a second golden record, so the snapshot
    // can't drift from the direct read.
    EXPECT_EQ(PhoneData::make(lib)->dayRows(), rows);
}

TEST(DayRows, FixtureLibrariesGiveTheTextPathsRows) {
    test::Golden golden;
    for (const PhoneLibrary& lib : {test::fortnightLibrary(), test::fortnightBoardLibrary()}) {
        expectSameRows(golden, lib);
        // Without this, a fixture that gave no rows could match an equally empty record and the
        // test would prove nothing.
        EXPECT_FALSE(PhoneDayRows::read(lib).empty());
    }
}

TEST(DayRows, SlowThreeGeneratedYearsGiveTheirRows) {
    test::Golden golden;
    // The argument comes to 1096, which leaves some room above the 1000 rows required below.
    const PhoneLibrary lib = bench::realisticLibrary(3 * 365 + 1);
    const auto rows = PhoneDayRows::read(lib);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("rows"), rows));
    ASSERT_GT(rows.size(), 1000u);
    // The generated rows carry the nested members (their workouts come in
    // the event log instead).
    bool hourly = false, nutrition = false, phases = false, hrv = false;
    // The flags gather over all rows, so it is enough that each kind of member turns up in some
    // row; no single row needs to have them all.
    for (const DayRow& r : rows) {
        // An hourly list gives hours when it has exactly 24 entries, so a size of 24 means that a
        // full list was read.
        hourly |= r.heartRateHourly.hours.size() == 24;
        nutrition |= r.nutrition.kcal.has_value();
        phases |= r.sleep.deepMinutes.has_value();
        hrv |= r.hrvAvg.has_value();
    }
    EXPECT_TRUE(hourly && nutrition && phases && hrv);
}

// One library's two day-history texts, read by the row reader and by the
// boards' old way; `rows` is how many rows the old way finds.
struct Hostile {
    const char* name;
    // A nullptr here or in the summaries means that the key is missing from the library, which is
    // a different case from an empty text.
    const char* history;
    const char* summaries;
    // Counts dates, not objects. In the case of canonically equal dates, five objects give 4 rows
    // because two spellings of one date fall together.
    qsizetype rows;
};

// A text stands or falls as a whole: one element that isn't an object, a syntax error or a number
// such as 1e400 drops all its rows, while the other text still counts. So
// [{"date":"d","steps":1},1] beside a good summaries text with date "e" gives 1 row. Within a good
// text, an object whose date isn't a string is skipped alone, but an empty string is still a date
// and gives a row.
TEST(DayRows, HostileInputReadsAsTheTextPath) {
    test::Golden golden;
    // The row count often shows which rule is at work. In the case of duplicate members, the first
    // object's date ends as 5 and the object is skipped, while the second one's ends as "e" and it
    // is kept, hence 1. With 1e400 in the summaries, the history's row remains, hence 1; with
    // 1e-400 in the history and no summaries, nothing remains, hence 0.
    const Hostile table[] = {
        {"missing texts", nullptr, nullptr, 0},
        {"not JSON", "[{\"date\":", "", 0},
        {"a scalar or an object at the top", "5", "{\"date\":\"d\",\"steps\":1}", 0},
        {"a non-object element spoils that text only", "[{\"date\":\"d\",\"steps\":1},1]",
         "[{\"date\":\"e\",\"steps\":2}]", 1},
        {"null elements spoil the text", "[null]", "[{\"date\":\"d\"}]", 1},
        {"objects without a text date are skipped",
         "[{\"steps\":1},{\"date\":5},{\"date\":null},{\"date\":\"\"}]", nullptr, 1},
        {"wrong types are absent",
         "[{\"date\":\"d\",\"steps\":\"12\",\"weight\":\"80\",\"bmi\":[22],\"vo2Max\":null,\"sleep\":[7],"
         "\"nutrition\":5,\"hrv\":{\"avg\":\"x\"},\"workouts\":{},\"heartRateHourly\":{},\"stepsHourly\":"
         "\"x\","
         "\"leanBodyMassDerived\":1,\"restingHeartRate\":{}}]",
         nullptr, 1},
        {"nested wrong types",
         "[{\"date\":\"d\",\"sleep\":{\"totalHours\":\"7\",\"phases\":[50]},\"nutrition\":{\"kcal\":\"2000\","
         "\"proteinG\":{}},\"workouts\":[{\"type\":5,\"startTime\":[],\"durationMinutes\":\"30\"}]}]",
         nullptr, 1},
        {"booleans are numbers, numbers are no booleans",
         "[{\"date\":\"d\",\"steps\":true,\"weight\":false,\"leanBodyMassDerived\":true,\"sleep\":{"
         "\"totalHours\":true},"
         "\"workouts\":[{\"durationMinutes\":true,\"activeEnergyKcal\":false}]},"
         "{\"date\":\"e\",\"leanBodyMassDerived\":\"true\"}]",
         nullptr, 2},
        {"a later object overrides a good member with a bad one",
         "[{\"date\":\"d\",\"weight\":80,\"sleep\":{\"totalHours\":7},\"workouts\":[{\"type\":\"run\"}],"
         "\"heartRateHourly\":[1,2]}]",
         "[{\"date\":\"d\",\"weight\":\"heavy\",\"sleep\":5,\"workouts\":[1],\"heartRateHourly\":null}]", 1},
        {"a later object leaves alone what it does not send",
         "[{\"date\":\"d\",\"weight\":80,\"steps\":10},{\"date\":\"d\",\"steps\":11}]",
         "[{\"date\":\"d\",\"bmi\":22}]", 1},
        {"nested objects replace whole",
         "[{\"date\":\"d\",\"sleep\":{\"totalHours\":7,\"phases\":{\"deepMinutes\":50}},\"nutrition\":{"
         "\"kcal\":1,"
         "\"fatG\":2}}]",
         "[{\"date\":\"d\",\"sleep\":{\"totalHours\":6},\"nutrition\":{\"fatG\":3}}]", 1},
        {"duplicate members: the last counts",
         "[{\"date\":\"d\",\"date\":5,\"steps\":1},{\"date\":5,\"date\":\"e\",\"steps\":1,\"steps\":\"x\","
         "\"weight\":\"x\",\"weight\":70,\"sleep\":{\"totalHours\":7},\"sleep\":{\"phases\":{\"remMinutes\":"
         "1,"
         "\"remMinutes\":null,\"deepMinutes\":3},\"phases\":{\"coreMinutes\":4}},\"hrv\":{\"avg\":1,\"avg\":"
         "2},"
         "\"nutrition\":{\"kcal\":1,\"kcal\":true,\"satFatG\":2},\"workouts\":[{\"type\":\"a\",\"type\":"
         "\"b\"}],"
         "\"workouts\":[{\"type\":\"c\"},{}],\"leanBodyMassDerived\":true,\"leanBodyMassDerived\":false}]",
         nullptr, 1},
        {"duplicate body members",
         "[{\"date\":\"d\",\"weight\":{\"avg\":1,\"avg\":{\"value\":2,\"value\":3}}}]", nullptr, 1},
        {"body numbers from objects",
         "[{\"date\":\"d\",\"weight\":{\"value\":80},\"height\":{\"avg\":null,\"value\":180},\"bmi\":{"
         "\"avg\":{"
         "\"value\":22}},\"bodyFatPercentage\":{},\"waistCircumference\":{\"value\":true},\"leanBodyMass\":{"
         "\"avg\":"
         "\"60\",\"value\":60}}]",
         nullptr, 1},
        {"huge number beyond the double range fails its text", "[{\"date\":\"d\",\"steps\":1}]",
         "[{\"date\":\"d\",\"steps\":1e400}]", 1},
        {"underflowing exponent fails its text", "[{\"date\":\"d\",\"steps\":1e-400}]", nullptr, 0},
        {"integers beyond 64 bits read as doubles",
         "[{\"date\":\"d\",\"steps\":18446744073709551616,\"weight\":-18446744073709551617,\"bmi\":"
         "18446744073709551615,\"vo2Max\":-9223372036854775808,\"sleep\":{\"totalHours\":9007199254740993}}]",
         nullptr, 1},
        {"extreme doubles",
         "[{\"date\":\"d\",\"steps\":1.5e308,\"weight\":-4.9e-324,\"bmi\":-0,\"vo2Max\":2.5e-300}]", nullptr,
         1},
        {"hourly lists of every length and kind",
         "[{\"date\":\"2026-03-01\",\"heartRateHourly\":[],\"stepsHourly\":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,"
         "14,15,16,17,"
         "18,19,20,21,22],\"activeEnergyHourly\":[{}]},{\"date\":\"2026-03-02\",\"heartRateHourly\":[-1,0,"
         "true,false,"
         "\"5\",null,[],{},1.5,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74],\"stepsHourly\":[1,2,3,4,5,6,7,"
         "8,9,10,11,"
         "12,13,14,15,16,17,18,19,20,21,22,23,24,25]}]",
         nullptr, 2},
        {"workout lists",
         "[{\"date\":\"a\",\"workouts\":[]},{\"date\":\"b\",\"workouts\":[{},{\"type\":\"Strength\"}]},"
         "{\"date\":\"c\",\"workouts\":[{\"type\":\"yoga\"},null]}]",
         nullptr, 3},
        {"canonically equal dates share one row, sorted by date",
         "[{\"date\":\"2026-03-10\"},{\"date\":\"caf\\u00e9\",\"steps\":1},{\"date\":\"2026-03-02\"}]",
         "[{\"date\":\"cafe\\u0301\",\"vo2Max\":2},{\"date\":\"2026-3-1\"}]", 4},
        {"escapes and non-ASCII in members and keys",
         "[{\"date\":\"d\\u0000\",\"w\\u0065ight\":70,\"workouts\":[{\"type\":\"caf\\u00e9 \\\"x\\\" "
         "\\ud83d\\ude00 "
         "\xc5\xbc\\/\"}]}]",
         nullptr, 1},
        {"bad UTF-8 arrives replaced", "[{\"date\":\"\xc3\",\"steps\":1}]", nullptr, 1},
        {"trailing garbage", "[{\"date\":\"d\"}] x", nullptr, 0},
        {"white space around", " \n[{\"date\":\"d\"}]\t ", nullptr, 1},
    };
    for (const Hostile& h : table) {
        // Puts the case's name into failure messages raised during this pass of the loop,
        // including those from inside expectSameRows.
        SCOPED_TRACE(h.name);
        // The pointer is tested before qs is called, and nullptr becomes a null QString, which
        // library() takes as a missing key.
        const PhoneLibrary lib =
            library(h.history ? qs(h.history) : QString(), h.summaries ? qs(h.summaries) : QString());
        // The count in the table is checked apart from the golden records, so a record that was
        // regenerated with rows lost or added still fails here.
        EXPECT_EQ(qsizetype(PhoneDayRows::read(lib).size()), h.rows);
        expectSameRows(golden, lib);
    }
}

// What the table above holds in its rows, spelled out for the cases whose
// rule is easiest to get wrong.
TEST(DayRows, MergingIsMemberByMemberBeforeReading) {
    // Both texts hold date "d", and the summaries come later, so their members win even when their
    // type is wrong. If values were typed before merging, "heavy" would be dropped and the weight
    // would stay at 80.
    const auto rows = PhoneDayRows::read(
        library(qs("[{\"date\":\"d\",\"weight\":80,\"steps\":10,\"sleep\":{\"totalHours\":7},\"workouts\":[{"
                   "\"type\":\"run\"}]}]"),
                qs("[{\"date\":\"d\",\"weight\":\"heavy\",\"sleep\":5,\"workouts\":[1]}]")));
    // An ASSERT, because the lines below index rows[0] and must not run on an empty vector. The
    // same holds for the other size checks before an index.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].weight, DayMeasure());   // the summaries' text replaced the number
    EXPECT_EQ(rows[0].steps, 10);              // the summaries left it alone
    EXPECT_EQ(rows[0].sleep, DaySleep());      // replaced by a number
    EXPECT_EQ(rows[0].workouts, std::nullopt); // replaced by a list holding a number
}

TEST(DayRows, DuplicateMembersAndBodyObjects) {
    // The same member is written more than once inside one object. The last one counts whole:
    // steps ends as the text "x" and so is absent, and the earlier 1 doesn't come back.
    const auto rows = PhoneDayRows::read(
        library(qs("[{\"date\":\"d\",\"steps\":1,\"steps\":\"x\",\"weight\":{\"avg\":null,\"value\":80},"
                   "\"height\":{\"value\":1.8},\"sleep\":{\"totalHours\":7},\"sleep\":{\"phases\":{"
                   "\"deepMinutes\":50}},"
                   "\"leanBodyMassDerived\":true,\"leanBodyMassDerived\":1}]"),
                QString()));
    ASSERT_EQ(rows.size(), 1u);
    const DayRow& r = rows[0];
    EXPECT_EQ(r.steps, std::nullopt);
    EXPECT_EQ(r.weight, (DayMeasure{std::nullopt, std::nullopt})); // "avg" is there, and null
    // An object is no loose number, so the first reading is absent; with no "avg" present, the
    // body reading falls to "value" and gives 1.8.
    EXPECT_EQ(r.height, (DayMeasure{std::nullopt, 1.8}));
    // The second "sleep" replaced the first instead of being merged into it, so the 7 hours are
    // gone while the 50 deep minutes stand.
    EXPECT_EQ(r.sleep.totalHours, std::nullopt);
    EXPECT_EQ(r.sleep.deepMinutes, 50);
    // The last value is the number 1, and this flag takes a real boolean, so the earlier true
    // doesn't count.
    EXPECT_FALSE(r.leanBodyMassDerived);
}

TEST(DayRows, NumbersKeepTheTextPathsValues) {
    const auto rows = PhoneDayRows::read(
        library(qs("[{\"date\":\"d\",\"steps\":18446744073709551616,\"vo2Max\":9007199254740993,\"bmi\":true,"
                   "\"weight\":2.5e-300}]"),
                QString()));
    ASSERT_EQ(rows.size(), 1u);
    // This is 2 to the power 64, one more than an unsigned 64-bit integer can hold, but exact as a
    // double.
    EXPECT_EQ(rows[0].steps, 18446744073709551616.0);
    // The text ends in 993, which is 2 to the power 53 plus 1 and has no exact double. It lies
    // halfway between two neighbours and rounds to the even one, 992.
    EXPECT_EQ(rows[0].vo2Max, 9007199254740992.0);
    EXPECT_EQ(rows[0].bmi.loose, 1.0);
    // Tiny, but still within a double's normal range, so it is kept, unlike the 1e-400 in the
    // table, which fails its text.
    EXPECT_EQ(rows[0].weight.loose, 2.5e-300);
}

TEST(DayRows, DeepNestingReadsAsTheTextPath) {
    test::Golden golden;
    // Around the parsers' depth limits: under a member no board reads, and
    // as a body measure's "avg" read all the way down.
    for (int depth : {500, 1020, 1021, 1022, 1023, 1024, 5000}) {
        SCOPED_TRACE(depth);
        // The history row tells whether the nested text was accepted. Both have date "d", so steps
        // is 2 if the summaries could be read and stays 1 if their nesting made them fail.
        const QString keep = QStringLiteral("[{\"date\":\"d\",\"steps\":1}]");
        // The nested value stands before steps, so a reader has to get past it to find the 2. The
        // outer list and object add two levels: a depth of 1022 makes 1024 in all.
        expectSameRows(golden, library(keep, QStringLiteral("[{\"date\":\"d\",\"x\":") + nestedArrays(depth) +
                                                 QStringLiteral(",\"steps\":2}]")));
        // Here the depth sits under a member that is read, so the number has to be followed
        // through all its "avg" objects. If the text fails, the row keeps its steps and has no
        // weight.
        expectSameRows(golden, library(keep, QStringLiteral("[{\"date\":\"d\",\"weight\":") +
                                                 nestedAvg(depth) + QStringLiteral("}]")));
    }
    // One depth well below the others is spelled out: 500 "avg" objects lead to 70 as the body
    // number, and there is no loose number because weight is an object.
    const auto rows = PhoneDayRows::read(library(
        QStringLiteral("[{\"date\":\"d\",\"weight\":") + nestedAvg(500) + QStringLiteral("}]"), QString()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].weight, (DayMeasure{std::nullopt, 70.0}));
}

// A board still reading one object (the nutrition table, the body report's
// number, an hourly list) reads it as the rows do.
TEST(DayRows, OneObjectReadsAsItsRow) {
    test::Golden golden;
    const QJsonObject object = test::jo("{\"date\":\"d\",\"steps\":3,\"weight\":{\"value\":70},"
                                        "\"heartRateHourly\":[1,2,3,4,5,6,7,8,9,10,11,12,"
                                        "13,14,15,16,17,18,19,20,21,22,23,24]}");
    const DayRow row = PhoneDayRows::row(object);
    EXPECT_TRUE(golden.check(QStringLiteral("row"), row));
    // The list has exactly 24 entries, the one length that gives hours.
    EXPECT_EQ(row.heartRateHourly.hours.size(), 24u);
    // An object without members must give the same row as a default one, so a missing member can't
    // leave a stray value behind.
    EXPECT_EQ(PhoneDayRows::row(QJsonObject()), DayRow());
    // A number JSON cannot hold is absent, as it would be on the wire.
    EXPECT_EQ(
        PhoneDayRows::row(QJsonObject{{QStringLiteral("date"), QStringLiteral("d")},
                                      {QStringLiteral("steps"), std::numeric_limits<double>::infinity()}})
            .steps,
        std::nullopt);
}

} // namespace
} // namespace vitrel
