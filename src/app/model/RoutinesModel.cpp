/*
 * Supplies the routines list and editor with rows, texts and rules. Instance methods read the
 * routines, the report runs and the selection from the app model on each call and hand them to
 * static functions, which work on their arguments alone. Changes go the other way, as whole
 * routines or a selected id passed to the app model. The one field is a cache of run headlines,
 * filled by runRows and emptied when the app model reports everything forgotten. Runs are taken as
 * newest first, and the subtitle, the last-run text and the quiet count all rest on that order.
 */
#include "app/model/RoutinesModel.h"

#include "app/model/AppModel.h"
#include "app/model/ReportTime.h"
#include "common/Numbers.h"

#include <algorithm>
#include <iterator>

namespace vitrel {

namespace {

using Template = ReportRoutine::Template;

// Returns copies, so the rows stay usable after the app model's own list changes.
std::vector<ReportRoutine> rowsWhere(const std::vector<ReportRoutine>& routines, bool builtIn) {
    std::vector<ReportRoutine> out;
    std::copy_if(routines.begin(), routines.end(), std::back_inserter(out),
                 [builtIn](const ReportRoutine& r) { return r.builtIn == builtIn; });
    return out;
}

QString number(qint64 n) {
    return QString::number(n);
}

} // namespace

// Passing this as the context object makes Qt drop the connection when the model is destroyed, so
// the lambda cannot run on a dead object.
RoutinesModel::RoutinesModel(AppModel& model) : FeatureModel(model) {
    // The headlines read from the forgotten runs go with them.
    connect(&model, &AppModel::everythingForgotten, this, [this] { m_headlines.clear(); });
}

std::vector<ReportRoutine> RoutinesModel::builtInRows() const {
    return rowsWhere(app().routines(), true);
}

std::vector<ReportRoutine> RoutinesModel::ownRows() const {
    return rowsWhere(app().routines(), false);
}

QString RoutinesModel::subtitle(const ReportRoutine& routine) const {
    // The newest run, read in place: a run carries its whole report.
    const std::vector<ReportRun>& runs = app().reportBook().runs;
    // The search stops at the first match, which is the newest run only because the book is
    // ordered newest first.
    const auto last =
        std::find_if(runs.begin(), runs.end(), [&](const ReportRun& r) { return r.routineID == routine.id; });
    // The pointer leads into the report book and is used only within this call; null stands for a
    // routine without runs.
    return subtitle(routine, last == runs.end() ? nullptr : &*last);
}

std::optional<ReportRoutine> RoutinesModel::shown() const {
    const std::optional<QString>& selected = app().selectedRoutineID();
    // With nothing selected the lookup is skipped, and detail() turns that, an unknown id and a
    // deleted routine into the same empty result.
    return detail(selected, selected ? app().routine(*selected) : std::nullopt);
}

void RoutinesModel::select(const QString& id) {
    app().setSelectedRoutineID(id);
}

void RoutinesModel::edit(const ReportRoutine& before, const ReportRoutine& after) {
    if (before == after) return;
    // The whole routine is handed over, not the difference, so after must carry the unchanged
    // fields too.
    app().saveRoutine(after);
}

// Builds the same row as runRows but works the headline out anew, since a static function cannot
// reach the cache. A field added to RunRow has to be filled in both places.
RoutinesModel::RunRow RoutinesModel::RunRow::of(const ReportRun& run) {
    // The verdict has three states: absent for no answer, false for not useful, true for useful.
    return {run.id, run.ranAt, run.status,
            run.feedback ? std::optional<bool>(run.feedback->useful) : std::nullopt, historyHeadline(run)};
}

std::vector<RoutinesModel::RunRow> RoutinesModel::runRows(const QString& routineID) {
    std::vector<RunRow> rows;
    for (const ReportRun& run : app().reportBook().runs) {
        if (run.routineID != routineID) continue;
        // The key is the run id alone, so a report that changed under the same id would keep its
        // old headline here.
        auto cached = m_headlines.constFind(run.id);
        // insert returns the position of the new entry, so the dereference below holds for a hit
        // and a miss alike.
        if (cached == m_headlines.constEnd()) cached = m_headlines.insert(run.id, historyHeadline(run));
        rows.push_back({run.id, run.ranAt, run.status,
                        run.feedback ? std::optional<bool>(run.feedback->useful) : std::nullopt, *cached});
    }
    return rows;
}

void RoutinesModel::openRun(const RunRow& run) {
    if (run.status == ReportRun::Status::silent) return;
    app().navigate(Place::report(run.id));
}

QString RoutinesModel::statusWord(ReportRun::Status status) {
    // There is no default label, so a compiler with switch warnings on can point out a status
    // added later. The empty text after the switch covers a value outside the listed ones.
    switch (status) {
    case ReportRun::Status::ready:
        return QStringLiteral("new report");
    case ReportRun::Status::fromTemplate:
        return QStringLiteral("report from rules");
    case ReportRun::Status::generationFailed:
        return QStringLiteral("rules (model did not answer)");
    case ReportRun::Status::stable:
        return QStringLiteral("steady");
    case ReportRun::Status::insufficientData:
        return QStringLiteral("not enough data");
    case ReportRun::Status::silent:
        return QStringLiteral("nothing new");
    }
    return {};
}

QString RoutinesModel::subtitle(const ReportRoutine& routine, const ReportRun* last) {
    const QString state = last
                              ? statusWord(last->status) + QStringLiteral(", ") + ReportTime::ran(last->ranAt)
                              : QStringLiteral("not run yet");
    return ReportRoutine::title(routine.cadence) + QStringLiteral(" \u00B7 ") + state;
}

std::optional<ReportRoutine> RoutinesModel::detail(const std::optional<QString>& selected,
                                                   const std::optional<ReportRoutine>& found) {
    if (!selected || !found || found->deleted) return std::nullopt;
    return found;
}

// Switching on an id that is already there changes nothing, and a new one goes to the end.
// Switching off counts the entries without looking for the id: "b" is left after "a" is taken from
// "a" and "b", while a list holding only "b" refuses even when another id is switched off.
std::optional<QStringList> RoutinesModel::toggledData(const QStringList& data, const QString& id, bool on) {
    if (on) {
        if (data.contains(id)) return data;
        return data + QStringList{id};
    }
    // The last data a routine looks at cannot be switched off.
    if (data.size() < 2) return std::nullopt;
    QStringList out = data;
    out.removeAll(id);
    return out;
}

// Unlike toggledData this may end in an empty list, so there is no refusal to report and a plain
// list is enough.
QStringList RoutinesModel::toggledActions(const QStringList& actions, const QString& id, bool on) {
    QStringList out = actions;
    if (on) {
        if (!out.contains(id)) out.append(id);
    } else {
        out.removeAll(id);
    }
    return out;
}

QString RoutinesModel::periodLabel(Template routineTemplate, qint64 days) {
    return QStringLiteral("Last ") + number(days) + QLatin1Char(' ') + ReportRoutine::unit(routineTemplate);
}

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
// Each scale is the multiplier that sizeHint takes.
const std::vector<RoutinesModel::SizeOption>& RoutinesModel::sizeOptions() {
    static const std::vector<SizeOption> options = {
        {QStringLiteral("Half"), 0.5},
        {QStringLiteral("Default"), 1},
        {QStringLiteral("1.5\u00D7"), 1.5},
        {QStringLiteral("Double"), 2},
    };
    return options;
}

// Numbers that go through n follow the scale, while those written into the text stay the same at
// every size. At 1.5 the sleepWeek bedtime of 20 reads 30 and its deep sleep of 10 reads 15.
QString RoutinesModel::sizeHint(Template routineTemplate, double scale) {
    // A damaged multiplier shows a dash where a number would stand.
    const auto n = [scale](double k) {
        const std::optional<qint64> v = roundedInt(scale * k);
        return v ? number(*v) : QStringLiteral("\u2013");
    };
    switch (routineTemplate) {
    case Template::sleepWeek:
        return QStringLiteral("Sleep length ") + n(15) + QStringLiteral(" min, bedtime ") + n(20) +
               QStringLiteral(" min, bedtime spread ") + n(10) + QStringLiteral(" min, deep sleep ") + n(10) +
               QStringLiteral(" min.");
    case Template::trainingRecovery:
        // The tenth is fixed; only its floor and the Recovery points scale, so Double reads "at
        // least 20" and 10 points.
        return QStringLiteral("Load outside your usual range by a tenth of it (at least ") + n(10) +
               QStringLiteral("), Recovery ") + n(5) + QStringLiteral(" points.");
    case Template::caffeineBedtime:
        return QStringLiteral("Time awake ") + n(10) + QStringLiteral(" min or sleep ") + n(20) +
               QStringLiteral(" min apart, little against some caffeine on board (five nights a side).");
    case Template::stackCheck:
        return QStringLiteral("Items taken ") + n(15) + QStringLiteral(" points; time awake ") + n(10) +
               QStringLiteral(
                   " min or HRV with against without, sleep and recovery items only (five nights a "
                   "side).");
    case Template::monthReview:
        return QStringLiteral("Sleep ") + n(15) + QStringLiteral(" min, steps ") + n(1000) +
               QStringLiteral(", HRV ") + n(3) + QStringLiteral(" ms, resting heart rate ") + n(2) +
               QStringLiteral(" bpm, workout time ") + n(120) + QStringLiteral(" min.");
    case Template::fitness:
        // n gives whole numbers, and the fractional 1.75 and 0.2 are fixed text. Only the zone two
        // minutes and the resting heart rate scale: at Half they read 10 and 1.
        return QStringLiteral(
                   "VO\u2082max 1.75 mL/kg/min (watch noise, three readings in each half of 90 days), "
                   "zone two in recorded workouts ") +
               n(20) + QStringLiteral(" min a week, walking pace 0.2 km/h, resting heart rate ") + n(2) +
               QStringLiteral(
                   " bpm. Recorded workout minutes are shown next to the WHO guide (150 min a week) "
                   "but never read against it.");
    case Template::strengthWeek:
        // This template and nutritionWeek do not use the scale, so their sentence is the same at
        // every size.
        return QStringLiteral(
            "One strength day a week against your usual four weeks. Guide: WHO, two days a week.");
    case Template::nutritionWeek:
        return QStringLiteral("Four fully logged days (1000 kcal or half your goal). Guides: protein "
                              "1.2\u20131.6 g/kg, fiber 25 g, last meal 3 h before bed.");
    }
    return {};
}

QString RoutinesModel::minimumDaysLabel(Template routineTemplate) {
    // This compares against the word ReportRoutine::unit returns, so changing that word there
    // would silently turn this label into "Days".
    const QString unit = ReportRoutine::unit(routineTemplate) == QLatin1String("nights")
                             ? QStringLiteral("Nights")
                             : QStringLiteral("Days");
    return unit + QStringLiteral(" with data at least");
}

QString RoutinesModel::weeksText(qint64 cooldownDays) {
    // Integer division drops the days left over: 90 / 7 gives 12 with 6 dropped, and the upper
    // limit of 182 gives exactly 26.
    return number(cooldownDays / 7) + QStringLiteral(" weeks");
}

std::vector<RoutinesModel::ModelEntry> RoutinesModel::modelEntries(const AdvisorModelKind& defaultModel,
                                                                   const QStringList& ollamaModels,
                                                                   bool onDevice) {
    std::vector<ModelEntry> out;
    // False only when the default is the Apple kind and no on-device model exists. The first entry
    // then changes its title, but still stores nothing and so still means the default.
    const bool answers = onDevice || defaultModel.kind() != AdvisorModelKind::Case::Apple;
    out.push_back({answers ? QStringLiteral("Default (") + defaultModel.menuTitle() + QLatin1Char(')')
                           : QStringLiteral("Choose a model"),
                   std::nullopt});
    if (onDevice) {
        const AdvisorModelKind apple = AdvisorModelKind::apple();
        out.push_back({apple.menuTitle(), apple.storageID()});
    }
    // The plain name is shown, but the storage id is what gets stored, because problemKind reads a
    // stored choice back through fromStorageID.
    for (const QString& name : ollamaModels)
        out.push_back({name, AdvisorModelKind::ollama(name).storageID()});
    for (const AdvisorModelKind& cloud :
         {AdvisorModelKind::anthropic(), AdvisorModelKind::openai(), AdvisorModelKind::gemini()})
        out.push_back({cloud.menuTitle(), cloud.storageID()});
    return out;
}

AdvisorModelKind RoutinesModel::problemKind(const std::optional<QString>& stored,
                                            const AdvisorModelKind& defaultModel) {
    if (stored)
        if (const std::optional<AdvisorModelKind> kind = AdvisorModelKind::fromStorageID(*stored))
            return *kind;
    return defaultModel;
}

// An absent value and any word other than the two tested below both end at the last text, the calm
// one.
QString RoutinesModel::personalityHint(const std::optional<QString>& personality) {
    const QString value = personality.value_or(QStringLiteral("calm"));
    if (value == QLatin1String("analytical"))
        return QStringLiteral(
            "A grid of parts in muted blue, a small drawing. Good and bad keep the same colours.");
    if (value == QLatin1String("playful"))
        return QStringLiteral(
            "Big cover, bright colours, one part per row. Good and bad keep the same colours.");
    return QStringLiteral(
        "Soft green, an editorial page with a drawing on the cover. The look stays the same from "
        "week to week; only what changed moves.");
}

QString RoutinesModel::sizeLabel(const ReportBudget& budget) {
    return number(budget.minBlocks) + QStringLiteral("\u2013") + number(budget.maxBlocks) +
           QStringLiteral(" blocks");
}

// The floor of 3 is applied before the ceiling: a stored minimum of 1 gives 3, 5 stays 5, and 20
// gives 8.
qint64 RoutinesModel::sizeLow(const ReportBudget& budget) {
    // A damaged minimum above the top keeps the range one value wide.
    return std::min(std::max<qint64>(3, budget.minBlocks), kSizeHigh);
}

// quiet looks at the eight newest runs at most, while the other counts cover the whole list. Ten
// runs that are ready except for stable at index 0 and silent at 2 and 9 give total 10, shown 8,
// recent 8 and quiet 2. A stable run counts as both shown and quiet.
RoutinesModel::Health RoutinesModel::health(const std::vector<RunRow>& runs) {
    Health h;
    h.total = qint64(runs.size());
    h.recent = std::min<qint64>(h.total, 8);
    for (size_t i = 0; i < runs.size(); ++i) {
        const RunRow& run = runs[i];
        if (run.status != ReportRun::Status::silent) ++h.shown;
        if (qint64(i) < h.recent &&
            (run.status == ReportRun::Status::stable || run.status == ReportRun::Status::silent))
            ++h.quiet;
        // The outer test asks whether there is a verdict, the inner one what it says, so "not
        // useful" raises answers alone.
        if (run.useful) {
            ++h.answers;
            if (*run.useful) ++h.useful;
        }
    }
    return h;
}

QString RoutinesModel::usefulText(const Health& health) {
    // Without this case the text would read "0 of 0 reports". The second number counts answered
    // runs, not all runs.
    if (health.answers == 0) return QStringLiteral("No answers yet");
    return number(health.useful) + QStringLiteral(" of ") + number(health.answers) +
           QStringLiteral(" reports");
}

QString RoutinesModel::runsText(const Health& health) {
    return number(health.total) + QStringLiteral(", ") + number(health.shown) + QStringLiteral(" shown");
}

QString RoutinesModel::quietText(const Health& health) {
    // Uses recent, not a fixed eight, so a routine with three runs reads "of the last 3".
    return number(health.quiet) + QStringLiteral(" of the last ") + number(health.recent);
}

QString RoutinesModel::lastRunText(const std::vector<RunRow>& runs) {
    return runs.empty() ? QStringLiteral("Not yet") : ReportTime::ran(runs.front().ranAt);
}

QString RoutinesModel::emptyHistoryText(ReportRoutine::Cadence cadence) {
    // The on-demand title is left out because it names no schedule to wait for; the other titles
    // are lowercased to sit inside the sentence.
    const QString next = cadence == ReportRoutine::Cadence::onDemand
                             ? QStringLiteral("run")
                             : ReportRoutine::title(cadence).toLower() + QStringLiteral(" run");
    return QStringLiteral("Nothing yet. Press Run now, or wait for the next ") + next + QLatin1Char('.');
}

QString RoutinesModel::historyHeadline(const ReportRun& run) {
    // Settled before the report is asked for its headline, and shared by RunRow::of and runRows so
    // both word a silent run alike.
    if (run.status == ReportRun::Status::silent) return QStringLiteral("Nothing new, no card");
    return run.headline();
}

} // namespace vitrel
