/*
 * Builds one scrolling page for a routine and keeps the controls in step with a working copy,
 * m_draft. The constructor makes the header and the cards, connects the app model's signals, then
 * fills the model list, the runs and the controls; that order matters because the later steps
 * write to widgets the earlier ones store. An edit goes through change, which alters m_draft,
 * hands the old and new copies to RoutinesModel and sets the controls again. Runs, the busy state,
 * save messages and model problems come the other way, by signals from the app model.
 */
#include "app/pages/routines/RoutineEditor.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/Busy.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/widgets/Buttons.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/EditorColumns.h"
#include "app/kit/widgets/Labels.h"
#include "app/kit/widgets/Layouts.h"
#include "app/kit/widgets/Spinner.h"
#include "app/model/AppModel.h"
#include "app/model/ReportTime.h"
#include "app/pages/routines/EditorParts.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace vitrel {

using namespace routines;

namespace {

// The header: resized, it picks between one row and the title over the buttons.
class HeaderBar : public QWidget {
public:
    // Empty until makeHeader has made the title and the buttons, both of which placeHeader reads.
    // A resize before that passes without a call.
    std::function<void()> resized;
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (resized) resized();
    }
};

// Used both to draw the title and to measure it in placeHeader. A font set in one place alone
// would make the header stack too early or too late.
QFont nameFont() {
    QFont f = kit::textFont(kit::TextStyle::Title2, QFont::Bold);
    f.setPixelSize(24);
    return f;
}

// These colours are fixed numbers and do not follow the palette by themselves, so changeEvent asks
// again after each palette change.
QColor destructive(const QPalette& palette) {
    return kit::Theme::isDark(palette) ? QColor(255, 105, 97) : QColor(196, 30, 30);
}

// The host takes over both cards, the first one to be read first. `columns` gets a plain pointer
// to the layout, which belongs to the host and lives as long as it does.
QWidget* pair(QWidget* first, QWidget* second, std::vector<kit::EditorColumns*>& columns, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* layout = new kit::EditorColumns(RoutineEditor::kGap, RoutineEditor::kStackBelow, host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    columns.push_back(layout);
    return host;
}

} // namespace

