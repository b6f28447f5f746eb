/*
 * Checks how QuestionRouter turns a question into the measures it names and the period it covers.
 * Most cases are tables that expectDecisions runs through decide() with a fixed time and, for
 * follow-ups, the topic of the earlier question. namedCount and datedSpan are also called directly
 * for their limits. The period depends on the time passed in, so each table's dates hold for its
 * own now and have to be worked out again if that changes.
 */
#include "advisor/QuestionRouter.h"

#include "support/TestSupport.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace vitrel;
using namespace vitrel::QuestionRouter;
using M = MetricID;

namespace {

// Noon by default; the hour matters where a test sits on the edge of a day or month.
QDateTime utc(int y, int m, int d, int h = 12) {
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc());
}

// The question is held as UTF-8 bytes and decoded when the case runs. Metrics are compared as a
// list, so their order counts as well.
struct Case {
    const char* question;
    std::vector<MetricID> metrics;
    Window window;
};

void expectDecisions(const std::vector<Case>& cases, const QDateTime& now,
                     const std::optional<QStringList>& topic = std::nullopt) {
    // A failed case does not stop the loop. The message spells out the window's fields, so a wrong
    // period can be read straight from the output.
    for (const Case& c : cases) {
        const Decision d = decide(QString::fromUtf8(c.question), topic, now);
        EXPECT_EQ(d.metrics, c.metrics) << c.question;
        EXPECT_EQ(d.window, c.window)
            << c.question << " -> kind " << int(d.window.kind) << " " << d.window.days << " "
            << d.window.start.toStdString() << " " << d.window.end.toStdString();
    }
}

} // namespace

TEST(QuestionRouter, MeasuresAndCountedPeriods) {
    // A month counts as 30 days, so 2 months are 60 and 12 months 360, not the 365 of a year.
    // Without a period, a named measure gets 30 days and a question with no measure 7. Words such
    // as highest or trend open the full history. Polish questions follow the same rules:
    // "najgorszy sen", the worst sleep, also gives the full history.
    expectDecisions(
        {
            {"What was my highest HRV?", {M::hrv}, Window::full()},
            {"How did I sleep last week?", {M::sleep}, Window::last(7)},
            {"HRV over the last 3 weeks", {M::hrv}, Window::last(21)},
            {"steps for 2 months", {M::steps}, Window::last(60)},
            {"sleep over the last 12 months", {M::sleep}, Window::last(360)}, // the count comes first
            {"sleep this year", {M::sleep}, Window::last(365)},
            {"sleep yearly", {M::sleep}, Window::last(365)},
            {"sleep this month", {M::sleep}, Window::last(30)},
            {"sleep today", {M::sleep}, Window::last(7)},
            {"my resting heart rate", {M::restingHeartRate}, Window::last(30)},
            {"my resting heart rate trend", {M::restingHeartRate}, Window::full()},
            {"how am I doing?", {}, Window::last(7)},
            {"HRV every night", {M::hrv}, Window::full()}, // "ever" starts "every"
            {"VO\u2082 max lately", {M::vo2max}, Window::last(30)},
            {"sleep, steps, weight and hrv this week", {}, Window::last(7)}, // four measures: none
            {"sleep and steps and weight", {M::sleep, M::steps, M::weight}, Window::last(30)},
            {"Jak spa\u0142em? sen przez 3 days", {M::sleep}, Window::last(3)},
            {"najgorszy sen", {M::sleep}, Window::full()},
            {"t\u0119tno od kiedy mam zegarek", {M::heartRate}, Window::full()},
            {"waga kiedykolwiek", {M::weight}, Window::full()},
        },
        utc(2026, 5, 15));
}

TEST(QuestionRouter, NamedCounts) {
    struct C {
        const char* text;
        std::optional<qint64> days;
    };
    // The number may touch the unit or follow a letter, and the unit may be the start of a longer
    // word: "3 weekends" is read as 3 weeks, 21 days. Results are held between 1 and 365, so 0
    // gives 1 and 600 gives 365. Years are not counted here and give no value.
    const C cases[] = {
        {"last 3 weeks", 21},
        {"3days", 3},
        {"3 weekends", 21},
        {"x12 months", 360},
        {"2 nights", 2},
        {"0 days", 1},
        {"600 days", 365},
        {"2 years", std::nullopt},
        {"no count", std::nullopt},
        {"999999999999999999 weeks", 365},           // the product overflows: clamped
        {"99999999999999999999 days", std::nullopt}, // no 64-bit integer
        {"\u0663 days", std::nullopt},               // Arabic-Indic three
        {"\u0969 weeks", std::nullopt},              // Devanagari three
        {"\u0663 days then 4 days", std::nullopt},   // the first match decides
    };
    for (const C& c : cases)
        EXPECT_EQ(namedCount(QString::fromUtf8(c.text)), c.days) << c.text;
}

