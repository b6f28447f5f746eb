/*
 * Turns a map of phone texts and a list of day rows into a NutritionBoard through make, and the
 * same map into a PersonProfile through profile. For the board, make wraps the map in a Values and
 * reads the rows into a NutritionDays, whose date index and logged list point into its own vector.
 * Meal templates are filled first, since a board with no logged day returns with those alone.
 * Otherwise the latest logged day is described, and goalKcal and isHeaderToday have to be set
 * before netEnergy reads them.
 */
#pragma once
// The nutrition board, meal templates and profile as they read the phone's
// keys before the records: Qt JSON values parsed from the texts on each build.
// The reference the records must match.

#include "common/Days.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/MealTemplates.h"
#include "health/NutritionBoard.h"
#include "health/NutritionDay.h"
#include "health/PersonProfile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <map>

namespace vitrel::test::oldnutrition {

// The library's texts with each key parsed on first use.
class Values {
public:
    // Keeps a reference, so the library has to outlive this object.
    explicit Values(const PhoneLibrary& library) : m_library(library) {}
    std::optional<QString> text(const QString& key) const {
        const auto it = m_library.find(key);
        if (it == m_library.end()) return std::nullopt;
        return it->second;
    }
    // The reference returned stays valid while this object lives, because later insertions into a
    // std::map do not move its elements.
    const QJsonValue& value(const QString& key) const {
        auto it = m_parsed.find(key);
        if (it == m_parsed.end()) {
            QJsonValue v(QJsonValue::Undefined);
            // A missing key and a text that fails to parse both end as Undefined, and that result
            // is stored as well, so a bad text is not parsed again.
            if (const auto t = text(key))
                if (auto parsed = json::parse(t->toUtf8())) v = std::move(parsed).value();
            it = m_parsed.emplace(key, v).first;
        }
        return it->second;
    }

private:
    const PhoneLibrary& m_library;
    // Mutable so that the const value() can fill it; concurrent calls on one object would need
    // their own locking.
    mutable std::map<QString, QJsonValue> m_parsed;
};

using MealTemplates::hungerKey;

inline const QString baselineKey = QStringLiteral("@settings/nutritionBaseline");
inline const QString hydrationGoalKey = QStringLiteral("@settings/hydrationGoalMl");
inline const QString hydrationUnitKey = QStringLiteral("@settings/hydrationUnit");

// A missing or non-numeric value, or one that roundedInt gives no integer for, becomes 0, so
// callers cannot tell an absent amount from a zero one.
inline qint64 rounded(const QJsonValue& value) {
    const auto v = Days::num(value);
    if (!v) return 0;
    return roundedInt(*v).value_or(0);
}

// Anything but an object at the top gives an empty array, so callers loop without checking for a
// missing or unparsed key.
inline QJsonArray records(const QJsonValue& top) {
    if (!top.isObject()) return {};
    return MealTemplates::objectArray(top.toObject().value(QLatin1String("records")));
}

// An empty object stands in for a missing level, which lets lookups be nested, as with response
// and then deltas: each member below it simply reads as Undefined.
inline QJsonObject objectOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isObject() ? v.toObject() : QJsonObject();
}

