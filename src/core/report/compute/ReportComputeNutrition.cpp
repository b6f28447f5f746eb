/*
 * Sums up the food log over a period of at least 7 days: protein, fiber, the time from the last
 * meal to bed, and energy. nutrition builds one Food, which picks out the fully logged days, and
 * passes it through a section for each topic the routine asks for. The sections append facts,
 * notes and findings to it. Averages rest on fully logged days, while timing works from meal times
 * and nights. Findings wait in a separate list and reach the result only with enough fully logged
 * days. Protein and energy are also set against the period before.
 */
#include "common/Days.h"
#include "common/Numbers.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeBody.h"
#include "report/compute/ReportComputeParts.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportGuides.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute {
namespace {

const QString kNutritionFood = QStringLiteral("iPhone food log");
const QString kMeals = QStringLiteral("iPhone meal log times and nights");
const QString kCat = QStringLiteral("nutrition");

using parts::fact;
using parts::whole;

// A guide is text to quote and carries no value. The tests in the sections take their limits from
// ReportThresholds, so a change to a guide's wording does not move a limit, nor the reverse.
ReportFact guideFact(QString id, const QString& guide, QString display, QString source) {
    return fact(std::move(id), QStringLiteral("General guide (") + guide + u')', std::move(display),
                std::nullopt, QString(), 0, std::move(source), QStringLiteral("general guide v1"));
}

// Fixes the direction to down, which fits the findings here: too little protein or fiber, or too
// short a gap before bed. size and threshold must share a unit, such as grams or nights, and five
// numbers in a row are easy to swap.
ReportCandidate candidate(QString key, QString area, double size, double threshold, double confidence,
                          double goal, double action, QStringList facts, QString summary, QString rule) {
    return parts::finding(std::move(key), std::move(area), ReportCandidate::Direction::down, size, threshold,
                          confidence, goal, action, std::move(facts), std::move(summary), std::move(rule));
}

using FullDays = std::vector<std::pair<QString, const FoodDay*>>;

// The period and the period before, their fully logged days and what the sections add.
struct Food {
    // Held by reference, and the FoodDay pointers below lead into its food map, so the sources
    // must outlive this object and stay unchanged. foodOf fills the first four members by
    // position, so their order matters.
    const ReportSources& sources;
    QString today;
    qint64 n = 0;
    parts::Periods p;
    // Has to be set before fullDays runs: at the initial 0, even a logged day of 0 kcal would
    // count.
    double line = 0; // the energy a day needs to count as fully logged
    FullDays curFull;
    FullDays prevFull;
    qint64 minDays = 0;
    // Counts days that reach the energy line, whether or not they carry protein or fiber.
    qint64 curCount = 0;
    std::optional<double> weight; // the latest of the last 60 days
    double confidence = 0;

    ReportInput input;
    QStringList notes;
    std::vector<ReportCandidate> candidates; // kept only with enough fully logged days

