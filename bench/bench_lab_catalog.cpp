// The Lab home over three years of phone data: the catalogue the wizard offers
// and the next-test proposal over twenty tests whose evaluations the app model
// has cached.

#include "LabBenchData.h"
#include "lab/LabCatalog.h"
#include "lab/LabProposal.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace vitrel;

namespace {

struct Home {
    PhoneLibrary library;
    std::vector<AdvisorDay> days;
    LabLog log;
    QString today;

    explicit Home(int n)
        : library(bench::labLibrary(n)), days(LabEngine::days(AdvisorCorpus::empty(), library)),
          log(LabLog::make(library)), today(days.back().date) {}
};

void BM_LabCatalogMake(benchmark::State& state) {
    const Home home(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LabCatalog::make(home.log, home.days, home.today));
}
BENCHMARK(BM_LabCatalogMake)->Arg(365)->Arg(1096)->Unit(benchmark::kMillisecond);

// Every test ended and without rivals, so the maker walks all four rules:
// each ended test is read twice before the split proposal yields.
void BM_LabProposalMakeAllRules(benchmark::State& state) {
    const Home home(int(state.range(0)));
    const LabCatalog catalog = LabCatalog::make(home.log, home.days, home.today);
    std::vector<LabExperiment> tests = bench::labTests(home.today);
    std::map<QString, LabResult> cache;
    for (LabExperiment& t : tests) {
        t.status = LabExperiment::Status::ended;
        LabResult r = LabEngine::evaluate(t, home.days, home.log, home.today);
        r.rivals.clear();
        r.primary.verdict = LabVerdict::none;
        cache.emplace(t.id, std::move(r));
    }
    const LabProposalMaker::ResultOf result = [&](const LabExperiment& t) { return cache.at(t.id); };
    for (auto _ : state) {
        const auto p = LabProposalMaker::make(tests, result, catalog, home.library, home.today);
        if (!p) state.SkipWithError("no proposal");
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_LabProposalMakeAllRules)->Arg(365)->Arg(1096)->Unit(benchmark::kMillisecond);

} // namespace
