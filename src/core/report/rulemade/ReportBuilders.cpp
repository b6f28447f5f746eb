/*
 * Builds the blocks of a rule-made report page from a routine, its registry of facts, series and
 * actions, and the top candidate, which may be null. The template chooses which ids are wanted,
 * the candidate's key refines that choice, and the registry decides what can be shown. Tiles,
 * charts and comparisons refer to registry entries by id, so an id is looked up before it is used
 * and a missing one drops its tile or block. The public functions only read their arguments and do
 * not depend on each other, so they can be called in any order.
 */
#include "report/rulemade/ReportBuilders.h"

#include "common/Text.h"
#include "report/rulemade/ReportHeadline.h"

namespace vitrel::ReportTemplates {

namespace {

using T = ReportRoutine::Template;
using B = ReportBlock;

// One possible tile of a first row, as a label and registry fact ids. A null delta means the tile
// has no change to show. Labels are UTF-8, since "VO₂max" does not fit Latin-1.
struct TileSpec {
    const char* label;
    const char* value;
    const char* delta;
};

// Collects the tiles of one row, checking each against the registry. It holds a reference, so the
// registry must outlive the row.
struct Row {
    const ReportRegistry& reg;
    QList<B::Tile> tiles;

    // Keeps the first three tiles whose value fact exists and ignores the rest, so the order of
    // calls is the order of priority. A missing delta fact costs the tile its delta, not its
    // place.
    void add(const QString& label, const QString& value, const QString& delta = {}) {
        if (!reg.fact(value) || tiles.size() >= 3) return;
        B::Tile t{label, value, std::nullopt};
        if (!delta.isEmpty() && reg.fact(delta)) t.deltaRef = delta;
        tiles << t;
    }
};

// The second piece of the candidate's key, which names the metric: pairFor counts on
// "fitness.walking.down" giving "walking". Without a candidate or a second piece the result is
// empty, and ids built from it then fail their registry lookup.
QString metricWord(const ReportCandidate* top) {
    if (!top) return {};
    return keyPieces(top->key).value(1);
}

// The last piece of the key. The empty check matters because back() on an empty list is undefined.
QString ruleWord(const ReportCandidate* top) {
    if (!top) return {};
    const QStringList p = keyPieces(top->key);
    return p.isEmpty() ? QString() : p.back();
}

// Candidates for the first row, best first and longer than the row where there are spares: if the
// sleep timing spread is missing, "Nights with data" moves up into the third place. The month
// review gets an empty list because tiles() builds its row from metric names. The lists are
// static, so the returned reference stays valid.
const std::vector<TileSpec>& firstRow(T t) {
    static const std::vector<TileSpec> none;
    static const std::vector<TileSpec> sleep{
        {"Average sleep", "fact_sleep_avg_current", "fact_sleep_delta"},
        {"Sleep timing spread", "fact_midpoint_spread", "fact_midpoint_spread_change"},
        {"Nights under your need", "fact_nights_under_need", nullptr},
        {"Nights with data", "fact_valid_nights", nullptr}};
    static const std::vector<TileSpec> training{
        {"Training load", "fact_load_week", "fact_load_delta"},
        {"Against your four-week average", "fact_load_ramp", nullptr},
        {"Easy share of zone minutes", "fact_easy_share", nullptr},
        {"Average Recovery", "fact_recovery_avg", "fact_recovery_delta"},
        {"Usual load range", "fact_load_band", nullptr}};
    static const std::vector<TileSpec> caffeine{{"Caffeine on board at sleep", "fact_cob_median", nullptr},
                                                {"Nights with some caffeine", "fact_high_nights", nullptr},
                                                {"Time awake, some against little", "fact_awake_gap", nullptr},
                                                {"Bedtime gap", "fact_bedtime_gap", nullptr},
                                                {"Days counted", "fact_paired_days", nullptr}};
    static const std::vector<TileSpec> stack{{"Items taken", "fact_consistency", "fact_consistency_change"},
                                             {"Every item logged", "fact_full_days", nullptr},
                                             {"Any item logged", "fact_any_days", nullptr}};
    static const std::vector<TileSpec> fitness{
        {"VO\u2082max, recent average", "fact_vo2_current", "fact_vo2_delta"},
        {"Walking pace", "fact_walking_current", "fact_walking_delta"},
        {"Resting heart rate", "fact_resting_current", "fact_resting_delta"}};
    static const std::vector<TileSpec> strength{{"Strength days", "fact_strength_days", "fact_strength_change"},
                                                {"General guide", "fact_strength_guide", nullptr},
                                                {"Protein on strength days", "fact_protein_train", nullptr},
                                                {"Sessions", "fact_strength_sessions", nullptr}};
    static const std::vector<TileSpec> nutrition{{"Protein per kg", "fact_protein_per_kg", nullptr},
                                                 {"Protein a day", "fact_protein_avg", "fact_protein_delta"},
                                                 {"Fiber a day", "fact_fiber_avg", nullptr},
                                                 {"Last meal to bed", "fact_meal_gap", nullptr},
                                                 {"Fully logged days", "fact_full_days_logged", nullptr}};
    switch (t) {
    case T::sleepWeek: return sleep;
    case T::trainingRecovery: return training;
    case T::caffeineBedtime: return caffeine;
    case T::stackCheck: return stack;
    case T::fitness: return fitness;
    case T::strengthWeek: return strength;
    case T::nutritionWeek: return nutrition;
    case T::monthReview: break;
    }
    return none;
}

// Counts the points that carry a value, and with needX also an x. defaultChart compares this with
// its minimums, because a series can exist and still have too few points to draw.
qsizetype valued(const ReportSeries& s, bool needX) {
    qsizetype n = 0;
    for (const ReportPoint& p : s.points)
        if (p.value && (!needX || p.x)) ++n;
    return n;
}

B::Chart chartOf(const char* kind, const QStringList& refs) {
    return B::Chart{QString::fromLatin1(kind), refs, QStringLiteral("full"), std::nullopt};
}

// Fact ids for a two-sided comparison. They are only names at this stage; comparison() checks that
// the registry holds them.
struct PairSpec {
    QString left, right, delta, label;
};

// Picks the two facts to set side by side and their difference. Periods go earlier on the left and
// current on the right. No pair is given for the sleep week and month review, nor for stack and
// nutrition keys outside the families tested below.
std::optional<PairSpec> pairFor(T t, const ReportCandidate* top) {
    const QString key = top ? top->key : QString();
    switch (t) {
    case T::sleepWeek:
    case T::monthReview: return std::nullopt;
    case T::trainingRecovery:
        return PairSpec{QStringLiteral("fact_recovery_after_low"), QStringLiteral("fact_recovery_after_high"),
                        QStringLiteral("fact_recovery_high_low_gap"),
                        QStringLiteral("Recovery after low- and high-load days")};
    case T::caffeineBedtime: {
        // The word before the first underscore in the key's last piece selects the outcome. A last
        // piece of "rhr_once" gives "rhr", and so fact_night_rhr_low, fact_night_rhr_high and
        // fact_night_rhr_gap. Other words, and a null top, compare time awake.
        const QString first = ruleWord(top).split(QLatin1Char('_')).value(0);
        QString o = QStringLiteral("awake");
        if (first == QLatin1String("hrv")) o = QStringLiteral("night_hrv");
        else if (first == QLatin1String("rhr")) o = QStringLiteral("night_rhr");
        else if (first == QLatin1String("sleep")) o = QStringLiteral("sleep");
        const QString f = QStringLiteral("fact_") + o;
        return PairSpec{f + QStringLiteral("_low"), f + QStringLiteral("_high"), f + QStringLiteral("_gap"),
                        QStringLiteral("Little against some caffeine on board")};
    }
    case T::stackCheck:
        if (!key.startsWith(QLatin1String("stack.link."))) return std::nullopt;
        return PairSpec{QStringLiteral("fact_link_without"), QStringLiteral("fact_link_with"),
                        QStringLiteral("fact_link_gap"), QStringLiteral("Nights without against nights with")};
    case T::fitness: {
        // Without a candidate the pair is VO₂max, the same as for a metric that none of the tests
        // below names.
        const QString m = top ? metricWord(top) : QStringLiteral("vo2");
        if (m == QLatin1String("zone2"))
            return PairSpec{QStringLiteral("fact_zone2_week_previous"), QStringLiteral("fact_zone2_week"),
                            QStringLiteral("fact_zone2_week_delta"),
                            QStringLiteral("Zone two in recorded workouts, before and now")};
        if (m == QLatin1String("walking"))
            return PairSpec{QStringLiteral("fact_walking_previous"), QStringLiteral("fact_walking_current"),
                            QStringLiteral("fact_walking_delta"), QStringLiteral("Walking pace, before and now")};
        if (m == QLatin1String("resting"))
            return PairSpec{QStringLiteral("fact_resting_previous"), QStringLiteral("fact_resting_current"),
                            QStringLiteral("fact_resting_delta"),
                            QStringLiteral("Resting heart rate, before and now")};
        return PairSpec{QStringLiteral("fact_vo2_previous"), QStringLiteral("fact_vo2_current"),
                        QStringLiteral("fact_vo2_delta"), QStringLiteral("VO\u2082max, earlier and later half")};
    }
    case T::strengthWeek:
        return PairSpec{QStringLiteral("fact_strength_usual"), QStringLiteral("fact_strength_days"),
                        QStringLiteral("fact_strength_change"), QStringLiteral("Your usual against this period")};
    case T::nutritionWeek:
        if (!key.startsWith(QLatin1String("nutrition.protein"))) return std::nullopt;
        return PairSpec{QStringLiteral("fact_protein_previous"), QStringLiteral("fact_protein_avg"),
                        QStringLiteral("fact_protein_delta"), QStringLiteral("Protein a day, before and now")};
    }
    return std::nullopt;
}

bool keyIn(const QString& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == QLatin1String(k)) return true;
    return false;
}

// Maps a candidate to action ids, most wanted first; action() takes the first one the registry
// offers. The first matching test wins, so exact keys and narrow prefixes must stay above the
// broad prefix of their family. Moving the "sleep." test up, for example, would hide the wake-time
// actions from "sleep.wake.up".
QStringList preferences(const ReportCandidate& top) {
    const QString& k = top.key;
    auto begins = [&](const char* s) { return k.startsWith(QLatin1String(s)); };
    auto ends = [&](const char* s) { return k.endsWith(QLatin1String(s)); };
    auto list = [](std::initializer_list<const char*> ids) {
        QStringList out;
        for (const char* id : ids) out << QString::fromLatin1(id);
        return out;
    };
    // Stands before the confidence test so that these keys get the lab test first even when
    // confidence is below 0.5.
    if (begins("caffeine.onboard.") && ends("_once")) return list({"action_lab_test", "action_collect_month"});
    // A weakly supported finding leads to collecting more data or keeping the plan, whatever its
    // subject, so the tests below see only candidates that did not fall under 0.5.
    if (top.confidence < 0.5)
        return list({"action_collect_week", "action_collect_month", "action_pause_check", "action_keep_plan"});
    if (keyIn(k, {"sleep.duration.week_down", "sleep.bedtime.spread_up", "sleep.bedtime.shift_later"}))
        return list({"action_wind_down", "action_keep_window"});
    if (keyIn(k, {"sleep.regularity.up", "sleep.wake.up", "sleep.weekend.shift"}))
        return list({"action_same_wake", "action_daylight", "action_keep_window"});
    if (begins("sleep.")) return list({"action_keep_window"});
    if (keyIn(k, {"training.load_recovery.mismatch", "training.hrv.below_range", "training.rhr.raised",
                  "training.ramp.up"}))
        return list({"action_easy_two", "action_rest_day"});
    if (k == QLatin1String("training.monotony.high")) return list({"action_rest_day", "action_easy_two"});
    if (k == QLatin1String("training.intensity.little_easy")) return list({"action_easy_two"});
    if (keyIn(k, {"training.load.above_band", "training.recovery.week_down", "training.load.record"}))
        return list({"action_easy_two", "action_keep_plan"});
    if (keyIn(k, {"training.load.below_band", "training.recovery.week_up"})) return list({"action_keep_plan"});
    if (begins("caffeine.") && ends("_once")) return list({"action_lab_test", "action_cutoff_days"});
    if (begins("caffeine.")) return list({"action_cutoff_days", "action_lab_test"});
    if (k == QLatin1String("stack.consistency.down")) return list({"action_log_chosen", "action_keep_unchanged"});
    if (keyIn(k, {"fitness.vo2.down", "fitness.zone2.down", "fitness.resting.up"}))
        return list({"action_zone2_add", "action_hard_interval"});
    if (keyIn(k, {"fitness.walking.down", "fitness.walking.up"}))
        return list({"action_record_walks", "action_keep_mix"});
    if (begins("fitness.")) return list({"action_keep_mix"});
    if (keyIn(k, {"strength.days.below_guide", "strength.days.down"}))
        return list({"action_add_lower", "action_keep_two"});
    if (begins("strength.")) return list({"action_keep_two", "action_log_sets"});
    if (begins("nutrition.protein")) return list({"action_protein_breakfast"});
    if (k == QLatin1String("nutrition.timing.close")) return list({"action_dinner_three"});
    if (k == QLatin1String("nutrition.fiber.below_guide")) return list({"action_fiber_food"});
    // Both link tests have to come before the plain "stack." test, which would match the same
    // keys. They offer the same two actions in opposite order: a key ending in "_once" puts the
    // pause check first.
    if (begins("stack.link.") && ends("_once")) return list({"action_pause_check", "action_keep_unchanged"});
    if (begins("stack.link.")) return list({"action_keep_unchanged", "action_pause_check"});
    if (begins("stack.")) return list({"action_keep_unchanged"});
    // Catches falling metrics not handled above, such as "month.steps.down". A falling resting
    // heart rate is excepted and goes on to the final list, which starts with action_keep_going.
    if (ends(".down") && k != QLatin1String("month.resting.down")) return list({"action_one_focus"});
    return list({"action_keep_going", "action_one_focus", "action_keep_plan"});
}

} // namespace

