/*
 * Draws the detail page of one Lab test and redraws it whenever its data changes. The constructor
 * lays out fixed slots plus a plan card and a notes card; refresh() then empties them and has the
 * build methods fill them from one test and one result. Clicks mostly go to m_model or m_page, and
 * the model's and app's change signals lead back to refresh(), so the sections hold no state of
 * their own. What must outlive a redraw sits in the model, in the name field or in the members for
 * the open dialogs. Focus and scroll place are taken before the clearing and put back after the
 * new controls are shown.
 */
#include "app/pages/lab/LabDetail.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/ScrollPlace.h"
#include "app/kit/keys/TabOrder.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/Panel.h"
#include "app/model/AppModel.h"
#include "app/model/LabDetailModel.h"
#include "app/model/LabDetailText.h"
#include "app/model/LabPageModel.h"
#include "app/pages/lab/LabBadge.h"
#include "app/pages/lab/LabCharts.h"
#include "app/pages/lab/LabDetailWidgets.h"
#include "app/pages/lab/LabSheets.h"
#include "app/pages/lab/LabWidgets.h"
#include "lab/LabFreeze.h"
#include "lab/LabReceipt.h"
#include "lab/LabSteward.h"
#include "lab/LabTiming.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel {

using namespace lab;
namespace Text = LabDetailText;

namespace {

// Adds an empty host widget to the column and returns the layout inside it. A redraw empties that
// layout while the host keeps its place in the column, so sections stay in order however often
// they are remade. Builders get the host back through parentWidget() to use it as the parent of
// what they make.
QVBoxLayout* slot(QVBoxLayout* column, QWidget* parent, const QString& name, int spacing = 16) {
    auto* host = new QWidget(parent);
    host->setObjectName(name);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    column->addWidget(host);
    return l;
}

// A label and a value on one baseline: the counted days card's lines. The
// value takes the rest of the row, right-aligned, so it wraps only when the
// row has no room for it (a wrapping label's own width is a narrow guess).
QHBoxLayout* countRow(const QString& name, const QString& value, const QPalette& pal, QWidget* parent,
                      const QString& objectName) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(label(name, styled(kit::TextStyle::Callout), kit::Design::secondary(pal), false, parent),
                   0, Qt::AlignTop);
    auto* v = label(value, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, parent);
    v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    v->setObjectName(objectName);
    row->addWidget(v, 1, Qt::AlignTop);
    return row;
}

} // namespace

// Makes once what survives every redraw: the slots, the two cards, the name field and the
// connections. The order of the slot calls is the order on the page. The model is a child of this
// page and goes with it. The closing refresh() needs all seven layouts and the name field in
// place, so it has to stay last.
LabDetail::LabDetail(LabPageModel& page, const LabExperiment& test, QWidget* parent)
    : QWidget(parent), m_page(page), m_app(page.app()), m_model(new LabDetailModel(page.app(), test.id, this)) {
    setObjectName(QStringLiteral("labDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_header = slot(column, this, QStringLiteral("headerSlot"), 6);
    m_draft = slot(column, this, QStringLiteral("draftSlot"));
    m_result = slot(column, this, QStringLiteral("resultSlot"));
    m_days = slot(column, this, QStringLiteral("daysSlot"));

    // The plan and the notes side by side; the name field lives as long as the page.
    auto* planRow = new QHBoxLayout;
    planRow->setSpacing(16);
    auto* plan = new kit::Card(18, this);
    plan->setObjectName(QStringLiteral("planCard"));
    plan->content()->setSpacing(0);
    // The plan's rows get a host of their own because refresh() clears m_planRows completely. The
    // name row is added to the card beside that host, not inside it, and so keeps its text, cursor
    // and focus through a redraw.
    auto* rowsHost = new QWidget(plan);
    m_planRows = new QVBoxLayout(rowsHost);
    m_planRows->setContentsMargins(0, 0, 0, 0);
    m_planRows->setSpacing(0);
    plan->content()->addWidget(rowsHost);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 8, 0, 8);
    // Kept as a member because no builder remakes it: changeEvent() has to give it its new colour
    // by hand.
    m_nameLabel = label(QStringLiteral("Name"), styled(kit::TextStyle::Callout),
                        kit::Design::secondary(palette()), false, plan);
    // The same 110 as the labels made in buildPlan(), so that the name field starts at the same
    // edge as the values above it.
    m_nameLabel->setFixedWidth(110);
    nameRow->addWidget(m_nameLabel, 0, Qt::AlignVCenter);
    m_name = new QLineEdit(test.name, plan);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setFont(styled(kit::TextStyle::Callout));
    // Only the person's typing saves: a refresh setting the text does not.
    connect(m_name, &QLineEdit::textEdited, m_model, &LabDetailModel::rename);
    nameRow->addWidget(m_name, 1, Qt::AlignVCenter);
    plan->content()->addLayout(nameRow);
    planRow->addWidget(plan, 1, Qt::AlignTop);
    auto* notes = new kit::Card(18, this);
    notes->setObjectName(QStringLiteral("notesCard"));
    // Both cards have stretch 1 and share the width evenly until the notes reach 320. Past that
    // the plan card takes what is left: of 1000 for the two cards, the notes get 320 and the plan
    // 680.
    notes->setMaximumWidth(320);
    notes->content()->setSpacing(10);
    auto* notesHost = new QWidget(notes);
    m_notes = new QVBoxLayout(notesHost);
    m_notes->setContentsMargins(0, 0, 0, 0);
    m_notes->setSpacing(10);
    notes->content()->addWidget(notesHost);
    planRow->addWidget(notes, 1, Qt::AlignTop);
    column->addLayout(planRow);

    m_actions = slot(column, this, QStringLiteral("actionsSlot"), 10);

    // Three sources lead to the same full redraw: the list of tests, the inputs of the boards, and
    // the model's own state such as a picked day or a reply. One action may set off more than one
    // of them; each then draws anew, except a signal that arrives while a drawing is under way.
    connect(&m_app, &AppModel::labExperimentsChanged, this, &LabDetail::refresh);
    connect(&m_app, &AppModel::boardInputsChanged, this, &LabDetail::refresh);
    connect(m_model, &LabDetailModel::changed, this, &LabDetail::refresh);
    // The test is forgotten: an open sheet (a note being written, the
    // receipt) and the delete question close, keeping nothing.
    connect(&m_app, &AppModel::everythingForgotten, this, [this] {
        // Both members are tested before use because both dialogs delete themselves on closing and
        // nothing in this file sets the members back to null. They have to be of a kind that turns
        // null when its object goes.
        if (m_sheet) m_sheet->reject();
        if (m_confirm) m_confirm->reject();
    });
    refresh();
}

LabDetail::~LabDetail() = default;

// Turns a palette change into one late redraw. The base class sees every event first, and events
// other than a palette change end there.
void LabDetail::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Colours are taken when the sections are made, from the widgets they go
    // into, which hear of a new palette only after this page: drawn once every
    // one of them has it.
    if (event->type() != QEvent::PaletteChange || m_lookQueued) return;
    // Several palette events can arrive before the timer fires; the flag lets the first one queue
    // a redraw and the rest fall through.
    m_lookQueued = true;
    // A zero timer runs once control is back in the event loop, after the palette has been handed
    // down to the children. With this page as its context the call is dropped if the page is
    // deleted first.
    QTimer::singleShot(0, this, [this] {
        // Lowered before the redraw, so a palette change that comes during or after it can queue
        // the next one.
        m_lookQueued = false;
        // The one text made once with the page.
        setInk(m_nameLabel, kit::Design::secondary(palette()));
        refresh();
    });
}

