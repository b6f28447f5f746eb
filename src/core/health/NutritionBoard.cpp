/*
 * Fills the nutrition page's board from one snapshot of the phone's records. Each `make` ends in
 * the overload taking a zone, which turns day rows into nutrition days, drops those not shown for
 * `today`, and describes the latest remaining day with calories. The saved and repeated meals are
 * filled before that day is looked for, so they appear even when no day has calories. Work that
 * does not depend on `today` goes through `data.derived`; the cut at `today` is made again on each
 * call. The goal and the header fields must be set before net energy is worked out, because that
 * step reads them back from the board.
 */
#include "health/NutritionBoard.h"

#include "common/Days.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace vitrel {

namespace {

// A mean of the values present; absent when none is.
struct Mean {
    qint64 count = 0;
    double sum = 0;
    // An absent value is skipped, not taken as zero: 1800, absent and 2200 give a count of 2 and a
    // mean of 2000.
    void add(const std::optional<double>& v) {
        if (!v) return;
        ++count;
        sum += *v;
    }
    std::optional<double> value() const {
        if (count == 0) return std::nullopt;
        return sum / double(count);
    }
};

// Days by date, earlier order breaking ties; the rows come sorted already,
// and checking that costs less than sorting them again.
void sortByDate(std::vector<const NutritionDay*>& days) {
    auto earlier = [](const NutritionDay* a, const NutritionDay* b) { return textLess(a->date, b->date); };
    if (!std::is_sorted(days.begin(), days.end(), earlier))
        std::stable_sort(days.begin(), days.end(), earlier);
}

// A meal's last log stays off the page when its day is not shown; the meal,
// saved or logged before, still is.
std::vector<FoodTemplate> shownMeals(std::vector<FoodTemplate> meals, const Days::Shown& shown) {
    for (FoodTemplate& meal : meals)
        if (meal.lastDate && !shown(*meal.lastDate)) meal.lastDate.reset();
    return meals;
}

std::vector<FoodTemplate> repeatedMeals(const std::vector<SavedMeal>& mealIndex, const Days::Shown& shown,
                                        const LocalZone& zone) {
    auto meals = shownMeals(MealTemplates::templates(mealIndex, true, zone), shown);
    // A missing count ranks as 0. Equal counts put the later last date first, and what is still
    // equal keeps the order of the index. Dates that are not shown were cleared above, so they
    // cannot influence the order.
    std::stable_sort(meals.begin(), meals.end(), [](const FoodTemplate& a, const FoodTemplate& b) {
        const qint64 ca = a.count.value_or(0), cb = b.count.value_or(0);
        if (ca != cb) return ca > cb;
        return textLess(b.lastDate.value_or(QString()), a.lastDate.value_or(QString()));
    });
    // The size check matters: `resize` on a shorter list would pad it with blank meals.
    if (meals.size() > 12) meals.resize(12);
    return meals;
}

std::optional<QString> windowText(const NutritionBaseline& baseline) {
    if (!baseline.ifWindowStart || !baseline.ifWindowEnd) return std::nullopt;
    return *baseline.ifWindowStart + QChar(0x2013) + *baseline.ifWindowEnd;
}

// A snapshot's reactions newest first, the same for every rebuild.
struct Evenings {
    std::vector<size_t> order;
};

using Records = std::map<QString, const NutritionDay*, TextLess>;

// The nutrition days of a list of day rows, with the day of each date and the
// logged days by date. The indexes point into `days`, whose elements keep
// their place when the whole record moves.
struct NutritionDays {
    std::vector<NutritionDay> days;
    Records recordOf;
    std::vector<const NutritionDay*> logged;
};

void sortByDate(std::vector<const NutritionDay*>& days);

NutritionDays nutritionDays(const std::vector<DayRow>& rows) {
    NutritionDays out;
    // Pointers into `days` are taken only after this loop has finished, since removing or adding
    // elements later could leave them dangling.
    out.days.reserve(rows.size());
    for (const DayRow& row : rows)
        if (auto d = NutritionDay::from(row)) out.days.push_back(std::move(*d));
    // When two rows share a date, the later row takes the place in `recordOf`. The end hint makes
    // insertion cheap for rows already in date order and does not change the result for others.
    for (const NutritionDay& d : out.days)
        out.recordOf.insert_or_assign(out.recordOf.end(), textKey(d.date), &d);
    for (const NutritionDay& d : out.days)
        if (d.kcal) out.logged.push_back(&d);
    // The sort is stable, so among logged rows of one date the later row stays last, and it is the
    // one picked by `logged.back()`.
    sortByDate(out.logged);
    return out;
}

// The seven days ending on the described day, with their means.
void weekEnding(NutritionBoard& board, const QString& last, const Records& recordOf, const LocalZone& zone) {
    Mean kcal, protein;
    // Offsets -6 to 0 always give seven columns, oldest first. A day without a record still gets
    // its column, with both values absent, and so stays out of the means.
    for (qint64 offset = -6; offset <= 0; ++offset) {
        WeekColumn column;
        column.date = Days::shift(last, offset, zone);
        const auto found = recordOf.find(textKey(column.date));
        if (found != recordOf.end()) {
            column.kcal = found->second->kcal;
            column.protein = found->second->protein;
        }
        kcal.add(column.kcal);
        protein.add(column.protein);
        board.week.push_back(std::move(column));
    }
    board.weekKcalLogged = kcal.count;
    board.weekKcalAverage = kcal.value();
    // Protein has its own count because a day can have calories without protein; its mean is over
    // the days that have it.
    board.weekProteinLogged = protein.count;
    board.weekProteinAverage = protein.value();
}

// The weight-based protein target from the latest weight of any day shown.
void proteinTarget(NutritionBoard& board, const std::vector<NutritionDay>& days, const Days::Shown& shown) {
    std::vector<const NutritionDay*> byDay;
    byDay.reserve(days.size());
    // Goes through all shown days rather than the logged ones, as a weight may be recorded on a
    // day without calories.
    for (const NutritionDay& d : days)
        if (shown(d.date)) byDay.push_back(&d);
    sortByDate(byDay);
    for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) {
        if (!(*it)->weight) continue;
        // The backward walk stops at the first weight found, the latest one. 80 kg gives 128 g.
        // Without a weight the board keeps its default of 120, and `mapTargetUsesWeight` stays
        // false to tell the two apart.
        board.mapProteinTarget = *(*it)->weight * 1.6;
        board.mapTargetUsesWeight = true;
        return;
    }
}

