/*
 * Holds the fixed tables of report templates and cadences, and the routines built on them. An enum
 * value is the index of its row, so the static lookups for texts, periods, data and actions are
 * plain reads of a table, and row order must follow enum order. The built-in routines join a third
 * table of questions and limits with the template rows. Saved routines carry the raw texts of
 * template and cadence, which the FromRaw functions search for when a routine is read back.
 */
#include "report/records/ReportRoutine.h"

#include "common/Ids.h"
#include "common/JsonRecord.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace vitrel {

using Template = ReportRoutine::Template;
using Cadence = ReportRoutine::Cadence;

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The raw text is a stored value: toJson writes it and it ends the id of the built-in routine. If
// it changes, templateFromRaw no longer knows the old text and routines saved with it fail to
// load. The title and unit are for display.
struct TemplateInfo {
    Template value;
    const char* raw;
    const char* title;
    const char* unit;
    std::vector<qint64> periods;
    std::vector<ReportRoutine::DataChoice> data;
    std::vector<ReportAction> actions;
};

// Built on the first call and kept until the program ends, which is why periodChoices, dataChoices
// and actionChoices can return references into it. Data and action ids are unique within one
// template only: "action_collect_month" stands under both the caffeine and the month template, so
// an id is looked up together with its template. Routines store these ids, and one renamed here no
// longer matches in allowedActions.
const std::vector<TemplateInfo>& templates() {
    static const std::vector<TemplateInfo> table{
        {Template::sleepWeek,
         "sleep_week",
         "Sleep week",
         "nights",
         {7, 14},
         {{u8("sleep_length"), u8("Sleep length")},
          {u8("bedtime"), u8("Bedtime")},
          {u8("deep"), u8("Deep sleep")}},
         {{u8("action_keep_window"), u8("Keep the bedtime window another week")},
          {u8("action_wind_down"), u8("Start winding down a little earlier")},
          {u8("action_collect_week"), u8("Collect another week before changing anything")},
          {u8("action_same_wake"), u8("Keep the same wake time all seven days")},
          {u8("action_daylight"), u8("Get daylight within an hour of waking")}}},
        {Template::trainingRecovery,
         "training_recovery",
         "Training vs recovery",
         "days",
         {7, 14},
         {{u8("load"), u8("Training load")}, {u8("recovery"), u8("Recovery score")}},
         {{u8("action_easy_two"), u8("Make the next two sessions easy, in zones one and two")},
          {u8("action_rest_day"), u8("Keep one full rest day this week")},
          {u8("action_keep_plan"), u8("Keep the plan; your signals are in range")}}},
        {Template::caffeineBedtime,
         "caffeine_bedtime",
         "Caffeine vs bedtime",
         "days",
         {30, 60, 90},
         {{u8("awake"), u8("Time awake after falling asleep")},
          {u8("overnight"), u8("Overnight HRV and heart rate")},
          {u8("sleep_length"), u8("Sleep length")},
          {u8("weekends"), u8("Include weekend nights")}},
         {{u8("action_cutoff_days"), u8("Keep the last caffeine before the cutoff on three comparable days")},
          {u8("action_lab_test"), u8("Check it as a Lab test")},
          {u8("action_collect_month"), u8("Collect another month before changing anything")}}},
        {Template::stackCheck,
         "stack_check",
         "Stack check",
         "days",
         {30, 60},
         {{u8("taking"), u8("Taking")},
          {u8("sleep_link"), u8("Nights with and without, plausible pairs only")}},
         {{u8("action_keep_unchanged"), u8("Keep it unchanged for two weeks")},
          {u8("action_log_chosen"), u8("Log only the chosen item")},
          {u8("action_pause_check"), u8("Pause this check until your days vary")}}},
        {Template::monthReview,
         "month_review",
         "Month in review",
         "days",
         {30, 60, 90},
         {{u8("sleep"), u8("Sleep")},
          {u8("steps"), u8("Steps")},
          {u8("hrv"), u8("HRV")},
          {u8("resting"), u8("Resting heart rate")},
          {u8("workouts"), u8("Workout time")}},
         {{u8("action_one_focus"), u8("Pick one area to focus on next month")},
          {u8("action_keep_going"), u8("Keep the same routine next month")},
          {u8("action_collect_month"), u8("Collect another month before changing anything")}}},
        {Template::fitness,
         "fitness_vo2",
         "Fitness and VO\u2082max",
         "days",
         {30, 60},
         {{u8("vo2"), u8("VO\u2082max trend (90 days)")},
          {u8("minutes"), u8("Zone 2 and vigorous minutes")},
          {u8("walking"), u8("Walking pace")},
          {u8("resting"), u8("Resting heart rate")}},
         {{u8("action_zone2_add"), u8("Add one zone two session, thirty to forty-five minutes, this week")},
          {u8("action_hard_interval"), u8("Keep one hard interval session a week")},
          {u8("action_keep_mix"), u8("Keep the current mix")},
          {u8("action_record_walks"), u8("Record your walks as workouts for a week")}}},
        {Template::strengthWeek,
         "strength_week",
         "Strength week",
         "days",
         {7, 14},
         {{u8("sessions"), u8("Strength days")}, {u8("protein"), u8("Protein on strength days")}},
         {{u8("action_keep_two"), u8("Keep two strength sessions this week")},
          {u8("action_add_lower"), u8("Add one lower-body session")},
          {u8("action_log_sets"), u8("Log sets for one session to track progress")}}},
        {Template::nutritionWeek,
         "nutrition_week",
         "Nutrition week",
         "days",
         {7, 14},
         {{u8("protein"), u8("Protein")},
          {u8("fiber"), u8("Fiber")},
          {u8("timing"), u8("Last meal before bed")},
          {u8("energy"), u8("Energy, as a trend only")}},
         {{u8("action_protein_breakfast"), u8("Add a protein source to breakfast")},
          {u8("action_dinner_three"), u8("Finish dinner three hours before bed on three nights")},
          {u8("action_fiber_food"), u8("Add one high-fiber food each day")},
          {u8("action_log_four"), u8("Log four full days next week")}}},
    };
    return table;
}