// Redraws the whole page from the model. The steps depend on their order: note focus and scroll,
// park the focus, clear, build, hide empty slots, set the tab order, show the new widgets, then
// give focus and scroll back. Moving the clearing up would lose the control that both places are
// measured from.
void LabDetail::refresh() {
    // A call made from inside a drawing is dropped, not kept for later. Without this the inner
    // call would clear layouts that the outer one is still filling.
    if (m_building) return;
    const std::optional<LabExperiment> test = m_model->test();
    if (!test) return; // the Lab page shows its "gone" view instead
    // Raised only after the check for a missing test, so that early return cannot leave it up and
    // block every later redraw. Any new return further down would have to lower it.
    m_building = true;
    // Counts the drawings that got past both checks above; dropped calls and a missing test do not
    // add to it.
    ++m_builds;
    // The keyboard stays where it was: the same control in the new drawing.
    // The focus waits on the page while the sections are made anew; a hidden
    // control with the focus would hand it on to the next one ("‹ Lab" to the
    // name field, all of its text selected for the next key to replace).
    QWidget* focused = QApplication::focusWidget();
    // While another window is in front (a list that just closed, a sheet),
    // the control the keyboard comes back to when this one is active again.
    if ((!focused || focused->window() != window()) && window()) focused = window()->focusWidget();
    // True only for a control that the clearing may delete: inside this page, but neither the page
    // itself nor the name field. The name field outlives the redraw and simply keeps its focus.
    const bool held = focused && focused != this && focused != m_name && isAncestorOf(focused);
    const kit::FocusPlace place(held ? focused : nullptr);
    // And the page where it was scrolled, the keyboard's control where it stood.
    const kit::ScrollPlace scrolled(this, held ? focused : nullptr);
    // Comes after both places were taken from the focused control, and before that control is
    // deleted.
    if (held) setFocus(Qt::OtherFocusReason);
    // One result for every section.
    const LabResult result = m_model->result(*test);
    // All seven layouts are emptied, also those whose section will not be shown this time. That is
    // how the draft card disappears once the test has been started.
    for (QVBoxLayout* l : {m_header, m_draft, m_result, m_days, m_planRows, m_notes, m_actions})
        clear(l);
    // Decides from the test and its result which of the three optional blocks appear. Header,
    // plan, notes and actions are built in every case.
    const Text::Sections shown = Text::sections(*test, result);
    buildHeader(*test, result);
    if (shown.draftCard) buildDraft();
    if (shown.resultBlock) buildResult(*test, result);
    if (shown.daysBlock) buildDays(*test, result);
    buildPlan(*test);
    buildNotes(*test);
    buildActions(*test, result);
    // An empty host that stays visible would still get the column's spacing of 16 on both sides
    // and leave a gap. Hidden widgets are skipped by the layout. Only these three slots can end up
    // empty.
    for (QVBoxLayout* l : {m_draft, m_result, m_days})
        l->parentWidget()->setVisible(l->count() > 0);
    // The field is left alone while it has the focus, since setText() would move the cursor under
    // the person's typing. A name changed elsewhere in that time is taken over by the first redraw
    // after the focus has left. Equal text is skipped as well.
    if (m_name->text() != test->name && !m_name->hasFocus()) m_name->setText(test->name);
    // The sections are made anew after the name field, made once with the page.
    kit::tabInLayoutOrder(this);
    // On show and laid out now, to take the focus and keep the page's length.
    for (QVBoxLayout* l : {m_header, m_draft, m_result, m_days, m_planRows, m_notes, m_actions})
        showAdded(l);
    // Stays null when no control of this page was held; the scroll place is then restored without
    // one.
    QWidget* again = nullptr;
    if (held) {
        // A control gone with what it did ("End early", "Pause") leaves the
        // keyboard on the first control of its row or section, not on the
        // page, which takes none and which a reader cannot name.
        again = place.find(this);
        kit::passFocus(again, place.shows());
    }
    scrolled.restore(again);
    // Lowered last, because passing the focus and restoring the scroll place are still part of the
    // drawing.
    m_building = false;
}

// ---- Header and draft card ----

