// "Make a page" runs on the main thread after the model's narrative arrives,
// and the page window renders on every open: both must feel instant. The data:
// a slice of 90 days with ten measures, as context selection writes it for a
// long question, a narrative that passes the checks, and the page it makes.

#include "artifacts/ArtifactPage.h"
#include "artifacts/PageBuilder.h"

#include <benchmark/benchmark.h>

#include <QDate>

using namespace vitrel;

namespace {

QString slice() {
    QString out = QStringLiteral("Health data, last 90 days:\n");
    const QDate first(2026, 9, 1);
    for (int i = 0; i < 90; ++i) {
        const double w = double(i % 7);
        out +=
            first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral(" | Sleep %1 h | Deep %2 min | REM %3 min | HRV %4 ms | RHR %5 bpm | Steps %6 | "
                           "Active %7 kcal | Weight %8 | SpO2 %9% | Temp %10")
                .arg(6.5 + w * 0.2)
                .arg(60 + i % 20)
                .arg(90 + i % 15)
                .arg(40 + i % 12)
                .arg(55 + i % 5)
                .arg(6000 + 137 * (i % 40))
                .arg(400 + 9 * (i % 30))
                .arg(72.4 - i * 0.01)
                .arg(96 + i % 3)
                .arg(-0.2 + 0.05 * (i % 8)) +
            QLatin1Char('\n');
    }
    return out;
}

const QString kQuestion = QStringLiteral("How did my sleep and HRV move over the last three months?");
const QString kReply = QStringLiteral("Your sleep was steady and your HRV rose a little across the stretch.");
const PageBuilder::Narrative kWords{
    QStringLiteral("Steady sleep, rising HRV"),
    QStringLiteral("Your sleep held steady across the stretch and your HRV rose a "
                   "little in the last weeks."),
    {QStringLiteral("Weekend nights ran longer than weekdays.")},
    {QStringLiteral("Keep the same wake time on weekends.")}};

void BM_BuildPage(benchmark::State& state) {
    const QString s = slice();
    for (auto _ : state) {
        auto spec =
            PageBuilder::build(kQuestion, kReply, s, QStringLiteral("Sleep \u00b7 90 nights"), kWords);
        benchmark::DoNotOptimize(spec);
    }
}
BENCHMARK(BM_BuildPage)->Unit(benchmark::kMillisecond);

void BM_RenderPage(benchmark::State& state) {
    const auto spec = PageBuilder::build(kQuestion, kReply, slice(), std::nullopt, kWords);
    for (auto _ : state) {
        QString html = ArtifactPage::html(*spec, {{QStringLiteral("c0"), true}});
        benchmark::DoNotOptimize(html);
    }
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);

} // namespace