// The enumerator's number picks the row: sleepWeek is 0 and fitness is 5, the sixth row. An
// enumerator added or moved needs its row added or moved to the same place, or every template
// after it would get its neighbor's texts and choices.
const TemplateInfo& info(Template t) {
    return templates()[static_cast<size_t>(t)];
}

// As with templates, the raw text is what saved routines hold, so it has to stay as it is. The
// hint is a sentence for the reader and is only handed out as text here.
struct CadenceInfo {
    Cadence value;
    const char* raw;
    const char* title;
    const char* hint;
    ReportTrigger trigger;
};

// The row count is part of the type. One row too many does not compile, but one too few does: the
// missing row would be zero-filled, with null texts. Change the count and the rows together.
const std::array<CadenceInfo, 5> kCadences{{
    {Cadence::onDemand, "on_demand", "On demand", "Runs only when you press Run now. No forced quiet.",
     ReportTrigger::onDemand},
    {Cadence::afterSync, "after_sync", "After sync",
     "Checks after each iPhone sync. Shows a card only when something newly passes the gate.",
     ReportTrigger::afterSync},
    {Cadence::daily, "daily", "Daily", "Every day at 07:00. Mostly quiet: only day-relevant changes.",
     ReportTrigger::daily},
    {Cadence::weekly, "weekly", "Weekly", "Monday 07:00. Under a minute to read.", ReportTrigger::weekly},
    {Cadence::monthly, "monthly", "Monthly", "The 1st of the month, 07:00. Habits over more days.",
     ReportTrigger::monthly},
}};

// Relies on the same match of order as the template lookup: daily is 2 and finds the third row.
const CadenceInfo& info(Cadence c) {
    return kCadences[static_cast<size_t>(c)];
}

// One line of the built-in table. The last four numbers are all of one type, so two swapped by
// mistake still compile. In the sleep week's 3, 11, 5, 21 the first pair is the block budget, 3 to
// 11, and the second pair goes to the gate: 5 minimum days and 21 cooldown days.
struct BuiltIn {
    Template t;
    const char* question;
    qint64 periodDays;
    Cadence cadence;
    qint64 minBlocks;
    qint64 maxBlocks;
    qint64 minimumDays;
    qint64 cooldownDays;
};

// Fills a routine from one table line and its template row. Fields not set here, such as goal,
// model, personality and notify, keep the defaults of the struct.
ReportRoutine makeBuiltIn(const BuiltIn& b) {
    ReportRoutine r;
    // Made from the raw text instead of a fresh id, so the sleep week is "builtin.sleep_week" on
    // every start and can be recognized again.
    r.id = QStringLiteral("builtin.") + ReportRoutine::rawValue(b.t);
    r.name = ReportRoutine::title(b.t);
    r.routineTemplate = b.t;
    r.builtIn = true;
    r.question = u8(b.question);
    // Every data choice starts switched on, with one exception: the caffeine routine gets awake,
    // overnight and sleep_length.
    for (const auto& choice : ReportRoutine::dataChoices(b.t))
        // Weekend nights are an opt-in for the caffeine comparison.
        if (!(b.t == Template::caffeineBedtime && choice.id == u"weekends")) r.data << choice.id;
    r.periodDays = b.periodDays;
    r.cadence = b.cadence;
    r.budget = {b.minBlocks, b.maxBlocks};
    // All of the template's actions are allowed at first; allowedActions narrows them once ids are
    // taken out.
    for (const auto& action : ReportRoutine::actionChoices(b.t))
        r.actions << action.id;
    // The middle gate value is the same 1.0 for every built-in; only the two day counts come from
    // the table.
    r.gate = {b.minimumDays, 1.0, b.cooldownDays};
    return r;
}