// Takes the routine by value and moves it in, so the page edits its own copy and the stored
// routine changes through RoutinesModel::edit.
RoutineEditor::RoutineEditor(RoutinesModel& routines, ReportRoutine draft, QWidget* parent)
    : QWidget(parent), m_routines(routines), m_draft(std::move(draft)) {
    setObjectName(QStringLiteral("routineEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("routineScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the view, so a narrow window makes the header and the card
    // pairs rearrange instead of scrolling sideways; the horizontal bar is off to match.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    kit::followKeyboardFocus(m_scroll);
    outer->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(0);
    auto* columnHost = new QWidget(content);
    columnHost->setObjectName(QStringLiteral("routineColumn"));
    // The inset on both sides is taken off, so that column and margins together come to kMaxWidth.
    // With a kMaxWidth of 1000 and a kInset of 20, the column would stop growing at 960.
    columnHost->setMaximumWidth(kMaxWidth - 2 * kInset);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    // Stretch 1 against 0 gives the column all the width up to its maximum. What is left in a wide
    // window goes to the empty stretch after it, which keeps the column at the left.
    row->addWidget(columnHost, 1);
    row->addStretch(0);

    column->addWidget(makeHeader(columnHost));
    m_saveMessage = kit::label(QString(), kit::textFont(kit::TextStyle::Callout),
                               kit::Design::primary(palette()), true, columnHost);
    m_saveMessage->setObjectName(QStringLiteral("routineSaveMessage"));
    column->addWidget(m_saveMessage);
    column->addWidget(makeQuestionCard(columnHost));
    // The cards are made in reading order, the left of a pair first: Tab
    // follows the order controls are made in (and a call's arguments are
    // made in no set order).
    QWidget* data = makeDataCard(columnHost);
    QWidget* when = makeWhenCard(columnHost);
    column->addWidget(pair(data, when, m_columns, columnHost));
    QWidget* gate = makeGateCard(columnHost);
    QWidget* actions = makeActionsCard(columnHost);
    column->addWidget(pair(gate, actions, m_columns, columnHost));
    QWidget* model = makeModelCard(columnHost);
    QWidget* health = makeHealthCard(columnHost);
    column->addWidget(pair(model, health, m_columns, columnHost));
    column->addWidget(makeHistoryCard(columnHost));
    column->addStretch(1);
    m_scroll->setWidget(content);
    // Said a second time because QScrollArea::setWidget turns the background filling on for the
    // widget it is given.
    content->setAutoFillBackground(false); // the wash shows through

    AppModel& app = m_routines.app();
    // Connected after all cards are made, as the slots write to their widgets. The two note
    // signals ask only about the model problem, since they do not change which models the menu
    // lists.
    connect(&app, &AppModel::reportBookChanged, this, &RoutineEditor::showRuns);
    connect(&app, &AppModel::runningRoutinesChanged, this, &RoutineEditor::syncHeader);
    connect(&app, &AppModel::saveMessageChanged, this, &RoutineEditor::syncHeader);
    connect(&app, &AppModel::ollamaModelsChanged, this, &RoutineEditor::fillModelEntries);
    connect(&app, &AppModel::effectiveDefaultChanged, this, &RoutineEditor::fillModelEntries);
    connect(&app, &AppModel::ollamaNoteChanged, this, &RoutineEditor::askModelProblem);
    connect(&app, &AppModel::appleNoteChanged, this, &RoutineEditor::askModelProblem);
    // Comes before sync, because syncModel looks the draft's model up in the entries filled here.
    // showRuns likewise makes the empty-history label before syncWhen looks for it.
    fillModelEntries();
    showRuns();
    sync();
}

// The one way an edit reaches the stored routine. Both copies are needed: the old one shows
// whether anything changed, and RoutinesModel gets the pair. Picking the period that is already
// set leaves them equal, so nothing is saved. The sync comes last, so that controls that depend on
// each other, such as the minimum days and the period, agree again after each edit.
void RoutineEditor::change(const std::function<void(ReportRoutine&)>& edit) {
    const ReportRoutine before = m_draft;
    edit(m_draft);
    if (m_draft == before) return;
    m_routines.edit(before, m_draft);
    sync();
}

// Leaves out the question and goal fields. Setting their text here would move the cursor at each
// key, since typing itself ends in a sync.
void RoutineEditor::sync() {
    syncHeader();
    syncData();
    syncWhen();
    syncGate();
    syncModel();
}

// ---- Header ----

QWidget* RoutineEditor::makeHeader(QWidget* parent) {
    auto* header = new HeaderBar(parent);
    header->setObjectName(QStringLiteral("routineHeader"));
    m_header = header;
    m_headerGrid = new QGridLayout(header);
    m_headerGrid->setContentsMargins(0, 0, 0, 0);
    m_headerGrid->setHorizontalSpacing(12);
    m_headerGrid->setVerticalSpacing(10);
    // A built-in routine has a fixed name and no Delete button, so m_name and m_delete are tested
    // for null wherever they are used later.
    if (m_draft.builtIn) {
        auto* title = new kit::ClampedLabel(1, header);
        title->setFont(nameFont());
        title->setFullText(m_draft.name);
        title->setMinimumWidth(0);
        // With the width ignored and no minimum, a long title gives way to the buttons instead of
        // forcing the page wider than the window.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_title = title;
    } else {
        m_name = new QLineEdit(header);
        m_name->setFrame(false);
        m_name->setPlaceholderText(QStringLiteral("Name"));
        // A reader reads no placeholder: the field says what it holds by its name.
        m_name->setAccessibleName(QStringLiteral("Name"));
        m_name->setFont(nameFont());
        m_name->setMinimumWidth(160);
        // Its words lie on the page's wash. A base made clear through the
        // palette, not a style sheet, keeps the window's accent for the
        // selection (a sheet's widget takes the application's).
        QPalette clear = m_name->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        m_name->setPalette(clear);
        kit::TextInk::keepField(m_name);
        m_name->setText(m_draft.name);
        // Qt emits textEdited for typing but not for setText, so filling the field from the draft
        // is no edit.
        connect(m_name, &QLineEdit::textEdited, this,
                [this](const QString& text) { change([&](ReportRoutine& r) { r.name = text; }); });
        m_title = m_name;
    }
    m_title->setObjectName(QStringLiteral("routineTitle"));

    m_buttons = new QWidget(header);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    auto* duplicate = kit::button(QStringLiteral("Duplicate"), m_buttons);
    duplicate->setObjectName(QStringLiteral("routineDuplicate"));
    connect(duplicate, &QPushButton::clicked, this,
            [this] { m_routines.app().duplicateRoutine(m_draft.id); });
    buttons->addWidget(duplicate);
    if (!m_draft.builtIn) {
        auto* remove = kit::button(QStringLiteral("Delete"), m_buttons);
        remove->setObjectName(QStringLiteral("routineDelete"));
        // The look's red, in the shade that reads on the button's face.
        kit::setTextColor(remove, destructive(palette()));
        // Kept so that changeEvent can colour the button again when the palette changes.
        m_delete = remove;
        // The app model selects another routine, which replaces this editor.
        connect(remove, &QPushButton::clicked, this, [this] { m_routines.app().deleteRoutine(m_draft.id); });
        buttons->addWidget(remove);
    }
    m_run = kit::prominentButton(QStringLiteral("Run now"), m_buttons);
    m_run->setObjectName(QStringLiteral("routineRunNow"));
    // Fixes the width while the words are still on the button. syncHeader empties the text during
    // a run, and without this the button would shrink and the header would jump.
    m_run->setMinimumWidth(m_run->sizeHint().width());
    kit::setBusy(m_run, false);
    // A child of the button but in no layout, so syncHeader has to centre it by hand.
    m_spinner = new kit::Spinner(14, m_run);
    m_spinner->setObjectName(QStringLiteral("routineRunSpinner"));
    m_spinner->hide();
    connect(m_run, &QPushButton::clicked, this, [this] {
        AppModel* app = &m_routines.app();
        // The task is tied to the app model and not to this editor, which may be replaced before
        // the run ends. The empty callback is enough because the page learns of the start, the end
        // and the new run through the signals connected in the constructor.
        QCoro::connect(app->runRoutineNow(m_draft.id), app, [] {});
    });
    buttons->addWidget(m_run);

    header->resized = [this] { placeHeader(); };
    m_headerGrid->addWidget(m_title, 0, 0);
    m_headerGrid->addWidget(m_buttons, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    m_headerGrid->setColumnStretch(0, 1);
    return header;
}

void RoutineEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (m_delete && kit::isPaletteChange(event)) kit::setTextColor(m_delete, destructive(palette()));
}

void RoutineEditor::placeHeader() {
    // One row when the title's own width, 12 and the buttons fit.
    const QFontMetrics metrics(nameFont());
    // A field counts for at least its minimum of 160, so an empty name does not measure as 8. The
    // 8 is room beside the text, so it does not touch the edge.
    const int title =
        std::max(m_name ? 160 : 0, metrics.horizontalAdvance(m_name ? m_name->text() : m_draft.name) + 8);
    // With a text of 200 and buttons of 300, the sum is 208 + 12 + 300 = 520: a header 520 wide
    // keeps one row, and one of 519 stacks.
    const bool stacked = title + 12 + m_buttons->sizeHint().width() > m_header->width();
    // Nothing is moved while the form stays the same. Moving the buttons lays the header out
    // again, which can resize it and lead back here; this return ends that round.
    if (stacked == m_headerStacked) return;
    m_headerStacked = stacked;
    // Frees the old cell before the buttons get a new one. The widget remains a child of the
    // header, so it stays visible and keeps its connections.
    m_headerGrid->removeWidget(m_buttons);
    if (stacked) {
        m_headerGrid->addWidget(m_buttons, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_headerGrid->setColumnStretch(1, 0);
    } else {
        m_headerGrid->addWidget(m_buttons, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void RoutineEditor::syncHeader() {
    // While a person types, the draft already equals the field and the text is left alone. Setting
    // it each time would send the cursor to the end after every key.
    if (m_name && m_name->text() != m_draft.name) {
        const QSignalBlocker block(m_name);
        m_name->setText(m_draft.name);
    }
    if (auto* title = qobject_cast<kit::ClampedLabel*>(m_title)) title->setFullText(m_draft.name);
    // Running, it keeps the keyboard, busy: a second press (as of a person
    // who thinks the first was lost) does nothing.
    const bool running = m_routines.app().runningRoutines().contains(m_draft.id);
    kit::setBusy(m_run, running);
    // The words make way for the spinner during a run. The accessible name is set apart from them,
    // so a screen reader still finds "Run now" on the empty button.
    m_run->setText(running ? QString() : QStringLiteral("Run now"));
    m_run->setAccessibleName(QStringLiteral("Run now"));
    m_spinner->setVisible(running);
    // Half of the room left over on each side: a button 90 wide and a spinner 14 wide put it at
    // 38. It depends on the button's present size, which is one reason resizeEvent calls this
    // function.
    m_spinner->move((m_run->width() - m_spinner->sizeHint().width()) / 2,
                    (m_run->height() - m_spinner->sizeHint().height()) / 2);
    const std::optional<QString>& message = m_routines.app().saveMessage();
    m_saveMessage->setText(message.value_or(QString()));
    m_saveMessage->setVisible(message.has_value());
    // A header with no width yet would always count as too narrow, so the choice waits for a real
    // one. It is made here too because a longer name can need the second row without any resize.
    if (m_header && m_header->width() > 0) placeHeader();
}

void RoutineEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncHeader();
}

void RoutineEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A key saved in Settings meanwhile changes what the model card says;
    // the local server's models are followed while the card is on screen.
    askModelProblem();
    // Paired with the call in hideEvent, which passes the same `this` with false. Leaving out
    // either one would keep the watch going for a hidden page or leave a visible one without news.
    m_routines.app().watchOllama(this, true);
}

void RoutineEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_routines.app().watchOllama(this, false);
}

// ---- Question ----

QWidget* RoutineEditor::makeQuestionCard(QWidget* parent) {
    kit::Card* card = editorCard(8, parent);
    card->setObjectName(QStringLiteral("questionCard"));
    card->content()->addWidget(cardLabel(QStringLiteral("Saved question"), card));
    m_question = new GrowingTextEdit(card);
    m_question->setObjectName(QStringLiteral("routineQuestion"));
    m_question->setAccessibleName(QStringLiteral("Saved question"));
    m_question->setPlaceholderText(QStringLiteral("What do you want to know each time?"));
    m_question->setFont(kit::textFont(kit::TextStyle::Body));
    m_question->setPlainText(m_draft.question);
    // QPlainTextEdit has no textEdited, and textChanged also fires when code sets the text. That
    // is why the stored question is put in before this connection is made.
    connect(m_question, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_question->toPlainText();
        change([&](ReportRoutine& r) { r.question = text; });
    });
    card->content()->addWidget(m_question);
    card->content()->addWidget(cardLabel(QStringLiteral("Goal or context \u00B7 optional"), card));
    m_goal = new QLineEdit(card);
    m_goal->setObjectName(QStringLiteral("routineGoal"));
    m_goal->setAccessibleName(QStringLiteral("Goal or context"));
    m_goal->setPlaceholderText(QStringLiteral("For example: most nights over 7 h 30"));
    m_goal->setFont(kit::textFont(kit::TextStyle::Body));
    m_goal->setText(m_draft.goal);
    connect(m_goal, &QLineEdit::textEdited, this,
            [this](const QString& text) { change([&](ReportRoutine& r) { r.goal = text; }); });
    card->content()->addWidget(m_goal);
    return card;
}

// ---- Health and history ----

QWidget* RoutineEditor::makeHealthCard(QWidget* parent) {
    kit::Card* card = editorCard(10, parent);
    card->setObjectName(QStringLiteral("healthCard"));
    card->content()->addWidget(cardLabel(QStringLiteral("How this routine is doing"), card));
    // Made empty and filled by showRuns. It has to be added to the card's layout before that,
    // because showRuns takes the parent of the new rows from parentWidget.
    m_healthHost = new QVBoxLayout;
    m_healthHost->setSpacing(10);
    card->content()->addLayout(m_healthHost);
    return card;
}

QWidget* RoutineEditor::makeHistoryCard(QWidget* parent) {
    kit::Card* card = editorCard(0, parent);
    card->setObjectName(QStringLiteral("historyCard"));
    auto* title = kit::label(QStringLiteral("Past runs"), kit::textFont(kit::TextStyle::Headline),
                             kit::Design::primary(palette()), false, card);
    title->setContentsMargins(0, 0, 0, 6);
    card->content()->addWidget(title);
    // Filled by showRuns in the same way; with no spacing, the rows and their dividers lie close
    // together.
    m_historyHost = new QVBoxLayout;
    m_historyHost->setSpacing(0);
    card->content()->addLayout(m_historyHost);
    return card;
}

void RoutineEditor::showRuns() {
    std::vector<RoutinesModel::RunRow> runs = m_routines.runRows(m_draft.id);
    // reportBookChanged can come without a change to this routine's runs, and rebuilding then
    // would throw away rows for nothing, along with the keyboard focus in them. The count lets the
    // first call through: with no runs, both lists are empty and equal, yet the cards still have
    // to be filled.
    if (runs == m_runs && m_historyHost->count() > 0) return;
    m_runs = std::move(runs);
    const QPalette pal = palette();

    kit::clear(m_healthHost);
    QWidget* healthParent = m_healthHost->parentWidget();
    // Worked out from the same rows as the history below, so the two cards cannot disagree.
    const RoutinesModel::Health health = RoutinesModel::health(m_runs);
    const std::array<std::tuple<QString, QString, QString>, 4> rows = {{
        {QStringLiteral("Useful"), RoutinesModel::usefulText(health), QStringLiteral("healthUseful")},
        {QStringLiteral("Runs"), RoutinesModel::runsText(health), QStringLiteral("healthRuns")},
        {QStringLiteral("Quiet runs"), RoutinesModel::quietText(health), QStringLiteral("healthQuiet")},
        {QStringLiteral("Last run"), RoutinesModel::lastRunText(m_runs), QStringLiteral("healthLastRun")},
    }};
    for (const auto& [name, value, objectName] : rows) {
        auto* row = new EditorRow(name, healthParent);
        QLabel* text =
            kit::label(value, kit::textFont(kit::TextStyle::Callout), kit::Design::primary(pal), false, row);
        text->setObjectName(objectName);
        row->add(text);
        m_healthHost->addWidget(row);
    }

    kit::clear(m_historyHost);
    QWidget* historyParent = m_historyHost->parentWidget();
    // The health rows above are still made with no runs, so that card is never bare. Just the
    // history gives way to a single line, which syncWhen rewrites when the cadence changes.
    if (m_runs.empty()) {
        QLabel* empty =
            kit::label(RoutinesModel::emptyHistoryText(m_draft.cadence), kit::textFont(kit::TextStyle::Body),
                       kit::Design::secondary(pal), true, historyParent);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        m_historyHost->addWidget(empty);
        return;
    }
    for (const RoutinesModel::RunRow& run : m_runs) {
        auto* tile = new HistoryRow(ReportTime::ran(run.ranAt), run.headline,
                                    RoutinesModel::statusWord(run.status), pal, historyParent);
        tile->setObjectName(QStringLiteral("historyRow-") + run.id);
        // Joins time, headline and status into one name, so a screen reader says the whole row at
        // once.
        tile->setAccessibleName(ReportTime::ran(run.ranAt) + QStringLiteral(", ") + run.headline +
                                QStringLiteral(", ") + RoutinesModel::statusWord(run.status));
        // A silent run is listed and counted, but its row cannot be pressed to open it.
        tile->setEnabled(run.status != ReportRun::Status::silent);
        tile->finish();
        // The run is copied into the lambda, because the next showRuns replaces m_runs and a
        // reference into it would no longer be valid.
        connect(tile, &QAbstractButton::clicked, this, [this, run] { m_routines.openRun(run); });
        m_historyHost->addWidget(tile);
        m_historyHost->addWidget(kit::divider(historyParent));
    }
}

} // namespace vitrel
