// Twenty Lab tests evaluated over three years of phone data, as the Lab home
// shows every test at once: plans, comparisons, rivals, texts and windows.
// The day rows and the behaviour log are built once, as a board rebuild does.

#include "LabBenchData.h"
#include "lab/LabEngine.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

std::vector<LabExperiment> tests(const QString& lastDay) {
    const LabChange changes[] = {
        {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Supplement 0")},
        {LabChange::Kind::stack, QStringLiteral("zinc"), QStringLiteral("Supplement 3")},
        {LabChange::Kind::tag, QStringLiteral("caffeine_late"), QStringLiteral("Caffeine after 14:00")},
        {LabChange::Kind::tag, QStringLiteral("custom:cold shower"), QStringLiteral("Cold shower")},
        {LabChange::Kind::session, QStringLiteral("yoga"), QStringLiteral("Yoga")},
        {LabChange::Kind::workout, QStringLiteral("run"), QStringLiteral("Run")},
        {LabChange::Kind::workout, QStringLiteral("late"), QStringLiteral("Workout after 20:00")},
        LabChange::measure(LabMetric::steps, true, 10000),
        LabChange::measure(LabMetric::workoutMinutes, false, 40),
        {LabChange::Kind::tag, QStringLiteral("screen"), QStringLiteral("Screen")},
    };
    const LabMetric metrics[] = {
        LabMetric::hrv,      LabMetric::deep, LabMetric::sleep, LabMetric::restingHeartRate,
        LabMetric::recovery, LabMetric::mood, LabMetric::steps, LabMetric::rem,
        LabMetric::hrv,      LabMetric::awake};
    std::vector<LabExperiment> out;
    for (int i = 0; i < 20; ++i) {
        LabExperiment t;
        t.id = QStringLiteral("T%1").arg(i);
        t.change = changes[i % 10];
        t.metric = metrics[(i * 3) % 10];
        t.alsoWatch = {LabMetric::sleep, LabMetric::steps};
        t.exclude = {{LabChange::Kind::tag, QStringLiteral("sauna"), QStringLiteral("Sauna")}};
        t.mode = i % 2 ? LabExperiment::Mode::lookBack : LabExperiment::Mode::fresh;
        // Look-back tests read the last few weeks; fresh ones ran at some point of the three years.
        t.start = LabEngine::shift(lastDay, i % 2 ? -21 : -30 * (i + 1));
        t.withoutDays = 14 + i % 3 * 7;
        t.withDays = 14;
        t.gapDays = i % 4 == 0 ? 2 : 0;
        out.push_back(t);
    }
    return out;
}

void BM_LabEvaluateTwenty(benchmark::State& state) {
    const PhoneLibrary library = bench::labLibrary(int(state.range(0)));
    const std::vector<AdvisorDay> days = LabEngine::days(AdvisorCorpus::empty(), library);
    const LabLog log = LabLog::make(library);
    const QString today = days.back().date;
    const std::vector<LabExperiment> all = tests(today);
    for (auto _ : state)
        for (const LabExperiment& t : all)
            benchmark::DoNotOptimize(LabEngine::evaluate(t, days, log, today));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabEvaluateTwenty)
    ->Arg(365)
    ->Arg(1096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