// Joins the pieces as they are, so the spaces belong in the arguments: 30 with "The " and " days
// before" gives "The 30 days before".
QString nPeriod(qint64 n, const char* before, const char* after) {
    return u8(before) + QString::number(n) + u8(after);
}

} // namespace

// The templates and cadences.

const std::vector<Template>& ReportRoutine::allTemplates() {
    // Taken from the table, so a template added there is listed here in the same position without
    // a second list to keep.
    static const std::vector<Template> all = [] {
        std::vector<Template> out;
        for (const auto& t : templates())
            out.push_back(t.value);
        return out;
    }();
    return all;
}

QString ReportRoutine::rawValue(Template t) {
    return u8(info(t).raw);
}

// The match is exact, case included: "sleep_week" gives sleepWeek, while the title "Sleep week"
// gives nothing.
std::optional<Template> ReportRoutine::templateFromRaw(const QString& raw) {
    for (const auto& t : templates())
        if (raw == QLatin1String(t.raw)) return t.value;
    return std::nullopt;
}

QString ReportRoutine::title(Template t) {
    return u8(info(t).title);
}

QString ReportRoutine::unit(Template t) {
    return u8(info(t).unit);
}

const std::vector<qint64>& ReportRoutine::periodChoices(Template t) {
    return info(t).periods;
}

const std::vector<ReportRoutine::DataChoice>& ReportRoutine::dataChoices(Template t) {
    return info(t).data;
}

const std::vector<ReportAction>& ReportRoutine::actionChoices(Template t) {
    return info(t).actions;
}

// Unlike allTemplates this list is written by hand, so a new cadence has to be added both here and
// to kCadences.
const std::vector<Cadence>& ReportRoutine::allCadences() {
    static const std::vector<Cadence> all{Cadence::onDemand, Cadence::afterSync, Cadence::daily,
                                          Cadence::weekly, Cadence::monthly};
    return all;
}

QString ReportRoutine::rawValue(Cadence c) {
    return u8(info(c).raw);
}

// An unknown text gives nothing instead of falling back to on demand, and fromJson then refuses
// the routine.
std::optional<Cadence> ReportRoutine::cadenceFromRaw(const QString& raw) {
    for (const auto& c : kCadences)
        if (raw == QLatin1String(c.raw)) return c.value;
    return std::nullopt;
}

QString ReportRoutine::title(Cadence c) {
    return u8(info(c).title);
}

QString ReportRoutine::hint(Cadence c) {
    return u8(info(c).hint);
}

ReportTrigger ReportRoutine::trigger(Cadence c) {
    return info(c).trigger;
}

// The routine.