// Gives no row for a record without a date text, nor for one that carries a date and nothing else.
inline std::optional<EveningRow> evening(const QJsonObject& record) {
    const QJsonValue date = record.value(QLatin1String("date"));
    if (!date.isString() || date.toString().isEmpty()) return std::nullopt;
    const QJsonObject exposure = objectOf(record, "exposure");
    const QJsonObject flags = objectOf(exposure, "flags");
    const QJsonObject deltas = objectOf(objectOf(record, "response"), "deltas");
    EveningRow row;
    row.date = date.toString();
    row.kcal = Days::num(exposure.value(QLatin1String("eveningKcal"))).value_or(0);
    // Minutes become hours: 90 is stored as 1.5. Without the value the field stays unset, which is
    // different from 0 hours.
    if (const auto minutes = Days::num(exposure.value(QLatin1String("lastMealToBedMin"))))
        row.hoursBeforeBed = *minutes / 60;
    row.lateCaffeine = NutritionJSON::flag(flags.value(QLatin1String("lateCaffeine")));
    row.alcohol = NutritionJSON::flag(flags.value(QLatin1String("alcohol")));
    row.deepMin = Days::num(deltas.value(QLatin1String("deepSleepMin")));
    row.hrvPct = Days::num(deltas.value(QLatin1String("hrvPct")));
    row.rhrBpm = Days::num(deltas.value(QLatin1String("rhrBpm")));
    row.efficiencyPct = Days::num(deltas.value(QLatin1String("efficiencyPct")));
    // The optional fields count by presence, so a delta of exactly 0 keeps the row, while 0 kcal
    // does not because it also stands for a missing value.
    const bool saysSomething = row.kcal > 0 || row.hoursBeforeBed || row.lateCaffeine || row.alcohol ||
                               row.deepMin || row.hrvPct || row.rhrBpm || row.efficiencyPct;
    if (!saysSomething) return std::nullopt;
    return row;
}

// Declared ahead because templates calls it before its definition.
inline std::optional<QString> extraLine(const QJsonObject& meal);

// One reader for two shapes: counted entries are identified by "key" and carry a count, the others
// are identified by "id" and leave the count unset. Entries without a summary are dropped.
inline std::vector<FoodTemplate> templates(const QJsonArray& objects, bool counted, const LocalZone& zone) {
    std::vector<FoodTemplate> out;
    qsizetype i = -1;
    for (const QJsonValue& v : objects) {
        // Advanced before an entry can be skipped, so a fallback id follows the place in the
        // source array: if the first favourite has no summary and the second has no id, the second
        // becomes "fav-1", not "fav-0".
        ++i;
        const QJsonObject o = v.toObject();
        const auto name = NutritionJSON::text(o.value(QLatin1String("summary")));
        if (!name) continue;
        FoodTemplate t;
        t.name = *name;
        // A readable instant becomes the day it falls on in the given zone, which may differ from
        // the date written in the text. An unreadable one keeps its first ten graphemes, so
        // "2026-03-29 evening" still gives "2026-03-29".
        if (const auto logged = NutritionJSON::text(o.value(QLatin1String("lastLoggedAt")))) {
            if (const auto at = Days::instant(*logged))
                t.lastDate = Days::dayKey(*at, zone);
            else
                t.lastDate = graphemePrefix(*logged, 10);
        }
        const auto id = NutritionJSON::text(o.value(counted ? QLatin1String("key") : QLatin1String("id")));
        t.id = id ? *id : (counted ? QStringLiteral("meal-") : QStringLiteral("fav-")) + QString::number(i);
        t.kcal = rounded(o.value(QLatin1String("calories")));
        t.protein = rounded(o.value(QLatin1String("protein")));
        t.carbs = rounded(o.value(QLatin1String("carbs")));
        t.fat = rounded(o.value(QLatin1String("fat")));
        if (counted) t.count = rounded(o.value(QLatin1String("count")));
        t.extras = extraLine(o);
        out.push_back(std::move(t));
    }
    return out;
}