void LabDetail::buildHeader(const LabExperiment& test, const LabResult& result) {
    // Three rows: the way back, the name with its badge, and a line on progress and on how fresh
    // the data is.
    QWidget* host = m_header->parentWidget();
    const QPalette pal = palette();
    auto* back = linkButton(QStringLiteral("\u2039 Lab"), host);
    back->setObjectName(QStringLiteral("detailBack"));
    connect(back, &QPushButton::clicked, &m_page, [this] { m_page.setScreen(LabScreen::home()); });
    m_header->addWidget(back, 0, Qt::AlignLeft);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // A long name (a copy's "… without …") ends in "…" before the badge.
    auto* name = named(elidedLabel(test.name, titleFont(), kit::Design::primary(pal), host),
                       QStringLiteral("detailName"));
    // With Maximum the name gets at most the width of its text, so the badge follows directly
    // after a short name. It may still shrink, which is when the text is elided.
    name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    titleRow->addWidget(name, 0, Qt::AlignVCenter);
    titleRow->addWidget(new LabBadge(test, result, host), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    m_header->addLayout(titleRow);
    auto* info = new QHBoxLayout;
    info->setSpacing(12);
    // Read once, so that the day line and the age of the data are told from the same moment even
    // around midnight.
    const QDateTime now = m_app.clock()();
    const QStringList progress = Text::progress(test, result, LabEngine::dayKey(now));
    // Object names matched to the progress lines by position. Text::progress may give fewer than
    // two lines but not more: a third would index past the end of this list.
    const QStringList names{QStringLiteral("dayLine"), QStringLiteral("countedLine")};
    for (qsizetype i = 0; i < progress.size(); ++i)
        info->addWidget(
            named(label(progress[i], styled(kit::TextStyle::Callout), kit::Design::primary(pal), false, host),
                  names[i]));
    // Without an update date the line is left out altogether, not shown empty.
    if (const std::optional<QDateTime> updated = m_app.listener().corpus().updatedDate())
        info->addWidget(named(label(Text::dataUpTo(*updated, now), styled(kit::TextStyle::Callout),
                                    kit::Design::secondary(pal), false, host),
                              QStringLiteral("dataUpTo")));
    info->addStretch(1);
    m_header->addLayout(info);
}

void LabDetail::buildDraft() {
    // Reached only when the sections ask for the draft card. The button does no drawing itself: it
    // sets the status through the model, and the card goes when a later redraw finds that it is no
    // longer wanted.
    QWidget* host = m_draft->parentWidget();
    const QPalette pal = palette();
    auto* card = new kit::Card(16, host);
    card->setObjectName(QStringLiteral("draftCard"));
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(label(QStringLiteral("This test is a draft."),
                           styled(kit::TextStyle::Callout, QFont::DemiBold), kit::Design::primary(pal), true,
                           card));
    texts->addWidget(label(QStringLiteral("Start it to lock the plan and begin counting days."),
                           styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
    row->addLayout(texts, 1);
    auto* startButton = prominentButton(QStringLiteral("Start"), card);
    startButton->setObjectName(QStringLiteral("draftStart"));
    connect(startButton, &QPushButton::clicked, m_model,
            [this] { m_model->setStatus(LabExperiment::Status::running); });
    row->addWidget(startButton, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    m_draft->addWidget(card);
}

// ---- The result block ----

void LabDetail::buildResult(const LabExperiment& test, const LabResult& result) {
    // Fills the slot from top to bottom in this order: answer, charts, counts, other tries,
    // timing, data used. Charts, other tries and timing may each add nothing; the remaining three
    // are there in every result block.
    buildAnswer(test, result, m_result);
    if (QWidget* charts = LabCharts::chartsRow(test, result, m_result->parentWidget())) m_result->addWidget(charts);
    buildCounts(test, result, m_result);
    // The panel needs a group of tries of the same question. When the app finds none for this
    // test, the page goes straight on to the timing.
    if (const std::optional<LabRepeat::Group> group = m_app.labRepeat(test)) buildRepeat(test, *group, m_result);
    buildTiming(test, result, m_result);
    auto* dataCard = new kit::Card(16, m_result->parentWidget());
    dataCard->setObjectName(QStringLiteral("dataUsedCard"));
    // Made before the disclosure, which is handed this label as the content to open and close.
    auto* used = label(result.dataUsed, styled(kit::TextStyle::Callout), kit::Design::secondary(palette()),
                       true, dataCard);
    used->setObjectName(QStringLiteral("dataUsed"));
    auto* disclosure = new Disclosure(QStringLiteral("Data used"), used, dataCard);
    disclosure->setObjectName(QStringLiteral("dataUsedGroup"));
    disclosure->toggle()->setObjectName(QStringLiteral("dataUsedToggle"));
    dataCard->content()->addWidget(disclosure);
    m_result->addWidget(dataCard);
}

// Builds the card with the answer. The wide left column runs from the headline to the model's
// readings and takes the spare width; the right column holds the verdict pill and the counts. Each
// optional text adds its own widget or nothing, so the order of the code is the order on the card.
void LabDetail::buildAnswer(const LabExperiment& test, const LabResult& result, QVBoxLayout* into) {
    const QPalette pal = palette();
    auto* card = new kit::Card(22, into->parentWidget());
    card->setObjectName(QStringLiteral("answerCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    // A test with a parent is shown against it: the parent's headline first, then this test's own,
    // each under a caption saying whether the days are in. The parent's result is worked out here,
    // since refresh() only has the one of this test.
    if (const std::optional<LabExperiment> parent = m_model->parent()) {
        const LabResult parentResult = m_model->result(*parent);
        left->addWidget(label(QStringLiteral("With those days in"), styled(kit::TextStyle::Caption),
                              kit::Design::secondary(pal), true, card));
        left->addWidget(named(label(parentResult.headline, styled(kit::TextStyle::Callout),
                                    kit::Design::primary(pal), true, card),
                              QStringLiteral("parentHeadline")));
        left->addWidget(label(QStringLiteral("With those days left out"), styled(kit::TextStyle::Caption),
                              kit::Design::secondary(pal), true, card));
    }
    left->addWidget(named(label(result.headline, styled(kit::TextStyle::Title3, QFont::DemiBold),
                                kit::Design::primary(pal), true, card),
                          QStringLiteral("headline")));
    left->addWidget(
        named(label(result.detail, styled(kit::TextStyle::Callout), kit::Design::secondary(pal), true, card),
              QStringLiteral("detail")));
    // A kept receipt decides the source line when there is one. The sources known to the boards
    // now are consulted only without such a record, so a kept answer goes on naming the source
    // stored with it.
    std::optional<LabSource> source;
    if (const std::optional<LabReceiptRecord> kept = LabFreeze::current(test))
        source = kept->source;
    else
        source = LabSource::make(test.metric, result, m_app.boards().labNightSources());
    if (source) {
        // The line is given the days on both sides together: 12 days without and 9 with make 21.
        // An empty line drops the icon as well.
        const QString line = source->line(test.metric, result.primary.nWithout + result.primary.nWith);
        if (!line.isEmpty()) {
            // The warning changes icon and ink together, so it does not rest on colour alone.
            const bool warn = Text::deviceWarning(*source);
            const QColor ink = warn ? orange() : kit::Design::secondary(pal);
            auto* sourceRow = new QHBoxLayout;
            sourceRow->setSpacing(5);
            auto* icon = symbol(warn ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("applewatch"), 12,
                                ink, card);
            icon->setObjectName(QStringLiteral("sourceIcon"));
            sourceRow->addWidget(icon, 0, Qt::AlignTop);
            sourceRow->addWidget(named(label(line, styled(kit::TextStyle::Caption), ink, true, card),
                                       QStringLiteral("sourceLine")),
                                 1);
            left->addLayout(sourceRow);
        }
    }
    // The model's readings: this visit's checked reply, else the one kept for
    // exactly this receipt.
    const QString receipt = m_app.labReceiptText(test, result, false);
    const std::optional<LabReply> keptExplain = m_app.savedLabReply(test, LabReply::Kind::explain, receipt);
    // The reply of this visit wins over the kept one, and with neither the whole box is left out.
    const LabDetailModel::Reading& explanation = m_model->explanation();
    const std::optional<QString> explainText =
        explanation.reply ? explanation.reply : keptExplain ? std::optional(keptExplain->reply) : std::nullopt;
    if (explainText) {
        auto* box = new kit::Panel(kit::Design::withOpacity(systemBlue(), 0.06), 8, card);
        box->setObjectName(QStringLiteral("explanationBox"));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(10, 10, 10, 10);
        inner->setSpacing(4);
        auto* cited =
            citedLabel(*explainText, styled(kit::TextStyle::Callout), kit::Design::primary(pal), box);
        cited->setObjectName(QStringLiteral("explanation"));
        inner->addWidget(cited);
        // This line needs the kept record, which carries the model's name and whether it ran in
        // the cloud. A reply with no kept record is shown without the line.
        if (keptExplain)
            inner->addWidget(
                named(label(QStringLiteral("Every number checked against the receipt \u00B7 ") +
                                keptExplain->model +
                                (keptExplain->cloud ? QString() : QStringLiteral(", on this computer")),
                            styled(kit::TextStyle::Caption2), kit::Design::secondary(pal), true, box),
                      QStringLiteral("explanationChecked")));
        left->addWidget(box);
    }
    // Independent of the box above: after a failed try a kept explanation can still be on show,
    // with the refusal below it.
    if (explanation.failed)
        left->addWidget(named(label(LabReceipt::refusal, styled(kit::TextStyle::Callout),
                                    kit::Design::secondary(pal), true, card),
                              QStringLiteral("explainRefusal")));
    // Handled like the explanation except while waiting: then only the waiting line is shown, and
    // neither an earlier reply nor a kept one.
    const LabDetailModel::Reading& comparison = m_model->comparison();
    if (comparison.waiting) {
        left->addWidget(named(label(QStringLiteral("Reading both results\u2026"),
                                    styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card),
                              QStringLiteral("comparing")));
    } else {
        std::optional<QString> compareText = comparison.reply;
        // The receipt over both results is asked for only when this visit has no reply. Each step
        // can come up empty, and then no comparison is shown: no receipt, or no reply kept for
        // exactly that receipt.
        if (!compareText)
            if (const std::optional<QString> both = m_model->comparisonReceipt(result))
                if (const std::optional<LabReply> kept = m_app.savedLabReply(test, LabReply::Kind::compare, *both))
                    compareText = kept->reply;
        if (compareText) {
            auto* cited =
                citedLabel(*compareText, styled(kit::TextStyle::Callout), kit::Design::primary(pal), card);
            cited->setObjectName(QStringLiteral("comparison"));
            left->addWidget(cited);
        }
    }
    if (comparison.failed)
        left->addWidget(named(label(LabReceipt::refusal, styled(kit::TextStyle::Callout),
                                    kit::Design::secondary(pal), true, card),
                              QStringLiteral("compareRefusal")));
    // Text::endedEarly decides from the test and the result whether there is anything to say; no
    // value means no line.
    if (const std::optional<QString> early = Text::endedEarly(test, result))
        left->addWidget(
            named(label(*early, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card),
                  QStringLiteral("endedEarly")));
    row->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* pill = new Tag(result.primary.strength(), styled(kit::TextStyle::Callout, QFont::Bold),
                         verdictColor(Text::tone(result.primary.verdict), pal), 0.15, 12, 6, 8, card);
    pill->setObjectName(QStringLiteral("verdictPill"));
    right->addWidget(pill, 0, Qt::AlignRight);
    right->addWidget(named(label(Text::countsLine(result.primary), styled(kit::TextStyle::Caption),
                                 kit::Design::secondary(pal), false, card),
                           QStringLiteral("daysWithNumber")),
                     0, Qt::AlignRight);
    // Takes the spare height, so pill and counts stay at the top beside a tall left column.
    right->addStretch(1);
    row->addLayout(right);
    card->content()->addLayout(row);
    into->addWidget(card);
}

void LabDetail::buildCounts(const LabExperiment&, const LabResult& result, QVBoxLayout* into) {
    // Two cards of equal width: how many days counted on each side, and what else was watched or
    // changed in the same days.
    QWidget* host = into->parentWidget();
    const QPalette pal = palette();
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* counted = new kit::Card(16, host);
    counted->setObjectName(QStringLiteral("countedCard"));
    counted->content()->setSpacing(8);
    counted->content()->addWidget(label(QStringLiteral("Days counted"),
                                        styled(kit::TextStyle::Subheadline, QFont::DemiBold),
                                        kit::Design::primary(pal), false, counted));
    // Counted days against planned ones: 9 counted of 14 planned reads "9 of 14". The row below
    // does the same for the other side.
    counted->content()->addLayout(countRow(QStringLiteral("Without"),
                                           QStringLiteral("%1 of %2").arg(result.countedWithout).arg(result.plannedWithout),
                                           pal, counted, QStringLiteral("countedWithout")));
    counted->content()->addLayout(countRow(QStringLiteral("With"),
                                           QStringLiteral("%1 of %2").arg(result.countedWith).arg(result.plannedWith),
                                           pal, counted, QStringLiteral("countedWith")));
    counted->content()->addLayout(countRow(QStringLiteral("Left out"), Text::leftOutText(result), pal, counted,
                                           QStringLiteral("leftOut")));
    counted->content()->addStretch(1);
    row->addWidget(counted, 1);

    auto* also = new kit::Card(16, host);
    also->setObjectName(QStringLiteral("alsoCard"));
    also->content()->setSpacing(8);
    also->content()->addWidget(label(QStringLiteral("Also watched \u00B7 also changed"),
                                     styled(kit::TextStyle::Subheadline, QFont::DemiBold),
                                     kit::Design::primary(pal), false, also));
    // Inside the row label(m.metric) gives the metric's name as text; it is another overload than
    // the one that makes label widgets. The metric's id ends the object name, which keeps the rows
    // apart.
    for (const LabMetricResult& m : result.also)
        also->content()->addLayout(
            countRow(label(m.metric), Text::alsoLine(m), pal, also, QStringLiteral("also_") + m.id()));
    // Each rival gets its counts and below them one of two things: the reason why its days cannot
    // be left out, or the link that leaves them out.
    for (const LabRival& rival : result.rivals) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        block->addLayout(countRow(rival.change.label, Text::rivalCounts(rival), pal, also, QStringLiteral("rivalCounts")));
        if (const std::optional<QString> gate = Text::rivalGate(rival)) {
            // The whole width, its lines set right: a wrapping label given an
            // alignment in the layout gets the height of its preferred width,
            // and its second line was cut.
            auto* refusal =
                named(label(*gate, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, also),
                      QStringLiteral("rivalGate"));
            refusal->setAlignment(Qt::AlignRight | Qt::AlignTop);
            block->addWidget(refusal);
        } else {
            auto* leave = linkButton(QStringLiteral("Leave these days out"), also);
            leave->setObjectName(QStringLiteral("rivalLeaveOut"));
            // The link reads the same under each rival, so a screen reader is given the name of
            // the change to tell them apart.
            leave->setAccessibleName(rival.change.label);
            // Rival and result are captured by copy. Both belong to the drawing that made the
            // link, and its result is a local of refresh() that is gone by the time of a click.
            connect(leave, &QPushButton::clicked, m_model, [this, rival, result] {
                // Leaving a rival's days out gives the id of the test to open next. No id means
                // there is nothing to open, and the page stays as it is.
                if (const std::optional<QString> id = m_model->leaveOut(rival, result))
                    m_page.setScreen(LabScreen::detail(*id));
            });
            block->addWidget(leave, 0, Qt::AlignRight);
        }
        also->content()->addLayout(block);
    }
    if (result.also.empty() && result.rivals.empty())
        also->content()->addWidget(
            named(label(QStringLiteral("Nothing else to show."), styled(kit::TextStyle::Caption),
                        kit::Design::secondary(pal), true, also),
                  QStringLiteral("nothingElse")));
    // Keeps the rows at the top when the card next to this one is taller.
    also->content()->addStretch(1);
    row->addWidget(also, 1);
    into->addLayout(row);
}

void LabDetail::buildTiming(const LabExperiment& test, const LabResult& result, QVBoxLayout* into) {
    // Adds nothing, a single note or the full card, as Text::timingForm decides. The first two
    // return from the switch; only the card goes on below it.
    QWidget* host = into->parentWidget();
    const QPalette pal = palette();
    switch (Text::timingForm(test, result)) {
    case Text::TimingForm::nothing:
        return;
    case Text::TimingForm::note:
        into->addWidget(named(
            label(Text::timingNote, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, host),
            QStringLiteral("timingNote")));
        return;
    case Text::TimingForm::card:
        break;
    }
    // Dereferenced without a check of its own: timingForm may answer with the card only when
    // result.timing holds a value. Keep that true when changing either side.
    const std::vector<LabWindow>& windows = *result.timing;
    // One scale worked out over all windows and given to every track, so that the same value falls
    // on the same spot in each row and the rows can be compared by eye.
    const auto [low, high] = Text::timingScale(windows);
    auto* card = new kit::Card(16, host);
    card->setObjectName(QStringLiteral("timingCard"));
    card->content()->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Timing"), styled(kit::TextStyle::Headline),
                          kit::Design::primary(pal), false, card),
                    0, Qt::AlignBaseline);
    head->addStretch(1);
    head->addWidget(
        label(LabTiming::line, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), false, card), 0,
        Qt::AlignBaseline);
    card->content()->addLayout(head);
    for (const LabWindow& w : windows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* textHost = new QWidget(card);
        // The text is fixed at 280 here and the value at 220 below, so the track between them has
        // the same start and length in every row. Otherwise the shared scale would not line up.
        textHost->setFixedWidth(280);
        auto* text = new QVBoxLayout(textHost);
        text->setContentsMargins(0, 0, 0, 0);
        text->setSpacing(2);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        nameRow->addWidget(
            named(label(Text::windowName(w),
                        styled(kit::TextStyle::Callout, w.index == 1 ? QFont::DemiBold : QFont::Normal),
                        kit::Design::primary(pal), false, textHost),
                  QStringLiteral("windowName")));
        // The window with index 1 is the one the test itself uses; it is set in a heavier font
        // above and gets the tag here.
        if (w.index == 1)
            nameRow->addWidget(
                named(label(QStringLiteral("your test"), styled(kit::TextStyle::Caption2, QFont::Bold),
                            kit::Design::accent(pal), false, textHost),
                      QStringLiteral("yourTest")));
        nameRow->addStretch(1);
        text->addLayout(nameRow);
        text->addWidget(named(label(Text::timingMeta(w), styled(kit::TextStyle::Caption),
                                    kit::Design::secondary(pal), true, textHost),
                              QStringLiteral("windowMeta")));
        row->addWidget(textHost, 0, Qt::AlignVCenter);
        // The track is given the middle values of both sides along with the common ends of the
        // scale.
        auto* track = new ScaleTrack(w.result.medianWithout, w.result.medianWith, low, high, card);
        track->setObjectName(QStringLiteral("windowTrack"));
        row->addWidget(track, 1, Qt::AlignVCenter);
        auto* value = named(label(Text::windowValue(w, test.metric), styled(kit::TextStyle::Callout),
                                  kit::Design::primary(pal), true, card),
                            QStringLiteral("windowValue"));
        value->setFixedWidth(220);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value, 0, Qt::AlignVCenter);
        card->content()->addLayout(row);
    }
    card->content()->addWidget(named(label(Text::expectedLine(test), styled(kit::TextStyle::Caption),
                                           kit::Design::secondary(pal), true, card),
                                     QStringLiteral("expectedLine")));
    card->content()->addWidget(
        label(Text::timingFooter, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
    into->addWidget(card);
}

// ---- The days block ----

void LabDetail::buildDays(const LabExperiment& test, const LabResult& result) {
    // Draws the strip of days with its legend, then the box for the picked day, and hands over to
    // buildSteward() for the lines below the card.
    QWidget* host = m_days->parentWidget();
    const QPalette pal = palette();
    auto* card = new kit::Card(18, host);
    card->setObjectName(QStringLiteral("dayStripCard"));
    card->content()->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(named(label(Text::stripTitle(test), styled(kit::TextStyle::Headline),
                                kit::Design::primary(pal), false, card),
                          QStringLiteral("stripTitle")),
                    0, Qt::AlignVCenter);
    head->addStretch(1);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(12);
    const struct {
        QColor swatch;
        const char* text;
    } chips[] = {{kit::Design::withOpacity(kit::Design::secondary(pal), 0.35), "Without"},
                 {kit::Design::accent(pal), "With"},
                 {notCounted(), "Not counted"}};
    // The legend comes from the table above, in its order. To add a kind of day, add an entry
    // there.
    for (const auto& chip : chips) {
        auto* c = new QHBoxLayout;
        c->setSpacing(5);
        auto* swatch = new kit::Panel(chip.swatch, 3, card);
        swatch->setFixedSize(10, 10);
        c->addWidget(swatch, 0, Qt::AlignVCenter);
        c->addWidget(label(QLatin1String(chip.text), styled(kit::TextStyle::Caption),
                           kit::Design::secondary(pal), false, card),
                     0, Qt::AlignVCenter);
        legend->addLayout(c);
    }
    head->addLayout(legend);
    card->content()->addLayout(head);
    // The picked day lives in the model, not in the grid, because each redraw makes a new grid. A
    // pick goes to select(), and the next drawing passes it back in here and to the day box.
    auto* grid = new DayGrid(result.days, m_model->selected(), card);
    grid->setObjectName(QStringLiteral("dayGrid"));
    connect(grid, &DayGrid::picked, m_model, &LabDetailModel::select);
    card->content()->addWidget(grid);
    // No box without something to say about the selection, which may also be empty.
    if (const std::optional<Text::DayBox> box = Text::dayBox(test, result, m_model->selected())) {
        auto* panel = new kit::Panel(kit::Design::withOpacity(kit::Design::secondary(pal), 0.07), 10, card);
        panel->setObjectName(QStringLiteral("dayBox"));
        auto* col = new QVBoxLayout(panel);
        col->setContentsMargins(12, 12, 12, 12);
        col->setSpacing(8);
        // The day is set off from the sentence that follows it after a dash, within one label, so
        // that both wrap as one text.
        auto* first =
            richLabel({{box->day, true}, {QStringLiteral(" \u2014 ") + box->sentence, false}},
                      styled(kit::TextStyle::Callout), kit::Design::primary(pal), std::nullopt, panel);
        first->setObjectName(QStringLiteral("dayBoxLine"));
        col->addWidget(first);
        if (box->note)
            col->addWidget(named(
                label(*box->note, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, panel),
                QStringLiteral("dayBoxNote")));
        if (box->offerLeaveOut) {
            auto* leave = linkButton(QStringLiteral("Leave this day out"), panel);
            leave->setObjectName(QStringLiteral("leaveDayOut"));
            // The box may offer this only for a picked day, since the selection is dereferenced
            // here. The day is copied, so the link acts on the day its box describes even if the
            // selection has moved on before the click.
            const QString day = *m_model->selected();
            connect(leave, &QPushButton::clicked, m_model, [this, day] { m_model->leaveDate(day); });
            col->addWidget(leave, 0, Qt::AlignLeft);
        }
        card->content()->addWidget(panel);
    }
    m_days->addWidget(card);
    buildSteward(test, result);
}

void LabDetail::buildSteward(const LabExperiment& test, const LabResult& result) {
    using Status = LabExperiment::Status;
    // Only a test under way has lines on its days so far. Drafts and ended tests get nothing here,
    // not even the button.
    if (test.status != Status::running && test.status != Status::paused) return;
    QWidget* host = m_days->parentWidget();
    const QPalette pal = palette();
    auto* steward = new QWidget(host);
    steward->setObjectName(QStringLiteral("steward"));
    auto* col = new QVBoxLayout(steward);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // Today's key is worked out from the app's clock, the same one the header reads.
    for (const QString& line : LabSteward::lines(test, result, LabEngine::dayKey(m_app.clock()())))
        col->addWidget(
            named(label(line, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, steward),
                  QStringLiteral("stewardLine")));
    const LabDetailModel::Reading& reading = m_model->steward();
    // The button needs a model that can answer. The reply below does not: one already given stays
    // on show when the model is no longer ready.
    if (m_model->modelReady()) {
        auto* ask = button(reading.waiting ? QStringLiteral("Reading the days\u2026")
                                           : QStringLiteral("Ask about the days so far"),
                           steward);
        ask->setObjectName(QStringLiteral("askDays"));
        // Disabled while a question is out, so that a second click cannot ask again; the text of
        // the button says what it is waiting for.
        ask->setEnabled(!reading.waiting);
        // Keeps its own copy of the result, so the question is about the days shown with the
        // button.
        connect(ask, &QPushButton::clicked, m_model, [this, result] { m_model->askDays(result); });
        col->addWidget(ask, 0, Qt::AlignLeft);
    }
    if (reading.reply) {
        auto* cited =
            citedLabel(*reading.reply, styled(kit::TextStyle::Callout), kit::Design::secondary(pal), steward);
        cited->setObjectName(QStringLiteral("stewardReply"));
        col->addWidget(cited);
    }
    if (reading.failed)
        col->addWidget(named(label(LabReceipt::refusal, styled(kit::TextStyle::Callout),
                                   kit::Design::secondary(pal), true, steward),
                             QStringLiteral("stewardRefusal")));
    m_days->addWidget(steward);
}

void LabDetail::buildRepeat(const LabExperiment& test, const LabRepeat::Group& group, QVBoxLayout* into) {
    // Shows the tries of the same question as a list with a label, a rule and two buttons. Only
    // tries that pointed the same way get the accent colour; the other labels are drawn in the
    // secondary one.
    const QPalette pal = palette();
    auto* card = new kit::Card(16, into->parentWidget());
    card->setObjectName(QStringLiteral("repeatPanel"));
    card->content()->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Same question, other tries"), styled(kit::TextStyle::Headline),
                          kit::Design::primary(pal), false, card),
                    0, Qt::AlignBaseline);
    head->addStretch(1);
    const QColor badge = group.label == LabRepeat::Label::pointedSameWay ? kit::Design::accent(pal)
                                                                         : kit::Design::secondary(pal);
    auto* tag = new Tag(LabRepeat::title(group.label), styled(kit::TextStyle::Caption, QFont::Bold), badge,
                        0.12, 8, 4, 6, card);
    tag->setObjectName(QStringLiteral("repeatLabel"));
    head->addWidget(tag, 0, Qt::AlignVCenter);
    card->content()->addLayout(head);
    card->content()->addWidget(
        named(label(group.line, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, card),
              QStringLiteral("repeatLine")));
    for (const LabRepeat::Try& t : group.tries) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // Marks the row that is this very test with the filled circle, so it can be found among
        // the others.
        const bool mine = Text::isThisTry(t, test.id);
        auto* icon = symbol(mine ? QStringLiteral("smallcircle.filled.circle") : QStringLiteral("circle"), 10,
                            kit::Design::accent(pal), card);
        icon->setObjectName(QStringLiteral("tryIcon"));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addWidget(
            label(Text::trySpan(t), styled(kit::TextStyle::Callout), kit::Design::primary(pal), false, card));
        // The days on each side, without first: 10 and 8 read "10 + 8 days".
        row->addWidget(label(QStringLiteral("%1 + %2 days").arg(t.metric.nWithout).arg(t.metric.nWith),
                             styled(kit::TextStyle::Caption), kit::Design::secondary(pal), false, card));
        // The rest of the row, right-aligned: it wraps only when there is no room.
        auto* line = named(label(Text::tryLine(t, test.metric), styled(kit::TextStyle::Callout),
                                 kit::Design::primary(pal), true, card),
                           QStringLiteral("tryLine"));
        line->setAlignment(Qt::AlignRight);
        row->addWidget(line, 1);
        card->content()->addLayout(row);
    }
    card->content()->addWidget(label(LabRepeat::rule(group.label), styled(kit::TextStyle::Caption),
                                     kit::Design::secondary(pal), true, card));
    auto* buttons = new QHBoxLayout;
    auto* open = button(QStringLiteral("Open side by side"), card);
    open->setObjectName(QStringLiteral("openRepeat"));
    connect(open, &QPushButton::clicked, this, [this] {
        // The test is asked for again as well, since it may have changed or gone since the panel
        // was drawn. Without it nothing opens.
        const std::optional<LabExperiment> now = m_model->test();
        if (!now) return;
        // The group as it is when the sheet opens.
        if (const std::optional<LabRepeat::Group> g = m_app.labRepeat(*now))
            openSheet(new LabRepeatSheet(*m_model, *g, [this] { again(); }, this));
    });
    buttons->addWidget(open);
    auto* later = linkButton(QStringLiteral("Try it again later"), card);
    later->setObjectName(QStringLiteral("tryAgainLater"));
    connect(later, &QPushButton::clicked, this, &LabDetail::again);
    buttons->addWidget(later);
    buttons->addStretch(1);
    card->content()->addLayout(buttons);
    into->addWidget(card);
}

