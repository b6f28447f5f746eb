/*
 * Chooses which facts and series of the registry a rule-made page shows and wraps them in blocks.
 * For the main block, evidence goes by the page's kind and tries thenVsNow, comparison, ring or
 * picture, with defaultChart as the usual way out; thenVsNow and picture both take their series
 * from mainSeries. The blocks name facts and series by id, so ids are looked up in the registry
 * before a block is returned, and nullopt means the page goes without that part. No state is kept
 * between calls.
 */
#include "report/rulemade/ReportPageParts.h"

#include "common/Text.h"
#include "report/rulemade/ReportBuilders.h"
#include "report/rulemade/ReportHeadline.h"

namespace vitrel::ReportTemplates {

namespace {

using T = ReportRoutine::Template;
using B = ReportBlock;

QStringList ids(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* id : list) out << QString::fromLatin1(id);
    return out;
}

// Tells from the end of an id that a fact is a change rather than a level. The framing function in
// ReportShell tests the same four endings, so a new ending belongs in both.
bool changeLike(const QString& id) {
    return id.endsWith(QLatin1String("_delta")) || id.endsWith(QLatin1String("_gap")) ||
           id.endsWith(QLatin1String("_change")) || id.endsWith(QLatin1String("_shift"));
}

// isDigit covers decimal digits of any script but not a subscript, so a label with VO₂max counts
// as free of digits.
bool hasDigit(const QString& s) {
    for (const QChar c : s)
        if (c.isDigit()) return true;
    return false;
}

QString withoutDigits(const QString& s) {
    QString out;
    for (const QChar c : s)
        if (!c.isDigit()) out += c;
    return out;
}

} // namespace

// With a finding, only its own facts count: the first registered one that is a change wins, else
// the first registered one. Given a_current and a_delta, both registered, the result is a_delta.
// If none is registered the result is nullopt; the template's list is not tried, so the hero never
// shows a number unrelated to the finding.
std::optional<QString> heroFact(const ReportRoutine& routine, const ReportRegistry& reg, const ReportCandidate* top) {
    if (top) {
        QStringList present;
        for (const QString& id : top->factIDs)
            if (reg.fact(id)) present << id;
        for (const QString& id : present)
            if (changeLike(id)) return id;
        if (present.isEmpty()) return std::nullopt;
        return present.front();
    }
    // Without a finding the order of each list is the preference: a sleep week with no
    // fact_sleep_avg_current falls to fact_valid_nights.
    QStringList prefs;
    switch (routine.routineTemplate) {
    case T::sleepWeek: prefs = ids({"fact_sleep_avg_current", "fact_valid_nights"}); break;
    case T::trainingRecovery: prefs = ids({"fact_load_week", "fact_recovery_avg"}); break;
    case T::caffeineBedtime: prefs = ids({"fact_cob_median", "fact_paired_days"}); break;
    case T::stackCheck: prefs = ids({"fact_consistency", "fact_any_days"}); break;
    case T::monthReview: prefs = ids({"fact_sleep_current", "fact_steps_current", "fact_days_with_data"}); break;
    case T::fitness:
        prefs = ids({"fact_vo2_current", "fact_walking_current", "fact_resting_current", "fact_days_with_data"});
        break;
    case T::strengthWeek: prefs = ids({"fact_strength_days", "fact_strength_sessions"}); break;
    case T::nutritionWeek: prefs = ids({"fact_protein_per_kg", "fact_protein_avg", "fact_full_days_logged"}); break;
    }
    for (const QString& id : prefs)
        if (reg.fact(id)) return id;
    return std::nullopt;
}