// Net energy of the described day, or the note on why it is missing.
void netEnergy(NutritionBoard& board, const NutritionDay& day, const NutritionBaseline& baseline) {
    // When hidden, neither the figure nor the note about missing burn is set.
    if (baseline.netEnergyHidden) return;
    if (!day.basal || !day.active) {
        board.missingBurnNote = NutritionBoard::missingBurnSentence();
        return;
    }
    // A day logged this sparsely would read as a deficit that never happened.
    const double floor = board.goalKcal ? *board.goalKcal * 0.4 : 800;
    // `day` must have calories, which holds for a day taken from `logged`. With a goal of 2500 the
    // floor is 1000 kcal; an intake below it leaves both the figure and the note absent.
    const double intake = *day.kcal;
    if (intake < floor) return;
    NetRead n;
    n.intake = intake;
    n.basal = *day.basal;
    n.active = *day.active;
    // An intake of 2200 with 1600 basal and 400 active gives a net of 200; a negative net means
    // more was burned than eaten.
    n.net = intake - n.basal - n.active;
    // Needs all three macros, since a partial sum would understate the effect. 100 g protein, 200
    // g carbs and 50 g fat give 100 + 56 + 9 = 165 kcal.
    if (day.protein && day.carbs && day.fat)
        n.tef = *day.protein * 4 * 0.25 + *day.carbs * 4 * 0.07 + *day.fat * 9 * 0.02;
    const auto& low = baseline.netEnergyBandLow;
    const auto& high = baseline.netEnergyBandHigh;
    // The band is set as a pair or not at all; a reversed or zero-width band is dropped.
    if (low && high && *low < *high) {
        n.bandLow = low;
        n.bandHigh = high;
    }
    n.soFar = board.isHeaderToday;
    board.net = n;
}

// A snapshot with only the records this board reads, for the text entry points.
PhoneData recordsOf(const PhoneLibrary& library) {
    PhoneData data;
    data.library = library;
    if (const auto events = data.text(PhoneData::eventsKey)) data.events = PhoneEventLog::read(*events);
    data.meals = PhoneMeals::read(library);
    data.settings = PhoneSettings::read(library);
    return data;
}

} // namespace

NutritionBoard NutritionBoard::make(const PhoneLibrary& library, const QString& today) {
    const PhoneData data = recordsOf(library);
    // Passing the snapshot's own rows by reference makes the address test in the last overload
    // succeed.
    return make(data, data.dayRows(), today, LocalZone());
}

NutritionBoard NutritionBoard::make(const PhoneData& data, const std::vector<DayRow>& rows,
                                    const QString& today) {
    return make(data, rows, today, LocalZone());
}

