#include "report/rules/ReportAxis.h"

#include "core/report/ReportTestText.h"
#include "common/Dates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace vitrel;
using test::qs;

namespace {

// The ticks as "date label" pairs joined by "|", easy to read in a failure.
QString render(const std::vector<ReportAxis::Tick>& ticks) {
    QStringList parts;
    for (const auto& t : ticks)
        parts << t.date + u' ' + t.label;
    return parts.join(u'|');
}

QString axis(const char* from, const char* to, qint64 maxLabels) {
    return render(ReportAxis::ticks(qs(from), qs(to), maxLabels));
}

class ReportAxisTest : public ::testing::Test {
protected:
    test::ZoneGuard zone{"Europe/Warsaw"};
};

} // namespace

TEST_F(ReportAxisTest, ShortAxesLabelDaysByStep) {
    struct Case {
        const char* from;
        const char* to;
        qint64 maxLabels;
        const char* ticks;
    };
    const Case cases[] = {
        {"2026-03-02", "2026-03-08", 7,
         "2026-03-02 2|2026-03-03 3|2026-03-04 4|2026-03-05 5|2026-03-06 6|2026-03-07 7|2026-03-08 8"},
        {"2026-03-02", "2026-03-08", 4, "2026-03-02 2|2026-03-04 4|2026-03-06 6|2026-03-08 8"},
        {"2026-03-02", "2026-03-08", 2, "2026-03-02 2|2026-03-06 6"},
        {"2026-03-02", "2026-03-08", 1, "2026-03-02 2|2026-03-06 6"},
        {"2026-03-02", "2026-03-08", 0, "2026-03-02 2|2026-03-06 6"},
        {"2026-03-02", "2026-03-08", -5, "2026-03-02 2|2026-03-06 6"},
        {"2026-03-02", "2026-03-08", 100,
         "2026-03-02 2|2026-03-03 3|2026-03-04 4|2026-03-05 5|2026-03-06 6|"
         "2026-03-07 7|2026-03-08 8"},
        {"2026-02-25", "2026-03-10", 5, "2026-02-25 25|2026-02-28 28|2026-03-03 3|2026-03-06 6|2026-03-09 9"},
        {"2026-03-04", "2026-03-04", 5, "2026-03-04 4"},
        // Across the spring clock change every day still appears once.
        {"2026-03-27", "2026-03-31", 5,
         "2026-03-27 27|2026-03-28 28|2026-03-29 29|2026-03-30 30|2026-03-31 31"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(axis(c.from, c.to, c.maxLabels), qs(c.ticks)) << c.from << " " << c.maxLabels;
}

TEST_F(ReportAxisTest, LongerAxesLabelMondaysHalfMonthsOrMonths) {
    // 30 days from Sunday 1 March 2026: Mondays 2, 9, 16, 23 and 30 March.
    EXPECT_EQ(axis("2026-03-01", "2026-03-30", 5),
              qs("2026-03-02 2 Mar|2026-03-09 9 Mar|2026-03-16 16 Mar|2026-03-23 23 Mar|2026-03-30 30 Mar"));
    EXPECT_EQ(axis("2026-03-01", "2026-03-30", 9), axis("2026-03-01", "2026-03-30", 5));
    EXPECT_EQ(axis("2026-03-01", "2026-03-30", 2), qs("2026-03-02 2 Mar|2026-03-23 23 Mar"));

    // 90 days from 2 January: the 15th of January, then the 1st and 15th of later months.
    EXPECT_EQ(axis("2026-01-02", "2026-04-01", 10),
              qs("2026-01-15 15 Jan|2026-02-01 1 Feb|2026-02-15 15 Feb|2026-03-01 1 Mar|2026-03-15 15 Mar|"
                 "2026-04-01 1 Apr"));
    EXPECT_EQ(axis("2026-01-02", "2026-04-01", 4),
              qs("2026-01-15 15 Jan|2026-02-15 15 Feb|2026-03-15 15 Mar"));

    // 200 days: the 1st of each month; September is "Sept" in British English.
    EXPECT_EQ(axis("2026-06-10", "2026-12-26", 12),
              qs("2026-07-01 1 Jul|2026-08-01 1 Aug|2026-09-01 1 Sept|2026-10-01 1 Oct|2026-11-01 1 Nov|"
                 "2026-12-01 1 Dec"));
    EXPECT_EQ(axis("2026-06-10", "2026-12-26", 3), qs("2026-07-01 1 Jul|2026-09-01 1 Sept|2026-11-01 1 Nov"));

    // The span decides the rule at its edges: 45 days take Mondays, 46 the 1st and 15th,
    // 100 still the 1st and 15th, 101 only the 1st.
    EXPECT_EQ(axis("2026-03-01", "2026-04-14", 9).left(18), qs("2026-03-02 2 Mar|2"));
    EXPECT_EQ(axis("2026-03-01", "2026-04-15", 9),
              qs("2026-03-01 1 Mar|2026-03-15 15 Mar|2026-04-01 1 Apr|2026-04-15 15 Apr"));
    EXPECT_EQ(axis("2026-03-01", "2026-06-08", 9),
              qs("2026-03-01 1 Mar|2026-03-15 15 Mar|2026-04-01 1 Apr|2026-04-15 15 Apr|2026-05-01 1 May|"
                 "2026-05-15 15 May|2026-06-01 1 Jun"));
    EXPECT_EQ(axis("2026-03-01", "2026-06-09", 9),
              qs("2026-03-01 1 Mar|2026-04-01 1 Apr|2026-05-01 1 May|2026-06-01 1 Jun"));
}

TEST_F(ReportAxisTest, NothingForReversedOrUnreadableAxes) {
    EXPECT_TRUE(ReportAxis::ticks(qs("2026-03-08"), qs("2026-03-02"), 5).empty());
    EXPECT_TRUE(ReportAxis::ticks(qs("2026-03-02"), qs("next week"), 5).empty());
    EXPECT_TRUE(ReportAxis::ticks(qs("2026"), qs("2026-03-02"), 5).empty());
    EXPECT_TRUE(ReportAxis::ticks(QString(), QString(), 5).empty());
    // Centuries of days stay a plain walk; the thinning keeps the first 1st of a month.
    const auto centuries = ReportAxis::ticks(qs("1900-01-02"), qs("2199-12-31"), 4);
    EXPECT_EQ(render(centuries), qs("1900-02-01 1 Feb|1975-02-01 1 Feb|2050-02-01 1 Feb|2125-02-01 1 Feb"));
    // A huge label count does not overflow the step.
    EXPECT_EQ(
        ReportAxis::ticks(qs("2026-03-01"), qs("2026-03-30"), std::numeric_limits<qint64>::max()).size(), 5u);
}

TEST_F(ReportAxisTest, KeyOfAnInstantIsItsLocalDay) {
    const QDateTime lateUtc(QDate(2026, 3, 5), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(ReportAxis::key(lateUtc), qs("2026-03-06"));
    EXPECT_EQ(ReportAxis::key(localTime(QDate(2026, 3, 5), QTime(0, 0))), qs("2026-03-05"));
}
