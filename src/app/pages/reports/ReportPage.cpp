/*
 * Shows one stored run, looked up by its id in the app model, and keeps the page in step with the
 * model's signals. sync decides how much to do: show the empty state, pass changed marks to the
 * feedback row, or call build. build replaces everything in the scroll area and records what it
 * was made from in m_shown, m_usesRoutine, m_routine and m_builtDark. Later calls compare against
 * those fields, so they must change together with the drawn content.
 */
#include "app/pages/reports/ReportPage.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/PartArrows.h"
#include "app/kit/symbols/Symbols.h"
#include "app/model/AppModel.h"
#include "app/model/ReportPageModel.h"
#include "app/pages/reports/FeedbackRow.h"
#include "app/pages/reports/ReportBody.h"
#include "app/pages/reports/ReportControls.h"
#include "app/pages/reports/ReportReceipt.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vitrel {

namespace {

namespace M = ReportPageModel;

// The widest the column gets, margins included: with 28 on each side, 980 leaves 924 for the
// parts.
constexpr int kColumnWidth = 980;

// Made once with the page and kept in the stack beside the scroll area; the equal stretches above
// and below hold the text at mid-height.
QWidget* emptyState(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reportNotFound"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("doc.text.magnifyingglass"), box, 48), 0, Qt::AlignHCenter);
    QLabel* title = textLabel(QStringLiteral("Report not found"),
                              kit::textFont(kit::TextStyle::Title2, QFont::Bold), box);
    title->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("It may have been removed with its routine."),
                                kit::textFont(kit::TextStyle::Body), box, kit::Tone::Secondary),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// The same run apart from the person's marks, which the page shows without
// building itself again.
bool sameContent(ReportRun a, ReportRun b) {
    // Both runs are copies, so levelling the marks changes neither caller's run. Two runs that
    // differ only in `seen` come out equal; any other difference that == sees counts as content
    // and leads to a rebuild.
    a.seen = b.seen;
    a.hidden = b.hidden;
    a.feedback = b.feedback;
    return a == b;
}

} // namespace