// ---- The plan card ----

void LabDetail::buildPlan(const LabExperiment& test) {
    // Fills the rows above the name field. Whether the test is a draft decides two things: the
    // locks on the first three rows, and whether the expected window is a picker or plain text.
    QWidget* host = m_planRows->parentWidget();
    const QPalette pal = palette();
    const bool draft = test.status == LabExperiment::Status::draft;
    auto* title = label(QStringLiteral("Plan"), styled(kit::TextStyle::Headline), kit::Design::primary(pal),
                        false, host);
    title->setContentsMargins(0, 0, 0, 8);
    m_planRows->addWidget(title);
    // Makes a new icon at each call, since each row takes one into its own layout. The tooltip
    // gives the reason for the lock.
    const auto lock = [&](const QString& help) {
        auto* l = symbol(QStringLiteral("lock"), 11, kit::Design::tertiary(pal), host);
        l->setObjectName(QStringLiteral("planLock"));
        l->setToolTip(help);
        return l;
    };
    // One row: the label 110 wide, the value, then whatever trails it.
    const auto row = [&](const QString& name, QWidget* value, QWidget* trailing, const QString& objectName) {
        auto* r = new QHBoxLayout;
        r->setContentsMargins(0, 8, 0, 8);
        auto* l = label(name, styled(kit::TextStyle::Callout), kit::Design::secondary(pal), false, host);
        l->setFixedWidth(110);
        r->addWidget(l, 0, Qt::AlignTop);
        // The object name is set on whatever widget is passed in and replaces the name it had. See
        // the holder around the picker below.
        value->setObjectName(objectName);
        r->addWidget(value, 1, Qt::AlignTop);
        if (trailing) r->addWidget(trailing, 0, Qt::AlignTop);
        m_planRows->addLayout(r);
        // Every row ends in a divider, also the last one, which parts the rows from the name field
        // beneath them.
        m_planRows->addWidget(kit::divider(host));
    };
    const auto text = [&](const QString& value, bool muted) {
        return label(value, styled(kit::TextStyle::Callout),
                     muted ? kit::Design::secondary(pal) : kit::Design::primary(pal), true, host);
    };
    const QString locked = QStringLiteral("Locked while the test runs");
    row(QStringLiteral("Change"), text(test.change.label, false), draft ? nullptr : lock(locked),
        QStringLiteral("planChange"));
    // The inner label() turns the metric into its name as text; text() then makes the widget.
    row(QStringLiteral("Main number"), text(label(test.metric), false), draft ? nullptr : lock(locked),
        QStringLiteral("planMetric"));
    row(QStringLiteral("Days"), text(Text::daysText(test), false), draft ? nullptr : lock(locked),
        QStringLiteral("planDays"));

    auto* edit = new QToolButton(host);
    edit->setObjectName(QStringLiteral("alsoEdit"));
    edit->setText(QStringLiteral("Edit"));
    edit->setAutoRaise(true);
    edit->setPopupMode(QToolButton::InstantPopup);
    edit->setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(edit);
    menu->setObjectName(QStringLiteral("alsoMenu"));
    for (const LabMetricChoice& choice : m_page.catalog().metrics) {
        // The main number is left out of the menu, since it cannot be watched as an extra to
        // itself.
        if (choice.metric == test.metric) continue;
        const bool watched =
            std::find(test.alsoWatch.begin(), test.alsoWatch.end(), choice.metric) != test.alsoWatch.end();
        QAction* action = menu->addAction(label(choice.metric));
        action->setCheckable(true);
        // Setting the tick here changes nothing in the test: the connection below listens to
        // triggered, which a person's choice sends and setChecked() does not.
        action->setChecked(watched);
        action->setData(rawValue(choice.metric));
        const LabMetric metric = choice.metric;
        // The model is told only which metric to toggle, not the new state of the tick. The ticks
        // are set from the test again when a redraw makes the menu anew. The metric is copied, so
        // that the choice does not refer to the loop's entry.
        connect(action, &QAction::triggered, m_model, [this, metric] { m_model->toggleAlso(metric); });
    }
    edit->setMenu(menu);
    row(QStringLiteral("Also watch"), text(Text::alsoValue(test), false), edit, QStringLiteral("planAlso"));

    // An unset window goes in as 0, which lies outside the 1 to 3 that the menu offers.
    const QString expected = LabTiming::choice(test.expectedWindow.value_or(0), test.metric);
    if (draft) {
        auto* pick = new QToolButton(host);
        // Its name finds it again when its choice draws the page anew.
        pick->setObjectName(QStringLiteral("expectPicker"));
        pick->setText(expected);
        kit::nameValueControl(pick, QStringLiteral("Expect it"));
        pick->setAutoRaise(true);
        pick->setPopupMode(QToolButton::InstantPopup);
        pick->setFont(styled(kit::TextStyle::Callout));
        pick->setCursor(Qt::PointingHandCursor);
        auto* windows = new QMenu(pick);
        windows->setObjectName(QStringLiteral("expectMenu"));
        // The choice draws the page anew: once the list has closed and the
        // keyboard is back on the picker, which the new drawing then keeps.
        connect(
            windows->addAction(QStringLiteral("Not set")), &QAction::triggered, m_model,
            [model = m_model] { model->setExpected(std::nullopt); }, Qt::QueuedConnection);
        // The windows 1, 2 and 3, each copied into its own choice. "Not set" above them passes no
        // value, not a 0.
        for (qint64 w = 1; w <= 3; ++w)
            connect(
                windows->addAction(LabTiming::choice(w, test.metric)), &QAction::triggered, m_model,
                [model = m_model, w] { model->setExpected(w); }, Qt::QueuedConnection);
        pick->setMenu(windows);
        // The picker sits in a holder for two reasons. The stretch keeps it at its own width in a
        // cell that takes the whole row, and row() gives the name "planExpect" to the holder, so
        // the picker keeps "expectPicker", by which it is found again.
        auto* holder = new QWidget(host);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(pick);
        h->addStretch(1);
        row(QStringLiteral("Expect it"), holder, nullptr, QStringLiteral("planExpect"));
    } else {
        // Past the draft the value is plain text with a lock and a tooltip of its own. It is muted
        // when no window was set.
        row(QStringLiteral("Expect it"), text(expected, !test.expectedWindow), lock(QStringLiteral("Set before the test starts")),
            QStringLiteral("planExpect"));
    }
    row(QStringLiteral("Reminder"), text(QStringLiteral("Not set up on this computer yet"), true), nullptr,
        QStringLiteral("planReminder"));
}

