/*
 * Checks which number of hours a goal text is read as, and which texts give none.
 */
#include "support/Printers.h"
#include "report/records/ReportVisual.h"

#include <gtest/gtest.h>

using namespace vitrel;

TEST(ReportVisual, GoalHoursFromGoalText) {
    struct Case {
        const char* text;
        std::optional<double> want;
    };
    // Minutes become a fraction: 7:30 is 7 + 30/60 = 7.5. 14h and 15:30 give no value instead of
    // being cut to a limit.
    const Case cases[] = {
        {"7:30", 7.5},          {"Sleep 7h30 a night", 7.5}, {"7 H 45", 7.75},     {"8h", 8.0},
        {"7.5 h", 7.5},         {"aim for 6.5h", 6.5},        {"14h", std::nullopt}, {"15:30", std::nullopt},
        {"more sleep", std::nullopt}, {"", std::nullopt},
        // Digits of another script match but read as no number.
        {"\u0667:\u0663\u0660", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportVisual::goalHours(QString::fromUtf8(c.text)), c.want) << c.text;
}