// Builds a list of ids in order of preference and returns the first the registry holds, so a
// returned id can be looked up again in the same registry.
std::optional<QString> mainSeries(const ReportRoutine& routine, const ReportRegistry& reg,
                                  const ReportCandidate* top) {
    QStringList candidates;
    switch (routine.routineTemplate) {
    case T::sleepWeek: candidates = ids({"series_sleep_nights"}); break;
    case T::trainingRecovery: candidates = ids({"series_load_rolling", "series_recovery_days"}); break;
    case T::caffeineBedtime: candidates = ids({"series_caffeine_awake"}); break;
    case T::stackCheck: candidates = ids({"series_stack_calendar"}); break;
    case T::monthReview:
        if (top) {
            // The metric of the finding names its series: month.sleep.up asks for
            // series_sleep_days. If that is not registered, the registry's own order decides
            // through the loop below.
            const QStringList pieces = keyPieces(top->key);
            if (pieces.size() >= 2) candidates << QStringLiteral("series_") + pieces[1] + QStringLiteral("_days");
        }
        for (const ReportSeries& s : reg.series) candidates << s.id;
        break;
    case T::fitness:
        if (top && top->key.startsWith(QLatin1String("fitness.walking"))) candidates << QStringLiteral("series_walking_days");
        else if (top && top->key.startsWith(QLatin1String("fitness.resting")))
            candidates << QStringLiteral("series_resting_days");
        // May repeat the id put in front above, which is harmless because the search stops at the
        // first hit.
        candidates << ids({"series_vo2", "series_walking_days", "series_resting_days"});
        break;
    case T::strengthWeek: candidates = ids({"series_strength_weeks"}); break;
    case T::nutritionWeek: candidates = ids({"series_protein_days"}); break;
    }
    for (const QString& id : candidates)
        if (reg.seriesNamed(id)) return id;
    return std::nullopt;
}

// A ring needs both its value and its target, so one missing fact drops the whole block. Templates
// without a natural target leave at the default case.
std::optional<ReportBlock> ring(const ReportRoutine& routine, const ReportRegistry& reg) {
    B::ProgressRing r;
    switch (routine.routineTemplate) {
    case T::sleepWeek:
        r = {QStringLiteral("Nights at your goal"), QStringLiteral("fact_nights_over_goal"),
             QStringLiteral("fact_nights_target")};
        break;
    case T::stackCheck:
        r = {QStringLiteral("Days with every item"), QStringLiteral("fact_full_days_count"),
             QStringLiteral("fact_period_days")};
        break;
    case T::strengthWeek:
        r = {QStringLiteral("Strength days against the general guide"), QStringLiteral("fact_strength_days"),
             QStringLiteral("fact_strength_guide")};
        break;
    default: return std::nullopt;
    }
    if (!reg.fact(r.valueRef) || !reg.fact(r.targetRef)) return std::nullopt;
    return r;
}

// Builds one row for each usable pair, with the ids in the order of the three column heads.
std::optional<ReportBlock> table(const ReportRegistry& reg) {
    B::SmallTable t{{QStringLiteral("Before"), QStringLiteral("Now"), QStringLiteral("Change")}, {}};
    int kept = 0;
    for (const ReportPair& p : reg.pairs) {
        if (kept >= 4) break;
        const ReportFact* left = reg.fact(p.left);
        const ReportFact* right = reg.fact(p.right);
        // Both periods need a known edge, and the earlier must end strictly before the later
        // begins; a shared boundary is refused, since Before and Now would overlap.
        if (!left || !left->to || !right || !right->from || !(*left->to < *right->from)) continue;
        // Counted here, so a pair skipped further down for its change fact or its label still uses
        // one of the four places.
        ++kept;
        const ReportFact* delta = reg.fact(p.delta);
        if (!delta) continue;
        // The prefix is ten characters long, hence mid(10). "Change in sleep, this week" becomes
        // "sleep", then "Sleep" once the tail is removed and the first letter raised.
        QString label = delta->label.startsWith(QLatin1String("Change in ")) ? delta->label.mid(10) : right->label;
        for (const char* tail : {", this week", ", this period", ", this month"}) label.remove(QLatin1String(tail));
        if (!label.isEmpty()) label[0] = label[0].toUpper();
        // The copy checks reject digits in page text, so such a row is dropped; thenVsNow strips
        // the digits instead.
        if (hasDigit(label)) continue;
        t.rows << B::TableRow{graphemePrefix(label, 32), {p.left, p.right, p.delta}};
    }
    // One row alone is not shown as a table.
    if (t.rows.size() < 2) return std::nullopt;
    return t;
}