TEST(QuestionRouter, DigitsOfAnotherScriptGiveNoPeriod) {
    // Such digits are passed over and the rest of the question still counts. The first case falls
    // back to 30 days, the second loses its day and keeps the whole of March, and the third loses
    // its year and gets the latest March.
    expectDecisions(
        {
            {"sleep over the last \u0663 days", {M::sleep}, Window::last(30)},
            {"sleep around \u0661\u0662 march", {M::sleep}, Window::between("2026-03-01", "2026-03-31")},
            {"sleep in march \u0662\u0660\u0662\u0664",
             {M::sleep},
             Window::between("2026-03-01", "2026-03-31")},
        },
        utc(2026, 5, 15));
}

TEST(QuestionRouter, SinceAMonth) {
    // The month is the latest one that has begun by 15 May 2026: March and May are this year's,
    // June last year's. The short form jan is not taken as a start, so it is read as a named month
    // and ends on the 31st.
    expectDecisions(
        {
            {"sleep since march", {M::sleep}, Window::since("2026-03-01")},
            {"sleep since june", {M::sleep}, Window::since("2025-06-01")},
            {"sleep since may", {M::sleep}, Window::since("2026-05-01")},
            {"sleep since jan", {M::sleep}, Window::between("2026-01-01", "2026-01-31")}, // no full name
            {"sleep since last sunday", {M::sleep}, Window::full()}, // "since" is a history word
        },
        utc(2026, 5, 15));
}

TEST(QuestionRouter, DatedSpansAroundOneDay) {
    // A named day becomes a window of seven days on either side, so 12 March gives 5 to 19 March.
    // The month is recognised by its first letters, which is why "12 marathons" reads as 12 March.
    // A year after the day is used, even behind a comma.
    expectDecisions(
        {
            {"sleep around 12 march", {M::sleep}, Window::between("2026-03-05", "2026-03-19")},
            {"sleep on march 12th, 2024", {M::sleep}, Window::between("2024-03-05", "2024-03-19")},
            {"sleep on 12 mar 2024", {M::sleep}, Window::between("2024-03-05", "2024-03-19")},
            {"sleep after 12 marathons", {M::sleep}, Window::between("2026-03-05", "2026-03-19")},
            // Impossible days roll over: 31 February 2026 is 3 March.
            {"sleep on 31 feb", {M::sleep}, Window::between("2026-02-24", "2026-03-10")},
            // The span crosses the turn of the year.
            {"sleep on 3 jan", {M::sleep}, Window::between("2025-12-27", "2026-01-10")},
            {"sleep on 29 feb 2024", {M::sleep}, Window::between("2024-02-22", "2024-03-07")},
        },
        utc(2026, 3, 20));
    // A day later this year than today means last year's.
    EXPECT_EQ(datedSpan(QStringLiteral("12 march"), utc(2026, 3, 1)), (Span{"2025-03-05", "2025-03-19"}));
    // At midnight on the day itself the date is not later than now, so it stays in this year.
    EXPECT_EQ(datedSpan(QStringLiteral("12 march"), utc(2026, 3, 12, 0)), (Span{"2026-03-05", "2026-03-19"}));
    // The day must lie between 1 and 31 before any rolling over: 31 February is moved on, but 32
    // and 0 give no span.
    EXPECT_EQ(datedSpan(QStringLiteral("32 march"), utc(2026, 3, 20)), std::nullopt);
    EXPECT_EQ(datedSpan(QStringLiteral("0 march"), utc(2026, 3, 20)), std::nullopt);
}