// ---- The notes card ----

void LabDetail::buildNotes(const LabExperiment& test) {
    // The heading with its button is there in every case; below it comes either the hint or the
    // notes. The returning branch for an empty list keeps the two apart.
    QWidget* host = m_notes->parentWidget();
    const QPalette pal = palette();
    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Notes"), styled(kit::TextStyle::Headline),
                          kit::Design::primary(pal), false, host),
                    0, Qt::AlignVCenter);
    head->addStretch(1);
    auto* add = linkButton(QStringLiteral("Add a note"), host);
    add->setObjectName(QStringLiteral("addNote"));
    connect(add, &QPushButton::clicked, this, [this] { openSheet(new LabNoteSheet(*m_model, this)); });
    head->addWidget(add, 0, Qt::AlignVCenter);
    m_notes->addLayout(head);
    if (test.notes.empty()) {
        m_notes->addWidget(named(
            label(Text::notesHint, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, host),
            QStringLiteral("notesHint")));
        return;
    }
    // Newest first is only the order of display; the stored list in the test is not touched.
    for (const LabNote& note : Text::notesNewestFirst(test.notes)) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(label(kit::HealthFormat::day(note.date), styled(kit::TextStyle::Caption),
                               kit::Design::secondary(pal), false, host));
        entry->addWidget(
            named(label(note.text, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, host),
                  QStringLiteral("noteText")));
        m_notes->addLayout(entry);
    }
}

