// Every word asks for its ink each time it is painted, against the grounds
// under it (its middle and corners, the faces of its button), so the shade
// rule is on the path of every paint: a shade once worked out is kept, and a
// page's paint asks the kept one (BM_WordKept); a new ground or a change of
// look works one out afresh, walking the way to black or white
// (BM_WordWorkedOut). Badges ask once per paint on one fill, and the ring
// asks against every pixel it covers each time it moves (BM_RingOnWhatItCovers).

#include "app/kit/ink/ReadableShade.h"

#include <benchmark/benchmark.h>

#include <QColor>

#include <vector>

using namespace vitrel;

namespace {

// The inks of a page (the text tones, the accent, the warning orange) on the
// grounds of its words: cards and the wash, light and dark, plain and hovered.
struct Page {
    std::vector<QColor> inks{QColor(0, 0, 0), QColor::fromRgbF(0, 0, 0, 0.55f), QColor::fromRgbF(0, 0, 0, 0.25f),
                             QColor(30, 107, 63), QColor(232, 154, 60), QColor(235, 235, 240),
                             QColor::fromRgbF(0.92f, 0.92f, 0.94f, 0.55f)};
    std::vector<std::vector<QColor>> grounds;
    Page() {
        for (const QColor& ground : {QColor(255, 255, 255), QColor(239, 239, 239), QColor(242, 250, 245),
                                     QColor(30, 30, 30), QColor(36, 36, 38), QColor(23, 36, 28)})
            for (int shade = 0; shade < 4; ++shade) {
                const QColor g = ground.lighter(100 + 4 * shade);
                grounds.push_back({g, g, g.darker(103), g, g.darker(106)});
            }
    }
};

const std::vector<kit::ShadeNeed> kWordNeeds{kit::ShadeNeed::word, kit::ShadeNeed::smallWord,
                                             kit::ShadeNeed::caption, kit::ShadeNeed::largeWord};

void BM_WordKept(benchmark::State& state) {
    const Page page;
    size_t i = 0;
    for (auto _ : state) {
        const QColor& ink = page.inks[i % page.inks.size()];
        const auto& grounds = page.grounds[(i / page.inks.size()) % page.grounds.size()];
        benchmark::DoNotOptimize(kit::readableShade(ink, grounds, kWordNeeds[i % kWordNeeds.size()]));
        ++i;
    }
}
BENCHMARK(BM_WordKept);

void BM_WordWorkedOut(benchmark::State& state) {
    const Page page;
    size_t i = 0;
    for (auto _ : state) {
        // A ground no word met before: nothing kept to hand back.
        std::vector<QColor> grounds = page.grounds[i % page.grounds.size()];
        grounds.front() = QColor::fromRgba64(quint16(i * 7), quint16(i * 13), quint16(i * 29));
        benchmark::DoNotOptimize(
            kit::readableShade(page.inks[i % page.inks.size()], grounds, kWordNeeds[i % kWordNeeds.size()]));
        ++i;
    }
}
BENCHMARK(BM_WordWorkedOut);

void BM_BadgeOnItsFill(benchmark::State& state) {
    const Page page;
    size_t i = 0;
    for (auto _ : state) {
        const QColor fill = page.grounds[i % page.grounds.size()].front();
        benchmark::DoNotOptimize(kit::readableShade(page.inks[i % page.inks.size()], fill, kit::ShadeNeed::badge));
        ++i;
    }
}
BENCHMARK(BM_BadgeOnItsFill);

void BM_RingOnWhatItCovers(benchmark::State& state) {
    // A ring around a field on a pane: its ground, a line, a letter's tail
    // and the soft shades between them, 400 pixels in all.
    std::vector<kit::ShadeGround> covered;
    for (int k = 0; k < 40; ++k)
        covered.push_back({QColor(60 + k, 130 + k / 2, 90 + k), k == 0 ? 300 : 2 + k % 3});
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::readableShade(QColor(30, 107, 63), covered, kit::ShadeNeed::ring));
}
BENCHMARK(BM_RingOnWhatItCovers);

} // namespace

BENCHMARK_MAIN();
