// The editor's cards that edit the routine: its data and period, when it
// runs, the gate, the actions a report may offer, and the words and look.
// Each card is made once; its sync sets the controls from the copy again
// without emitting, so only a person's own clicks and picks edit.
#include "app/pages/routines/RoutineEditor.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Labels.h"
#include "app/kit/widgets/Stepper.h"
#include "app/model/AppModel.h"
#include "app/pages/routines/EditorParts.h"
#include "common/Numbers.h"
#include "report/gate/NoveltyGate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

using namespace routines;

namespace {

// Shares its order with the Calm, Analytical and Playful segments in makeModelCard. A picked
// segment's index reads its id here, and syncModel turns the stored id back into an index, so
// segment 1 stores "analytical" and "analytical" lights segment 1. Reordering one list without the
// other would store the wrong id.
const QStringList kPersonalities = {QStringLiteral("calm"), QStringLiteral("analytical"),
                                    QStringLiteral("playful")};

// Callers listen to activated, which Qt emits for a person's pick and not for setCurrentIndex, so
// filling or syncing the box makes no edit. AdjustToContents lets the width follow the items,
// which matters for the model menu because it is refilled while the page is open.
QComboBox* popUp(const QString& accessibleName, const QString& objectName, QWidget* parent) {
    auto* box = new QComboBox(parent);
    kit::nameValueControl(box, accessibleName);
    box->setObjectName(objectName);
    box->setFont(kit::textFont(kit::TextStyle::Callout));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// An index of -1 leaves the box with nothing selected. The syncs use that to show a stored value
// that matches none of the choices, instead of pretending that another one is picked. The blocker
// ends with the function.
void setIndex(QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

// Gives -1 for a value not in the list, which is what setIndex takes for no selection. In a list
// of 7, 14 and 30, the value 14 gives 1 and the value 10 gives -1.
int indexOf(const std::vector<qint64>& values, qint64 value) {
    const auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : int(it - values.begin());
}

// `name`: what its row says it is.
kit::Stepper* stepper(const QString& objectName, const QString& name, const QString& widest, double step,
                      kit::Stepper::Format format, QWidget* parent) {
    // Measured from the longest text the caller expects, with 4 pixels to spare, in the Callout
    // style. A caller whose format can give a longer text must pass a longer `widest`.
    const int width = QFontMetrics(kit::textFont(kit::TextStyle::Callout)).horizontalAdvance(widest) + 4;
    // Starts with zeros for its value and range. The real ones come from setState in syncGate or
    // syncModel, so a new stepper needs a line in one of those before it is of use.
    auto* s = new kit::Stepper(0, 0, 0, step, std::move(format), width, parent);
    s->setObjectName(objectName);
    s->setName(name);
    return s;
}

// A value that roundedInt cannot turn into a whole number shows as a dash.
QString plain(double value) {
    const std::optional<qint64> n = roundedInt(value);
    return n ? QString::number(*n) : QStringLiteral("\u2013");
}

// Boxes and ids are matched by position, so `ids` must be at least as long as `boxes` and in the
// same order. With ids a, b, c and only c in `on`, the third box is checked and the other two are
// cleared. An id in `on` that has no box is passed over and stays in the draft.
void setChecks(const std::vector<QCheckBox*>& boxes, const QStringList& ids, const QStringList& on) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        const QSignalBlocker block(boxes[i]);
        boxes[i]->setChecked(on.contains(ids[qsizetype(i)]));
    }
}

// Walks the same choices in the same order as makeDataCard, so the nth id belongs to the nth box
// in m_dataChecks. Filtering or sorting in one of the two places would break setChecks.
QStringList dataIDs(ReportRoutine::Template t) {
    QStringList ids;
    for (const ReportRoutine::DataChoice& c : ReportRoutine::dataChoices(t))
        ids << c.id;
    return ids;
}

// The counterpart of dataIDs for m_actionChecks, bound in the same way to the loop in
// makeActionsCard.
QStringList actionIDs(ReportRoutine::Template t) {
    QStringList ids;
    for (const ReportAction& a : ReportRoutine::actionChoices(t))
        ids << a.id;
    return ids;
}

} // namespace

