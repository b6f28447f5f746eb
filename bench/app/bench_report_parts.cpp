// A report page whose charts and parts carry three years of days must build
// its body within one frame (16.7 ms) from blocks already hydrated; painting
// it draws the marks already made and builds nothing.

#include "app/kit/reader/Faces.h"
#include "app/pages/reports/ReportBody.h"
#include "app/pages/reports/ReportChart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace vitrel;

namespace {

const QDate kFirst(2024, 1, 1);
// One of the three years is the leap year 2024, so 366 + 365 + 365 = 1096 days, indexes 0 to 1095,
// ending on 2026-12-31.
constexpr int kDays = 3 * 365 + 1;

// Year first and zero-padded, so keys compared as text fall in date order.
QString keyOf(int i) {
    return kFirst.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
}

// Every day of three years as a phone would send it: a gap now and then.
ReportSeries threeYears(const QString& id, const QString& label, const QString& format, double base, double swing) {
    ReportSeries s;
    s.id = id;
    s.label = label;
    s.format = format;
    for (int i = 0; i < kDays; ++i) {
        // Gaps fall on days 5, 28, 51 and so on. 7919 leaves 2 when divided by 13, so the
        // remainder steps 0, 2, 4 and wraps, the same on each run: for sleep (base 6, swing 2.5)
        // day 1 gives 6 + 2.5 * 2 / 13, about 6.38. The remainder stops at 12, so base + swing
        // itself is not reached.
        const std::optional<double> value =
            i % 23 == 5 ? std::nullopt : std::optional(base + swing * ((i * 7919) % 13) / 13.0);
        s.points.push_back(ReportPoint{keyOf(i), value, std::nullopt,
                                       kFirst.addDays(i).dayOfWeek() >= 6 ? std::optional(QStringLiteral("Weekend"))
                                                                          : std::nullopt});
    }
    // The current stretch starts at day 1089 (2026-12-25) and the previous one ends the day
    // before, so no day belongs to both.
    s.currentFrom = keyOf(kDays - 7);
    s.previousTo = keyOf(kDays - 8);
    s.bandLow = base + swing * 0.3;
    s.bandHigh = base + swing * 0.7;
    s.bandLabel = QStringLiteral("Your usual");
    s.source = QStringLiteral("Apple Watch");
    return s;
}

ReportFact fact(const char* id, const char* display, double value) {
    ReportFact f;
    f.id = QString::fromLatin1(id);
    f.label = QString::fromLatin1(id);
    f.display = QString::fromLatin1(display);
    f.value = value;
    return f;
}

// The variants are copies of one sleep series, each changed only where its chart needs it. The
// trend line chart must stay first: BM_ReportChartSpec takes the front block and reads it as a
// Chart.
QList<HydratedBlock> everyPart() {
    using H = HydratedBlock;
    const ReportSeries sleep = threeYears(QStringLiteral("sleep"), QStringLiteral("Sleep"), QStringLiteral("hours"), 6, 2.5);
    const ReportSeries hrv = threeYears(QStringLiteral("hrv"), QStringLiteral("HRV"), QStringLiteral("count"), 40, 30);
    ReportSeries pairs = sleep;
    pairs.id = QStringLiteral("pairs");
    pairs.xLabel = QStringLiteral("Steps");
    // Spreads x over 3000 to 11999 in a fixed scattered order: day 1 gets 3000 + 5729 = 8729, day
    // 2 gets 5458. Days without a value get an x too.
    for (size_t i = 0; i < pairs.points.size(); ++i) pairs.points[i].x = 3000.0 + double((i * 104729) % 9000);
    pairs.trendSlope = 0.0001;
    pairs.trendIntercept = 6.5;
    ReportSeries share = sleep;
    share.format = QStringLiteral("share");
    // The largest sleep value is about 8.31, so dividing by 8.5 keeps each share below 1. Gaps
    // stay gaps, since an empty optional must not be read.
    for (ReportPoint& p : share.points)
        if (p.value) p.value = *p.value / 8.5;

    H::ThenVsNow then{QStringLiteral("Before and now"),
                      {H::Panel{QStringLiteral("Before"), sleep.pointsIn(QStringLiteral("previous"))},
                       H::Panel{QStringLiteral("Now"), sleep.pointsIn(QStringLiteral("current"))}},
                      QStringLiteral("hours"),
                      0,
                      9};
    H::Timeline week{QStringLiteral("Your week"), {}, QStringLiteral("hours"), 9};
    for (int i = kDays - 7; i < kDays; ++i)
        week.days << H::Day{keyOf(i), 7.0, QStringLiteral("7 h"),
                            {ReportEvent{keyOf(i), 900, QStringLiteral("caffeine"), QStringLiteral("Coffee")}}};
    H::Table table{{QStringLiteral("Now"), QStringLiteral("Before")},
                   {H::Row{QStringLiteral("Sleep"), {QStringLiteral("7 h"), QStringLiteral("6 h")}, {}}}};
    return {H(H::Chart{QStringLiteral("trend_line"), {sleep, hrv}, QStringLiteral("full"), {}, {}, {}}),
            H(H::Chart{QStringLiteral("bars"), {sleep}, QStringLiteral("full"), {}, {}, {}}),
            H(H::Chart{QStringLiteral("range_band"), {sleep, hrv}, QStringLiteral("full"), QStringLiteral("Trip"),
                       keyOf(400), QStringLiteral("hrv")}),
            H(H::Chart{QStringLiteral("scatter"), {pairs}, QStringLiteral("full"), {}, {}, {}}),
            H(H::Chart{QStringLiteral("calendar_heatmap"), {share}, QStringLiteral("full"), {}, {}, {}}),
            H(then),
            H(week),
            H(table),
            H(H::Record{QStringLiteral("Longest night"), fact("now", "9 h", 9), fact("best", "8 h", 8)}),
            H(H::Ring{QStringLiteral("Goal"), fact("nights", "5", 5), fact("goal", "7", 7)}),
            H(H::OnePicture{sleep})};
}

// Qt keeps references to argc and argv for the application's whole life, so they are static. The
// application is made on the first call and never deleted.
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_report_parts";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application is constructed, so this has to come
    // first. A platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = [] {
        auto* made = new QApplication(argc, argv);
        // As the app's start does.
        kit::installFaces();
        return made;
    }();
    return *a;
}

