/*
 * Turns the top finding of a run into the sentence a rule-made page opens with, and into a tone
 * word. A finding is known by a dotted key such as sleep.duration.week_up: headline cuts it into
 * area, metric and rule and hands the last two to that area's table or line function, while tone
 * matches the whole key against two fixed sets. The two paths share no data, so a new key needs an
 * entry in both to get its own sentence and a tone other than neutral. Nothing is kept between
 * calls except constant tables built on first use.
 */
#include "report/rulemade/ReportHeadline.h"

#include <QSet>

namespace vitrel::ReportTemplates {

namespace {

// One row of an area's sentence table. The pointers hold string literals, which live as long as
// the program, so a row owns nothing.
struct Line {
    const char* metric;
    const char* rule;
    const char* text;
};

// Scans the rows in order and takes the first whose metric and rule both match exactly, so a
// repeated pair further down would not be reached. No match gives nullopt, which headline turns
// into its general sentence. The text is read as UTF-8 because the fitness rows hold a subscript
// two.
std::optional<QString> fromTable(const std::vector<Line>& table, const QString& metric, const QString& rule) {
    for (const Line& l : table)
        if (metric == QLatin1String(l.metric) && rule == QLatin1String(l.rule)) return QString::fromUtf8(l.text);
    return std::nullopt;
}

// The rule follows the measured value, not good or bad: regularity.down reads as steadier and
// regularity.up as more varied, and tone sorts the two the same way.
const std::vector<Line>& sleepLines() {
    static const std::vector<Line> t{
        {"duration", "week_up", "You slept longer this week."},
        {"duration", "week_down", "You slept less this week."},
        {"bedtime", "spread_down", "Your bedtimes were steadier this week."},
        {"bedtime", "spread_up", "Your bedtimes varied more this week."},
        {"bedtime", "shift_earlier", "You went to bed earlier this week."},
        {"bedtime", "shift_later", "You went to bed later this week."},
        {"deep", "week_up", "Deep sleep was higher this week."},
        {"deep", "week_down", "Deep sleep was lower this week."},
        {"regularity", "down", "Your sleep timing was steadier this week."},
        {"regularity", "up", "Your sleep timing varied more this week."},
        {"wake", "down", "Your wake time was steadier this week."},
        {"wake", "up", "Your wake time varied more this week."},
        {"weekend", "shift", "Weekends shifted your sleep timing."},
    };
    return t;
}

// Metrics are compared as whole words, so training.load_recovery.mismatch cannot hit one of the
// load or recovery rows.
const std::vector<Line>& trainingLines() {
    static const std::vector<Line> t{
        {"ramp", "up", "Training load rose fast this week."},
        {"monotony", "high", "Your training days were much alike."},
        {"intensity", "little_easy", "Less of your training was easy this week."},
        {"hrv", "below_range", "Your HRV sat below its normal range."},
        {"rhr", "raised", "Your resting heart rate ran above usual."},
        {"load", "above_band", "Training load was above your usual range."},
        {"load", "below_band", "Training load was below your usual range."},
        {"load", "record", "This was your highest training load on record."},
        {"recovery", "week_up", "Recovery was higher this week."},
        {"recovery", "week_down", "Recovery was lower this week."},
        {"load_recovery", "mismatch", "Load went up while your body signals dipped."},
    };
    return t;
}

// For resting, down is the positive direction in tone, while for the other three metrics it is up,
// so the tone of a row cannot be read off its rule.
const std::vector<Line>& fitnessLines() {
    static const std::vector<Line> t{
        {"vo2", "up", "Your VO\u2082max trended up over three months."},
        {"vo2", "down", "Your VO\u2082max trended down over three months."},
        {"zone2", "up", "Your recorded workouts held more zone two than before."},
        {"zone2", "down", "Your recorded workouts held less zone two than before."},
        {"walking", "up", "Your walking pace rose."},
        {"walking", "down", "Your walking pace fell."},
        {"resting", "up", "Your resting heart rate ran higher than before."},
        {"resting", "down", "Your resting heart rate ran lower than before."},
    };
    return t;
}

const std::vector<Line>& strengthLines() {
    static const std::vector<Line> t{
        {"days", "below_guide", "Fewer strength days than the general guide."},
        {"days", "on_guide", "You reached the general guide for strength days."},
        {"days", "up", "More strength days than usual."},
        {"days", "down", "Fewer strength days than usual."},
    };
    return t;
}

const std::vector<Line>& nutritionLines() {
    static const std::vector<Line> t{
        {"protein", "below_guide", "Protein was under the general guide."},
        {"fiber", "below_guide", "Fiber was under the general guide."},
        {"timing", "close", "Your last meal often came close to bed."},
    };
    return t;
}

QSet<QString> keySet(std::initializer_list<const char*> keys) {
    QSet<QString> out;
    for (const char* k : keys) out.insert(QString::fromLatin1(k));
    return out;
}

// Handles the onboard metric; another one gives nullopt and so the general sentence in headline.
// An onboard key gets a line in every case: an outcome without a row, such as hrv_better, ends at
// the last return.
std::optional<QString> caffeineLine(const QString& metric, const QString& rule) {
    if (metric != QLatin1String("onboard")) return std::nullopt;
    // Tested before the outcomes because they match exactly: awake_worse_once would hit no row and
    // end at the last sentence, losing the hint at a Lab test.
    if (rule.endsWith(QLatin1String("_once"))) return QStringLiteral("A possible caffeine link, worth a Lab test.");
    static const std::vector<std::pair<const char*, const char*>> outcomes{
        {"awake_worse", "More caffeine at bedtime came with more time awake."},
        {"awake_better", "More caffeine at bedtime came with less time awake."},
        {"hrv_worse", "More caffeine at bedtime came with lower overnight HRV."},
        {"rhr_worse", "More caffeine at bedtime came with a higher night pulse."},
        {"sleep_worse", "More caffeine at bedtime came with shorter sleep."},
    };
    for (const auto& [word, text] : outcomes)
        if (rule == QLatin1String(word)) return QString::fromLatin1(text);
    return QStringLiteral("Caffeine at bedtime and your nights moved together.");
}

// The exact pairs for consistency and month come first; what is left must be a link or gives
// nullopt. The rule is the last piece of the key, so pieces between link and the end play no part:
// stack.link.x.awake_worse arrives here as awake_worse.
std::optional<QString> stackLine(const QString& metric, const QString& rule) {
    if (metric == QLatin1String("consistency") && rule == QLatin1String("up"))
        return QStringLiteral("You logged your Stack more often.");
    if (metric == QLatin1String("consistency") && rule == QLatin1String("down"))
        return QStringLiteral("You logged your Stack less often.");
    if (metric == QLatin1String("month") && rule == QLatin1String("full"))
        return QStringLiteral("Every Stack item was logged every day.");
    if (metric != QLatin1String("link")) return std::nullopt;
    if (rule.endsWith(QLatin1String("_once"))) return QStringLiteral("A possible Stack link, worth a Lab test.");
    // A link rule that does not start with awake takes the HRV sentence, so a third outcome would
    // need its own branch above that return. The marker in double braces is returned as it stands.
    if (rule.startsWith(QLatin1String("awake")))
        return QStringLiteral("Time awake differed on nights with {{fact_link_item}}.");
    return QStringLiteral("Overnight HRV differed on nights with {{fact_link_item}}.");
}

// Month sentences are written without digits: the copy checks of a page
// reject a digit in any text, and the headline must survive them.
QString monthLine(const ReportCandidate& top, const QString& metric, const QString& rule) {
    if (metric == QLatin1String("hrv") && rule == QLatin1String("below_range"))
        return QStringLiteral("Your seven-day HRV sat below your normal range.");
    if (metric == QLatin1String("hrv") && rule == QLatin1String("above_range"))
        return QStringLiteral("Your seven-day HRV sat above your normal range.");
    // Lower case suits the middle of a sentence, but it would also turn HRV into hrv, so that one
    // is put back. An area of Steps with the rule up gives "Your steps rose this month."
    QString label = top.area.toLower();
    if (label == QLatin1String("hrv")) label = QStringLiteral("HRV");
    // Only up gives the rising sentence and any other rule gives the falling one, so headline has
    // to catch back_to_usual keys before it calls this.
    return QStringLiteral("Your ") + label +
           (rule == QLatin1String("up") ? QStringLiteral(" rose this month.") : QStringLiteral(" fell this month."));
}

} // namespace

// With empty pieces dropped, "a..b" gives two pieces and an empty key gives an empty list, so
// callers check the size before they index.
QStringList keyPieces(const QString& key) {
    return key.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

// Matches the full key, never a prefix. Keys in neither set are neutral, among them
// training.load.record, the caffeine keys and those ending in back_to_usual; so is a page without
// a finding.
QString tone(const ReportCandidate* top) {
    if (!top) return QStringLiteral("neutral");
    // Built on the first call and shared by later ones; the language guarantees a single build
    // even when threads arrive together.
    static const QSet<QString> positive = keySet({
        "sleep.duration.week_up", "sleep.bedtime.spread_down", "month.sleep.up", "month.steps.up", "month.hrv.up",
        "month.hrv.above_range", "month.workouts.up", "month.resting.down", "training.recovery.week_up",
        "stack.consistency.up", "stack.month.full", "sleep.regularity.down", "sleep.wake.down", "fitness.vo2.up",
        "fitness.zone2.up", "fitness.walking.up", "fitness.resting.down", "strength.days.on_guide",
        "strength.days.up",
    });
    static const QSet<QString> attention = keySet({
        "fitness.vo2.down", "fitness.zone2.down", "fitness.walking.down", "fitness.resting.up",
        "strength.days.below_guide", "strength.days.down", "nutrition.protein.below_guide",
        "nutrition.fiber.below_guide", "nutrition.timing.close", "sleep.regularity.up", "sleep.wake.up",
        "sleep.weekend.shift", "training.ramp.up", "training.monotony.high", "training.hrv.below_range",
        "training.rhr.raised", "training.intensity.little_easy", "sleep.duration.week_down",
        "sleep.bedtime.spread_up", "month.sleep.down", "month.steps.down", "training.recovery.week_down",
        "training.load_recovery.mismatch", "stack.consistency.down",
    });
    if (positive.contains(top->key)) return QStringLiteral("positive");
    if (attention.contains(top->key)) return QStringLiteral("attention");
    return QStringLiteral("neutral");
}

// The switch has no default, so a compiler that checks switches can point out a new template left
// without a sentence. The return after it serves only a value outside the enum.
QString stableHeadline(const ReportRoutine& routine) {
    using T = ReportRoutine::Template;
    switch (routine.routineTemplate) {
    case T::sleepWeek: return QStringLiteral("Sleep was steady this week.");
    case T::trainingRecovery: return QStringLiteral("Training and recovery were steady this week.");
    case T::caffeineBedtime: return QStringLiteral("No clear link between caffeine at bedtime and your nights.");
    case T::stackCheck: return QStringLiteral("Your Stack routine was steady.");
    case T::monthReview: return QStringLiteral("This month was steady.");
    case T::fitness: return QStringLiteral("Your fitness signals were steady.");
    case T::strengthWeek: return QStringLiteral("Your strength week was steady.");
    case T::nutritionWeek: return QStringLiteral("Your eating was close to the general guides.");
    }
    return QStringLiteral("Sleep was steady this week.");
}

QString headline(const ReportCandidate* top, const ReportRoutine& routine) {
    if (!top) return stableHeadline(routine);
    const QString& key = top->key;
    // Has to come before the key is cut up: no table has a back_to_usual row, and
    // month.steps.back_to_usual would leave monthLine as a fall.
    if (key.endsWith(QLatin1String(".back_to_usual"))) {
        // The direction is that of the move back: up means the value rose into the range, so the
        // week before was a short one.
        if (key.startsWith(QLatin1String("sleep.duration")))
            return top->direction == ReportCandidate::Direction::up
                       ? QStringLiteral("Back in your usual range after a short week.")
                       : QStringLiteral("Back in your usual range after a long week.");
        return top->area + QStringLiteral(" is back in your usual range.");
    }
    // The rule is the last piece rather than the third, so longer keys work too. In a two-piece
    // key metric and rule are the same word. For an empty key value(0) gives an empty string, and
    // the check keeps back() away from an empty list.
    const QStringList pieces = keyPieces(key);
    const QString area = pieces.value(0);
    const QString metric = pieces.size() > 1 ? pieces[1] : QString();
    const QString rule = pieces.isEmpty() ? QString() : pieces.back();
    std::optional<QString> line;
    if (area == QLatin1String("sleep")) line = fromTable(sleepLines(), metric, rule);
    else if (area == QLatin1String("training")) line = fromTable(trainingLines(), metric, rule);
    else if (area == QLatin1String("caffeine")) line = caffeineLine(metric, rule);
    else if (area == QLatin1String("stack")) line = stackLine(metric, rule);
    else if (area == QLatin1String("fitness")) line = fromTable(fitnessLines(), metric, rule);
    else if (area == QLatin1String("strength")) line = fromTable(strengthLines(), metric, rule);
    else if (area == QLatin1String("nutrition")) line = fromTable(nutritionLines(), metric, rule);
    else if (area == QLatin1String("month")) line = monthLine(*top, metric, rule);
    // Reached by areas without a branch above and by keys their table or function does not know,
    // so a finding always gets a sentence. It names the finding's own area text, not the first
    // piece of the key.
    return line.value_or(QStringLiteral("Something moved in ") + top->area.toLower() + QLatin1Char('.'));
}

} // namespace vitrel::ReportTemplates