// ---- Data ----

QWidget* RoutineEditor::makeDataCard(QWidget* parent) {
    kit::Card* card = editorCard(10, parent);
    card->setObjectName(QStringLiteral("dataCard"));
    card->content()->addWidget(cardLabel(QStringLiteral("Data"), card));
    for (const ReportRoutine::DataChoice& choice : ReportRoutine::dataChoices(m_draft.routineTemplate)) {
        auto* row = new CheckRow(choice.label, card);
        row->box()->setObjectName(QStringLiteral("data-") + choice.id);
        // Listens to clicked, not toggled: setChecked from a sync emits no clicked, so putting a
        // box back cannot start another edit. The id is copied into the lambda because `choice`
        // ends with the loop.
        connect(row->box(), &QCheckBox::clicked, this, [this, id = choice.id](bool on) {
            // The box has already flipped when this runs. An empty result refuses the toggle, and
            // syncData then sets the box back from the unchanged draft.
            const std::optional<QStringList> data = RoutinesModel::toggledData(m_draft.data, id, on);
            if (!data) return syncData(); // the last one stays on, and nothing is saved
            change([&](ReportRoutine& r) { r.data = *data; });
        });
        m_dataChecks.push_back(row->box());
        card->content()->addWidget(row);
    }
    auto* period = new EditorRow(QStringLiteral("Period"), card);
    m_period = popUp(QStringLiteral("Period"), QStringLiteral("routinePeriod"), period);
    // Menu items are added in the order of periodChoices, and that position is the sole link
    // between an item and its number of days. The handler and syncData both look the list up again
    // by the same template.
    const std::vector<qint64>& choices = ReportRoutine::periodChoices(m_draft.routineTemplate);
    for (const qint64 n : choices)
        m_period->addItem(RoutinesModel::periodLabel(m_draft.routineTemplate, n));
    connect(m_period, &QComboBox::activated, this, [this](int index) {
        const std::vector<qint64>& options = ReportRoutine::periodChoices(m_draft.routineTemplate);
        if (index < 0 || index >= int(options.size())) return;
        // Capturing by reference holds here because change runs the lambda before it returns.
        change([&](ReportRoutine& r) { r.periodDays = options[size_t(index)]; });
    });
    period->add(m_period);
    card->content()->addWidget(period);
    auto* compared = new EditorRow(QStringLiteral("Compared with"), card);
    m_comparison = kit::label(QString(), kit::textFont(kit::TextStyle::Callout),
                              kit::Design::secondary(palette()), true, compared);
    m_comparison->setObjectName(QStringLiteral("routineComparison"));
    m_comparison->setAlignment(Qt::AlignRight | Qt::AlignTop);
    compared->add(m_comparison, {});
    compared->shareWidth(); // a long comparison wraps beside the label, never squeezed to a column
    card->content()->addWidget(compared);
    return card;
}

// Sets the action boxes as well as the data card, so it needs both cards to exist. The constructor
// meets that by calling sync after the last card is made, and a click can come no sooner.
void RoutineEditor::syncData() {
    setChecks(m_dataChecks, dataIDs(m_draft.routineTemplate), m_draft.data);
    // A stored period that is not among the choices leaves the menu blank and the draft as it was,
    // until a person picks one.
    setIndex(m_period, indexOf(ReportRoutine::periodChoices(m_draft.routineTemplate), m_draft.periodDays));
    m_comparison->setText(m_draft.comparisonText());
    setChecks(m_actionChecks, actionIDs(m_draft.routineTemplate), m_draft.actions);
}

// ---- When it runs ----