// Returns up to two tile blocks: the template's main figures, then body signals or, for fitness,
// activity figures. A row without tiles is left out, so the list can be empty.
QList<ReportBlock> tiles(const ReportRoutine& routine, const ReportRegistry& reg, const ReportCandidate* top) {
    const T t = routine.routineTemplate;
    Row first{reg, {}};
    if (t == T::monthReview) {
        // The candidate's metric goes first so that it gets a place before the row fills up. With
        // "steps" on top, the order is steps, sleep, hrv, resting, workouts, and the seen list
        // stops steps from appearing twice.
        QStringList words;
        if (top) words << metricWord(top);
        for (const char* w : {"sleep", "steps", "hrv", "resting", "workouts"}) words << QString::fromLatin1(w);
        QStringList seen;
        for (const QString& m : words) {
            if (seen.contains(m)) continue;
            seen << m;
            const QString value = QStringLiteral("fact_") + m + QStringLiteral("_current");
            // The label comes from the fact itself, so the fact must be found before its label is
            // read.
            const ReportFact* f = reg.fact(value);
            if (!f) continue;
            QString label = f->label;
            label.remove(QStringLiteral(", this month"));
            first.add(graphemePrefix(label, 32), value, QStringLiteral("fact_") + m + QStringLiteral("_delta"));
        }
    } else {
        // The null delta turns into an empty string, which add() reads as no delta.
        for (const TileSpec& s : firstRow(t))
            first.add(QString::fromUtf8(s.label), QString::fromLatin1(s.value),
                      s.delta ? QString::fromLatin1(s.delta) : QString());
    }

    Row second{reg, {}};
    static const std::vector<std::pair<const char*, const char*>> body{
        {"Overnight HRV", "fact_night_hrv"},
        {"Overnight resting heart rate", "fact_night_rhr"},
        {"HRV, last seven days", "fact_hrv_week"},
        {"Days with resting HR raised", "fact_rhr_raised_days"}};
    for (const auto& [label, id] : body) {
        // The sleep week shows only the overnight signals and the training report only the others.
        // Other templates try both kinds in list order, so if all four facts exist the last one
        // finds the row full.
        const bool night = QLatin1String(id).startsWith(QLatin1String("fact_night"));
        if (t == T::sleepWeek && !night) continue;
        if (t == T::trainingRecovery && night) continue;
        second.add(QString::fromLatin1(label), QString::fromLatin1(id));
    }
    if (t == T::fitness) {
        // Not bound by the row's size: a fitness registry holds no body-signal facts.
        static const std::vector<std::pair<const char*, const char*>> activity{
            {"Recorded workouts only", "fact_activity_week"},
            {"Zone two, recorded workouts", "fact_zone2_week"},
            {"General guide, all activity", "fact_activity_guide"}};
        // These tiles go straight into the list, so the presence check that add() makes has to be
        // repeated here.
        for (const auto& [label, id] : activity)
            if (reg.fact(QString::fromLatin1(id)))
                second.tiles << B::Tile{QString::fromLatin1(label), QString::fromLatin1(id), std::nullopt};
    }

    QList<ReportBlock> out;
    if (!first.tiles.isEmpty()) out << B::MetricTiles{first.tiles};
    if (!second.tiles.isEmpty()) out << B::MetricTiles{second.tiles};
    return out;
}