// Building the body of every kind, laid out at a window's width.
void BM_ReportPartsBuild(benchmark::State& state) {
    app();
    const QList<HydratedBlock> blocks = everyPart();
    const ReportRun run;
    for (auto _ : state) {
        // The body dies at the end of each pass, so the time includes tearing its widgets down.
        ReportBody body(run, std::nullopt, blocks, false, false);
        body.resize(980, body.heightForWidth(980));
        benchmark::DoNotOptimize(body.rowWidgets().size());
    }
}
BENCHMARK(BM_ReportPartsBuild)->Unit(benchmark::kMillisecond);

// One chart's marks and tips over three years, the pure part of the build.
void BM_ReportChartSpec(benchmark::State& state) {
    app();
    const QList<HydratedBlock> blocks = everyPart();
    // Points into the list above, which must outlive the loop.
    const auto& chart = *blocks.front().as<HydratedBlock::Chart>();
    const QPalette palette = QGuiApplication::palette();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReportChart::spec(chart, palette));
        benchmark::DoNotOptimize(ReportChart::tips(chart, palette));
    }
}
BENCHMARK(BM_ReportChartSpec)->Unit(benchmark::kMillisecond);

// Painting the whole body once it is built: drawing only.
void BM_ReportPartsPaint(benchmark::State& state) {
    app();
    const QList<HydratedBlock> blocks = everyPart();
    const ReportRun run;
    ReportBody body(run, std::nullopt, blocks, false, false);
    body.resize(980, body.heightForWidth(980));
    // Sized from the laid-out body, so the resize has to come first.
    QImage image(body.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // An image takes one active painter at a time; this one ends with each pass, before the
        // next begins.
        QPainter painter(&image);
        body.render(&painter);
    }
}
BENCHMARK(BM_ReportPartsPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Made before the benchmarks run, so start-up and font loading stay out of the first timing.
    app();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