QWidget* RoutineEditor::makeWhenCard(QWidget* parent) {
    kit::Card* card = editorCard(10, parent);
    card->setObjectName(QStringLiteral("whenCard"));
    card->content()->addWidget(cardLabel(QStringLiteral("When it runs"), card));
    QStringList titles;
    for (const ReportRoutine::Cadence c : ReportRoutine::allCadences())
        titles << ReportRoutine::title(c);
    m_cadence = new Segmented(titles, QStringLiteral("Cadence"), card);
    m_cadence->setObjectName(QStringLiteral("routineCadence"));
    auto* runs = new EditorRow(QStringLiteral("Runs"), card);
    runs->setObjectName(QStringLiteral("routineRuns"));
    m_cadenceMenu = popUp(QStringLiteral("Cadence"), QStringLiteral("routineCadenceMenu"), runs);
    m_cadenceMenu->addItems(titles);
    runs->add(m_cadenceMenu);
    // One handler serves the segments and the menu, since both take their titles from allCadences
    // in the same order. Index 1 means all[1] whichever of them was used.
    const auto pick = [this](int index) {
        const std::vector<ReportRoutine::Cadence>& all = ReportRoutine::allCadences();
        if (index < 0 || index >= int(all.size())) return;
        change([&](ReportRoutine& r) { r.cadence = all[size_t(index)]; });
    };
    connect(m_cadence, &Segmented::picked, this, pick);
    connect(m_cadenceMenu, &QComboBox::activated, this, pick);
    // The same choice is given as segments and as a menu row, for wide and narrow cards. syncWhen
    // sets both forms each time, so either can take the other's place without showing an old pick.
    auto* fits = new FirstThatFits({m_cadence, runs}, card);
    fits->setObjectName(QStringLiteral("cadenceForms"));
    card->content()->addWidget(fits);
    m_cadenceHint = note(QString(), card);
    m_cadenceHint->setObjectName(QStringLiteral("routineCadenceHint"));
    card->content()->addWidget(m_cadenceHint);
    auto* notify = new EditorRow(QStringLiteral("Notify me"), card);
    auto* off = new QCheckBox(notify);
    off->setObjectName(QStringLiteral("routineNotify"));
    off->setAccessibleName(QStringLiteral("Notify me"));
    // Fixed off: no signal is connected, no field of the routine stands behind it and no sync sets
    // it.
    off->setChecked(false);
    off->setEnabled(false);
    notify->add(off);
    card->content()->addWidget(notify);
    card->content()->addWidget(
        note(QStringLiteral("Off. A Home card is enough. Notifications are not in this version."), card));
    return card;
}

void RoutineEditor::syncWhen() {
    const std::vector<ReportRoutine::Cadence>& all = ReportRoutine::allCadences();
    // Counts on allCadences listing each cadence a draft can hold. A missing one would give the
    // list's size here, not the -1 that indexOf gives.
    const int index = int(std::find(all.begin(), all.end(), m_draft.cadence) - all.begin());
    m_cadence->setCurrent(index);
    setIndex(m_cadenceMenu, index);
    m_cadenceHint->setText(ReportRoutine::hint(m_draft.cadence));
    // The line for an empty history depends on the cadence, but showRuns returns early while the
    // runs are unchanged. A new cadence therefore has to refresh the text here. The label is found
    // by the object name that showRuns gives it, so the two names must stay equal.
    if (m_runs.empty())
        if (auto* empty = findChild<QLabel*>(QStringLiteral("historyEmpty")))
            empty->setText(RoutinesModel::emptyHistoryText(m_draft.cadence));
}

// ---- Gate ----