NutritionBoard NutritionBoard::make(const PhoneData& data, const std::vector<DayRow>& rows,
                                    const QString& today, const LocalZone& zone) {
    // A snapshot's own day rows give the same days every rebuild: read once.
    std::optional<NutritionDays> own;
    // The test compares addresses, not contents: an equal copy of the rows is read afresh. `own`
    // then holds that result, so that `read` stays valid until the function returns.
    const NutritionDays& read = &rows == &data.dayRows()
                                    ? data.derived<NutritionDays>([&rows] { return nutritionDays(rows); })
                                    : own.emplace(nutritionDays(rows));
    const std::vector<NutritionDay>& days = read.days;
    // The week looks up only days up to the described one, all of them shown.
    const Records& recordOf = read.recordOf;
    const Days::Shown shown = Days::Shown::upTo(today);
    // `read.logged` covers every date in the rows, so days not shown are filtered out here. The
    // order by date is kept, which makes the last element the latest day.
    std::vector<const NutritionDay*> logged;
    logged.reserve(read.logged.size());
    for (const NutritionDay* d : read.logged)
        if (shown(d->date)) logged.push_back(d);

    NutritionBoard board;
    board.favourites = shownMeals(MealTemplates::templates(data.meals.favourites, false, zone), shown);
    board.repeated = repeatedMeals(data.meals.mealIndex, shown, zone);
    if (logged.empty()) return board;
    const NutritionDay& day = *logged.back();

    const NutritionBaseline baseline = data.settings.nutritionBaseline.value_or(NutritionBaseline());
    // A goal of zero or less counts as no goal; `kcalStatus` divides by it.
    if (const auto& goal = baseline.dailyKcal; goal && *goal > 0) board.goalKcal = goal;

    proteinTarget(board, days, shown);
    // Percent of the goal's energy turned into grams at 4 kcal per gram: 30 percent of 2000 kcal
    // is 600 kcal, or 150 g.
    if (const auto& pct = baseline.proteinPct; pct && board.goalKcal)
        board.setProteinGrams = *pct / 100 * *board.goalKcal * 0.25;

    board.headerDate = day.date;
    board.isHeaderToday = textEqual(day.date, today);
    if (board.goalKcal) board.status = kcalStatus(*day.kcal, *board.goalKcal);
    board.proteinGrams = day.protein;
    board.caffeineMg = day.caffeine;
    board.approach = baseline.approach;
    board.notes = baseline.notes;
    board.eatingWindow = windowText(baseline);
    board.macros = macroLines(day, baseline);
    board.extras = nutrientLines(day);
    board.water = waterRead(day, data.settings);
    // Events and hunger are read for the described day, which may be earlier than `today`.
    const auto clocks = MealTemplates::clocks(day.date, data.events, zone);
    board.lastCaffeine = clocks.caffeine;
    board.alcohol = alcoholText(day, clocks.alcohol);
    board.hunger = MealTemplates::hungerWord(day.date, data.meals.hunger);

    weekEnding(board, day.date, recordOf, zone);
    // Both series take every shown day with calories; no limit to a month is applied here.
    for (const NutritionDay* d : logged) {
        board.monthKcal.push_back({d->date, *d->kcal});
        if (d->protein) board.monthProtein.push_back({d->date, *d->protein});
    }
    netEnergy(board, day, baseline);
    const std::vector<EveningReaction>& reactions = data.meals.reactions;
    // The order depends on the reactions alone and can be reused, while `shown` changes with
    // `today` and is applied on each call.
    board.evenings = MealTemplates::eveningRows(
        reactions,
        data.derived<Evenings>([&reactions] { return Evenings{MealTemplates::newestFirst(reactions)}; })
            .order,
        shown);
    return board;
}

std::optional<KcalStatus> NutritionBoard::kcalStatus(double consumed, double goal) {
    const auto pct = roundedInt(consumed / goal * 100);
    if (!pct) return std::nullopt;
    const double d = consumed - goal;
    // The 5 percent band includes its edges. For a goal of 2000, 1900 to 2100 is on target, 2300
    // is over by 300 at 115 percent, and 1500 is under by 500 at 75 percent.
    if (std::fabs(d) <= goal * 0.05) return KcalStatus::onTarget(*pct);
    if (d > 0) {
        const auto extra = roundedInt(d);
        if (!extra) return std::nullopt;
        return KcalStatus::over(*extra, *pct);
    }
    const auto left = roundedInt(-d);
    if (!left) return std::nullopt;
    return KcalStatus::under(*left, *pct);
}

std::vector<MacroLine> NutritionBoard::macroLines(const NutritionDay& day, const QJsonObject& baseline) {
    // Goes through text so that a JSON object is read by the same parser as the stored settings.
    // If that gives nothing, the lines simply have no set percents.
    const QString text = QString::fromUtf8(QJsonDocument(baseline).toJson(QJsonDocument::Compact));
    return macroLines(day, NutritionBaseline::read(text).value_or(NutritionBaseline()));
}