// Chooses one chart per template, or none when its series is missing or, where a minimum is set,
// too thin. The candidate steers the choice only for the month review and fitness.
std::optional<ReportBlock> defaultChart(const ReportRoutine& routine, const ReportRegistry& reg,
                                        const ReportCandidate* top) {
    switch (routine.routineTemplate) {
    case T::sleepWeek: {
        if (!reg.seriesNamed(QStringLiteral("series_sleep_nights"))) return std::nullopt;
        B::Chart c = chartOf("bars", {QStringLiteral("series_sleep_nights")});
        // The annotation text holds a token for the average, so it is added only when that fact
        // exists to fill it.
        if (reg.fact(QStringLiteral("fact_sleep_avg_current")))
            c.annotation = B::Annotation{QStringLiteral("This week starts here, average {{fact_sleep_avg_current}}"),
                                         QStringLiteral("fact_sleep_avg_current")};
        return c;
    }
    case T::trainingRecovery: {
        // Either series is enough for the chart. When both exist, load comes before recovery in
        // the refs.
        QStringList refs;
        for (const char* id : {"series_load_rolling", "series_recovery_days"})
            if (reg.seriesNamed(QString::fromLatin1(id))) refs << QString::fromLatin1(id);
        if (refs.isEmpty()) return std::nullopt;
        return chartOf("range_band", refs);
    }
    case T::caffeineBedtime: {
        const ReportSeries* s = reg.seriesNamed(QStringLiteral("series_caffeine_awake"));
        // A scatter point needs both coordinates, so points without an x do not count towards the
        // three required.
        if (!s || valued(*s, true) < 3) return std::nullopt;
        return chartOf("scatter", {s->id});
    }
    case T::stackCheck:
        if (!reg.seriesNamed(QStringLiteral("series_stack_calendar"))) return std::nullopt;
        return chartOf("calendar_heatmap", {QStringLiteral("series_stack_calendar")});
    case T::monthReview: {
        QString m;
        if (top) m = metricWord(top);
        else if (!reg.series.empty()) {
            // Takes the metric out of the first series id by cutting the 7 characters of "series_"
            // and the 5 of "_days": "series_steps_days" becomes "steps". An id of another shape
            // gives a name that the lookup below is expected to reject.
            m = reg.series.front().id.mid(7);
            m.chop(5);
        } else {
            return std::nullopt;
        }
        const QString id = QStringLiteral("series_") + m + QStringLiteral("_days");
        // When the candidate's metric has no daily series the chart is dropped; there is no move
        // to another metric, which would put a different subject beside the candidate.
        if (!reg.seriesNamed(id)) return std::nullopt;
        return chartOf("trend_line", {id});
    }
    case T::fitness: {
        QString preferred = QStringLiteral("series_vo2");
        if (top && top->key.startsWith(QLatin1String("fitness.walking"))) preferred = QStringLiteral("series_walking_days");
        else if (top && top->key.startsWith(QLatin1String("fitness.resting")))
            preferred = QStringLiteral("series_resting_days");
        // The preferred series is tried first, then the others in fixed order until one has three
        // values. The preferred id appears twice, which is harmless: if it failed the first time
        // it fails again.
        const QStringList order{preferred, QStringLiteral("series_vo2"), QStringLiteral("series_walking_days"),
                                QStringLiteral("series_resting_days")};
        for (const QString& id : order)
            if (const ReportSeries* s = reg.seriesNamed(id); s && valued(*s, false) >= 3)
                return chartOf("trend_line", {id});
        return std::nullopt;
    }
    case T::strengthWeek:
        if (!reg.seriesNamed(QStringLiteral("series_strength_weeks"))) return std::nullopt;
        return chartOf("bars", {QStringLiteral("series_strength_weeks")});
    case T::nutritionWeek: {
        const ReportSeries* s = reg.seriesNamed(QStringLiteral("series_protein_days"));
        // Two days with a value are the minimum here, one fewer than for the fitness trend.
        if (!s || valued(*s, false) < 2) return std::nullopt;
        return chartOf("bars", {s->id});
    }
    }
    return std::nullopt;
}

