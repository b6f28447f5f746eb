/*
 * Spoils a copy of a fixture input with NaN and infinity, shows that it can no longer be written
 * as JSON, and filters it. Facts, points and candidates holding such a number must vanish, while
 * optional numbers are merely emptied. The result must be writable and agree with the unspoiled
 * copy.
 */
#include "core/report/RulePageFixtures.h"
#include "support/Printers.h"

#include "common/Json.h"
#include "report/records/ReportFinite.h"

#include <gtest/gtest.h>

#include <limits>

namespace vitrel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ReportFinite, WhatCannotBeStoredIsDroppedAndTheRestKept) {
    test::Fixture f = test::fixture(ReportRoutine::Template::sleepWeek);
    ReportInput in = f.input;
    // Copied before the spoiling starts, so comparing against it shows that the finite entries
    // survive unchanged and in order.
    const ReportInput clean = in;
    in.registry.facts.push_back(test::fact("fact_nan", "Broken", "?", kNaN));
    in.registry.facts.push_back(test::fact("fact_inf", "Broken", "?", -kInf));
    in.registry.series[0].points.push_back(ReportPoint{QStringLiteral("2026-03-15"), kNaN, std::nullopt, std::nullopt});
    // The value 1 is finite, yet infinity in the field after it is enough to drop the whole point.
    in.registry.series[0].points.push_back(ReportPoint{QStringLiteral("2026-03-16"), 1, kInf, std::nullopt});
    in.registry.series[0].trendSlope = kNaN;
    in.registry.events->front().minute = kInf;
    ReportCandidate odd = f.top;
    odd.key = QStringLiteral("odd");
    odd.confidence = kNaN;
    in.candidates.push_back(odd);

    ASSERT_FALSE(json::writeCompact(in.toJson()));
    const ReportInput out = ReportFinite::input(in);
    EXPECT_TRUE(json::writeCompact(out.toJson()));
    EXPECT_EQ(out.registry.facts, clean.registry.facts);
    EXPECT_EQ(out.registry.series[0].points, clean.registry.series[0].points);
    // Here the number is optional, so the series and the event stay and just lose it.
    EXPECT_FALSE(out.registry.series[0].trendSlope);
    EXPECT_FALSE(out.registry.events->front().minute);
    EXPECT_EQ(out.candidates, clean.candidates);
    EXPECT_EQ(ReportFinite::input(clean), clean);
}

} // namespace
} // namespace vitrel
