/*
 * Pins the wording of the report's guide texts, so that number ranges keep their en dashes and the
 * UTF-8 sizes stay exact.
 */
#include "report/rules/ReportGuides.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace vitrel;

TEST(ReportGuides, TextsKeepTheirEnDashes) {
    const QString strengthLabel = QStringLiteral("General guide (") + ReportGuides::strength() + u')';
    EXPECT_EQ(strengthLabel,
              QStringLiteral("General guide (WHO 2020: muscle-strengthening activity on 2 or more days a week)"));
    EXPECT_EQ(strengthLabel.toUtf8().size(), 80);

    struct Row {
        const QString& text;
        int dashes;
        int bytes;
    };
    const Row rows[] = {
        {ReportGuides::activity(), 2, 73},
        {ReportGuides::protein(), 2, 80},
        {ReportGuides::fiber(), 1, 62},
        {ReportGuides::mealGap(), 1, 59},
    };
    // An en dash is one character but three bytes in UTF-8, so the activity text has 69 characters
    // and 69 + 2 * 2 = 73 bytes. A hyphen typed between two digits fails the count, the pattern
    // and the size.
    for (const Row& row : rows) {
        EXPECT_EQ(row.text.count(QChar(0x2013)), row.dashes) << row.text.toStdString();
        EXPECT_FALSE(row.text.contains(QRegularExpression(QStringLiteral("\\d-\\d")))) << row.text.toStdString();
        EXPECT_EQ(row.text.toUtf8().size(), row.bytes) << row.text.toStdString();
    }
    EXPECT_EQ(ReportGuides::activity(),
              QStringLiteral("WHO 2020: 150\u2013300 min moderate or 75\u2013150 min vigorous activity a week"));
}
