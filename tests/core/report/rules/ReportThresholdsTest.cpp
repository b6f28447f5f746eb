/*
 * Pins the table of report thresholds: its size, a sample of its entries and the lookup by key. A
 * second test reads the table from eight threads and expects them to share one instance.
 */
#include "report/rules/ReportThresholds.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QThread>

#include <vector>

using namespace vitrel;

TEST(ReportThresholds, TableRowsAndLookups) {
    const auto& table = ReportThresholds::floors();
    EXPECT_EQ(table.size(), 40u);
    EXPECT_EQ(ReportThresholds::floor(QStringLiteral("hrv")), 3);
    EXPECT_EQ(ReportThresholds::floor(QStringLiteral("steps")), 1000);
    // An unknown key gives 0 and no error, so a caller cannot tell a misspelt key from a floor of
    // zero.
    EXPECT_EQ(ReportThresholds::floor(QStringLiteral("no_such_metric")), 0);

    const auto& monotony = table.at(QStringLiteral("monotony"));
    EXPECT_TRUE(monotony.unit.isEmpty());
    EXPECT_EQ(monotony.label, "Foster monotony");
    EXPECT_EQ(table.at(QStringLiteral("vo2_floor")),
              (ReportThresholds::Entry{1.75, QStringLiteral("mL/kg/min"),
                                       QStringLiteral("VO\u2082max noise floor (the iPhone's Sorvane floor)"),
                                       false}));
    EXPECT_EQ(ReportThresholds::floor(QStringLiteral("walking_pace")), 0.2);
    EXPECT_TRUE(table.at(QStringLiteral("walking_pace")).verify);
    EXPECT_EQ(table.at(QStringLiteral("meal_gap")).label,
              QStringLiteral("last meal to bed, general guide (2\u20133 h)"));
    EXPECT_EQ(ReportThresholds::floor(QStringLiteral("caffeine_half_life")), 5.5);

    int toVerify = 0;
    for (const auto& [key, entry] : table)
        toVerify += entry.verify ? 1 : 0;
    EXPECT_EQ(toVerify, 17);
}

TEST(ReportThresholds, FirstUseFromSeveralThreadsSeesOneTable) {
    std::vector<const void*> seen(8, nullptr);
    std::vector<QThread*> threads;
    // The vector has its full size before any thread exists, so each thread writes its own element
    // and needs no lock.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.push_back(QThread::create([&seen, i] { seen[i] = &ReportThresholds::floors(); }));
    for (QThread* t : threads)
        t->start();
    // Waiting comes before delete, since a QThread must not be destroyed while it runs, and before
    // the reads below, which need the writes finished.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    for (const void* p : seen)
        EXPECT_EQ(p, &ReportThresholds::floors());
}