QWidget* RoutineEditor::makeGateCard(QWidget* parent) {
    kit::Card* card = editorCard(10, parent);
    card->setObjectName(QStringLiteral("gateCard"));
    card->content()->addWidget(cardLabel(QStringLiteral("Only show a report when"), card));
    const QString daysName = RoutinesModel::minimumDaysLabel(m_draft.routineTemplate);
    auto* days = new EditorRow(daysName, card);
    m_minimumDays =
        stepper(QStringLiteral("routineMinimumDays"), daysName, QStringLiteral("888"), 1, plain, days);
    // The stepper works in doubles and the draft in whole days. When roundedInt gives nothing, the
    // stored number is written back, change sees no difference and nothing is saved.
    connect(m_minimumDays, &kit::Stepper::edited, this, [this](double value) {
        change(
            [&](ReportRoutine& r) { r.gate.minimumDays = roundedInt(value).value_or(r.gate.minimumDays); });
    });
    days->add(m_minimumDays);
    card->content()->addWidget(days);

    auto* size = new EditorRow(QStringLiteral("Smallest change worth showing"), card);
    m_size = popUp(QStringLiteral("Smallest change worth showing"), QStringLiteral("routineSize"), size);
    for (const RoutinesModel::SizeOption& option : RoutinesModel::sizeOptions())
        m_size->addItem(option.title);
    // The draft keeps the option's scale, not its index, so the list can be reordered without
    // changing the meaning of stored routines.
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        const auto& options = RoutinesModel::sizeOptions();
        if (index < 0 || index >= int(options.size())) return;
        change([&](ReportRoutine& r) { r.gate.sizeScale = options[size_t(index)].scale; });
    });
    size->add(m_size);
    card->content()->addWidget(size);
    m_sizeHint = note(QString(), card);
    m_sizeHint->setObjectName(QStringLiteral("routineSizeHint"));
    card->content()->addWidget(m_sizeHint);

    auto* again = new EditorRow(QStringLiteral("Same finding again after"), card);
    // The value is held in days and stepped by 7, while the label speaks in weeks: one step up
    // from 14 days gives 21. The width text has to cover the longest label, so it must grow if the
    // upper limit passes 26 weeks.
    m_cooldown = stepper(
        QStringLiteral("routineCooldown"), QStringLiteral("Same finding again after"),
        QStringLiteral("26 weeks"), 7,
        [](double days) { return RoutinesModel::weeksText(roundedInt(days).value_or(0)); }, again);
    connect(m_cooldown, &kit::Stepper::edited, this, [this](double value) {
        change(
            [&](ReportRoutine& r) { r.gate.cooldownDays = roundedInt(value).value_or(r.gate.cooldownDays); });
    });
    again->add(m_cooldown);
    card->content()->addWidget(again);

    auto* budget = new EditorRow(QStringLiteral("Reports per day, all routines"), card);
    // Read from the gate's own constant, so the page cannot show another number than the gate's.
    // It is a plain label because the budget is shared by all routines and is no field of this
    // one.
    QLabel* two =
        kit::label(QString::number(NoveltyGate::dailyBudget), kit::textFont(kit::TextStyle::Callout),
                   kit::Design::primary(palette()), false, budget);
    two->setObjectName(QStringLiteral("routineDailyBudget"));
    budget->add(two);
    card->content()->addWidget(budget);
    card->content()->addWidget(note(
        QStringLiteral("When nothing passes: one quiet \u201Csteady\u201D line, no advice, no notification."),
        card));
    return card;
}

void RoutineEditor::syncGate() {
    // A stored number outside a range is shown as stored; a press brings it in.
    const double period = double(std::max<qint64>(1, m_draft.periodDays));
    m_minimumDays->setState(double(m_draft.gate.minimumDays), 1, period);
    const auto& options = RoutinesModel::sizeOptions();
    // An exact comparison is enough for picked sizes, as the handler in makeGateCard copies the
    // scale from this same table. A scale from elsewhere finds no option and leaves the menu
    // blank, while the hint below still gets the real scale.
    const auto option = std::find_if(options.begin(), options.end(), [&](const RoutinesModel::SizeOption& o) {
        return o.scale == m_draft.gate.sizeScale;
    });
    setIndex(m_size, option == options.end() ? -1 : int(option - options.begin()));
    m_sizeHint->setText(RoutinesModel::sizeHint(m_draft.routineTemplate, m_draft.gate.sizeScale));
    m_cooldown->setState(double(m_draft.gate.cooldownDays), double(RoutinesModel::kCooldownLow),
                         double(RoutinesModel::kCooldownHigh));
}

// ---- Actions ----

