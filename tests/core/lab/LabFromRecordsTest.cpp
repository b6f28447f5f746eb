#include "core/health/Fortnight.h"
#include "core/lab/LabTextPath.h"
#include "lab/LabProposal.h"
#include "lab/LabReceiptRecord.h"
#include "phone/PhoneData.h"

#include <gtest/gtest.h>

#include "../../../bench/BenchLibrary.h"

namespace vitrel {
namespace {

std::vector<std::pair<QString, QString>> recordPatterns(const PhoneData& data) {
    std::vector<std::pair<QString, QString>> out;
    for (const PhonePattern& p : data.correlations.patterns)
        out.emplace_back(p.metric.value_or(QString()), p.eventType.value_or(QString()));
    return out;
}

void expectSameAsText(const PhoneLibrary& library) {
    const auto data = PhoneData::make(library);
    EXPECT_EQ(LabSource::nightSources(*data), test::labText::nightSources(library));
    EXPECT_EQ(LabSource::nightSources(library), test::labText::nightSources(library));
    EXPECT_EQ(recordPatterns(*data), test::labText::patterns(library));
}

// The night sources and the patterns the Lab reads from the snapshot's
// records are the ones it read from the texts.
TEST(LabFromRecords, FixturesAndAGeneratedLibraryReadAsTheTexts) {
    const PhoneLibrary generated = bench::realisticLibrary(3 * 365 + 1);
    for (const PhoneLibrary& library : {test::fortnightLibrary(), test::fortnightBoardLibrary(), generated})
        expectSameAsText(library);
    const auto data = PhoneData::make(generated);
    EXPECT_GT(LabSource::nightSources(*data).size(), 1000u);
    EXPECT_FALSE(data->correlations.patterns.empty());
}

TEST(LabFromRecords, HostileTextsReadAsTheTexts) {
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
        expectSameAsText({{PhoneData::nightsKey, QString::fromUtf8(t)}});
    }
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
        expectSameAsText({{PhoneData::correlationsKey, QString::fromUtf8(t)}});
    }
}

} // namespace
} // namespace vitrel