    // Keeps the order of the days given. A day absent from the food log is skipped like one under
    // the line, and a day exactly on the line counts.
    FullDays fullDays(const QStringList& days) const {
        FullDays full;
        for (const QString& day : days)
            if (const auto it = sources.food.find(day); it != sources.food.end() && it->second.kcal >= line)
                full.emplace_back(day, &it->second);
        return full;
    }
    // The earlier period's mean beside `current`, and the change; the food log's changes name no span.
    void compare(const ReportFact& current, parts::Side previous, parts::Side change) {
        // The spans have to be cleared on cmp itself, before add takes it over by move. The facts
        // on the two periods keep theirs.
        parts::WeekComparison cmp =
            parts::weekComparison(current, {p.compareFrom, p.compareTo, today}, std::move(previous),
                                  std::move(change), QStringLiteral("this period minus the one before v1"));
        cmp.change.from.reset();
        cmp.change.to.reset();
        parts::add(input.registry.facts, input.registry.pairs, std::move(cmp));
    }
};

Food foodOf(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    // A shorter period is raised to 7 days.
    const qint64 n = std::max<qint64>(routine.periodDays, 7);
    Food f{sources, today, n, parts::periods(today, n)};
    // The higher of a fixed minimum and half the energy goal. With the 1000 kcal named in
    // loggedDays, a goal of 2400 gives 1200, while a goal of 1600, or none, leaves 1000.
    f.line = std::max(ReportThresholds::floor(QStringLiteral("full_day_kcal")),
                      sources.kcalGoal ? *sources.kcalGoal / 2.0 : 0.0);
    // fullDays reads f.line, so both calls have to come after it is set. The same line applies to
    // both periods.
    f.curFull = f.fullDays(f.p.current);
    f.prevFull = f.fullDays(f.p.previous);
    f.minDays = whole(ReportThresholds::floor(QStringLiteral("nutrition_days")));
    f.curCount = qint64(f.curFull.size());
    // Both ends of the span count, and weights dated after today are passed over. Comparing the
    // keys as text works because they sort in date order.
    const QString weightFrom = Days::shift(today, -60);
    for (const auto& [day, kg] : sources.weight)
        if (day >= weightFrom && day <= today) f.weight = kg; // ordered map: the last one is the latest
    // The added 0.3 lets a partly logged period reach full confidence: 4 of 7 days give 0.87,
    // while 5 of 7 come to 1.01 and are capped at 1.
    f.confidence = std::min(1.0, double(f.curCount) / double(n) + 0.3);
    return f;
}

// ---- Logged days
void loggedDays(Food& f) {
    // Both facts are added even at 0 days, so a report with no averages still shows which line the
    // days were held to.
    auto& facts = f.input.registry.facts;
    facts.push_back(fact(
        QStringLiteral("fact_full_days_logged"), QStringLiteral("Fully logged days, this period"),
        QString::number(f.curCount) + (f.curCount == 1 ? QStringLiteral(" day") : QStringLiteral(" days")),
        double(f.curCount), QStringLiteral("days"), 0, kNutritionFood,
        QStringLiteral("days at or over the logged-day line v1"), f.p.from, f.today, kCat));
    facts.push_back(fact(
        QStringLiteral("fact_full_day_line"), QStringLiteral("A day counts as fully logged at"),
        ReportFormat::number(f.line, 0) + QStringLiteral(" kcal"), f.line, QStringLiteral("kcal"), 0,
        QStringLiteral("Vitrel rule (verify)"), QStringLiteral("1000 kcal or half your energy goal v1")));
}

ReportSeries proteinSeries(const Food& f) {
    ReportSeries s;
    s.id = QStringLiteral("series_protein_days");
    s.label = QStringLiteral("Protein each fully logged day");
    s.unit = QStringLiteral("g");
    s.format = QStringLiteral("count");
    // Walks the whole period rather than curFull, so a day under the line, or without protein,
    // becomes an empty point and keeps its place in the series.
    for (const QString& day : f.p.current) {
        const auto it = f.sources.food.find(day);
        const bool full = it != f.sources.food.end() && it->second.kcal >= f.line;
        s.points.push_back(ReportPoint{day, full ? it->second.protein : std::nullopt, {}, {}});
    }
    s.currentFrom = f.p.from;
    // The band is in grams a day and so needs a weight. With the 1.2 and 1.6 of the label, 70 kg
    // gives 84 to 112 g; without a weight the band stays unset.
    if (f.weight) {
        s.bandLow = *f.weight * ReportThresholds::floor(QStringLiteral("protein_active"));
        s.bandHigh = *f.weight * ReportThresholds::floor(QStringLiteral("protein_build"));
        s.bandLabel = QStringLiteral("A general guide: 1.2\u20131.6 g per kg a day when active (ISSN 2017)");
    }
    s.category = kCat;
    s.source = kNutritionFood;
    s.aggregation = QStringLiteral("daily total, fully logged days");
    return s;
}

// Protein per kg of body weight against the general guide.
void proteinPerKg(Food& f, double m) {
    // Ends here with no per-kg figure and no protein finding. The average in grams has already
    // been added by protein.
    if (!f.weight) {
        f.notes.append(
            QStringLiteral("Protein: no weight in the last 60 days, so it is shown in grams only."));
        return;
    }
    // m is the mean in grams over fully logged days with protein: 77 g at 70 kg is 1.1 g/kg.
    const double perKg = m / *f.weight;
    f.input.registry.facts.push_back(
        fact(QStringLiteral("fact_protein_per_kg"), QStringLiteral("Protein a day, per kg of body weight"),
             fixed(perKg, 1) + QStringLiteral(" g/kg"), perKg, QStringLiteral("g/kg"), 1,
             QStringLiteral("iPhone food log and weight"), QStringLiteral("mean \u00f7 latest weight v1"),
             f.p.from, f.today, QStringLiteral("nutrition,bodyComposition")));
    const double guide = ReportThresholds::floor(QStringLiteral("protein_active"));
    // The margin of 0.05 fits the single decimal shown. Against a guide of 1.2, a value of 1.16
    // reads as 1.2 and raises nothing, while 1.1 falls short by 0.1, twice the threshold.
    if (f.curCount >= f.minDays && perKg < guide - 0.05)
        f.candidates.push_back(candidate(
            QStringLiteral("nutrition.protein.below_guide"), QStringLiteral("Protein"), guide - perKg, 0.05,
            f.confidence, 0.8, 0.9,
            {QStringLiteral("fact_protein_per_kg"), QStringLiteral("fact_protein_guide"),
             QStringLiteral("fact_protein_avg")},
            QStringLiteral("Protein was {{fact_protein_per_kg}} on fully logged days, under the general "
                           "guide of {{fact_protein_guide}}."),
            QStringLiteral("Read against the ISSN general guide (1.2\u20131.6 g/kg a day when active), on "
                           "fully logged days only.")));
}

// ---- Protein
void protein(Food& f) {
    auto& facts = f.input.registry.facts;
    // Full days without a protein figure are left out, so samples can be lower than curCount. One
    // day is enough for the average; the finding and the comparison must also meet minDays.
    std::vector<double> values;
    for (const auto& [day, food] : f.curFull)
        if (food->protein) values.push_back(*food->protein);
    if (!values.empty()) {
        const double m = *mean(values);
        ReportFact avg =
            fact(QStringLiteral("fact_protein_avg"), QStringLiteral("Protein a day, fully logged days"),
                 ReportFormat::number(m, 0) + QStringLiteral(" g"), m, QStringLiteral("g"), 0, kNutritionFood,
                 QStringLiteral("mean of fully logged days v1"), f.p.from, f.today, kCat);
        avg.samples = qint64(values.size());
        // Has to match the id set in proteinSeries.
        avg.series = QStringLiteral("series_protein_days");
        avg.date = f.p.from;
        // The registry gets a copy, because compare needs avg again after more facts have been
        // added.
        facts.push_back(avg);
        f.input.registry.series.push_back(proteinSeries(f));
        // Added with or without a weight. The finding in proteinPerKg cites it by id.
        facts.push_back(
            guideFact(QStringLiteral("fact_protein_guide"), ReportGuides::protein(),
                      QStringLiteral("1.2\u20131.6 g/kg active \u00b7 1.6\u20132.2 g/kg building muscle"),
                      QStringLiteral("International Society of Sports Nutrition position stand, 2017")));
        proteinPerKg(f, m);
        std::vector<double> before;
        for (const auto& [day, food] : f.prevFull)
            if (food->protein) before.push_back(*food->protein);
        // The second test matters if minDays is 0: mean of an empty list has no value to
        // dereference.
        if (qint64(before.size()) >= f.minDays && !before.empty()) {
            const double p = *mean(before);
            // The change is worded from the rounded averages so that the three texts agree, and
            // value keeps the exact difference. 90.4 g after 84.6 g shows as 90 and 85, so the
            // change reads as 5, with 5.8 stored.
            f.compare(avg,
                      {.id = QStringLiteral("fact_protein_previous"),
                       .label = QStringLiteral("Protein a day, the period before"),
                       .display = ReportFormat::number(p, 0) + QStringLiteral(" g"),
                       .value = p,
                       .samples = qint64(before.size())},
                      {.id = QStringLiteral("fact_protein_delta"),
                       .label = QStringLiteral("Change in protein a day"),
                       .display = ReportFormat::signedValue(
                           ReportFormat::shownChange(m, p, 0, QStringLiteral("g")), 0, QStringLiteral("g")),
                       .value = m - p});
        }
    }
    // Added whenever the routine asks for protein, even if no day carried any.
    f.notes.append(QStringLiteral(
        "Protein per meal: the phone sends day totals only, so the spread across meals is left out."));
}

// ---- Fiber
void fiber(Food& f) {
    auto& facts = f.input.registry.facts;
    std::vector<double> values;
    for (const auto& [day, food] : f.curFull)
        if (food->fiber) values.push_back(*food->fiber);
    // An average needs three full days that carry fiber; below that the section leaves just this
    // note.
    if (values.size() < 3) {
        f.notes.append(QStringLiteral("Fiber: ") + QString::number(values.size()) +
                       QStringLiteral(" fully logged ") +
                       (values.size() == 1 ? QStringLiteral("day carries") : QStringLiteral("days carry")) +
                       QStringLiteral(" fiber, fewer than 3."));
        return;
    }
    const double m = *mean(values);
    ReportFact avg = fact(QStringLiteral("fact_fiber_avg"), QStringLiteral("Fiber a day, fully logged days"),
                          ReportFormat::number(m, 0) + QStringLiteral(" g"), m, QStringLiteral("g"), 0, kNutritionFood,
                          QStringLiteral("mean of fully logged days v1"), f.p.from, f.today, kCat);
    avg.samples = qint64(values.size());
    facts.push_back(avg);
    facts.push_back(guideFact(QStringLiteral("fact_fiber_guide"), ReportGuides::fiber(),
                              QStringLiteral("25\u201338 g a day"),
                              QStringLiteral("EFSA 2010; US Dietary Reference Intakes")));
    const double guide = ReportThresholds::floor(QStringLiteral("fiber"));
    // The shortfall has to exceed 1 g, which is also the threshold. With the guide at 25 g, a mean
    // of 24.5 raises nothing and 22 gives a size of 3. curCount includes full days without fiber,
    // so this test is separate from the three days asked for above.
    if (f.curCount >= f.minDays && m < guide - 1.0)
        f.candidates.push_back(candidate(
            QStringLiteral("nutrition.fiber.below_guide"), QStringLiteral("Fiber"), guide - m, 1.0,
            f.confidence, 0.6, 0.8, {QStringLiteral("fact_fiber_avg"), QStringLiteral("fact_fiber_guide")},
            QStringLiteral("Fiber was {{fact_fiber_avg}} a day on fully logged days, under the general guide "
                           "of {{fact_fiber_guide}}."),
            QStringLiteral(
                "Read against the general guide (EFSA 25 g a day), on fully logged days with fiber.")));
}

// Hours from the last meal logged to bed, for this period's nights with both.
std::vector<double> mealGaps(const Food& f) {
    std::map<QString, const SleepNight*> nights;
    // try_emplace leaves an existing entry alone, so the first night given for a date is the one
    // used.
    for (const SleepNight& night : f.sources.nights)
        nights.try_emplace(night.date, &night);
    std::vector<double> gaps;
    for (const QString& day : f.p.current) {
        const auto night = nights.find(day);
        const auto meals = f.sources.mealMinutes.find(day);
        // The order of the tests matters: each iterator is checked against end() before it is
        // followed, and an empty list is ruled out before max_element is dereferenced.
        if (night == nights.end() || !night->second->start || meals == f.sources.mealMinutes.end() ||
            meals->second.empty())
            continue;
        const double last = *std::max_element(meals->second.begin(), meals->second.end());
        const double h = Days::hour(*night->second->start);
        // A bedtime before noon is taken as after midnight and moved on by a day, to share one
        // minute scale with the meals. Bed at 00:30 becomes 30 + 1440 = 1470; a last meal at 21:00
        // is 1260, which leaves a gap of 3.5 h.
        const double bed = h * 60 + (h < 12 ? 1440 : 0);
        const double gap = (bed - last) / 60.0;
        // A meal logged less than an hour after bedtime counts as no gap: 23:30 against bed at
        // 23:00 gives -0.5, stored as 0. Gaps of -1 h or less, and of 12 h or more, are dropped.
        if (gap > -1 && gap < 12) gaps.push_back(std::max(gap, 0.0));
    }
    return gaps;
}

// ---- Timing: the last meal before bed
void timing(Food& f) {
    auto& facts = f.input.registry.facts;
    const std::vector<double> gaps = mealGaps(f);
    // Counts nights with both times, not fully logged days, so timing facts can appear in a period
    // without a single full day.
    if (gaps.size() < 3) {
        f.notes.append(QStringLiteral("Last meal before bed: ") + QString::number(gaps.size()) +
                       QStringLiteral(" nights with a meal time and a bedtime, fewer than 3."));
        return;
    }
    // A median keeps one unusual evening from moving the figure: gaps of 1, 3.5 and 4 h give 3.5,
    // where the mean would be 2.8.
    const double med = *median(gaps);
    const double gapFloor = ReportThresholds::floor(QStringLiteral("meal_gap"));
    // A gap of exactly gapFloor does not count as close.
    const auto close =
        qint64(std::count_if(gaps.begin(), gaps.end(), [&](double g) { return g < gapFloor; }));
    const auto count = qint64(gaps.size());
    // The text is in hours and the value in minutes, so 3.5 h is stored as 210.
    ReportFact gapFact =
        fact(QStringLiteral("fact_meal_gap"), QStringLiteral("Usual time from the last meal logged to bed"),
             ReportFormat::hours(med), med * 60, QStringLiteral("min"), 0, kMeals,
             QStringLiteral("median of nights v1"), f.p.from, f.today, QStringLiteral("nutrition,sleep"));
    gapFact.samples = count;
    facts.push_back(gapFact);
    facts.push_back(fact(QStringLiteral("fact_close_meal_nights"),
                         QStringLiteral("Nights with the last meal under 3 h before bed"),
                         QString::number(close) + QStringLiteral(" of ") + QString::number(count) +
                             QStringLiteral(" nights"),
                         double(close), QStringLiteral("nights"), 0, kMeals, QStringLiteral("count v1"),
                         f.p.from, f.today, QStringLiteral("nutrition,sleep")));
    facts.push_back(guideFact(QStringLiteral("fact_meal_gap_guide"), ReportGuides::mealGap(),
                              QStringLiteral("2\u20133 h"),
                              QStringLiteral("Reviews of meal timing and sleep")));
    const double closeFloor = ReportThresholds::floor(QStringLiteral("close_meal_nights"));
    // Needs enough close nights and at least half of those counted: with a floor of three, 4 of 8
    // passes and 4 of 9 does not. The threshold handed on is half a night lower, so exactly three
    // nights, 3 against 2.5, still exceed it. Confidence rests on the nights with both times: 5 in
    // a 14-day period give 0.66.
    if (close >= whole(closeFloor) && double(close) >= double(count) / 2.0)
        f.candidates.push_back(candidate(
            QStringLiteral("nutrition.timing.close"), QStringLiteral("Last meal before bed"), double(close),
            closeFloor - 0.5, std::min(1.0, double(count) / double(f.n) + 0.3), 0.6, 0.9,
            {QStringLiteral("fact_close_meal_nights"), QStringLiteral("fact_meal_gap"),
             QStringLiteral("fact_meal_gap_guide")},
            QStringLiteral(
                "The last meal logged came {{fact_meal_gap}} before bed as usual, under the general "
                "guide of {{fact_meal_gap_guide}} on {{fact_close_meal_nights}}."),
            QStringLiteral(
                "Counted when three nights or more, and at least half the nights, had the last meal "
                "logged under 3 h before bed. Meal times are when the meal was logged.")));
}

// ---- Energy, as a trend only
void energy(Food& f) {
    std::vector<double> kcal;
    for (const auto& [day, food] : f.curFull)
        kcal.push_back(food->kcal);
    // The caller has to make sure curFull is not empty, or mean has no value to dereference.
    const double m = *mean(kcal);
    ReportFact avg =
        fact(QStringLiteral("fact_kcal_avg"), QStringLiteral("Energy a day, fully logged days (trend only)"),
             ReportFormat::number(m, 0) + QStringLiteral(" kcal"), m, QStringLiteral("kcal"), 0, kNutritionFood,
             QStringLiteral("mean of fully logged days v1"), f.p.from, f.today, kCat);
    avg.samples = f.curCount;
    f.input.registry.facts.push_back(avg);
    // Without enough full days in the earlier period, the average stands alone. The emptiness test
    // covers a minDays of 0.
    if (qint64(f.prevFull.size()) < f.minDays || f.prevFull.empty()) return;
    std::vector<double> before;
    for (const auto& [day, food] : f.prevFull)
        before.push_back(food->kcal);
    const double p = *mean(before);
    // Worded from the rounded averages, as for protein, with the exact difference as the value.
    f.compare(avg,
              {.id = QStringLiteral("fact_kcal_previous"),
               .label = QStringLiteral("Energy a day, the period before (trend only)"),
               .display = ReportFormat::number(p, 0) + QStringLiteral(" kcal"),
               .value = p,
               .samples = qint64(before.size())},
              {.id = QStringLiteral("fact_kcal_delta"),
               .label = QStringLiteral("Change in energy a day"),
               .display = ReportFormat::signedValue(
                   ReportFormat::shownChange(m, p, 0, QStringLiteral("kcal")), 0, QStringLiteral("kcal")),
               .value = m - p});
}

} // namespace