QWidget* RoutineEditor::makeActionsCard(QWidget* parent) {
    kit::Card* card = editorCard(10, parent);
    card->setObjectName(QStringLiteral("actionsCard"));
    card->content()->addWidget(cardLabel(QStringLiteral("Actions the report may offer"), card));
    for (const ReportAction& action : ReportRoutine::actionChoices(m_draft.routineTemplate)) {
        auto* row = new CheckRow(action.label, card);
        row->box()->setObjectName(QStringLiteral("action-") + action.id);
        connect(row->box(), &QCheckBox::clicked, this, [this, id = action.id](bool on) {
            // The new list is worked out from the routine being edited, inside change. Unlike
            // toggledData, toggledActions has no way to refuse, so there is no box to put back
            // here; the sync after the edit sets the boxes from the result.
            change([&](ReportRoutine& r) { r.actions = RoutinesModel::toggledActions(r.actions, id, on); });
        });
        m_actionChecks.push_back(row->box());
        card->content()->addWidget(row);
    }
    card->content()->addWidget(note(
        QStringLiteral("At most one per report. The model picks from this list; it cannot add one."), card));
    return card;
}

// ---- Words and look ----

QWidget* RoutineEditor::makeModelCard(QWidget* parent) {
    kit::Card* card = editorCard(10, parent);
    card->setObjectName(QStringLiteral("modelCard"));
    card->content()->addWidget(cardLabel(QStringLiteral("Words and look"), card));
    auto* model = new EditorRow(QStringLiteral("Model"), card);
    m_model = popUp(QStringLiteral("Model"), QStringLiteral("routineModel"), model);
    m_model->setMaximumWidth(220);
    connect(m_model, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(m_modelEntries.size())) return;
        // Copied out of the entry, so the edit does not lean on m_modelEntries, which
        // fillModelEntries replaces as a whole. An empty value is stored as it is and leaves the
        // choice to the default.
        const std::optional<QString> stored = m_modelEntries[size_t(index)].stored;
        change([&](ReportRoutine& r) { r.model = stored; });
        // Has to follow change, because the question is put for the model in m_draft. Asked first,
        // it would bring back the answer for the old pick.
        askModelProblem();
    });
    model->add(m_model);
    card->content()->addWidget(model);
    const QPalette pal = palette();
    m_problem =
        kit::label(QString(), kit::textFont(kit::TextStyle::Caption),
                   kit::Theme::isDark(pal) ? kit::HomeColor::low() : kit::HomeColor::lowInk(), true, card);
    m_problem->setObjectName(QStringLiteral("routineModelProblem"));
    // Stays hidden until an answer to askModelProblem carries a text, so a model without a problem
    // takes no room in the card.
    m_problem->hide();
    card->content()->addWidget(m_problem);

    auto* look = new EditorRow(QStringLiteral("Visual personality"), card);
    m_personality =
        new Segmented({QStringLiteral("Calm"), QStringLiteral("Analytical"), QStringLiteral("Playful")},
                      QStringLiteral("Visual personality"), look);
    m_personality->setObjectName(QStringLiteral("routinePersonality"));
    connect(m_personality, &Segmented::picked, this, [this](int index) {
        // Stores the lower-case id, not the title on the segment.
        change([&](ReportRoutine& r) { r.personality = kPersonalities.value(index); });
    });
    look->add(m_personality);
    card->content()->addWidget(look);
    m_personalityHint = note(QString(), card);
    m_personalityHint->setObjectName(QStringLiteral("personalityHint"));
    card->content()->addWidget(m_personalityHint);

    auto* size = new EditorRow(QStringLiteral("Report size"), card);
    m_blocks = stepper(
        QStringLiteral("routineBlocks"), QStringLiteral("Report size"), QStringLiteral("88\u201388 blocks"),
        1,
        [this](double max) {
            // Puts the stepper's number into a copy of the draft's budget, so the label can be
            // written for a number the draft does not hold yet. The rest of the budget is read
            // from m_draft at each call and is never changed here.
            ReportBudget budget = m_draft.budget;
            budget.maxBlocks = roundedInt(max).value_or(budget.maxBlocks);
            return RoutinesModel::sizeLabel(budget);
        },
        size);
    connect(m_blocks, &kit::Stepper::edited, this, [this](double value) {
        change(
            [&](ReportRoutine& r) { r.budget.maxBlocks = roundedInt(value).value_or(r.budget.maxBlocks); });
    });
    size->add(m_blocks);
    card->content()->addWidget(size);
    card->content()->addWidget(
        note(QStringLiteral("If the model fails or is offline, the same card is made by rules "
                            "and marked. A cloud model sees only the facts, after you OK it "
                            "once."),
             card));
    return card;
}

