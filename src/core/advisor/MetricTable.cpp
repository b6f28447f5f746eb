/*
 * Maps a free-text question to the measures it names. A fixed keyword table, built on first use,
 * holds the words of the measures by language; `route` tries them against the normalized question,
 * records the range of each match, then drops ranges covered by a longer one. Both passes walk
 * `allMetricIDs()`, which sets the order of the result and means the table needs an entry for
 * every id in that list.
 */
#include "advisor/MetricTable.h"

#include "common/Keywords.h"

namespace vitrel::MetricTable {

namespace {

std::map<QString, QStringList> words(QStringList en, QStringList pl) {
    return {{QStringLiteral("en"), std::move(en)},
            {QStringLiteral("pl"), std::move(pl)},
            {QStringLiteral("fr"), {}},
            {QStringLiteral("de"), {}},
            {QStringLiteral("es"), {}}};
}

Keywords build() {
    using M = MetricID;
    Keywords k;
    k[M::vo2max] = words({"vo2max", "vo2", "cardio fitness"}, {QStringLiteral("pułap tlenowy")});
    k[M::hrv] = words({"hrv", "heart rate variability"}, {QStringLiteral("zmienność tętna")});
    k[M::restingHeartRate] =
        words({"resting heart rate", "resting hr", "rhr"}, {QStringLiteral("tętno spoczynkowe")});
    k[M::heartRate] = words({"heart rate", "heart", "pulse", "bpm"}, {QStringLiteral("tętno")});
    k[M::sleep] = words({"sleep"}, {"sen"});
    // The longer phrases matter to `route`: "deep sleep" and "sen głęboki" cover the plain "sleep"
    // and "sen", so the plain measure is dropped.
    k[M::deep] =
        words({"deep sleep", "deep"}, {QStringLiteral("sen głęboki"), QStringLiteral("głęboki sen")});
    k[M::rem] = words({"rem"}, {"rem"});
    k[M::steps] = words({"steps"}, {"kroki"});
    k[M::activeEnergy] = words({"active energy", "calories burned"}, {"energia aktywna"});
    k[M::weight] = words({"weight"}, {"waga"});
    k[M::bmi] = words({"bmi"}, {"bmi"});
    k[M::bodyFat] = words({"body fat", "bodyfat"}, {QStringLiteral("tkanka tłuszczowa")});
    k[M::spo2] = words({"spo2", "oxygen saturation"}, {"saturacja"});
    k[M::temperature] = words({"temperature"}, {"temperatura"});
    k[M::foodKcal] = words({"calories", "kcal"}, {"kalorie"});
    k[M::protein] = words({"protein"}, {QStringLiteral("białko")});
    return k;
}

struct Hit {
    MetricID metric;
    qsizetype start;
    qsizetype end;
};

// Strictly inside: the other range covers this one and is not the same range.
bool inside(const Hit& h, const Hit& other) {
    return other.start <= h.start && other.end >= h.end && (other.start != h.start || other.end != h.end);
}

} // namespace

const Keywords& keywords() {
    static const Keywords table = build();
    return table;
}

std::vector<MetricID> route(const QString& question) {
    const QString text = normalizedQuestion(question);
    std::vector<Hit> hits;
    for (MetricID m : allMetricIDs()) {
        // `at` throws for a measure without a table entry, so a new id needs its line in `build`
        // as well.
        for (const auto& [language, list] : keywords().at(m)) {
            for (const QString& word : list) {
                const QRegularExpression re = KeywordMatch::pattern(word);
                if (!re.isValid()) continue;
                // `match` finds the first occurrence only, so a keyword gives at most one hit.
                const QRegularExpressionMatch match = re.match(text);
                if (match.hasMatch()) hits.push_back({m, match.capturedStart(), match.capturedEnd()});
            }
        }
    }
    std::vector<MetricID> out;
    for (MetricID m : allMetricIDs()) {
        for (const Hit& h : hits) {
            if (h.metric != m) continue;
            bool dropped = false;
            // `hits` also holds `h` itself, and "rem" or "bmi" twice from the English and Polish
            // lists. Equal ranges are not inside each other, so such hits survive.
            for (const Hit& other : hits)
                if (inside(h, other)) {
                    dropped = true;
                    break;
                }
            if (!dropped) {
                out.push_back(m);
                break;
            }
        }
    }
    return out;
}

} // namespace vitrel::MetricTable