// Joins the nutrients in a fixed order, leaving out those missing, zero or negative; with none
// left there is no line at all rather than an empty one.
inline std::optional<QString> extraLine(const QJsonObject& meal) {
    QStringList parts;
    auto above = [&meal](const char* key) -> std::optional<double> {
        const auto v = Days::num(meal.value(QLatin1String(key)));
        if (v && *v > 0) return v;
        return std::nullopt;
    };
    if (const auto v = above("satFat")) parts << QStringLiteral("Sat ") + mealGrams(*v);
    if (const auto v = above("fiber")) parts << QStringLiteral("Fiber ") + mealGrams(*v);
    if (const auto v = above("sugar")) parts << QStringLiteral("Sugar ") + mealGrams(*v);
    if (const auto v = above("sodium"))
        parts << QStringLiteral("Sodium ") + wholeNumberText(*v) + QStringLiteral(" mg");
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

inline std::vector<EveningRow> eveningRowsOf(const QJsonValue& parsed) {
    // Records newest first by their dates alone, then read one by one until
    // fourteen say something: the same rows as reading all and sorting, without
    // reading years of evenings that are never shown.
    struct Dated {
        QString date;
        QJsonObject record;
    };
    // Only the date is checked here; the costlier reading of the other fields waits until a record
    // is reached in the final loop.
    std::vector<Dated> dated;
    for (const QJsonValue& v : records(parsed)) {
        QJsonObject record = v.toObject();
        const QJsonValue date = record.value(QLatin1String("date"));
        if (!date.isString()) continue;
        QString text = date.toString();
        if (text.isEmpty()) continue;
        dated.push_back({std::move(text), std::move(record)});
    }
    // The swapped arguments put the latest date first, and the stable sort keeps records of the
    // same date in their stored order.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Dated& a, const Dated& b) { return textLess(b.date, a.date); });
    std::vector<EveningRow> rows;
    for (const Dated& d : dated) {
        if (rows.size() == 14) break;
        if (auto row = evening(d.record)) rows.push_back(std::move(*row));
    }
    return rows;
}

// The first record with the given date decides: if it has no level the answer is empty, even when
// a later record of that date has one.
inline std::optional<QString> hungerWord(const QString& on, const Values& library) {
    for (const QJsonValue& v : records(library.value(hungerKey))) {
        const QJsonObject record = v.toObject();
        const QJsonValue date = record.value(QLatin1String("date"));
        if (!date.isString() || !textEqual(date.toString(), on)) continue;
        const auto level = NutritionJSON::text(record.value(QLatin1String("level")));
        if (!level) return std::nullopt;
        const QString lower = level->toLower();
        // Known levels match in any letter case, so "FULL" gives "Full". Other words go to
        // firstUpper as they were written, not in lower case.
        if (lower == u"ravenous") return QStringLiteral("Ravenous");
        if (lower == u"hungry") return QStringLiteral("Hungry");
        if (lower == u"fine") return QStringLiteral("Fine");
        if (lower == u"full") return QStringLiteral("Full");
        return firstUpper(*level);
    }
    return std::nullopt;
}

inline QJsonValue member(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key));
}

// A mean of the values present; absent when none is.
struct Mean {
    // Counts the values present, which weekEnding also shows as the number of logged days.
    qint64 count = 0;
    double sum = 0;
    void add(const std::optional<double>& v) {
        if (!v) return;
        ++count;
        sum += *v;
    }
    std::optional<double> value() const {
        // Avoids dividing 0 by 0, which would put a NaN on the board.
        if (count == 0) return std::nullopt;
        return sum / double(count);
    }
};

// Days by date, earlier order breaking ties; the rows come sorted already,
// and checking that costs less than sorting them again.
inline void sortByDate(std::vector<const NutritionDay*>& days) {
    auto earlier = [](const NutritionDay* a, const NutritionDay* b) { return textLess(a->date, b->date); };
    if (!std::is_sorted(days.begin(), days.end(), earlier))
        std::stable_sort(days.begin(), days.end(), earlier);
}

// Highest count first, then the later date; a meal with no date compares as empty text. Counts of
// 3, 5 and 3 put the 5 first and then the more recently logged of the other two.
inline std::vector<FoodTemplate> repeatedMeals(const QJsonValue& mealIndex, const LocalZone& zone) {
    auto meals = templates(MealTemplates::objectArray(mealIndex), true, zone);
    std::stable_sort(meals.begin(), meals.end(), [](const FoodTemplate& a, const FoodTemplate& b) {
        const qint64 ca = a.count.value_or(0), cb = b.count.value_or(0);
        if (ca != cb) return ca > cb;
        return textLess(b.lastDate.value_or(QString()), a.lastDate.value_or(QString()));
    });
    // Cut only after sorting, so the twelve kept are the top ones and not the first twelve stored.
    if (meals.size() > 12) meals.resize(12);
    return meals;
}