TEST(QuestionRouter, NamedMonths) {
    expectDecisions(
        {
            {"sleep in february 2024", {M::sleep}, Window::between("2024-02-01", "2024-02-29")},
            {"sleep in march", {M::sleep}, Window::between("2025-03-01", "2025-03-31")},
            {"sleep in january", {M::sleep}, Window::between("2026-01-01", "2026-01-31")},
            {"sleep in march of 2024", {M::sleep}, Window::between("2024-03-01", "2024-03-31")},
            {"sleep in march, 2024", {M::sleep}, Window::between("2025-03-01", "2025-03-31")},
            {"may I see my sleep", {M::sleep}, Window::last(30)},
            {"sleep in may", {M::sleep}, Window::between("2025-05-01", "2025-05-31")},
            {"sleep may 2025", {M::sleep}, Window::between("2025-05-01", "2025-05-31")},
            {"sleep september 2024", {M::sleep}, Window::between("2024-09-01", "2024-09-30")},
            {"sleep sept 2024", {M::sleep}, Window::between("2024-09-01", "2024-09-30")},
            {"sleep jun or jul", {M::sleep}, Window::between("2025-06-01", "2025-06-30")},
        },
        utc(2026, 1, 10));
}

TEST(QuestionRouter, PeriodsUseTheUtcCalendar) {
    // 31 March 20:00 UTC is already 1 April in Kiritimati (UTC+14); the router
    // still reads March.
    test::ZoneGuard zone("Pacific/Kiritimati");
    // By the local calendar April 2026 would have begun and would be the answer to "since april".
    // In UTC it is still ahead, so the answer is April 2025.
    const QDateTime now = utc(2026, 3, 31, 20);
    EXPECT_EQ(decide(QStringLiteral("sleep since april"), std::nullopt, now).window,
              Window::since("2025-04-01"));
    // March is still running in UTC, so it is this year's.
    EXPECT_EQ(decide(QStringLiteral("sleep since march"), std::nullopt, now).window,
              Window::since("2026-03-01"));
    // A named month must follow the same calendar as "since".
    EXPECT_EQ(decide(QStringLiteral("sleep in april"), std::nullopt, now).window,
              Window::between("2025-04-01", "2025-04-30"));
}

TEST(QuestionRouter, FollowUpsCarryTheEarlierTopic) {
    const QDateTime now = utc(2026, 5, 15);
    const QStringList hrv{QStringLiteral("hrv")};
    // The topic is carried when a word refers back and no measure is named. "What about last
    // month?" has no such word here and gets no measure. The carried measure also sets the default
    // period: "a to?" gets 30 days like a question that names a measure, while the one before it,
    // which carries nothing, gets 7.
    expectDecisions(
        {
            {"and the lowest?", {M::hrv}, Window::full()},
            {"is it improving?", {M::hrv}, Window::full()},
            {"what about last month?", {}, Window::last(30)},
            {"what should I do to feel better?", {M::hrv}, Window::last(30)}, // "to" refers back
            {"a to\u017C co?", {}, Window::last(7)},                          // "to" not inside "toż"
            {"a to?", {M::hrv}, Window::last(30)},
            {"jaka by\u0142a zmiana?", {M::hrv}, Window::full()},
            {"my sleep then?", {M::sleep}, Window::last(30)}, // a named measure wins
        },
        now, hrv);
    // Unknown names are skipped, repeats kept; more than three are not carried.
    EXPECT_EQ(decide(QStringLiteral("is it better?"), QStringList{"sleep", "bogus"}, now).metrics,
              std::vector<MetricID>{M::sleep});
    EXPECT_EQ(decide(QStringLiteral("is it better?"), QStringList{"sleep", "sleep"}, now).metrics,
              (std::vector<MetricID>{M::sleep, M::sleep}));
    // Four valid names are dropped as a whole, not cut down to the first three.
    EXPECT_TRUE(decide(QStringLiteral("is it better?"), QStringList{"sleep", "hrv", "steps", "weight"}, now)
                    .metrics.empty());
    // With the unknown name skipped nothing remains, and the result is an empty list rather than
    // an error.
    EXPECT_TRUE(decide(QStringLiteral("is it better?"), QStringList{"bogus"}, now).metrics.empty());
    // Four named measures are never carried, whatever the topic.
    EXPECT_TRUE(decide(QStringLiteral("sleep steps weight hrv, is it better?"), hrv, now).metrics.empty());
    // No topic: nothing to carry.
    EXPECT_TRUE(decide(QStringLiteral("and the lowest?"), std::nullopt, now).metrics.empty());
}