// Compares the two periods of the main series. The three templates turned away here get
// defaultChart when evidence asks.
std::optional<ReportBlock> thenVsNow(const ReportRoutine& routine, const ReportRegistry& reg,
                                     const ReportCandidate* top) {
    const T t = routine.routineTemplate;
    if (t == T::caffeineBedtime || t == T::stackCheck || t == T::fitness) return std::nullopt;
    const auto id = mainSeries(routine, reg, top);
    const ReportSeries* s = id ? reg.seriesNamed(*id) : nullptr;
    // Needs the start of the current period and the end of the previous one to split the series,
    // and no special x format. The null check also covers the case where mainSeries found nothing.
    if (!s || !s->currentFrom || !s->previousTo || s->xFormat) return std::nullopt;
    // Keeps the label up to its first comma: "Sleep, by night" gives "Sleep, before and now". A
    // label made only of commas leaves no parts, so the whole label is used and front() is not
    // called on an empty list.
    const QStringList parts = s->label.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString head = parts.isEmpty() ? s->label : parts.front();
    return B::ThenVsNow{graphemePrefix(withoutDigits(head + QStringLiteral(", before and now")), 60), {*id}};
}

// Passes no finding on, so the series follows the template's own preference. A series with an x
// format or in shares goes to defaultChart instead.
std::optional<ReportBlock> picture(const ReportRoutine& routine, const ReportRegistry& reg) {
    if (const auto id = mainSeries(routine, reg, nullptr)) {
        const ReportSeries* s = reg.seriesNamed(*id);
        if (s && !s->xFormat && s->format != QLatin1String("share")) return B::OnePicture{*id};
    }
    return defaultChart(routine, reg, nullptr);
}

std::optional<ReportBlock> evidence(ReportShell::Kind kind, const ReportRoutine& routine, const ReportRegistry& reg,
                                    const ReportCandidate* top) {
    using K = ReportShell::Kind;
    // thenVsNow can decline for several reasons, so the default chart stands behind it. A record
    // that cannot be shown as a badge takes this path too.
    auto drift = [&]() -> std::optional<ReportBlock> {
        if (auto b = thenVsNow(routine, reg, top)) return b;
        return defaultChart(routine, reg, top);
    };
    switch (kind) {
    case K::record:
        // The badge takes the first two facts of the finding, so their order matters. The size
        // check guards the two index reads.
        if (top && top->factIDs.size() >= 2) {
            const QString& a = top->factIDs[0];
            const QString& b = top->factIDs[1];
            const ReportFact* fa = reg.fact(a);
            const ReportFact* fb = reg.fact(b);
            // Two numbers of different units are no record and its previous best.
            if (fa && fb && a != b && fa->unit == fb->unit)
                return B::RecordBadge{headline(top, routine), a, b};
        }
        return drift();
    case K::drift:
    case K::month: return drift();
    case K::link:
        // Caffeine pages go straight to the default chart; for other links a comparison is tried
        // first.
        if (routine.routineTemplate == T::caffeineBedtime) return defaultChart(routine, reg, top);
        if (auto c = comparison(routine, reg, top)) return c;
        return defaultChart(routine, reg, top);
    case K::steady:
    case K::labDone:
        if (routine.routineTemplate == T::strengthWeek)
            if (auto r = ring(routine, reg)) return r;
        return picture(routine, reg);
    }
    return std::nullopt;
}

// Either the series or the events are enough for a block. The caffeine template names no series,
// so its timeline depends on events alone; a sleep week with events but no registered series gets
// a block without a series id.
std::optional<ReportBlock> timeline(const ReportRoutine& routine, const ReportRegistry& reg) {
    QString series;
    QStringList kinds;
    switch (routine.routineTemplate) {
    case T::sleepWeek:
        series = QStringLiteral("series_sleep_nights");
        kinds = ids({"workout", "caffeine", "late_meal", "session"});
        break;
    case T::trainingRecovery:
        series = QStringLiteral("series_recovery_days");
        kinds = ids({"workout", "session", "alcohol", "note"});
        break;
    case T::caffeineBedtime: kinds = ids({"caffeine", "late_meal", "alcohol", "workout"}); break;
    default: return std::nullopt;
    }
    const bool hasSeries = !series.isEmpty() && reg.seriesNamed(series);
    const bool hasEvents = reg.events && !reg.events->empty();
    if (!hasSeries && !hasEvents) return std::nullopt;
    return B::WeekTimeline{QStringLiteral("Your last seven days and what came with them"),
                           hasSeries ? std::optional<QString>(series) : std::nullopt, kinds};
}

} // namespace vitrel::ReportTemplates