// ---- The actions row ----

void LabDetail::buildActions(const LabExperiment& test, const LabResult& result) {
    // Builds the row in two groups around a stretch: what can be done with the result on the left,
    // what ends or changes the test on the right. Which buttons appear depends on the test's
    // state, on its result and on whether a model can answer.
    QWidget* host = m_actions->parentWidget();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Buttons appear in the order of the calls. The name passed in matters beyond styling: a
    // redraw replaces the button, and the name is what the new one has in common with it.
    const auto add = [&](const QString& text, const QString& name) {
        auto* b = button(text, host);
        b->setObjectName(name);
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    // Whether the result can be acted on at all. It is a different question from the ready
    // variable just below, which says whether a model can answer.
    if (Text::ready(test, result)) {
        const bool ready = m_model->modelReady();
        const bool enough = result.primary.verdict != LabVerdict::tooFew;
        // Explaining needs both a model and enough days for a verdict. "Ask about this" further
        // down needs neither.
        if (ready && enough) {
            const LabDetailModel::Reading& e = m_model->explanation();
            // Looks up the kept reply with the same receipt text as buildAnswer(), so the button's
            // title fits the box on the answer card.
            const bool kept = m_app.savedLabReply(test, LabReply::Kind::explain, m_app.labReceiptText(test, result, false))
                                  .has_value();
            auto* explain = prominentButton(Text::explainTitle(e.waiting, kept), host);
            explain->setObjectName(QStringLiteral("explain"));
            explain->setEnabled(!e.waiting);
            connect(explain, &QPushButton::clicked, m_model, [this, result] { m_model->explain(result); });
            row->addWidget(explain, 0, Qt::AlignVCenter);
        }
        connect(add(QStringLiteral("Ask about this"), QStringLiteral("askAbout")), &QPushButton::clicked, m_model,
                [this, result] { m_model->ask(result); });
        // Comparing needs a second result, so the button is there only for a test with a parent.
        if (ready && enough && m_model->parent()) {
            const LabDetailModel::Reading& c = m_model->comparison();
            auto* compare = add(c.waiting ? QStringLiteral("Comparing\u2026") : QStringLiteral("Compare these"),
                                QStringLiteral("compare"));
            compare->setEnabled(!c.waiting);
            connect(compare, &QPushButton::clicked, m_model, [this, result] { m_model->compare(result); });
        }
        // Needs a model and at least one note. The click takes copies of the test and the result
        // as drawn, so the sheet opens on the ones that were on the page with the button.
        if (ready && !test.notes.empty())
            connect(add(QStringLiteral("Read my notes"), QStringLiteral("readNotes")), &QPushButton::clicked, this,
                    [this, test, result] {
                        openSheet(new LabContextSheet(*m_model, test, result, [this](const QString& id) { show(id); },
                                                      this));
                    });
        connect(add(QStringLiteral("Run it again"), QStringLiteral("runAgain")), &QPushButton::clicked, this,
                &LabDetail::again);
        connect(add(QStringLiteral("Receipt"), QStringLiteral("receipt")), &QPushButton::clicked, this,
                [this] { openSheet(new LabReceiptSheet(*m_model, this)); });
    }
    // Everything added after this stands at the right edge, whether or not the left group is
    // empty.
    row->addStretch(1);
    using Status = LabExperiment::Status;
    if (test.status == Status::running || test.status == Status::paused) {
        const bool running = test.status == Status::running;
        auto* toggle = add(running ? QStringLiteral("Pause") : QStringLiteral("Resume"), QStringLiteral("pauseResume"));
        // The state at the time of drawing is captured, so a click does what the button's text
        // says: "Pause" asks for paused and "Resume" for running.
        connect(toggle, &QPushButton::clicked, m_model,
                [this, running] { m_model->setStatus(running ? Status::paused : Status::running); });
        connect(add(QStringLiteral("End early"), QStringLiteral("endEarly")), &QPushButton::clicked, m_model,
                [this] { m_model->end(); });
    }
    // Outside every condition, so a test can be deleted in any state, drafts included.
    connect(add(QStringLiteral("Delete"), QStringLiteral("deleteTest")), &QPushButton::clicked, this,
            &LabDetail::confirmDelete);
    m_actions->addLayout(row);
}

// Asks before deleting. The box is not waited for: it opens over the page, this method returns,
// and the answer comes through buttonClicked.
void LabDetail::confirmDelete() {
    // One question at a time: while it is open, another click on Delete does nothing.
    if (m_confirm) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete this test?"),
                                QStringLiteral("Delete this test?"), QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("deleteConfirm"));
    box->setInformativeText(QStringLiteral("Your logs and numbers are not changed."));
    QPushButton* remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    // The Return key falls on Cancel, so a habitual press does not delete the test.
    box->setDefaultButton(QMessageBox::Cancel);
    // Its button box only holds the buttons: it passes on no focus, or a
    // reader would stop on the box too, with nothing to read.
    if (auto* buttons = box->findChild<QDialogButtonBox*>()) buttons->setFocusProxy(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* clicked) {
        // Told apart by the button itself. Cancel does nothing beyond closing the box.
        if (clicked != remove) return;
        // Deleted first, while the model still belongs to a living page. Changing the screen has
        // to stay the last step here, so add nothing after it that uses this object.
        m_model->deleteTest();
        // The Lab page goes home; this page may be gone after that.
        m_page.setScreen(LabScreen::home());
    });
    box->open();
}

