// The fact registry of one report run: its fingerprint (sorted compact JSON and
// FNV-1a), the copy a model may see and the aliased copy, over a registry as
// large as a 90-day month review makes (facts, daily series, logged events),
// and the day-axis ticks of a chart over three years.

#include "report/rules/ReportAxis.h"
#include "report/records/ReportInput.h"

#include <benchmark/benchmark.h>

#include <QDate>

using namespace vitrel;

namespace {

// Times three kinds of work on report data: hashing a registry, making the copy for a model, and
// computing axis ticks. registry() fills facts, pairs, series and events by fixed formulas from
// its three counts, so the same counts give the same content on each run. monthReview() holds one
// such registry, which the hash case reads directly and the model case copies into a ReportInput.
// The tick case needs no registry, only two dates.
ReportRegistry registry(int facts, int series, int days) {
    ReportRegistry r;
    // The last entry names two categories in one comma-separated string, so a fifth of the facts
    // belong to both.
    const char* categories[] = {"sleep", "heartVitals", "activityEnergy", "nutrition", "sleep,heartVitals"};
    for (int i = 0; i < facts; ++i) {
        ReportFact f;
        f.id = QStringLiteral("fact_%1").arg(i);
        f.label = QStringLiteral("Magnesium glycinate nights, part %1").arg(i);
        f.display = QStringLiteral("7 h %1 min").arg(i % 60);
        f.value = 7 + i / 100.0;
        f.unit = QStringLiteral("h");
        f.precision = 1;
        f.source = QStringLiteral("iPhone sleep data");
        f.from = QStringLiteral("2026-01-01");
        f.to = QStringLiteral("2026-03-31");
        f.samples = 90;
        f.calc = QStringLiteral("mean of nights v1");
        f.category = QString::fromLatin1(categories[i % 5]);
        r.facts.push_back(f);
        // Starts at the third fact, since i - 2 would be negative before that. For i = 2 it links
        // fact_0 and fact_1 to fact_2, and 60 facts give 58 pairs.
        if (i >= 2) r.pairs.push_back({r.facts[i - 2].id, r.facts[i - 1].id, f.id});
    }
    const QDate first(2026, 1, 1);
    for (int s = 0; s < series; ++s) {
        ReportSeries x;
        x.id = QStringLiteral("series_%1").arg(s);
        x.label = QStringLiteral("Series %1").arg(s);
        x.unit = QStringLiteral("h");
        x.format = QStringLiteral("hours");
        x.category = QString::fromLatin1(categories[s % 5]);
        // The values repeat every seven days, from 6.5 up to 8.0 in steps of 0.25.
        for (int d = 0; d < days; ++d)
            x.points.push_back(
                {first.addDays(d).toString(Qt::ISODate), 6.5 + (d % 7) / 4.0, std::nullopt, std::nullopt});
        r.series.push_back(x);
    }
    // events is optional and starts out empty. It must be given a list before the loop reaches
    // through it, and with zero days it stays present as an empty list.
    r.events.emplace();
    for (int d = 0; d < days; ++d)
        r.events->push_back({first.addDays(d).toString(Qt::ISODate), 480.0 + d, QStringLiteral("caffeine"),
                             QStringLiteral("Coffee")});
    return r;
}

// 60 facts, 12 series of 90 points, which is 1080 points, and 90 events, made once and shared.
const ReportRegistry& monthReview() {
    static const ReportRegistry r = registry(60, 12, 90);
    return r;
}

void BM_InputHash(benchmark::State& state) {
    const ReportRegistry& r = monthReview();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.inputHash());
}
BENCHMARK(BM_InputHash)->Unit(benchmark::kMicrosecond);

void BM_RegistryForModel(benchmark::State& state) {
    ReportInput in;
    in.registry = monthReview();
    // Each fact label contains both names, and one name is the start of the other. The map orders
    // "Magnesium" before "Magnesium glycinate", so these labels exercise overlapping aliases.
    in.aliases =
        std::map<QString, QString>{{QStringLiteral("Magnesium glycinate"), QStringLiteral("Stack item one")},
                                   {QStringLiteral("Magnesium"), QStringLiteral("Stack item two")}};
    // Switches off a category that the generated data uses: 24 of the 60 facts and 5 of the 12
    // series name heartVitals, alone or in the combined entry.
    const PhoneLibrary library{
        {QStringLiteral("@settings/aiEnabledCategories"), QStringLiteral(R"({"heartVitals":false})")}};
    // A fixed instant, so the result does not depend on when the benchmark runs.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1773000000);
    for (auto _ : state)
        benchmark::DoNotOptimize(in.registryForModel(library, now));
}
BENCHMARK(BM_RegistryForModel)->Unit(benchmark::kMicrosecond);

// The range covers 1096 days with both ends counted, since 2024 is a leap year.
void BM_AxisTicksThreeYears(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReportAxis::ticks(QStringLiteral("2024-01-01"), QStringLiteral("2026-12-31"), 8));
}
BENCHMARK(BM_AxisTicksThreeYears)->Unit(benchmark::kMicrosecond);

} // namespace