// Needs both ends, since half a window is not shown; "08:00" and "16:00" come out joined by an en
// dash.
inline std::optional<QString> windowText(const QJsonObject& baseline) {
    const auto start = NutritionJSON::text(member(baseline, "ifWindowStart"));
    const auto end = NutritionJSON::text(member(baseline, "ifWindowEnd"));
    if (!start || !end) return std::nullopt;
    return *start + QChar(0x2013) + *end;
}

using Records = std::map<QString, const NutritionDay*, TextLess>;

// The nutrition days of a list of day rows, with the day of each date and the
// logged days by date. The indexes point into `days`, whose elements keep
// their place when the whole record moves.
struct NutritionDays {
    // Moving the vector hands over its storage, so the pointers hold. Copying the struct would
    // leave the copy pointing into the source's days.
    std::vector<NutritionDay> days;
    Records recordOf;
    std::vector<const NutritionDay*> logged;
};

inline NutritionDays nutritionDays(const std::vector<DayRow>& rows) {
    NutritionDays out;
    out.days.reserve(rows.size());
    for (const DayRow& row : rows)
        if (auto d = NutritionDay::from(row)) out.days.push_back(std::move(*d));
    // Pointers are taken only once the vector has stopped growing, as a reallocation would
    // invalidate them. When two rows share a date the later row wins, and the end hint makes
    // insertion cheap for rows in ascending order.
    for (const NutritionDay& d : out.days)
        out.recordOf.insert_or_assign(out.recordOf.end(), textKey(d.date), &d);
    // Each day in logged has kcal, which is why make and netEnergy read it there without a check.
    for (const NutritionDay& d : out.days)
        if (d.kcal) out.logged.push_back(&d);
    sortByDate(out.logged);
    return out;
}

// The seven days ending on the described day, with their means.
inline void weekEnding(NutritionBoard& board, const QString& last, const Records& recordOf,
                       const LocalZone& zone) {
    // Columns without a value do not enter the means: 2000 and 2200 kcal on two days of the week
    // average 2100 with a count of 2, not a seventh of the sum.
    Mean kcal, protein;
    // Seven columns are added whatever was logged: a last day of 2026-03-29 starts the week at
    // 2026-03-23, and a date with no record gets a column with empty values.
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
    board.weekProteinLogged = protein.count;
    board.weekProteinAverage = protein.value();
}

// The weight-based protein target from the latest weight of any day.
inline void proteinTarget(NutritionBoard& board, const std::vector<NutritionDay>& days) {
    // Works on all days, not just the logged ones, so a weight from a day without kcal counts,
    // even if that day is later than the one described.
    std::vector<const NutritionDay*> byDay;
    byDay.reserve(days.size());
    for (const NutritionDay& d : days)
        byDay.push_back(&d);
    sortByDate(byDay);
    for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) {
        if (!(*it)->weight) continue;
        // A weight of 70 gives a target of 112. If no day has a weight the loop ends without
        // touching the board.
        board.mapProteinTarget = *(*it)->weight * 1.6;
        board.mapTargetUsesWeight = true;
        return;
    }
}