// Shows a sheet as the only one open. The caller makes it with new and hands it over: it deletes
// itself on closing, so the pointer must not be kept by the caller. The old sheet is closed before
// m_sheet is overwritten, or nothing here could reach it any more.
void LabDetail::openSheet(QDialog* sheet) {
    if (m_sheet) m_sheet->close();
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

// Starts a new try from the test as it is now, from a button on this page or from inside the
// repeat sheet. The sheet is closed first, so that it does not stay open over whatever the page
// turns to. If the test is gone, closing the sheet is all that happens.
void LabDetail::again() {
    if (m_sheet) m_sheet->close();
    if (const std::optional<LabExperiment> test = m_model->test()) m_page.again(*test);
}

// Goes to another test by its id; the sheet that reads the notes is given this as its callback.
// The sheet closes before the screen changes, since that change may take this page and its
// children away.
void LabDetail::show(const QString& id) {
    if (m_sheet) m_sheet->close();
    m_page.setScreen(LabScreen::detail(id));
}

// Hands the page out as a plain QWidget, so the caller depends on this function and not on the
// class. The parent owns the page in the usual Qt way; with a null parent the caller does.
QWidget* makeLabDetail(LabPageModel& page, const LabExperiment& test, QWidget* parent) {
    return new LabDetail(page, test, parent);
}

} // namespace vitrel
