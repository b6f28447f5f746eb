/*
 * Checks how stored health JSON becomes findings for recovery, HRV status and last night's sleep,
 * from the small reading and writing helpers up to whole snapshots. Table tests build JSON around
 * one fixed day, call the finding for that day and compare its texts, severity, question and
 * signature; separate tests pin the window edges and thresholds. Entries later than the day asked
 * about must not influence a result. The last test holds the path that gathers slept nights once
 * against a plain filter of the nights up to each day.
 */
#include "home/Findings.h"
#include "common/Json.h"
#include "FindingsExpect.h"
#include "support/Printers.h"
#include "home/FindingsRead.h"
#include "support/TestSupport.h"
#include "common/Text.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace vitrel;
using Severity = Finding::Severity;

using test::check;
using test::Expect;
using test::js;

namespace {

QString jsonText(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// This form has fixed width, so for four-digit years sorting the keys as text also sorts them by
// date.
QString key(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The derived nights with only the members on or before a day, as the
// finding read them before the slept nights were gathered once.
struct SleptNightsCheck {
    QJsonObject top;
    // Serves as the slow but plain reference for the last test: the result keeps the shape of the
    // stored object, so it can go through the same reader. A member whose key equals `today` is
    // kept, because only keys that `today` sorts before are left out.
    QJsonObject upTo(const QString& today) const {
        QJsonObject kept;
        const QJsonObject all = top.value(QStringLiteral("nights")).toObject();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (!textLess(today, it.key())) kept.insert(it.key(), it.value());
        return QJsonObject{{QStringLiteral("nights"), kept}};
    }
};

// The text and the date below must name the same day: helpers count back from the date, while the
// findings are asked for the text.
const QString kFindingsToday = QStringLiteral("2026-03-02");
const QDate kTodayDate(2026, 3, 2);

} // namespace

// ---- shared reading and writing -------------------------------------------------

TEST(FindingsRead, NumbersAreReadFromNumbersAndWholeNumberTexts) {
    EXPECT_EQ(json::numberOrText(QJsonValue(72)), 72.0);
    EXPECT_EQ(json::numberOrText(QJsonValue(QStringLiteral("72.5"))), 72.5);
    EXPECT_EQ(json::numberOrText(QJsonValue(QStringLiteral("1e3"))), 1000.0);
    // A text has to be a number from end to end. Spaces around it, a unit, hexadecimal and the
    // names of non-finite values are refused instead of being read in part.
    for (const char* bad : {" 72", "72 ", "72ms", "", "inf", "nan", "0x10"})
        EXPECT_FALSE(json::numberOrText(QJsonValue(QString::fromLatin1(bad)))) << bad;
    EXPECT_FALSE(json::numberOrText(QJsonValue(true)));
    EXPECT_FALSE(json::numberOrText(QJsonValue()));
    EXPECT_FALSE(json::numberOrText(QJsonValue(QJsonArray{1})));
}

TEST(FindingsRead, NumberTexts) {
    struct Case {
        std::optional<QString> got;
        const char* want; // nullptr: cannot be written
    };
    // Whole values are written without decimals and others with one, so 42.04 keeps its zero as
    // "42.0". Findings::whole rounds halves away from zero, while truncated cuts towards zero and
    // gives "0", not "-0", for -0.5. Both hours and minutes take a count of hours and round to
    // whole minutes before splitting: 7.05 h is 423 min, hence "7 h 03", and 7.999 h is 479.94
    // min, which becomes 480 and so "8 h", not "7 h 60".
    const Case cases[] = {
        {Findings::format(63), "63"},
        {Findings::format(42.04), "42.0"},
        {Findings::format(7.36), "7.4"},
        {Findings::format(-0.0), "0"},
        {Findings::format(-2.25), "-2.2"},
        {Findings::format(1e19), nullptr},
        {Findings::whole(63.5), "64"},
        {Findings::whole(-2.5), "-3"},
        {Findings::whole(std::numeric_limits<double>::infinity()), nullptr},
        {Findings::truncated(4.9), "4"},
        {Findings::truncated(-0.5), "0"},
        {Findings::hours(7.5), "7 h 30"},
        {Findings::hours(7.05), "7 h 03"},
        {Findings::hours(8), "8 h"},
        {Findings::hours(7.999), "8 h"},
        {Findings::minutes(0.3), "18 min"},
        {Findings::minutes(1.25), "1 h 15"},
        {Findings::minutes(0.999), "1 h"},
        {Findings::hours(1e300), nullptr},
    };
    for (const Case& c : cases) {
        if (!c.want) {
            // The message is evaluated only when the check fails, which is when `got` holds a
            // value, so reading through it here is valid.
            EXPECT_FALSE(c.got) << c.got->toStdString();
        } else {
            // This has to be an ASSERT: the next line reads the value and must not be reached
            // without one.
            ASSERT_TRUE(c.got) << c.want;
            EXPECT_EQ(*c.got, QString::fromUtf8(c.want));
        }
    }
}

TEST(FindingsRead, ShiftMovesKeysOnTheUtcCalendar) {
    // The local zone must not matter: Warsaw changes its clocks on 29 March.
    const test::ZoneGuard zone("Europe/Warsaw");
    // Parts that are empty or not numbers are skipped, and the key is shifted if three numbers
    // remain: "2026-x-03-05" still works, but "2026-03-05T10" has only two and comes back
    // unchanged. Months and days past their end roll over, even for a shift of 0: 30 February 2026
    // is two days after the 28th, so 2 March, and month 13 is January of the next year. A year too
    // large for the calendar leaves the key as it was.
    const struct {
        const char* key;
        qint64 n;
        const char* want;
    } cases[] = {
        {"2026-03-29", 1, "2026-03-30"},
        {"2026-03-01", -1, "2026-02-28"},
        {"2028-02-28", 1, "2028-02-29"},
        {"2026-02-24", -60, "2025-12-26"},
        {"2026-02-30", 0, "2026-03-02"},
        {"2026-13-05", 0, "2027-01-05"},
        {"2026-3-5", 0, "2026-03-05"},
        {"2026--03-05", 1, "2026-03-06"},
        {"2026-x-03-05", 1, "2026-03-06"},
        {"2026-03", 1, "2026-03"},
        {"x", 1, "x"},
        {"2026-03-05T10", 1, "2026-03-05T10"},
        {"9999999999-01-01", 1, "9999999999-01-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Findings::shift(QString::fromLatin1(c.key), c.n), QString::fromLatin1(c.want)) << c.key;
}

TEST(FindingsRead, MedianAndDay) {
    // An empty list has no median, the input need not be sorted, and an even count takes the mean
    // of the two middle values: (2 + 3) / 2 = 2.5.
    EXPECT_FALSE(Findings::median({}));
    EXPECT_EQ(Findings::median({3, 1, 2}), 2.0);
    EXPECT_EQ(Findings::median({4, 1, 3, 2}), 2.5);
    const QDateTime t(QDate(2026, 3, 5), QTime(23, 30), QTimeZone::utc());
    // At two hours east of UTC, 23:30 is already 01:30 of the next day, so the same instant
    // belongs to two different days.
    EXPECT_EQ(Findings::day(t, QTimeZone(2 * 3600)), QStringLiteral("2026-03-06"));
    EXPECT_EQ(Findings::day(t, QTimeZone::utc()), QStringLiteral("2026-03-05"));
}

TEST(FindingsRead, InSentenceLowersOnlyPlainCapitalisedWords) {
    // A word is lowered only if nothing after its first letter marks it as an abbreviation, as the
    // capitals in "HRV" and "VO2max" do. Runs of spaces shrink to one and the trailing space is
    // lost. The escaped bytes are the UTF-8 form of an accented capital, showing that lowering is
    // not limited to ASCII.
    const std::pair<const char*, const char*> cases[] = {
        {"Resting heart rate", "resting heart rate"},
        {"HRV", "HRV"},
        {"VO2max", "VO2max"},
        {"Blood  Oxygen ", "blood oxygen"},
        {"A", "a"},
        {"\xC3\x89nergie", "\xC3\xA9nergie"},
        {"", ""},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(Findings::inSentence(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
}

TEST(FindingsRead, SeverityOrderAndRawValues) {
    EXPECT_LT(Severity::info, Severity::notice);
    EXPECT_LT(Severity::notice, Severity::watch);
    EXPECT_EQ(severityFromRaw(2), Severity::watch);
    // Raw values outside the known range give no severity instead of the nearest one.
    EXPECT_FALSE(severityFromRaw(3));
    EXPECT_FALSE(severityFromRaw(-1));
}

// ---- recovery -------------------------------------------------------------------

namespace {

// n earlier days of the given score, ending the day before the latest entry.
QJsonObject recoveryHistory(int n, double score, const QDate& latest = kTodayDate) {
    QJsonObject o;
    // Counting from 1 leaves the latest day itself free, so withLatest can add its entry without
    // replacing one of the n scores.
    for (int i = 1; i <= n; ++i)
        o.insert(key(latest.addDays(-i)), QJsonObject{{QStringLiteral("score"), score}});
    return o;
}

// The history is taken by value, so the caller's object stays as it was. An entry already stored
// under `day` is replaced.
QString withLatest(QJsonObject history, const char* latestEntry, const QString& day = kFindingsToday) {
    history.insert(day, QJsonDocument::fromJson(latestEntry).object());
    return jsonText(history);
}

} // namespace

TEST(FindingsRecovery, TriggersAndTexts) {
    // The sleep part is a number written as text and still takes part in the comparison; HRV at 40
    // is the lowest of the three.
    const char* moderate = R"({"score":63,"label":"Moderate","components":{"rhr":70,"hrv":40,"sleep":"55"}})";
    // A usual needs seven earlier scores; with six it is left out, and so is the comparison. The
    // suggested question follows that comparison, not the severity: 39.6 has no usual, so it is a
    // watch finding that still asks what is helping. The thresholds use the exact score, whereas
    // text and signature use the rounded one, here 40. In the tie, resting heart rate wins over
    // spo2 at 30 although spo2 comes first in the JSON, and the unknown part "foo" is ignored
    // despite its lower value.
    const struct {
        const char* name;
        // An absent value means nothing was stored under the key, as opposed to stored text that
        // cannot be read.
        std::optional<QString> json;
        Expect want;
    } cases[] = {
        {"below usual names the weakest part",
         withLatest(recoveryHistory(7, 72), moderate),
         {"Recovery 2026-03-02: 63 (Moderate), usual 72. Weakest part: HRV 40/100.",
          "63, moderate, below your usual 72. HRV is the low part.", Severity::notice,
          "What pulled my Recovery down?", "2026-03-02:63"}},
        {"six earlier scores give no usual",
         withLatest(recoveryHistory(6, 72), moderate),
         {"Recovery 2026-03-02: 63 (Moderate). Weakest part: HRV 40/100.", "63, moderate.", Severity::info,
          "What is helping my Recovery?", "2026-03-02:63"}},
        {"at usual",
         withLatest(recoveryHistory(8, 70), R"({"score":68,"label":"Good"})"),
         {"Recovery 2026-03-02: 68 (Good), usual 70.", "68, good, usual 70.", Severity::info,
          "What is helping my Recovery?", "2026-03-02:68"}},
        {"below usual without components",
         withLatest(recoveryHistory(7, 72), R"({"score":50})"),
         {"Recovery 2026-03-02: 50, usual 72.", "50, below your usual 72.", Severity::notice,
          "What pulled my Recovery down?", "2026-03-02:50"}},
        {"39.6 is written 40 yet is under 40",
         withLatest({}, R"({"score":39.6})"),
         {"Recovery 2026-03-02: 40.", "40.", Severity::watch, "What is helping my Recovery?",
          "2026-03-02:40"}},
        {"score as a text",
         withLatest({}, R"({"score":"81","label":""})"),
         {"Recovery 2026-03-02: 81.", "81.", Severity::info, "What is helping my Recovery?",
          "2026-03-02:81"}},
        {"a tie keeps the earlier part of the table",
         withLatest(recoveryHistory(7, 60),
                    R"({"score":70,"components":{"spo2":30,"rhr":30,"foo":1,"hrv":"x"}})"),
         {"Recovery 2026-03-02: 70, usual 60. Weakest part: resting heart rate 30/100.", "70, usual 60.",
          Severity::info, "What is helping my Recovery?", "2026-03-02:70"}},
        {"a latest entry without a score gives nothing",
         withLatest(recoveryHistory(7, 72), R"({"label":"Moderate"})"),
         {""}},
        {"an array at the top", js(R"([{"score":5}])"), {""}},
        {"not JSON", js("{"), {""}},
        {"missing", std::nullopt, {""}},
        {"nothing at or before today",
         jsonText(QJsonObject{{QStringLiteral("2026-03-03"), QJsonObject{{QStringLiteral("score"), 50}}}}),
         {""}},
        {"a score too large to write", withLatest({}, R"({"score":1e300})"), {""}},
    };
    for (const auto& c : cases)
        check(Findings::recovery(c.json, kFindingsToday), c.want, c.name);
}

TEST(FindingsRecovery, TomorrowNeverBecomesTheLatest) {
    QJsonObject o = recoveryHistory(7, 72);
    o.insert(kFindingsToday, QJsonObject{{QStringLiteral("score"), 80}});
    // If tomorrow's entry were taken, the signature would end in 10 and carry the date 2026-03-03.
    o.insert(QStringLiteral("2026-03-03"), QJsonObject{{QStringLiteral("score"), 10}});
    const auto f = Findings::recovery(jsonText(o), kFindingsToday);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->signature, QStringLiteral("2026-03-02:80"));
    EXPECT_EQ(f->id, QStringLiteral("recovery"));
    EXPECT_EQ(f->area, QStringLiteral("Recovery"));
}

TEST(FindingsRecovery, UsualIsTheMeanOfTheLast30EarlierScores) {
    // 31 earlier days: the oldest (a 0) falls outside the window.
    QJsonObject o = recoveryHistory(30, 70);
    o.insert(key(kTodayDate.addDays(-31)), QJsonObject{{QStringLiteral("score"), 0}});
    // This replaces the 70 of five days ago, leaving 29 scores. The unreadable entry still takes
    // up its place in the window: were the 0 from day 31 moved in to fill it, the mean would be 29
    // * 70 / 30 = 67.7 and the text would say 68.
    o.insert(key(kTodayDate.addDays(-5)), QStringLiteral("not an entry"));
    o.insert(kFindingsToday, QJsonObject{{QStringLiteral("score"), 70}});
    const auto f = Findings::recovery(jsonText(o), kFindingsToday);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, QStringLiteral("70, usual 70."));
}

TEST(FindingsRecovery, BelowUsualComparesTheExactValues) {
    // Ten earlier scores averaging 72.4: 64.3 is below 64.4, 64.4 is not.
    QJsonObject history;
    // Six scores of 72 and four of 73 add up to 724, hence the mean of 72.4. The limit lies 8
    // below it, at 64.4.
    for (int i = 1; i <= 10; ++i)
        history.insert(key(kTodayDate.addDays(-i)), QJsonObject{{QStringLiteral("score"), i <= 6 ? 72 : 73}});
    history.insert(kFindingsToday, QJsonObject{{QStringLiteral("score"), 64.3}});
    EXPECT_EQ(Findings::recovery(jsonText(history), kFindingsToday)->severity, Severity::notice);
    // Both scores are written as 64 and the usual as 72, so a comparison of the rounded values
    // could not tell the two apart.
    history.insert(kFindingsToday, QJsonObject{{QStringLiteral("score"), 64.4}});
    const auto f = Findings::recovery(jsonText(history), kFindingsToday);
    EXPECT_EQ(f->severity, Severity::info);
    EXPECT_EQ(f->text, QStringLiteral("64, usual 72."));
}

// ---- HRV status -----------------------------------------------------------------

namespace {

// `usual` nights on consecutive days from 60 days before the week, and `week`
// nights on the last days up to today.
QString hrvNights(const std::vector<double>& usual, const std::vector<double>& week, QJsonArray extra = {}) {
    QJsonArray nights = extra;
    // The week covers today and the six days before it, so the usual window starts 66 days back.
    // More than 60 usual nights would run into the week.
    const QDate usualStart = kTodayDate.addDays(-6 - 60);
    for (size_t i = 0; i < usual.size(); ++i)
        nights.append(QJsonObject{{QStringLiteral("date"), key(usualStart.addDays(qint64(i)))},
                                  {QStringLiteral("hrvMs"), usual[i]}});
    // The index is made signed before the minus sign; negating the unsigned size_t would wrap to a
    // huge number.
    for (size_t i = 0; i < week.size(); ++i)
        nights.append(QJsonObject{{QStringLiteral("date"), key(kTodayDate.addDays(-qint64(i)))},
                                  {QStringLiteral("hrvMs"), week[i]}});
    return jsonText(QJsonObject{{QStringLiteral("nights"), nights}});
}

std::vector<double> same(size_t n, double v) {
    return std::vector<double>(n, v);
}

} // namespace

TEST(FindingsHrv, TriggersAndTexts) {
    // A usual of 50 with no spread: s = 2.5, normal 47.5 to 52.5, written 48–53.
    const struct {
        const char* name;
        std::optional<QString> json;
        Expect want;
    } cases[] = {
        {"balanced",
         hrvNights(same(21, 50), same(3, 50)),
         {"HRV status: balanced (7-night 50 ms, normal 48\u201353).",
          "HRV is inside your usual range (50 ms over 7 nights).", Severity::info, "How is my HRV trending?",
          "2026-03-02:balanced"}},
        {"high",
         hrvNights(same(21, 50), same(3, 53)),
         {"HRV status: unbalanced, high (7-night 53 ms, normal 48\u201353).",
          "HRV is above your usual range: 53 ms over 7 nights, usual 48\u201353.", Severity::notice,
          "Why is my HRV higher than usual?", "2026-03-02:unbalanced, high"}},
        {"far above is clipped and still unbalanced, high",
         hrvNights(same(21, 50), same(3, 100)),
         {"HRV status: unbalanced, high (7-night 58 ms, normal 48\u201353).",
          "HRV is above your usual range: 58 ms over 7 nights, usual 48\u201353.", Severity::notice,
          "Why is my HRV higher than usual?", "2026-03-02:unbalanced, high"}},
        {"unbalanced, low",
         hrvNights(same(21, 50), same(3, 46)),
         {"HRV status: unbalanced, low (7-night 46 ms, normal 48\u201353).",
          "HRV is below your usual range: 46 ms over 7 nights, usual 48\u201353.", Severity::notice,
          "Why is my HRV lower than usual?", "2026-03-02:unbalanced, low"}},
        {"low",
         hrvNights(same(21, 50), same(3, 44)),
         {"HRV status: low (7-night 44 ms, normal 48\u201353).",
          "HRV is below your usual range: 44 ms over 7 nights, usual 48\u201353.", Severity::watch,
          "Why is my HRV lower than usual?", "2026-03-02:low"}},
        {"twenty usual nights give nothing", hrvNights(same(20, 50), same(3, 50)), {""}},
        {"two week nights give nothing", hrvNights(same(30, 50), same(2, 50)), {""}},
        {"a night that is not an object spoils the list",
         hrvNights(same(21, 50), same(3, 50), QJsonArray{5}),
         {""}},
        {"nights not an array", js(R"({"nights":{}})"), {""}},
    };
    for (const auto& c : cases)
        check(Findings::hrvStatus(c.json, kFindingsToday), c.want, c.name);
}

TEST(FindingsHrv, SpreadUsesTheMedianDeviation) {
    // Usual 40, 50, 60 repeated: m 50, median deviation 10, s = 14.826;
    // normal 35.174 to 64.826, written 35–65.
    std::vector<double> usual;
    // Seven rounds of three make exactly the 21 nights needed. Seven deviations are 0 and fourteen
    // are 10, so their median is 10, scaled by 1.4826. A standard deviation would be about 8.2 and
    // give the narrower range 42–58.
    for (int i = 0; i < 7; ++i)
        usual.insert(usual.end(), {40, 50, 60});
    const auto f = Findings::hrvStatus(hrvNights(usual, same(3, 50)), kFindingsToday);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->line, QStringLiteral("HRV status: balanced (7-night 50 ms, normal 35\u201365)."));
}

TEST(FindingsHrv, WindowsFollowTheNewestNightNotToday) {
    // Tomorrow's night and nights without a value are ignored; the usual
    // window ends the day before the week of the newest night.
    QJsonArray extra{
        QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-03-03")}, {QStringLiteral("hrvMs"), 10}},
        QJsonObject{{QStringLiteral("date"), kFindingsToday}},
        QJsonObject{{QStringLiteral("hrvMs"), 10}},
        // One day before the usual window: does not count.
        QJsonObject{{QStringLiteral("date"), key(kTodayDate.addDays(-67))}, {QStringLiteral("hrvMs"), 50}},
    };
    // Twenty nights inside the window are one short. A finding here would mean that the night 67
    // days back had been counted as the twenty-first.
    EXPECT_FALSE(Findings::hrvStatus(hrvNights(same(20, 50), same(3, 50), extra), kFindingsToday));
    const auto f = Findings::hrvStatus(hrvNights(same(21, 50), same(3, 50), extra), kFindingsToday);
    ASSERT_TRUE(f);
    // The date in the signature shows that tomorrow's night was not taken as the newest.
    EXPECT_EQ(f->signature, QStringLiteral("2026-03-02:balanced"));
}

// ---- last night -----------------------------------------------------------------

namespace {

// Earlier nights of the given minutes on the days before, then the last one today.
QString nights(const std::vector<double>& earlier, double last, QJsonObject extra = {}) {
    QJsonObject o = extra;
    // The values run from oldest to newest: index 0 lies earlier.size() days back and the last one
    // is yesterday. No day is skipped, so the position in the list alone decides whether a night
    // falls into the window of 14.
    for (size_t i = 0; i < earlier.size(); ++i)
        o.insert(key(kTodayDate.addDays(-qint64(earlier.size() - i))),
                 QJsonObject{{QStringLiteral("asleepMinutes"), earlier[i]}});
    o.insert(kFindingsToday, QJsonObject{{QStringLiteral("asleepMinutes"), last}});
    return jsonText(QJsonObject{{QStringLiteral("nights"), o}});
}

} // namespace

TEST(FindingsLastNight, TriggersAndTexts) {
    // The need is 7 h until five earlier nights exist, and it never falls below that: six nights
    // of 6 h still give 7 h. With five nights, sorted 420, 450, 480, 510, 540, the upper quarter
    // is 510 minutes, or 8 h 30. A gap of 15 minutes still counts as close, 20 minutes is named as
    // under the need, and only a gap above half an hour raises the severity. 389.4 minutes leave
    // 30.6, so that case is a notice and is written as 31 min.
    const struct {
        const char* name;
        std::optional<QString> json;
        Expect want;
    } cases[] = {
        {"four earlier nights use a need of 7 h; a gap of 0.25 h is close",
         nights(same(4, 600), 405),
         {"Last night (2026-03-02): 6 h 45 asleep, need 7 h.",
          "6 h 45 last night, close to your need of 7 h.", Severity::info, "What made last night good?",
          "2026-03-02:405"}},
        {"at or above",
         nights({}, 480),
         {"Last night (2026-03-02): 8 h asleep, need 7 h.", "8 h last night, at or above your need of 7 h.",
          Severity::info, "What made last night good?", "2026-03-02:480"}},
        {"need from the upper quarter of the last 14 nights",
         nights({420, 540, 450, 510, 480}, 360),
         {"Last night (2026-03-02): 6 h asleep, need 8 h 30.",
          "6 h last night, 2 h 30 under your need of 8 h 30.", Severity::notice, "Why was last night short?",
          "2026-03-02:360"}},
        {"a need below 7 h is raised",
         nights(same(6, 360), 400),
         {"Last night (2026-03-02): 6 h 40 asleep, need 7 h.",
          "6 h 40 last night, 20 min under your need of 7 h.", Severity::info, "Why was last night short?",
          "2026-03-02:400"}},
        {"a gap of 0.5 h is info",
         nights({}, 390),
         {"Last night (2026-03-02): 6 h 30 asleep, need 7 h.",
          "6 h 30 last night, 30 min under your need of 7 h.", Severity::info, "Why was last night short?",
          "2026-03-02:390"}},
        {"a gap of 0.51 h is notice",
         nights({}, 389.4),
         {"Last night (2026-03-02): 6 h 29 asleep, need 7 h.",
          "6 h 29 last night, 31 min under your need of 7 h.", Severity::notice, "Why was last night short?",
          "2026-03-02:389"}},
        {"nights not an object", js(R"({"nights":[]})"), {""}},
        {"no night", js(R"({"nights":{}})"), {""}},
    };
    for (const auto& c : cases)
        check(Findings::lastNight(c.json, kFindingsToday), c.want, c.name);
}

TEST(FindingsLastNight, OnlyTheLast14EarlierNightsCount) {
    // 14 nights of 7 h, and older ones of 10 h that must not raise the need.
    std::vector<double> earlier = same(6, 600);
    const std::vector<double> recent = same(14, 420);
    earlier.insert(earlier.end(), recent.begin(), recent.end());
    const auto f = Findings::lastNight(nights(earlier, 420), kFindingsToday);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->line, QStringLiteral("Last night (2026-03-02): 7 h asleep, need 7 h."));
}

TEST(FindingsLastNight, EmptyAndFutureNightsAreSkipped) {
    // Today's 0 minutes do not count as a night, so the finding falls back to 1 March instead of
    // reporting no sleep. The entry that is plain text is passed over without spoiling the others,
    // unlike in the HRV list.
    QJsonObject o{
        {QStringLiteral("2026-03-01"), QJsonObject{{QStringLiteral("asleepMinutes"), 450}}},
        {kFindingsToday, QJsonObject{{QStringLiteral("asleepMinutes"), 0}}},
        {QStringLiteral("2026-03-03"), QJsonObject{{QStringLiteral("asleepMinutes"), 300}}},
        {QStringLiteral("2026-02-28"), QStringLiteral("x")},
    };
    const auto f = Findings::lastNight(jsonText(QJsonObject{{QStringLiteral("nights"), o}}), kFindingsToday);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->signature, QStringLiteral("2026-03-01:450"));
    EXPECT_EQ(f->id, QStringLiteral("night"));
    EXPECT_EQ(f->area, QStringLiteral("Sleep"));
}

// A snapshot's slept nights are gathered once, whatever day it is; the finding
// of any day is the one of the nights up to that day alone.
TEST(Findings, LastNightOfAnyDayReadsOnlyTheNightsUpToIt) {
    QJsonObject nights;
    // The nights run from 40 days before the fixed day to 19 days after it. Every ninth has 0
    // minutes, so on some of the days asked about the latest slept night is an earlier one; the
    // others vary between 300 and 499 minutes.
    for (int i = 0; i < 60; ++i) {
        const QString key = kTodayDate.addDays(i - 40).toString(Qt::ISODate);
        nights.insert(key, QJsonObject{{QStringLiteral("asleepMinutes"), i % 9 == 0 ? QJsonValue(0) : QJsonValue(300 + (i * 37) % 200)}});
    }
    // Keys that are not dates take their place by text order: this one sorts after 2026-03-01 and
    // before 2026-03-02, and the accented one after all the dates. The number stored for 20
    // February replaces that day's entry with something that is not a night.
    nights.insert(QStringLiteral("2026-03-01x"), QJsonObject{{QStringLiteral("asleepMinutes"), 400}});
    nights.insert(QStringLiteral("caf\u00e9"), QJsonObject{{QStringLiteral("asleepMinutes"), 410}});
    nights.insert(QStringLiteral("2026-02-20"), 5);
    const QJsonObject top{{QStringLiteral("nights"), nights}};
    const SleptNightsCheck check{top};
    // Gathered once, outside the loop and without a day, so one result has to serve all the days
    // asked about below.
    const Findings::SleptNights slept = Findings::sleptNightsOf(QJsonValue(top));
    // The range begins five days before the first night, where nothing is left to report, and ends
    // after the last one.
    for (int i = -45; i < 25; ++i) {
        const QString today = kTodayDate.addDays(i).toString(Qt::ISODate);
        SCOPED_TRACE(today.toStdString());
        // Both ways of reading must agree with the filtered copy: the nights gathered beforehand
        // and the complete JSON with its later nights still in it.
        const auto want = Findings::lastNightOf(QJsonValue(check.upTo(today)), today);
        EXPECT_EQ(Findings::lastNightOf(slept, today), want);
        EXPECT_EQ(Findings::lastNightOf(QJsonValue(top), today), want);
    }
    // The day asked about may itself be no date: "z" sorts after all the keys, the empty text
    // before them, and the other two equal a stored key, which must then be included.
    for (const char* today : {"2026-03-01x", "z", "", "caf\u00e9"}) {
        const QString t = QString::fromUtf8(today);
        EXPECT_EQ(Findings::lastNightOf(slept, t), Findings::lastNightOf(QJsonValue(check.upTo(t)), t)) << today;
    }
    // Through a snapshot asked on many days.
    const PhoneLibrary library{{QStringLiteral("@nights/derived_v1"), jsonText(top)}};
    const auto data = PhoneData::make(library);
    // One snapshot answers for ten days in a row and must match findings made afresh from the
    // library each time, so nothing kept from an earlier day may show up in a later answer.
    for (int i = -5; i < 5; ++i) {
        const QDateTime now(kTodayDate.addDays(i), QTime(9, 0), QTimeZone::utc());
        EXPECT_EQ(Findings::fromData(*data, now, QTimeZone::utc()), Findings::make(library, now, QTimeZone::utc()));
    }
}