// Gives a comparison only if the registry accepts left, right and delta together through hasPair,
// so the block is never built on an unconfirmed pair.
std::optional<ReportBlock> comparison(const ReportRoutine& routine, const ReportRegistry& reg,
                                      const ReportCandidate* top) {
    const auto spec = pairFor(routine.routineTemplate, top);
    if (!spec || !reg.hasPair(spec->left, spec->right, spec->delta)) return std::nullopt;
    return B::Comparison{spec->label, spec->left, spec->right, spec->delta};
}

// Returns a copy of the first preferred action that the registry holds. If it holds none of them,
// the registry's first action is used, so the order of reg.actions matters. Without a candidate
// there is no action, even when the registry offers some.
std::optional<ReportAction> action(const ReportCandidate* top, const ReportRegistry& reg) {
    if (!top) return std::nullopt;
    for (const QString& id : preferences(*top))
        if (const ReportAction* a = reg.action(id)) return *a;
    if (reg.actions.empty()) return std::nullopt;
    return reg.actions.front();
}

// Lists the first 20 fact ids in registry order, whether or not a block on the page uses them.
// Unlike the other builders it returns a block even for an empty registry, with no refs in it.
ReportBlock disclosure(const ReportRegistry& reg) {
    B::Disclosure d{QStringLiteral("Facts used"), {}};
    for (const ReportFact& f : reg.facts) {
        if (d.factRefs.size() >= 20) break;
        d.factRefs << f.id;
    }
    return d;
}

} // namespace vitrel::ReportTemplates