ReportPage::ReportPage(QString runID, AppModel& model, QWidget* parent)
    : kit::VitrelWash(parent), m_runID(std::move(runID)), m_model(model), m_stack(new QStackedLayout(this)),
      m_scroll(new QScrollArea(this)), m_empty(emptyState(this)) {
    setObjectName(QStringLiteral("reportPage"));
    m_scroll->setObjectName(QStringLiteral("reportScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    kit::followKeyboardFocus(m_scroll);
    // Up and Down read on from card to card, row to row, as in a chat.
    new kit::PartArrows(this);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_empty);
    connect(&m_model, &AppModel::reportBookChanged, this, &ReportPage::sync);
    connect(&m_model, &AppModel::runningRoutinesChanged, this, &ReportPage::syncRunning);
    // The signals tell only of later changes, so the first drawing is asked for here, once the
    // stack holds both widgets that sync switches between.
    sync();
}

// Null until a run has been built. When the run leaves the book, the last drawn content stays
// behind the empty state and is still returned, so found() is what tells whether a run is showing.
ReportBody* ReportPage::body() const {
    return m_body;
}
ReportReceipt* ReportPage::receipt() const {
    return m_receipt;
}
FeedbackRow* ReportPage::feedbackRow() const {
    return m_feedback;
}
QPushButton* ReportPage::runAgainButton() const {
    return m_runAgain;
}

// With no run showing, only the flag is kept, and the next build reads it.
void ReportPage::setShowParts(bool on) {
    if (m_showParts == on) return;
    m_showParts = on;
    if (m_shown) build(*m_shown);
}

void ReportPage::sync() {
    const std::optional<ReportRun> run = m_model.run(m_runID);
    if (!run) {
        // Forgetting the run matters if it comes back: the short path below does not touch the
        // stack, so a run still held here would pass as already shown and the page would stay on
        // "Report not found".
        m_shown.reset();
        setWindowTitle(M::title(nullptr));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // A page drawn from the run's own blocks does not depend on the routine, so an edited routine
    // leaves it alone. A page made by the routine's rules is rebuilt when the routine differs from
    // the one it was built with.
    const bool sameRoutine = !m_usesRoutine || m_model.routine(run->routineID) == m_routine;
    if (m_shown && sameRoutine && sameContent(*m_shown, *run)) {
        // Only marks can differ here. They are still stored, because a later build from m_shown
        // must start from the current ones.
        m_shown = run;
        if (m_feedback) m_feedback->setRun(*run);
        return;
    }
    build(*run);
}

void ReportPage::build(const ReportRun& run) {
    // A control with the keyboard's focus is made anew with the rest: the
    // focus stays on the page meanwhile and goes to its new drawing, rather
    // than on to whatever Qt would pick outside the page.
    const kit::FocusKeeper keeper(this);
    // `run` may be the very value inside m_shown, as when setShowParts or changeEvent calls.
    // Assigning over it keeps the reference valid; resetting m_shown first would leave `run`
    // dangling.
    m_shown = run;
    setWindowTitle(M::title(&run));
    // Read before the old content goes, and put back after the new content is set; QScrollBar cuts
    // a value beyond its range to the nearest end.
    const int scrolled = m_scroll->verticalScrollBar()->value();

    const std::optional<ReportDraft> draft = run.draft();
    // A draft without blocks counts the same as no draft.
    m_usesRoutine = !draft || draft->blocks.isEmpty();
    m_routine = m_usesRoutine ? m_model.routine(run.routineID) : std::nullopt;
    const std::optional<ReportRoutine> routine = m_routine;
    // The lookup ignores the id it is asked for and hands back the routine fetched above, which is
    // empty when the run has its own blocks. It holds a local by reference, so it must not be kept
    // after this call.
    const M::Blocks blocks = M::blocks(run, draft, [&routine](const QString&) { return routine; });

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportContent"));
    content->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* columnBox = new QWidget(content);
    columnBox->setObjectName(QStringLiteral("reportColumn"));
    columnBox->setMaximumWidth(kColumnWidth);
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(16);
    column->addWidget(header(run, columnBox));
    m_builtDark = kit::Theme::isDark(palette());
    m_body = new ReportBody(run, draft, blocks.shown, m_showParts, m_builtDark, columnBox);
    column->addWidget(m_body);
    m_receipt = new ReportReceipt(run, blocks.raw, columnBox);
    column->addWidget(m_receipt);
    m_feedback = new FeedbackRow(run, m_model, columnBox);
    column->addWidget(m_feedback);
    column->addStretch(1);
    centre->addWidget(columnBox, 1, Qt::AlignTop);

    // takeWidget hands ownership back, so the old content is deleted here; on the first build it
    // returns null and the delete does nothing. The member pointers already name the new parts by
    // now, so this does not clear them.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    // QScrollArea::setWidget turns auto-fill on, so it has to be switched off again after that
    // call.
    content->setAutoFillBackground(false); // the wash shows through
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_stack->setCurrentWidget(m_scroll);
    // The new "Run again" button starts enabled, even if the routine is running at this moment.
    syncRunning();
}

// Also sets m_runAgain, which syncRunning needs, so build calls this before syncRunning.
QWidget* ReportPage::header(const ReportRun& run, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reportHeader"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    auto* home = new QPushButton(QStringLiteral("\u2039 Home"), box);
    home->setObjectName(QStringLiteral("homeLink"));
    home->setFlat(true);
    home->setCursor(Qt::PointingHandCursor);
    home->setFont(kit::textFont(kit::TextStyle::Body));
    home->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    kit::setTextColor(home, kit::Design::accent(palette()));
    connect(home, &QPushButton::clicked, this, [this] { m_model.navigate(Place::home()); });
    left->addWidget(home, 0, Qt::AlignLeft);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    QFont nameFont = kit::textFont(kit::TextStyle::Body, QFont::Bold);
    nameFont.setPixelSize(26);
    QLabel* name = textLabel(run.routineName, nameFont, box);
    name->setObjectName(QStringLiteral("routineName"));
    name->setWordWrap(true);
    titleLine->addWidget(name, 0, Qt::AlignVCenter);
    auto* pill = new Pill(M::periodPill(run), kit::textFont(kit::TextStyle::Caption, QFont::Bold),
                          kit::Design::accent(palette()),
                          kit::Design::withOpacity(kit::HomeColor::ok(), 0.35), 6, QMargins(8, 3, 8, 3), box);
    pill->setObjectName(QStringLiteral("periodPill"));
    titleLine->addWidget(pill, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    left->addLayout(titleLine);

    QLabel* runLine =
        textLabel(M::runLine(run), kit::textFont(kit::TextStyle::Callout), box, kit::Tone::Secondary);
    runLine->setObjectName(QStringLiteral("runLine"));
    runLine->setWordWrap(true);
    left->addWidget(runLine);
    line->addLayout(left, 1);

    auto* edit = new QPushButton(QStringLiteral("Edit routine"), box);
    edit->setObjectName(QStringLiteral("editRoutine"));
    // The click handlers keep a copy of the id, since `run` need not outlive the build that passed
    // it.
    const QString routineID = run.routineID;
    connect(edit, &QPushButton::clicked, this, [this, routineID] {
        m_model.setSelectedRoutineID(routineID);
        m_model.navigate(Place::routines());
    });
    line->addWidget(edit, 0, Qt::AlignBottom);

    m_runAgain =
        new QPushButton(kit::symbolIcon(QStringLiteral("arrow.clockwise")), QStringLiteral("Run again"), box);
    m_runAgain->setObjectName(QStringLiteral("runAgain"));
    AppModel* model = &m_model;
    connect(m_runAgain, &QPushButton::clicked, this, [model, routineID] {
        // The run goes on when this page goes; the model shows its report.
        QCoro::connect(model->runRoutineNow(routineID), model, [] {});
    });
    line->addWidget(m_runAgain, 0, Qt::AlignBottom);
    return box;
}

// Goes by the routine, not the run: while any run of this routine is under way, the button is off
// on the pages of its older reports too.
void ReportPage::syncRunning() {
    if (m_runAgain && m_shown)
        m_runAgain->setEnabled(!m_model.runningRoutines().contains(m_shown->routineID));
}

void ReportPage::showEvent(QShowEvent* event) {
    kit::VitrelWash::showEvent(event);
    // If the new mark comes back through reportBookChanged, sync takes its short path and the page
    // is not rebuilt.
    if (m_shown) m_model.markReportSeen(m_runID);
}

void ReportPage::changeEvent(QEvent* event) {
    kit::VitrelWash::changeEvent(event);
    // A switch between light and dark picks the other palette of the mood.
    if (event->type() == QEvent::PaletteChange && m_shown && kit::Theme::isDark(palette()) != m_builtDark)
        build(*m_shown);
}

// Null for any other kind of place, so the caller has to check the result.
QWidget* makeReportPage(const Place& place, AppModel& model, QWidget* parent) {
    if (place.kind() != Place::Kind::report) return nullptr;
    return new ReportPage(place.reportID(), model, parent);
}

} // namespace vitrel
