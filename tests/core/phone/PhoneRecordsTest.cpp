/*
 * Checks that the phone's records, read from stored JSON text, keep their agreed values on
 * malformed, extreme, ordinary and very large input. Most tests pass a table of texts to one
 * reader and compare the result with golden records, adding direct expectations where a rule
 * matters by itself. Others read whole libraries through PhoneData::read or PhoneData::make. The
 * last two share a snapshot, or make several at once, across threads, and compare the outcome with
 * a plain single-threaded read.
 */
#include "core/health/Fortnight.h"
#include "core/health/HealthTestSupport.h"
#include "phone/PhoneData.h"
#include "support/GoldenRecords.h"

#include <gtest/gtest.h>

#include "../../../bench/BenchLibrary.h"

#include <cmath>
#include <thread>

namespace vitrel {
namespace {

using test::qs;

// One text of a key, read by the records reader and by the text path.
struct PhoneRecordsHostile {
    // Serves as the failure trace and also as the label of the golden check, so each row needs a
    // name of its own.
    const char* name;
    const char* text;
    // Zero stands both for a text that fails to parse and for one that parses but holds no usable
    // list.
    qsizetype entries; // events the text path finds
};

// Holds nothing but brackets: depth 2 gives [[]], so the innermost array is empty.
QString phoneRecordsNested(int depth) {
    return QString(depth, u'[') + QString(depth, u']');
}

// Unlike the bracket helper, this has a scalar at its centre: depth 2 gives {"a":{"a":1}}. That
// places a value, not just an empty container, at the deepest level.
QString nestedObjects(int depth) {
    QString s;
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("{\"a\":");
    return s + QStringLiteral("1") + QString(depth, u'}');
}

// The expected counts separate two kinds of failure. A non-object element, trailing garbage or a
// number outside the double range costs the whole log, so the count is 0. A member of the wrong
// type costs no entry: the row of wrong types still expects 1, and the timestamp row expects 4
// although one of its dates is 30 February.
TEST(PhoneRecords, EventLogReadsAsTheTextPathOnHostileInput) {
    test::Golden golden;
    const PhoneRecordsHostile table[] = {
        {"missing text", "", 0},
        {"not JSON", "[{\"kind\":", 0},
        {"a scalar at the top", "5", 0},
        {"an object at the top", "{\"kind\":\"event\"}", 0},
        {"a non-object element empties the log", "[{\"kind\":\"event\"},1]", 0},
        {"null elements empty the log", "[null]", 0},
        {"empty array", "[]", 0},
        {"wrong types are absent",
         "[{\"id\":1,\"kind\":true,\"subtype\":null,\"label\":{},\"timestamp\":7,\"durationMinutes\":\"40\","
         "\"quantity\":[],\"indoor\":1,\"tags\":\"x\",\"ratings\":[1]}]",
         1},
        {"booleans are numbers, numbers are no booleans",
         "[{\"durationMinutes\":true,\"quantity\":false,\"rpe\":1,\"indoor\":0}]", 1},
        {"duplicate members: the last counts",
         "[{\"kind\":\"event\",\"kind\":\"checkin\",\"rpe\":3,\"rpe\":\"x\",\"ratings\":{\"mood\":1,\"mood\":"
         "\"a\"},"
         "\"tags\":[\"a\"],\"tags\":[\"b\",2]}]",
         1},
        {"a duplicate ratings member of another type", "[{\"ratings\":{\"mood\":4},\"ratings\":3}]", 1},
        {"huge number beyond the double range fails the text", "[{\"quantity\":1e400}]", 0},
        {"underflowing exponent fails the text", "[{\"quantity\":1e-400}]", 0},
        {"underflow inside a string does not", "[{\"label\":\"1e-400\",\"quantity\":2.5e-300}]", 1},
        {"integer beyond 64 bits reads as a double", "[{\"quantity\":18446744073709551616}]", 1},
        {"integer beyond int64 below 2^64",
         "[{\"quantity\":18446744073709551615,\"rpe\":-9223372036854775808}]", 1},
        {"negative integer beyond 64 bits", "[{\"quantity\":-18446744073709551617}]", 1},
        {"large exponents", "[{\"quantity\":1.5e308,\"rpe\":-4.9e-324}]", 1},
        {"negative zero", "[{\"quantity\":-0,\"rpe\":-0.0}]", 1},
        {"escapes and non-ASCII", "[{\"label\":\"caf\\u00e9 \\\"x\\\" \\ud83d\\ude00 \xc5\xbc\\/\"}]", 1},
        {"bad UTF-8 arrives replaced", "[{\"label\":\"\xc3\"}]", 1},
        {"timestamps with and without fraction",
         "[{\"timestamp\":\"2026-03-05T08:30:00+01:00\"},{\"timestamp\":\"2026-03-05T07:30:00.250Z\"},"
         "{\"timestamp\":\"2026-03-05\"},{\"timestamp\":\"2026-02-30T10:00:00Z\"}]",
         4},
        {"trailing garbage", "[{}] x", 0},
        {"white space around", " \n[{}]\t ", 1},
    };
    for (const PhoneRecordsHostile& h : table) {
        SCOPED_TRACE(h.name);
        const QString text = qs(h.text);
        const PhoneEventLog records = PhoneEventLog::read(text);
        // The vector's size is unsigned and the table's count is signed, so the cast avoids a
        // mixed-sign comparison.
        EXPECT_EQ(qsizetype(records.entries.size()), h.entries);
        EXPECT_TRUE(golden.check(qs(h.name), records));
        // The snapshot holds the same records and keeps the text as sent.
        const PhoneData data = PhoneData::read({{PhoneData::eventsKey, text}});
        EXPECT_EQ(data.events, records);
        // The text must survive even when its records are empty, as for the rows that are not
        // JSON.
        EXPECT_EQ(data.text(PhoneData::eventsKey), text);
    }
}

// A lone surrogate escape has no UTF-8 form: the records hold U+FFFD where the
// text path held the lone half, and read every other member the same.
TEST(PhoneRecords, LoneSurrogateEscapesReadAsReplacementCharacters) {
    // The label column holds the expected start of the label in UTF-16. The first row pairs the
    // lone surrogate with an integer of 2^64, and the third follows a high half with an ordinary
    // escaped A, which must not be swallowed as its partner.
    const struct {
        const char* text;
        const char16_t* label;
    } table[] = {
        {"[{\"label\":\"\\ud800\",\"rpe\":18446744073709551616}]", u"\uFFFD"},
        {"[{\"label\":\"\\udc00x\"}]", u"\uFFFDx"},
        {"[{\"label\":\"\\ud800\\u0041\"}]", u"\uFFFDA"},
        {"[{\"label\":\"\\ud83d\\ude00\\u0000\"}]", u"\U0001F600"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        const auto log = PhoneEventLog::read(qs(row.text));
        // This has to be an ASSERT, since the next statement indexes entries[0].
        ASSERT_EQ(log.entries.size(), 1u);
        // Just the first characters are compared, as many as the expected label has. The last row
        // needs this: its text ends in an escaped NUL, which a zero-terminated char16_t literal
        // cannot express, so the two UTF-16 units of the emoji are checked and the rest is left
        // open. A missing label becomes an empty string and fails the comparison without throwing.
        EXPECT_EQ(log.entries[0].label.value_or(QString()).left(QString::fromUtf16(row.label).size()),
                  QString::fromUtf16(row.label));
    }
}

// The outer array and object add two levels to the depth given to the helpers. A helper depth of
// 1022 therefore makes 1024 nested containers, and the closing expectation demands that such a
// text still yields its one entry. The neighbouring depths step across that edge one level at a
// time, and 5000 goes far beyond it.
TEST(PhoneRecords, DeepNestingReadsAsTheTextPath) {
    test::Golden golden;
    // Nesting around the parsers' depth limits.
    const QString texts[] = {
        QStringLiteral("[{\"tags\":") + phoneRecordsNested(500) + QStringLiteral("}]"),
        QStringLiteral("[{\"tags\":") + phoneRecordsNested(1021) + QStringLiteral("}]"),
        QStringLiteral("[{\"tags\":") + phoneRecordsNested(1022) + QStringLiteral("}]"),
        QStringLiteral("[{\"tags\":") + phoneRecordsNested(1023) + QStringLiteral("}]"),
        QStringLiteral("[{\"tags\":") + phoneRecordsNested(1024) + QStringLiteral("}]"),
        QStringLiteral("[{\"tags\":") + phoneRecordsNested(5000) + QStringLiteral("}]"),
        // Objects holding a value at the text path's very limit.
        QStringLiteral("[{\"tags\":") + nestedObjects(1021) + QStringLiteral("}]"),
        QStringLiteral("[{\"tags\":") + nestedObjects(1022) + QStringLiteral("}]"),
        QStringLiteral("[{\"tags\":") + nestedObjects(1023) + QStringLiteral("}]"),
    };
    // The index goes into the label because the bracket texts share their first 40 characters, so
    // the trace alone cannot tell them apart.
    for (int i = 0; i < int(std::size(texts)); ++i) {
        const QString& text = texts[i];
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_TRUE(golden.check(QStringLiteral("text %1").arg(i), PhoneEventLog::read(text)));
    }
    // The deepest object the text path reads is read, not dropped.
    EXPECT_EQ(PhoneEventLog::read(QStringLiteral("[{\"tags\":") + nestedObjects(1022) + QStringLiteral("}]"))
                  .entries.size(),
              1u);
}

// Pins how integers outside a double's exact range, and a boolean in a number's place, arrive in
// the record.
TEST(PhoneRecords, NumbersKeepTheTextPathsValues) {
    const auto log = PhoneEventLog::read(
        qs("[{\"quantity\":18446744073709551616,\"durationMinutes\":9007199254740993,\"rpe\":true}]"));
    ASSERT_EQ(log.entries.size(), 1u);
    // 2^64 does not fit a 64-bit integer but is a power of two, so a double holds it exactly.
    EXPECT_EQ(log.entries[0].quantity, 18446744073709551616.0);
    // 9007199254740993 is 2^53 + 1, which no double can hold. It lies halfway between two
    // neighbours and rounds to the even one, 2^53.
    EXPECT_EQ(log.entries[0].durationMinutes, 9007199254740992.0);
    // A boolean in a number's place counts as 1 or 0.
    EXPECT_EQ(log.entries[0].rpe, 1.0);
}

// Covers two record groups with the same method: supplements through a whole snapshot, because
// they come from two keys, and workouts through their own reader, because one text holds them.
TEST(PhoneRecords, SupplementsAndWorkoutsReadAsTheTextPathOnHostileInput) {
    test::Golden golden;
    const char* intakes[] = {
        "[{\"id\":\"i1\",\"status\":\"taken\",\"itemId\":\"mag\",\"date\":\"2026-03-05T08:00:00Z\"}]",
        "[{\"status\":1,\"itemId\":null,\"date\":[]}]",
        "[{\"status\":\"taken\",\"status\":\"skipped\"}]",
        "[{\"status\":\"taken\"},\"x\"]",
        "{\"status\":\"taken\"}",
        "[{\"startedUnknown\":1,\"name\":\"Mg\",\"id\":\"mag\",\"startedAt\":\"2026-01-01\"},"
        "{\"startedUnknown\":true,\"startedUnknown\":false}]",
        "[{\"date\":1e999}]",
    };
    for (const char* t : intakes) {
        SCOPED_TRACE(t);
        // Both keys get the same text, so an intake row also tests the item reader and an item row
        // the intake reader.
        PhoneLibrary library{{PhoneData::supplementIntakesKey, qs(t)},
                             {PhoneData::supplementItemsKey, qs(t)}};
        const PhoneData records = PhoneData::read(library);
        EXPECT_TRUE(golden.check(qs(t), records.supplements));
    }
    // The rows break the structure at successive depths: inside a summary, at a summary, at the
    // summaries member and at the top. Several repeat a member with another type the second time,
    // which tests that a value from the first one does not linger.
    const char* workouts[] = {
        "{\"summaries\":{\"w1\":{\"avgHr\":140.4,\"maxHr\":true,\"load\":\"9\",\"zoneMinutes\":[1,2.5,\"x\",-"
        "3.5,"
        "1e300],\"spark\":[{\"t\":0,\"v\":120},{\"v\":130},{\"t\":2}],\"hrr\":{\"value\":24.5,\"reason\":"
        "\"ok\"},"
        "\"loadEstimated\":1}}}",
        "{\"summaries\":{\"w1\":{\"spark\":[{\"v\":1},2]}}}",
        "{\"summaries\":{\"w1\":{\"hrr\":{\"value\":3},\"hrr\":5}}}",
        "{\"summaries\":{\"w1\":{\"avgHr\":1},\"w1\":7,\"w2\":{\"avgHr\":2}}}",
        "{\"summaries\":{\"w1\":{\"avgHr\":1}},\"summaries\":[]}",
        "{\"summaries\":[]}",
        "[{\"summaries\":{}}]",
        "{\"summaries\":{\"\\u00e9\":{\"loadEstimated\":true},\"e\\u0301\":{}}}",
    };
    for (const char* t : workouts) {
        SCOPED_TRACE(t);
        // The text is its own label, so editing a row also changes the label it is checked under.
        EXPECT_TRUE(golden.check(qs(t), PhoneWorkouts::read(qs(t))));
    }
}

// Nights sit under a nights member while recovery mornings sit directly under their dates, so the
// two tables damage different outer shapes. Both include the letter é once as a single code point
// and once as e with a combining accent; these are different keys and must not be merged by
// normalisation.
TEST(PhoneRecords, NightsAndRecoveriesReadAsTheTextPathOnHostileInput) {
    test::Golden golden;
    const char* nights[] = {
        "{\"nights\":{\"2026-03-01\":{\"asleepMinutes\":420.5,\"totals\":{\"DEEP\":60.5,\"REM\":true,"
        "\"CORE\":\"9\","
        "\"AWAKE\":1e300},\"segments\":[{\"stage\":\"CORE\",\"minutes\":30,\"t0\":0},{\"stage\":\"AWAKE\","
        "\"minutes\":0},{\"stage\":\"\",\"minutes\":5},{\"stage\":5,\"minutes\":5},{\"minutes\":5},"
        "{\"stage\":\"REM\",\"minutes\":true,\"t0\":\"x\"}],\"score\":81.5,\"efficiency\":false,"
        "\"awakenings\":[],\"latencyMinutes\":12,\"inBedMinutes\":480,\"startIso\":\"2026-03-01T23:10:00Z\","
        "\"endIso\":7,\"source\":\"Watch\\u00a0Ultra\"}}}",
        "{\"nights\":{\"2026-03-01\":{\"segments\":[{\"stage\":\"CORE\",\"minutes\":30},null]}}}",
        "{\"nights\":{\"2026-03-01\":{\"segments\":{\"stage\":\"CORE\",\"minutes\":30}}}}",
        "{\"nights\":{\"2026-03-01\":{\"totals\":{\"DEEP\":5},\"totals\":3,\"score\":1,\"score\":\"x\"}}}",
        "{\"nights\":{\"2026-03-01\":{\"segments\":[{\"stage\":\"CORE\",\"minutes\":3,\"minutes\":-1}]}}}",
        "{\"nights\":{\"2026-03-01\":{\"score\":1},\"2026-03-01\":7,\"2026-03-02\":{\"score\":2}}}",
        "{\"nights\":{\"2026-03-01\":{\"score\":1}},\"nights\":[]}",
        "{\"nights\":{\"\\u00e9\":{\"score\":1},\"e\\u0301\":{\"score\":2}}}",
        "{\"nights\":[]}",
        "[{\"nights\":{}}]",
        "{\"nights\":{\"d\":{\"inBedMinutes\":1e400}}}",
        "{\"nights\":{\"d\":{\"inBedMinutes\":18446744073709551616,\"score\":-0}}}",
        "not json",
    };
    for (const char* t : nights) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(qs(t), PhoneNights::read(qs(t))));
    }
    // The first row mixes a full morning, an empty object, a number in place of a morning and a
    // morning whose members all have the wrong type, so neighbours in one object can be seen not
    // to affect each other.
    const char* mornings[] = {
        "{\"2026-03-02\":{\"score\":71.5,\"label\":\"Good\",\"components\":{\"sleep\":80,\"hrv\":true,"
        "\"rhr\":\"x\",\"spo2\":97,\"other\":1}},\"2026-03-03\":{},\"2026-03-04\":5,\"2026-03-05\":{"
        "\"score\":"
        "\"9\",\"label\":3,\"components\":[1]}}",
        "{\"d\":{\"score\":1},\"d\":{\"score\":2,\"score\":true}}",
        "{\"d\":{\"score\":1},\"d\":null}",
        "{\"d\":{\"components\":{\"sleep\":1},\"components\":2}}",
        "{\"\\u00e9\":{\"score\":1},\"e\\u0301\":{\"score\":2}}",
        "[{\"score\":50}]",
        "{\"d\":{\"score\":1e999}}",
        "",
    };
    for (const char* t : mornings) {
        SCOPED_TRACE(t);
        // The prefix keeps these labels apart from those of the nights, which share the same
        // golden object, and gives the empty text a label that is not empty.
        EXPECT_TRUE(golden.check(QStringLiteral("mornings ") + qs(t), PhoneRecoveries::read(qs(t))));
    }
}

// Switches are read as a map from name to boolean. The rows try non-boolean values, escaped names,
// repeated names, and faults in a member that has nothing to do with the switches.
TEST(PhoneRecords, AISwitchesReadAsTheTextPathOnHostileInput) {
    test::Golden golden;
    // Two rows are ordinary literals, because the tab and the byte order mark must be real
    // characters in the text; a raw string would keep their escapes as written.
    const char* texts[] = {
        R"({"sleep":false,"nutrition":true,"unknown":false})",
        R"({"sleep":false,"sleep":"x"})",
        R"({"sleep":"x","sleep":false})",
        R"({"sleep":true,"sleep":false})",
        R"({"sleep":0,"mobility":1,"nutrition":null,"environment":"false","allergies":{},"medications":[true]})",
        R"({"sl\u0065ep":false,"\ud800":true,"caf\u00e9":false,"\u00e9":true,"😀":false})",
        R"({"sleep":false,"x":1e-400})",
        R"({"sleep":false,"x":1.})",
        R"({"sleep":false,"x":123456789012345678901234})",
        "{\"sleep\":false,\"note\":\"a\tb\"}",
        "\xEF\xBB\xBF{\"sleep\":false}",
        R"([{"sleep":false}])",
        R"(not json)",
        R"()",
        R"({})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The label gets HTML escapes, and a real tab becomes a backslash and a t, so it contains
        // neither raw quotes nor tabs. The reader itself gets the unchanged text.
        const QString label = QString::fromUtf8(text).toHtmlEscaped().replace(u'\t', QStringLiteral("\\t"));
        EXPECT_TRUE(golden.check(label, PhoneSwitches::read(QString::fromUtf8(text))));
        // The same text also goes through the full snapshot, which checks that the reader is wired
        // to its key and that the other records stay as expected.
        const PhoneLibrary library{{PhoneSwitches::key, QString::fromUtf8(text)}};
        EXPECT_TRUE(golden.check(QStringLiteral("library ") + label, PhoneData::read(library)));
    }
    // With the surrounding object this makes 601 nested containers, all inside a member that is
    // not a switch.
    const QString deep = QStringLiteral("{\"sleep\":false,\"x\":") + phoneRecordsNested(600) + QStringLiteral("}");
    EXPECT_TRUE(golden.check(QStringLiteral("deep"), PhoneSwitches::read(deep)));
    // The last duplicate decides even when it is unusable: false followed by "x" leaves no entry
    // for sleep, while "x" followed by false gives false. Keeping the last valid value would
    // wrongly return false for both.
    EXPECT_EQ(PhoneSwitches::read(QStringLiteral(R"({"sleep":false,"sleep":"x"})")),
              (std::map<QString, bool>{}));
    EXPECT_EQ(PhoneSwitches::read(QStringLiteral(R"({"sleep":"x","sleep":false})")),
              (std::map<QString, bool>{{QStringLiteral("sleep"), false}}));
}

TEST(PhoneRecords, FixtureLibrariesGiveTheTextPathsRecords) {
    test::Golden golden;
    int n = 0;
    // The braces build an initializer list that owns both libraries for the whole loop, so the
    // reference stays valid. The counter n gives each its own label.
    for (const PhoneLibrary& library : {test::fortnightLibrary(), test::fortnightBoardLibrary()}) {
        const auto data = PhoneData::make(library);
        EXPECT_TRUE(golden.check(QStringLiteral("fixture %1").arg(n++), *data));
        for (const auto& [key, text] : library) {
            SCOPED_TRACE(key.toStdString());
            // Every text must come back as it was stored, including those under keys that have no
            // records of their own.
            EXPECT_EQ(data->text(key), text);
        }
        // Without this, a fixture that lost its events could still pass, since empty records would
        // match an equally empty golden result.
        EXPECT_FALSE(data->events.entries.empty());
    }
}

// At 90 days the full records are compared, not a digest, so a mismatch can be traced to a record.
// The two lower bounds confirm that the generated library is well filled.
TEST(PhoneRecords, AGeneratedQuarterGivesItsRecords) {
    test::Golden golden;
    const PhoneLibrary library = bench::realisticLibrary(90);
    const auto data = PhoneData::make(library);
    EXPECT_TRUE(golden.check(QStringLiteral("90 days"), *data));
    EXPECT_GT(data->events.entries.size(), 200u);
    EXPECT_GT(data->nights.nights.size(), 80u);
}

// Uses the digest check for 1096 generated days. The bounds below cover the larger record groups,
// so that a match cannot come from records that are nearly empty.
TEST(PhoneRecords, SlowThreeGeneratedYearsKeepTheirRecords) {
    test::Golden golden;
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    const auto data = PhoneData::make(library);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("three years"), *data));
    EXPECT_GT(data->events.entries.size(), 3000u);
    EXPECT_GT(data->workouts.summaries.size(), 400u);
    EXPECT_GT(data->supplements.intakes.size(), 3000u);
    EXPECT_GT(data->nights.nights.size(), 1000u);
    EXPECT_GT(data->recoveries.mornings.size(), 1000u);
}

