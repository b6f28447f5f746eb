/*
 * Checks two steps in naming what was sent with a question: picking the days out of rows in the
 * text, then turning them into a short label. The label takes its topic from the router's text but
 * its count and span from the rows, so "14 nights" becomes "1 night" when one day was sent.
 * Without day rows the router's text stays as it is.
 */
#include "advisor/SliceChip.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;

TEST(SliceChip, DayRowsOfTheSentText) {
    const QString sent = QStringLiteral("PROFILE: 41 y\n\n"
                                        "2026-12-03 | Sleep 7.5h\n"
                                        "2026-12-01 | Sleep 6h\n"
                                        "2026-12-03 | HRV 48\n"
                                        "2026-12-02: 7.1 h\n"    // not a row
                                        "2026-12-04\n"           // the day alone is one
                                        "2026-1x-05 | Steps 4\n" // letters where digits belong
                                        "2026-12\n"
                                        "\u0662\u0660\u0662\u0666-12-06 | x\n"); // any script's digits
    // Distinct days in plain string order: 3 December stands in two rows but is listed once, and
    // the Arabic-Indic digits sort after the ASCII ones.
    EXPECT_EQ(SliceChip::dates(sent),
              (QStringList{"2026-12-01", "2026-12-03", "2026-12-04", "\u0662\u0660\u0662\u0666-12-06"}));
    EXPECT_TRUE(SliceChip::dates("").isEmpty());
}

TEST(SliceChip, Labels) {
    struct Case {
        const char* router;
        const char* sent;
        const char* chip;
    } cases[] = {
        {"Overview \u00B7 this week", "2026-12-03 | a\n2026-12-03 | b\n2026-12-01 | c",
         "Overview \u00B7 2 days, 1 Dec\u20133 Dec"},
        {"Sleep \u00B7 last 7 nights",
         "2026-12-01 | x\n2026-12-02 | x\n2026-12-03 | x\n2026-12-04 | x\n2026-12-05 | x\n2026-12-06 | x\n"
         "2026-12-07 | x",
         "Sleep \u00B7 7 nights, 1 Dec\u20137 Dec"},
        {"Sleep \u00B7 14 nights", "2026-12-01 | Sleep 7h", "Sleep \u00B7 1 night"},
        {"HRV, Resting HR \u00B7 30 days", "no rows here", "HRV, Resting HR \u00B7 30 days"},
        {"  Lab\t", "2026-12-01 | a", "Lab \u00B7 1 day"},
        {"Deep sleep \u00B7 NIGHTS", "2026-11-30 | a\n2026-12-01 | b",
         "Deep sleep \u00B7 2 nights, 30 Nov\u20131 Dec"},
        {"Overview \u00B7 7 days", "2026-13-01 | a\n2026-12-01 | b",
         "Overview \u00B7 2 days, 1 Dec\u20132026-13-01"},
        {"\u00B7 x \u00B7 y", "2026-01-05 | a\n2026-02-05 | b", "x \u00B7 2 days, 5 Jan\u20135 Feb"},
    };
    // A leading dot is skipped, so "· x · y" has the topic x. A lone day gets no span, and
    // 2026-13-01 counts as a day but is printed raw, having no month to name.
    for (const Case& c : cases)
        EXPECT_EQ(SliceChip::label(QString::fromUtf8(c.router), QString::fromUtf8(c.sent)),
                  QString::fromUtf8(c.chip))
            << c.router;
}
