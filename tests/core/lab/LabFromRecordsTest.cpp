/*
 * Checks that the Lab reads the same night sources and patterns from PhoneData's records as from
 * the library's JSON texts. Each library goes through PhoneData::make once; the night sources are
 * then compared with the reader that takes the library directly, and both lists are checked
 * against test::Golden. The libraries are fixtures, generated ones of two lengths, and short texts
 * with repeated keys, wrong types or broken JSON.
 */
#include "core/health/Fortnight.h"
#include "lab/LabProposal.h"
#include "lab/LabReceiptRecord.h"
#include "phone/PhoneData.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include "../../../bench/BenchLibrary.h"

namespace vitrel {
namespace {

// A missing metric or event type becomes an empty text, so the list does not tell a missing field
// from an empty one. The order of the patterns is kept.
std::vector<std::pair<QString, QString>> recordPatterns(const PhoneData& data) {
    std::vector<std::pair<QString, QString>> out;
    for (const PhonePattern& p : data.correlations.patterns)
        out.emplace_back(p.metric.value_or(QString()), p.eventType.value_or(QString()));
    return out;
}

// The night sources have two readers to compare with each other. The patterns have one here, so
// the golden check alone holds them.
void expectSameAsText(test::Golden& golden, const PhoneLibrary& library) {
    const auto data = PhoneData::make(library);
    EXPECT_TRUE(golden.check(QStringLiteral("night sources"), LabSource::nightSources(*data)));
    EXPECT_EQ(LabSource::nightSources(library), LabSource::nightSources(*data));
    EXPECT_TRUE(golden.check(QStringLiteral("patterns"), recordPatterns(*data)));
}

// The night sources and the patterns the Lab reads from the snapshot's
// records are the ones it read from the texts.
TEST(LabFromRecords, FixturesAndAGeneratedLibraryReadAsTheTexts) {
    test::Golden golden;
    const PhoneLibrary generated = bench::realisticLibrary(90);
    for (const PhoneLibrary& library : {test::fortnightLibrary(), test::fortnightBoardLibrary(), generated})
        expectSameAsText(golden, library);
    const auto data = PhoneData::make(generated);
    // A lower bound, since two readers that both found nothing would also agree.
    EXPECT_GT(LabSource::nightSources(*data).size(), 60u);
    EXPECT_FALSE(data->correlations.patterns.empty());
}

TEST(LabFromRecords, SlowThreeGeneratedYearsReadAsTheirDigest) {
    test::Golden golden;
    // 3 * 365 + 1 = 1096 days, enough for the check below that more than 1000 nights have a
    // source.
    const PhoneLibrary generated = bench::realisticLibrary(3 * 365 + 1);
    const auto data = PhoneData::make(generated);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("night sources"), LabSource::nightSources(*data)));
    EXPECT_EQ(LabSource::nightSources(generated), LabSource::nightSources(*data));
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("patterns"), recordPatterns(*data)));
    EXPECT_GT(LabSource::nightSources(*data).size(), 1000u);
}

TEST(LabFromRecords, HostileTextsReadAsTheTexts) {
    test::Golden golden;
    const char* nights[] = {
        R"({"nights":{"2026-03-02":{"source":"Anna’s Ring"},"2026-03-02":{"source":"Watch"}}})",
        R"({"nights":{"2026-03-02":{"source":"Ring"},"2026-03-02":7}})",
        R"({"nights":{"\u00e9":{"source":"Ring"},"e\u0301":{"source":"Watch"}}})",
        R"({"nights":{"d":{"source":"Ring","source":5}}})",
        R"({"nights":{"d":{"source":"Ring"}},"nights":[]})",
        R"({"nights":{"d":{"source":"\u00a0Owner's  "}}})",
        R"([{"nights":{}}])",
        "{",
    };
    for (const char* t : nights) {
        SCOPED_TRACE(t);
        // The library holds this one entry, so PhoneData::make also has to cope with the others
        // being absent.
        expectSameAsText(golden, {{PhoneData::nightsKey, QString::fromUtf8(t)}});
    }
    // Here the faults sit at each level: a field of the wrong type, a list item that is no object,
    // a list that is an object, and a root that is an array or no JSON.
    const char* correlations[] = {
        R"({"patterns":[{"metric":"hrv","eventType":"sauna"},{"metric":3,"eventType":["x"]},{}]})",
        R"({"patterns":[{"metric":"hrv","metric":"rhr","eventType":"a","eventType":null}]})",
        R"({"patterns":[{"metric":"hrv"},1]})",
        R"({"patterns":[{"metric":"hrv"}],"patterns":{}})",
        R"({"patterns":{"metric":"hrv"}})",
        R"([{"patterns":[{"metric":"hrv"}]}])",
        "not json",
    };
    for (const char* t : correlations) {
        SCOPED_TRACE(t);
        expectSameAsText(golden, {{PhoneData::correlationsKey, QString::fromUtf8(t)}});
    }
}

} // namespace
} // namespace vitrel