// Net energy of the described day, or the note on why it is missing.
inline void netEnergy(NutritionBoard& board, const NutritionDay& day, const QJsonObject& baseline) {
    // The hidden flag is tested first, so it suppresses the note about missing burn as well as the
    // figures.
    if (NutritionJSON::flag(member(baseline, "netEnergyHidden"))) return;
    if (!day.basal || !day.active) {
        board.missingBurnNote = NutritionBoard::missingBurnSentence();
        return;
    }
    // A day logged this sparsely would read as a deficit that never happened.
    const double floor = board.goalKcal ? *board.goalKcal * 0.4 : 800;
    const double intake = *day.kcal;
    if (intake < floor) return;
    NetRead n;
    n.intake = intake;
    n.basal = *day.basal;
    n.active = *day.active;
    n.net = intake - n.basal - n.active;
    // Takes a share of each macro's energy, and only when all three are known: 100 g protein, 200
    // g carbs and 70 g fat give 100 + 56 + 12.6 = 168.6. It is stored beside net and not
    // subtracted from it.
    if (day.protein && day.carbs && day.fat)
        n.tef = *day.protein * 4 * 0.25 + *day.carbs * 4 * 0.07 + *day.fat * 9 * 0.02;
    const auto low = Days::num(member(baseline, "netEnergyBandLow"));
    const auto high = Days::num(member(baseline, "netEnergyBandHigh"));
    // The band is set as a pair or not at all; reversed or equal bounds are ignored.
    if (low && high && *low < *high) {
        n.bandLow = low;
        n.bandHigh = high;
    }
    n.soFar = board.isHeaderToday;
    board.net = n;
}

inline std::vector<MacroLine> macroLines(const NutritionDay& day, const QJsonObject& baseline) {
    struct Candidate {
        const char* id;
        const char* name;
        // Refers to the optional inside the day, so a candidate must not outlive the day passed
        // in.
        const std::optional<double>& grams;
        const char* key;
        double factor;
    };
    const Candidate candidates[] = {{"protein", "Protein", day.protein, "proteinPct", 4},
                                    {"carbs", "Carbs", day.carbs, "carbsPct", 4},
                                    {"fat", "Fat", day.fat, "fatPct", 9}};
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
        // Shares are of the energy from the macros, not of the logged kcal, and need all three:
        // 100, 200 and 70 g make 400 + 800 + 630 = 1830, giving 22, 44 and 34 percent. Each is
        // rounded by itself, so they need not add up to 100.
        if (total > 0 && present == 3) line.share = roundedInt(*c.grams * c.factor / total * 100);
        if (const auto set = Days::num(member(baseline, c.key))) line.setPercent = roundedInt(*set);
        lines.push_back(std::move(line));
    }
    return lines;
}

// A goal alone gives no reading; the day must have a water value.
inline std::optional<WaterRead> waterRead(const NutritionDay& day, const Values& library) {
    if (!day.water) return std::nullopt;
    WaterRead w;
    w.ml = *day.water;
    // The goal counts as custom only once it parses as a number; otherwise goalMl and goalIsCustom
    // keep what WaterRead starts with.
    if (const auto goal = NutritionJSON::plain(library.text(hydrationGoalKey))) {
        if (const auto ml = parseDouble(*goal)) {
            w.goalMl = *ml;
            w.goalIsCustom = true;
        }
    }
    // Only the exact text "oz" selects ounces. The amounts stay in ml either way; the unit is just
    // passed along.
    const auto unit = NutritionJSON::plain(library.text(hydrationUnitKey));
    w.unit = unit && *unit == u"oz" ? QStringLiteral("oz") : QStringLiteral("ml");
    return w;
}

