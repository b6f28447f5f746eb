/*
 * Checks how a sleep result is tied to the devices that recorded its nights. Raw names are tidied,
 * a map from morning date to device is read out of the phone's night summaries, and
 * LabSource::make counts devices over the counted days of a result. The sentence for the reader is
 * then built from those counts, with a warning when the main device differs between the two parts.
 */
#include "lab/LabReceiptRecord.h"

#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Pads the day to two digits so that the text equals the ISO keys in the night summaries.
QString march(int d) {
    return QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
}

} // namespace

TEST(LabSource, DeviceNames) {
    // Leading owner parts go, with a curly or a straight apostrophe, even two in a row. A no-break
    // space becomes a plain space, but a double space inside a name stays.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Owner\u2019s Ring"), QStringLiteral("Ring")},
        {QStringLiteral("Owner's Ring"), QStringLiteral("Ring")},
        {QStringLiteral("  Ring\t"), QStringLiteral("Ring")},
        {QStringLiteral("Watch\u00A09"), QStringLiteral("Watch 9")},
        {QStringLiteral("Watch  9"), QStringLiteral("Watch  9")},
        {QStringLiteral("Owner\u2019s "), QString()},
        {QStringLiteral("Ring\n"), QStringLiteral("Ring\n")}, // line breaks stay
        {QStringLiteral("Anna\u2019s Bob's Ring"), QStringLiteral("Ring")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(LabSource::device(in), out) << in.toStdString();
}

TEST(LabSource, NightSourcesFromTheNightSummaries) {
    PhoneLibrary lib;
    // Bad nights are skipped one by one: a name that is empty once tidied, a number as source, and
    // a night that is an array. The good nights around them survive.
    lib[QStringLiteral("@nights/derived_v1")] = QStringLiteral(
        R"({"nights":{"2026-03-02":{"source":"Anna’s Ring"},"2026-03-03":{"source":"Owner’s "},)"
        R"("2026-03-04":{"source":3},"2026-03-05":[],"2026-03-06":{"source":" Watch "}}})");
    EXPECT_EQ(LabSource::nightSources(lib),
              (std::map<QString, QString>{{march(2), QStringLiteral("Ring")},
                                          {march(6), QStringLiteral("Watch")}}));
    // A snapshot reads them once and gives the same each time.
    const auto data = PhoneData::make(lib);
    EXPECT_EQ(LabSource::nightSources(*data), LabSource::nightSources(lib));
    // Compares addresses, not contents: the snapshot must hand out one stored map and not build a
    // new one per call.
    EXPECT_EQ(&LabSource::nightSources(*data), &LabSource::nightSources(*data));
    // Unusable summaries give an empty map, not an error.
    for (const char* bad : {R"({"nights":[]})", "{", "[]", R"({"other":{}})"}) {
        lib[QStringLiteral("@nights/derived_v1")] = QString::fromUtf8(bad);
        EXPECT_TRUE(LabSource::nightSources(lib).empty()) << bad;
        EXPECT_TRUE(LabSource::nightSources(PhoneData::read(lib)).empty()) << bad;
    }
    EXPECT_TRUE(LabSource::nightSources(PhoneLibrary{}).empty());
}

TEST(LabSource, MadeFromTheCountedNightsAndWritten) {
    test::ZoneGuard zone("Europe/Warsaw");
    LabResult r;
    for (int d = 1; d <= 8; ++d)
        r.days.push_back({march(d), d <= 4 ? LabPart::without : LabPart::with, LabDayState::counted(), 60.0});
    r.days[1].value.reset(); // no value: not counted here
    r.days[2].state = LabDayState::notCounted(QStringLiteral("Travel"));
    std::map<QString, QString> nights;
    // A day's sleep is filed under the next morning. Days 1 and 4 read Watch on 2 and 5; days 5 to
    // 7 read Ring on 6 to 8. Days 2 and 3 are dropped above, and day 8 finds no night once 9 is
    // erased, which leaves Ring 3 and Watch 2.
    for (int d = 2; d <= 9; ++d)
        nights[march(d)] = d <= 5 ? QStringLiteral("Watch") : QStringLiteral("Ring"); // night of day d-1
    nights.erase(march(9));

    const auto source = LabSource::make(LabMetric::deep, r, nights);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->devices,
              (std::map<QString, qint64>{{QStringLiteral("Ring"), 3}, {QStringLiteral("Watch"), 2}}));
    EXPECT_EQ(source->withoutMain, QStringLiteral("Watch"));
    EXPECT_EQ(source->withMain, QStringLiteral("Ring"));
    EXPECT_EQ(source->main(), QStringLiteral("Ring"));
    // The total of 6 is passed in and may exceed the sum of the devices: day 8 is counted but has
    // no known source.
    EXPECT_EQ(
        source->line(LabMetric::deep, 6),
        QStringLiteral("Deep sleep from Ring on 3 of 6 nights, Watch on 2. Days without were mostly from "
                       "Watch and days with mostly from Ring. A device change can move this number on its "
                       "own. Sleep stages from a wearable are estimates."));

    // With one side's main device unknown, no switch is claimed. The remark on sleep stages is
    // absent for sleep length.
    const LabSource one{{{QStringLiteral("Ring"), 5}}, std::nullopt, QStringLiteral("Ring")};
    EXPECT_EQ(one.line(LabMetric::sleep, 5), QStringLiteral("Sleep length from Ring on 5 of 5 nights."));
    EXPECT_EQ(LabSource{}.line(LabMetric::sleep, 5), QString());
    // Steps and HRV get no source even with nights at hand, and deep sleep gets none without them.
    EXPECT_FALSE(LabSource::make(LabMetric::steps, r, nights));
    EXPECT_FALSE(LabSource::make(LabMetric::hrv, r, nights));
    EXPECT_FALSE(LabSource::make(LabMetric::deep, r, {}));
}