std::vector<MacroLine> NutritionBoard::macroLines(const NutritionDay& day,
                                                  const NutritionBaseline& baseline) {
    struct Candidate {
        const char* id;
        const char* name;
        // These references point into `day` and `baseline`, so a candidate must not outlive the
        // call.
        const std::optional<double>& grams;
        const std::optional<double>& set;
        double factor;
    };
    const Candidate candidates[] = {{"protein", "Protein", day.protein, baseline.proteinPct, 4},
                                    {"carbs", "Carbs", day.carbs, baseline.carbsPct, 4},
                                    {"fat", "Fat", day.fat, baseline.fatPct, 9}};
    double total = 0;
    int present = 0;
    for (const Candidate& c : candidates) {
        if (!c.grams) continue;
        total += *c.grams * c.factor;
        ++present;
    }
    std::vector<MacroLine> lines;
    for (const Candidate& c : candidates) {
        if (!c.grams) continue;
        MacroLine line;
        line.id = QString::fromLatin1(c.id);
        line.name = QString::fromLatin1(c.name);
        line.grams = *c.grams;
        // Shares are of energy, not weight: 100 g protein, 200 g carbs and 50 g fat are 400, 800
        // and 450 of 1650 kcal, so 24, 48 and 27 percent. Each is rounded alone and the sum can
        // miss 100. The check on `total` avoids dividing by zero when all three are 0.
        if (total > 0 && present == 3) line.share = roundedInt(*c.grams * c.factor / total * 100);
        if (c.set) line.setPercent = roundedInt(*c.set);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<NutrientLine> NutritionBoard::nutrientLines(const NutritionDay& day) {
    struct Candidate {
        const char* id;
        const char* name;
        const std::optional<double>& value;
        const char* unit;
    };
    const Candidate candidates[] = {{"fiber", "Fiber", day.fiber, "g"},
                                    {"sugar", "Sugar", day.sugar, "g"},
                                    {"sat", "Saturated fat", day.saturatedFat, "g"},
                                    {"sodium", "Sodium", day.sodium, "mg"},
                                    {"cholesterol", "Cholesterol", day.cholesterol, "mg"},
                                    {"calcium", "Calcium", day.calcium, "mg"},
                                    {"iron", "Iron", day.iron, "mg"},
                                    {"vitaminC", "Vitamin C", day.vitaminC, "mg"}};
    std::vector<NutrientLine> lines;
    for (const Candidate& c : candidates) {
        // Only an absent value drops the line; a recorded 0 is still listed.
        if (!c.value) continue;
        const double v = *c.value;
        const QString unit = QString::fromLatin1(c.unit);
        QString text;
        // Grams show a decimal only when it matters: 12.3 gives "12.3 g" but 12.04 gives "12 g".
        // Milligrams are always whole.
        if (unit == u"g" && std::fabs(v - std::round(v)) >= 0.05)
            text = fixed(v, 1) + QStringLiteral(" g");
        else
            text = wholeNumberText(v) + u' ' + unit;
        lines.push_back({QString::fromLatin1(c.id), QString::fromLatin1(c.name), text});
    }
    return lines;
}

std::optional<WaterRead> NutritionBoard::waterRead(const NutritionDay& day, const PhoneData& data) {
    return waterRead(day, data.settings);
}

std::optional<WaterRead> NutritionBoard::waterRead(const NutritionDay& day, const PhoneSettings& settings) {
    if (!day.water) return std::nullopt;
    WaterRead w;
    w.ml = *day.water;
    if (settings.hydrationGoalMl) {
        w.goalMl = *settings.hydrationGoalMl;
        w.goalIsCustom = true;
    }
    // Only the label changes with the setting; `ml` and `goalMl` stay in millilitres.
    w.unit = settings.hydrationInOunces ? QStringLiteral("oz") : QStringLiteral("ml");
    return w;
}

std::optional<QString> NutritionBoard::alcoholText(const NutritionDay& day, bool logged) {
    // A count of 0, or one that is not a number, is treated like a missing one, so a logged event
    // still shows as "Logged".
    if (!day.alcoholDrinks || !(*day.alcoholDrinks > 0)) {
        if (logged) return QStringLiteral("Logged");
        return std::nullopt;
    }
    const double n = *day.alcoholDrinks;
    const QString number = std::fabs(n - std::round(n)) < 0.05 ? wholeNumberText(n) : fixed(n, 1);
    return number + (n == 1 ? QStringLiteral(" drink") : QStringLiteral(" drinks"));
}

} // namespace vitrel