inline NutritionBoard make(const PhoneLibrary& texts, const std::vector<DayRow>& rows, const QString& today,
                           const LocalZone& zone) {
    const Values library(texts);
    const NutritionDays read = nutritionDays(rows);
    const std::vector<NutritionDay>& days = read.days;
    const Records& recordOf = read.recordOf;
    const std::vector<const NutritionDay*>& logged = read.logged;

    NutritionBoard board;
    board.favourites =
        templates(MealTemplates::objectArray(library.value(MealTemplates::favoritesKey)), false, zone);
    board.repeated = repeatedMeals(library.value(MealTemplates::mealIndexKey), zone);
    // Past this point there is a logged day, which back() below requires.
    if (logged.empty()) return board;
    const NutritionDay& day = *logged.back();

    const QJsonValue baselineValue = library.value(baselineKey);
    const QJsonObject baseline = baselineValue.isObject() ? baselineValue.toObject() : QJsonObject();
    // A zero or negative goal is treated as no goal, so the status, the set protein grams and the
    // net energy floor never work from one.
    if (const auto goal = Days::num(member(baseline, "dailyKcal")); goal && *goal > 0) board.goalKcal = goal;

    proteinTarget(board, days);
    // Percent of the goal's energy, turned into grams at 4 kcal each: 30 percent of 2000 is 600
    // kcal, or 150 g.
    if (const auto pct = Days::num(member(baseline, "proteinPct")); pct && board.goalKcal)
        board.setProteinGrams = *pct / 100 * *board.goalKcal * 0.25;

    board.headerDate = day.date;
    board.isHeaderToday = textEqual(day.date, today);
    if (board.goalKcal) board.status = NutritionBoard::kcalStatus(*day.kcal, *board.goalKcal);
    board.proteinGrams = day.protein;
    board.caffeineMg = day.caffeine;
    board.approach = NutritionJSON::text(member(baseline, "approach"));
    board.notes = NutritionJSON::text(member(baseline, "notes"));
    board.eatingWindow = windowText(baseline);
    board.macros = macroLines(day, baseline);
    board.extras = NutritionBoard::nutrientLines(day);
    board.water = waterRead(day, library);
    const auto clocks = MealTemplates::clocks(
        day.date, PhoneEventLog::read(library.text(MealTemplates::eventsKey).value_or(QString())), zone);
    board.lastCaffeine = clocks.caffeine;
    board.alcohol = NutritionBoard::alcoholText(day, clocks.alcohol);
    board.hunger = hungerWord(day.date, library);

    weekEnding(board, day.date, recordOf, zone);
    // Adds all logged days in date order with no cut at a month here, so the span is that of the
    // rows passed in. Days without protein are left out of the protein series, which may therefore
    // be shorter.
    for (const NutritionDay* d : logged) {
        board.monthKcal.push_back({d->date, *d->kcal});
        if (d->protein) board.monthProtein.push_back({d->date, *d->protein});
    }
    netEnergy(board, day, baseline);
    board.evenings = eveningRowsOf(library.value(MealTemplates::reactionsKey));
    return board;
}

// The profile's setting text: quotes, spaces and line feeds stripped at both ends.
inline QString settingText(const PhoneLibrary& library, const char* key) {
    const auto it = library.find(QLatin1String(key));
    if (it == library.end()) return {};
    const QString& s = it->second;
    auto strip = [](QChar c) { return c == u'"' || c == u' ' || c == u'\n'; };
    qsizetype b = 0, e = s.size();
    // The bounds checks let a text made only of quotes and spaces shrink to an empty one.
    // Characters inside the text are kept.
    while (b < e && strip(s.at(b)))
        ++b;
    while (e > b && strip(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

inline PersonProfile profile(const PhoneLibrary& library, const QDateTime& today) {
    PersonProfile p;
    if (library.empty()) return p;
    // The divisor is 365.2425 days in seconds, so the age is a fraction of mean years and may pass
    // a whole number slightly off the birthday.
    if (const auto born = PersonProfile::isoDate(settingText(library, "@settings/birthDate")))
        p.age = double(born->msecsTo(today)) / 1000.0 / 31'556'952.0;
    const QString sex = settingText(library, "@settings/gender").toLower();
    // Any other text leaves sex unset rather than passing it on.
    if (sex == u"male" || sex == u"female") p.sex = sex;
    p.heightCm = parseDouble(settingText(library, "@settings/userHeightCm"));
    return p;
}

} // namespace vitrel::test::oldnutrition