// One snapshot shared by worker threads: the day rows are read once, and
// every thread sees the same rows.
TEST(PhoneRecords, DayRowsAreReadOnceAcrossThreads) {
    const PhoneLibrary library = test::fortnightLibrary();
    const auto data = PhoneData::make(library);
    // The vector gets its full size before the threads start and is not resized afterwards. Each
    // thread writes just the slot with its own index, so the writes need no lock. The index is
    // captured by value because the loop variable changes while threads are running.
    std::vector<const std::vector<DayRow>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &data->dayRows(); });
    // Joining comes first: it makes the threads' writes visible here and ends them before the
    // slots are read.
    for (auto& t : threads)
        t.join();
    // These are addresses, not contents. Equal pointers show that the threads got one and the same
    // vector, whereas rows read twice into separate vectors would fail even with equal values.
    for (const std::vector<DayRow>* v : seen)
        EXPECT_EQ(v, seen.front());
    EXPECT_FALSE(seen.front()->empty());
    // The pointer check says nothing about the values, so the rows are also compared with those of
    // a fresh snapshot.
    EXPECT_EQ(*seen.front(), PhoneData::read(library).dayRows());
    EXPECT_EQ(data->text(QStringLiteral("@no/such_key")), std::nullopt);
}

// A library as large as three years is read on several threads: the snapshot
// is the one a key-by-key read gives, its day rows are read with it, and
// snapshots made at the same time from several threads do not mix.
TEST(PhoneRecords, ALargeLibraryReadOnSeveralThreadsIsTheKeyByKeyRead) {
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    // Each key alone is too small to be read side by side.
    PhoneData byKey;
    // The one-key snapshots below hold a single text each, so the full library has to be set here.
    byKey.library = library;
    for (const auto& [key, text] : library) {
        // A one-key snapshot has records for its own key and leaves the others empty, so just the
        // matching part is copied; assigning it whole would wipe what earlier keys filled in.
        // Supplements and commitments are fed by two keys each and are therefore copied one member
        // at a time.
        const PhoneData one = PhoneData::read(PhoneLibrary{{key, text}});
        if (key == PhoneData::eventsKey)
            byKey.events = one.events;
        else if (key == PhoneData::supplementItemsKey)
            byKey.supplements.items = one.supplements.items;
        else if (key == PhoneData::supplementIntakesKey)
            byKey.supplements.intakes = one.supplements.intakes;
        else if (key == PhoneData::workoutsKey)
            byKey.workouts = one.workouts;
        else if (key == PhoneData::nightsKey)
            byKey.nights = one.nights;
        else if (key == PhoneData::recoveryKey)
            byKey.recoveries = one.recoveries;
        else if (key == PhoneData::memoryKey)
            byKey.memory = one.memory;
        else if (key == PhoneData::insightsKey)
            byKey.insights = one.insights;
        else if (key == PhoneData::sentinelKey)
            byKey.sentinel = one.sentinel;
        else if (key == PhoneData::anomaliesKey)
            byKey.anomalies = one.anomalies;
        else if (key == PhoneData::hrvNightsKey)
            byKey.hrvNights = one.hrvNights;
        else if (key == PhoneData::correlationsKey)
            byKey.correlations = one.correlations;
        else if (key == PhoneData::commitmentListKey)
            byKey.commitments.list = one.commitments.list;
        else if (key == PhoneData::commitmentComplianceKey)
            byKey.commitments.compliance = one.commitments.compliance;
    }
    // Meals and settings draw on several keys, so they are read from the full library by their own
    // readers instead of being pieced together in the loop.
    byKey.meals = PhoneMeals::read(library);
    byKey.settings = PhoneSettings::read(library);
    // at throws if the generated library lacks the key, so the test fails instead of comparing
    // empty notes with empty notes. The same holds for the switches below.
    byKey.nightNotes =
        PhoneData::read(PhoneLibrary{{PhoneNightNotes::key, library.at(PhoneNightNotes::key)}}).nightNotes;
    byKey.aiSwitches =
        PhoneData::read(PhoneLibrary{{PhoneSwitches::key, library.at(PhoneSwitches::key)}}).aiSwitches;
    // Read straight from the library, so the expected day rows do not depend on any snapshot.
    const std::vector<DayRow> rows = PhoneDayRows::read(library);

    // Four snapshots are made at once from one const library. As in the test above, each thread
    // fills its own slot of a vector that is already at full size, and the results are read after
    // the joins.
    std::vector<std::shared_ptr<const PhoneData>> made(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&, i] { made[i] = PhoneData::make(library); });
    for (auto& t : threads)
        t.join();
    for (const auto& data : made) {
        // Comparing each snapshot with the same reference would show records that slipped from one
        // concurrent read into another.
        EXPECT_EQ(*data, byKey);
        EXPECT_EQ(data->dayRows(), rows);
    }
    // The loop above covers make; this covers a direct read on the calling thread, which must give
    // the same result.
    EXPECT_EQ(PhoneData::read(library), byKey);
}

} // namespace
} // namespace vitrel
