#pragma once
// Generated phone data shared by the benchmarks.

#include "phone/Corpus.h"

#include <QDate>
#include <QtGlobal>

#include <algorithm>

#include <map>
#include <vector>

namespace vitrel::bench {

inline AdvisorDay fullDay(const QDate& date, int i) {
    AdvisorDay d;
    d.date = date.toString(QStringLiteral("yyyy-MM-dd"));
    d.sleepHours = 6.5 + (i % 7) * 0.25;
    d.deepMinutes = 50 + i % 20;
    d.remMinutes = 90 + i % 30;
    d.coreMinutes = 210 + i % 40;
    d.awakeMinutes = 10 + i % 15;
    d.hrv = 40.0 + (i % 13) * 1.7;
    d.restingHeartRate = 52.0 + (i % 9) * 0.5;
    d.heartRate = 68.0 + (i % 11) * 0.9;
    d.steps = 4000 + (i * 37) % 9000;
    d.pushes = i % 2;
    d.activeEnergy = 350.0 + (i % 17) * 21.3;
    d.workouts = std::vector<AdvisorWorkout>{{QStringLiteral("Running"), 30 + i % 20},
                                             {QStringLiteral("Strength"), 45}};
    d.weight = 72.0 + (i % 10) * 0.1;
    d.bmi = 22.9 + (i % 10) * 0.03;
    d.bodyFat = 17.5 + (i % 8) * 0.2;
    d.bloodPressure = QStringLiteral("118/76");
    d.spo2 = 97.0 + (i % 3);
    d.temperature = 36.4 + (i % 5) * 0.1;
    d.vo2 = 48.0 + (i % 6) * 0.3;
    d.nutrition = AdvisorNutrition{2100.0 + (i % 9) * 55.0, 110.0 + (i % 7) * 4.0};
    return d;
}

// The days of data a benchmark reads: as many as asked, or a month when it
// runs as a smoke test (VITREL_BENCH_SMOKE set), which only checks it still runs.
// The shared generators below and in BenchLibrary.h apply it themselves.
inline int benchDays(int days) {
    return qEnvironmentVariableIsSet("VITREL_BENCH_SMOKE") ? std::min(days, 31) : days;
}

inline std::vector<AdvisorDay> years(const QDate& last, int count = 3 * 365 + 1) {
    count = benchDays(count);
    std::vector<AdvisorDay> days;
    days.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        days.push_back(fullDay(last.addDays(i - count + 1), i));
    return days;
}

// Generated once per size and kept for every run of a benchmark.
template <typename Data, typename Generate> const Data& generatedOnce(int size, Generate generate) {
    static std::map<int, Data> cache;
    auto it = cache.find(size);
    if (it == cache.end()) it = cache.emplace(size, generate(benchDays(size))).first;
    return it->second;
}

} // namespace vitrel::bench