ReportInput nutrition(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    Food f = foodOf(routine, sources, today);
    // A section the routine does not name adds nothing, not even a note.
    const auto wanted = [&](const char* id) { return routine.data.contains(QLatin1String(id)); };

    loggedDays(f);
    if (wanted("protein")) protein(f);
    if (wanted("fiber")) fiber(f);
    if (wanted("timing")) timing(f);
    if (wanted("energy") && !f.curFull.empty()) energy(f);

    // Holds back findings from each section, meal timing included: with too few fully logged days,
    // even a clear run of late meals leaves just its facts.
    if (f.curCount >= f.minDays) f.input.candidates = std::move(f.candidates);
    QStringList missing;
    // A day logged under the line is listed as missing, just like a day with no food at all.
    for (const QString& day : f.p.current)
        if (std::none_of(f.curFull.begin(), f.curFull.end(),
                         [&](const auto& full) { return full.first == day; }))
            missing.append(day);
    // At least one fully logged day is needed, however few the routine asks.
    ReportCoverage coverage{f.curCount, std::min(f.n, std::max<qint64>(1, routine.gate.minimumDays)),
                            QStringLiteral("days"), missing};
    // The number of days needed lies between 1 and n: a minimum of 0 becomes 1, and 20 in a 14-day
    // period becomes 14. Moving f.input leaves the other members of f intact, so its dates and
    // notes can still be read here.
    return parts::finish(std::move(f.input), routine,
                         {.coverage = std::move(coverage),
                          .from = f.p.from,
                          .to = today,
                          .compareFrom = f.p.compareFrom,
                          .compareTo = f.p.compareTo,
                          .source = kNutritionFood,
                          .notes = f.notes});
}

} // namespace vitrel::ReportCompute