// Runs once from the constructor and again when the offered models or the default change. The menu
// and m_modelEntries must be filled together and in one order, since a pick is looked up by its
// index.
void RoutineEditor::fillModelEntries() {
    const AppModel& app = m_routines.app();
    m_modelEntries =
        RoutinesModel::modelEntries(app.effectiveDefault(), app.ollamaModels(), app.onDeviceOffered());
    // clear and the first addItem move the current index, and the blocker keeps those moves
    // silent. The nested blocker in setIndex does no harm: it restores the blocked state it found.
    const QSignalBlocker block(m_model);
    m_model->clear();
    for (const RoutinesModel::ModelEntry& entry : m_modelEntries)
        m_model->addItem(entry.title);
    // Clearing the menu lost the selection, so it is found again from the draft.
    syncModel();
    askModelProblem();
}

void RoutineEditor::syncModel() {
    // A stored model this computer does not offer runs with the default.
    const AppModel& app = m_routines.app();
    // Works on a copy: the reset below changes what is shown, not what is stored, so the person's
    // model is selected again once the computer offers it. An id that fromStorageID cannot read is
    // kept, and the menu is blank unless an entry carries that same id.
    std::optional<QString> stored = m_draft.model;
    if (stored)
        if (const std::optional<AdvisorModelKind> kind = AdvisorModelKind::fromStorageID(*stored);
            kind && !app.offers(*kind))
            stored.reset();
    // Two empty optionals are equal, so a draft without a model of its own selects the entry whose
    // stored id is empty too.
    const auto entry = std::find_if(m_modelEntries.begin(), m_modelEntries.end(),
                                    [&](const RoutinesModel::ModelEntry& e) { return e.stored == stored; });
    setIndex(m_model, entry == m_modelEntries.end() ? -1 : int(entry - m_modelEntries.begin()));
    // A routine with no personality shows the first segment, calm, without writing it to the
    // draft. The hint gets the unfilled value, so it can tell unset from picked.
    const QString personality = m_draft.personality.value_or(QStringLiteral("calm"));
    m_personality->setCurrent(int(kPersonalities.indexOf(personality)));
    m_personalityHint->setText(RoutinesModel::personalityHint(m_draft.personality));
    // The lower end depends on the routine's budget, so it is asked for again at each sync; the
    // upper end is the same for all routines.
    const qint64 low = RoutinesModel::sizeLow(m_draft.budget);
    m_blocks->setState(double(m_draft.budget.maxBlocks), double(low), double(RoutinesModel::kSizeHigh));
}

// Each call takes the next number and makes older questions void. If question 4 answers after
// question 5 was asked, m_problemAsk is already 5 and the late answer is dropped. The old text
// stays up until the new answer comes.
void RoutineEditor::askModelProblem() {
    // Only the newest question's answer is shown.
    const quint64 ask = ++m_problemAsk;
    AppModel& app = m_routines.app();
    // Asks for the model the app picks for this draft, not for the raw stored id.
    const AdvisorModelKind kind = app.routineModel(m_draft);
    // Having `this` as the context drops the answer if the editor is gone by then, which can
    // happen when another routine is selected while a question is open.
    QCoro::connect(app.reportModelProblem(kind), this, [this, ask](const std::optional<QString>& problem) {
        if (ask != m_problemAsk) return;
        m_problem->setText(problem.value_or(QString()));
        m_problem->setVisible(problem.has_value());
    });
}

} // namespace vitrel