QString ReportRoutine::comparisonText() const {
    const qint64 n = periodDays;
    // No default branch, so a compiler that checks enum switches can point out a template without
    // a text. The caffeine, strength and nutrition texts leave the period out, as they name a
    // fixed comparison.
    switch (routineTemplate) {
    case Template::sleepWeek:
        return nPeriod(n, "The ", " nights before \u00B7 your usual 30");
    case Template::trainingRecovery:
        return nPeriod(n, "The ", " days before \u00B7 your usual 28");
    case Template::caffeineBedtime:
        return u8("Nights with little against some caffeine on board \u00B7 weekdays");
    case Template::stackCheck:
        return nPeriod(n, "The ", " days before \u00B7 days with and without");
    case Template::monthReview:
        return nPeriod(n, "The ", " days before");
    case Template::fitness:
        return nPeriod(n, "The ",
                       " days before \u00B7 VO\u2082max: two halves of 90 days \u00B7 general guides");
    case Template::strengthWeek:
        return u8("Your usual four weeks \u00B7 general guide");
    case Template::nutritionWeek:
        return u8("General guides \u00B7 fully logged days only");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString ReportRoutine::periodText() const {
    // The same split as the unit column of the table, where the sleep week alone counts nights.
    // Another template counted in nights has to be changed in both places.
    return nPeriod(periodDays, "Last ", routineTemplate == Template::sleepWeek ? " nights" : " days");
}

QString ReportRoutine::shownName() const {
    // Trimming only decides whether the name is blank. A name with spaces around it comes back as
    // typed.
    return name.trimmed().isEmpty() ? title(routineTemplate) : name;
}

// Starts from a full copy, so question, data, period, budget, actions and gate carry over, and a
// field added to the struct later is copied without a change here.
ReportRoutine ReportRoutine::duplicate() const {
    ReportRoutine copy = *this;
    copy.id = newId();
    copy.name = name + QStringLiteral(" (copy)");
    copy.builtIn = false;
    // The copy does not take over the source's timing: it stays on demand until another cadence is
    // chosen.
    copy.cadence = Cadence::onDemand;
    return copy;
}

std::vector<ReportAction> ReportRoutine::allowedActions() const {
    std::vector<ReportAction> out;
    // Walks the template's choices, not the stored ids. That sets the order, removes repeats and
    // drops ids the template does not have: a strength week storing "action_log_sets", then
    // "action_keep_two", gives keep_two first and log_sets second.
    for (const auto& action : actionChoices(routineTemplate))
        if (actions.contains(action.id)) out.push_back(action);
    return out;
}

// Built once and shared as const; whoever wants to change a built-in works on a copy.
const std::vector<ReportRoutine>& ReportRoutine::builtIns() {
    static const std::vector<ReportRoutine> all = [] {
        // Each period is the first of its template's periodChoices: 7 for the weekly routines, 30
        // for the monthly ones. Keep it among those choices when changing a line. The order of
        // lines is the order of the result.
        const BuiltIn table[] = {
            {Template::sleepWeek,
             "What changed in my sleep this week, and what is the smallest useful change?", 7,
             Cadence::weekly, 3, 11, 5, 21},
            {Template::trainingRecovery, "Am I balancing recent training with recovery?", 7, Cadence::weekly,
             4, 11, 5, 21},
            {Template::caffeineBedtime,
             "How does the caffeine still in me at bedtime line up with my nights?", 30, Cadence::monthly, 4,
             11, 10, 28},
            {Template::stackCheck, "Is my Stack routine consistent, and did any logged link change?", 30,
             Cadence::monthly, 4, 11, 10, 28},
            {Template::monthReview, "What really changed this month?", 30, Cadence::monthly, 4, 11, 20, 90},
            {Template::fitness, "How is my fitness moving, and is my weekly mix enough?", 30,
             Cadence::monthly, 4, 11, 14, 28},
            {Template::strengthWeek, "Did I train strength enough this week?", 7, Cadence::weekly, 3, 11, 5,
             14},
            {Template::nutritionWeek, "How did my eating line up with the general guides this week?", 7,
             Cadence::weekly, 3, 11, 4, 14},
        };
        std::vector<ReportRoutine> out;
        for (const auto& b : table)
            out.push_back(makeBuiltIn(b));
        return out;
    }();
    return all;
}

// JSON.

QJsonObject ReportRoutine::toJson() const {
    // Template and cadence are saved as text, not as enum numbers, so reordering the enums leaves
    // saved routines readable.
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("template"), rawValue(routineTemplate)},
        {QStringLiteral("builtIn"), builtIn},
        {QStringLiteral("question"), question},
        {QStringLiteral("goal"), goal},
        {QStringLiteral("data"), jsonrecord::textArray(data)},
        {QStringLiteral("periodDays"), periodDays},
        {QStringLiteral("cadence"), rawValue(cadence)},
        {QStringLiteral("budget"), budget.toJson()},
        {QStringLiteral("actions"), jsonrecord::textArray(actions)},
        {QStringLiteral("gate"), gate.toJson()},
        {QStringLiteral("notify"), notify},
        {QStringLiteral("deleted"), deleted},
    };
    // Written only when set, so absent stays different from an empty text.
    if (model) o.insert(QStringLiteral("model"), *model);
    if (personality) o.insert(QStringLiteral("personality"), *personality);
    return o;
}

// Reads every field first and judges once at the end. The reader gathers its own failures, while
// template, cadence, budget and gate wait in optionals, since each can fail separately from the
// reader.
std::optional<ReportRoutine> ReportRoutine::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    jsonrecord::Reader f(value.toObject());
    ReportRoutine r;
    r.id = f.text("id");
    r.name = f.text("name");
    const auto t = templateFromRaw(f.text("template"));
    r.builtIn = f.boolean("builtIn");
    r.question = f.text("question");
    r.goal = f.text("goal");
    r.data = f.texts("data");
    r.periodDays = f.integer("periodDays");
    const auto c = cadenceFromRaw(f.text("cadence"));
    const auto budget = ReportBudget::fromJson(f.value("budget"));
    r.actions = f.texts("actions");
    const auto gate = GateSettings::fromJson(f.value("gate"));
    r.model = f.optionalText("model");
    r.notify = f.boolean("notify");
    r.deleted = f.boolean("deleted");
    r.personality = f.optionalText("personality");
    // Has to stand before the four optionals are dereferenced below. One failure refuses the whole
    // routine; none is returned half filled.
    if (!f.ok() || !t || !c || !budget || !gate) return std::nullopt;
    r.routineTemplate = *t;
    r.cadence = *c;
    r.budget = *budget;
    r.gate = *gate;
    return r;
}

} // namespace vitrel
