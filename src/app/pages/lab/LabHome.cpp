/*
 * Lays out the Lab's first screen as a header and four stacked blocks, three of which are emptied
 * and refilled by refresh() while the describe block is built once and kept. Keeping that block
 * lets a half-typed sentence survive a change in the data. The cards hold no state of their own:
 * their buttons call begin() or setScreen() on the page model. The typed sentence goes through
 * submit() to the model's describe(), and the model's describingChanged signal then drives the
 * field, the button and the waiting line. A one-second timer keeps the waiting text current while
 * a sentence is being read.
 */
#include "app/pages/lab/LabHome.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/TabOrder.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/Spinner.h"
#include "app/model/AppModel.h"
#include "app/model/LabPageModel.h"
#include "app/model/LabWizardText.h"
#include "app/pages/lab/LabBadge.h"
#include "app/pages/lab/LabWidgets.h"
#include "lab/LabEngine.h"
#include "lab/LabProposal.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vitrel {

using namespace lab;
namespace T = LabWizardText;

namespace {} // namespace

// Builds the fixed frame first and fills it last, because describingChanged() and refresh() use
// the field, the waiting line and the three columns without checking them for null. Colours are
// read from the palette here and in the card builders, so a new palette takes effect when LabPage
// makes a new LabHome.
LabHome::LabHome(LabPageModel& page, QWidget* parent) : QWidget(parent), m_page(page), m_model(page.app()) {
    setObjectName(QStringLiteral("labHome"));
    auto* layout = column(this, 18);
    const QPalette pal = palette();

    auto* header = new QWidget(this);
    auto* headerColumn = column(header, 4);
    auto* title = label(QStringLiteral("Lab"), titleFont(), kit::Design::primary(pal), false, header);
    title->setObjectName(QStringLiteral("labTitle"));
    headerColumn->addWidget(title);
    headerColumn->addWidget(
        label(QStringLiteral("Pick one change, watch one number, and see what your own days say. "
                             "You keep logging on your iPhone as usual. Nothing new to log."),
              styled(kit::TextStyle::Body), kit::Design::secondary(pal), true, header));
    layout->addWidget(header);

    // The changing cards get a host widget of their own, so clearing its column leaves the header
    // and the describe block in place and new cards land at the same height in the page. The hosts
    // for m_after and m_tests work the same way.
    auto* ways = new QWidget(this);
    m_ways = column(ways, 18);
    layout->addWidget(ways);

    m_describe = new QWidget(this);
    m_describe->setObjectName(QStringLiteral("describe"));
    auto* describeColumn = column(m_describe, 8);
    describeColumn->addWidget(label(QStringLiteral("Or describe it"),
                                    styled(kit::TextStyle::Headline, QFont::DemiBold),
                                    kit::Design::primary(pal), false, m_describe));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_field = new QLineEdit(m_describe);
    m_field->setObjectName(QStringLiteral("describeField"));
    m_field->setAccessibleName(QStringLiteral("Describe a test"));
    m_field->setPlaceholderText(QStringLiteral("Sauna nights and deep sleep"));
    m_field->setClearButtonEnabled(true);
    // Starts from the field's own palette and changes one role, so the other colours of the field
    // stay as they were.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, kit::Design::secondary(pal));
    m_field->setPalette(fieldPalette);
    m_setUp = button(QStringLiteral("Set it up"), m_describe);
    m_setUp->setObjectName(QStringLiteral("setItUp"));
    row->addWidget(m_field, 1);
    row->addWidget(m_setUp);
    describeColumn->addLayout(row);
    m_waiting = new QWidget(m_describe);
    m_waiting->setObjectName(QStringLiteral("waitingLine"));
    auto* waitingRow = new QHBoxLayout(m_waiting);
    waitingRow->setContentsMargins(0, 0, 0, 0);
    waitingRow->setSpacing(6);
    waitingRow->addWidget(new kit::Spinner(12, m_waiting));
    m_waitingText =
        label(QString(), styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, m_waiting);
    m_waitingText->setObjectName(QStringLiteral("waitingText"));
    waitingRow->addWidget(m_waitingText, 1);
    describeColumn->addWidget(m_waiting);
    layout->addWidget(m_describe);

    auto* after = new QWidget(this);
    m_after = column(after, 18);
    layout->addWidget(after);

    auto* tests = new QWidget(this);
    m_tests = column(tests, 8);
    layout->addWidget(tests);

    // textChanged also fires when the code clears a field that holds text, so clearing it updates
    // the button without a further call.
    connect(m_field, &QLineEdit::textChanged, this, &LabHome::updateSetUp);
    connect(m_field, &QLineEdit::returnPressed, this, &LabHome::submit);
    connect(m_setUp, &QPushButton::clicked, this, &LabHome::submit);
    connect(&m_page, &LabPageModel::describingChanged, this, &LabHome::describingChanged);
    // Sets the pace only; describingChanged() starts and stops the timer.
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &LabHome::tick);

    // A sentence may already be in reading when this screen is made, so the state is taken from
    // the model now rather than at the next signal. With nothing in reading, this call is what
    // hides the waiting line.
    describingChanged();
    refresh();
}

void LabHome::refresh() {
    // Keep the keyboard where it was: the same control in the new drawing.
    const kit::FocusKeeper keeper(this, m_describe);
    // The keeper above is a local object, so it lives until refresh() returns, after the new cards
    // are in and the tab order is set.
    clear(m_ways);
    clear(m_after);
    clear(m_tests);
    const LabCatalog& catalog = m_page.catalog();
    // With an empty catalogue the describe block is hidden, not destroyed, so its text is still
    // there when the catalogue fills. The look-back column stays empty, but the list of tests
    // below is drawn in both cases.
    if (catalog.isEmpty()) {
        auto* empty = new EmptyState(
            QStringLiteral("flask"), QStringLiteral("Nothing to test yet"),
            QStringLiteral(
                "The Lab uses things you already log on your iPhone: a Stack item, a tag, or a session. "
                "Send from your iPhone once you have logged a few days."),
            260, this);
        empty->setObjectName(QStringLiteral("nothingToTest"));
        m_ways->addWidget(empty);
        m_describe->hide();
    } else {
        m_ways->addWidget(newTestCard());
        if (QWidget* proposal = proposalCard()) m_ways->addWidget(proposal);
        m_describe->show();
        // This check is what allows lookBackCard() to dereference the optional.
        if (catalog.lookBack) m_after->addWidget(lookBackCard());
    }
    m_tests->addWidget(testsSection());
    showAdded(m_ways);
    showAdded(m_after);
    showAdded(m_tests);
    // The cards are made anew around "Or describe it", made once with the page.
    kit::tabInLayoutOrder(this);
}

QWidget* LabHome::newTestCard() {
    auto* card = new kit::Card(22, this);
    card->setObjectName(QStringLiteral("newTestCard"));
    const QPalette pal = palette();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(label(QStringLiteral("NEW TEST"), styled(kit::TextStyle::Caption, QFont::DemiBold),
                           kit::Design::secondary(pal), false, card));
    // Each piece pairs its text with a flag that marks the words to stand out. The spaces sit in
    // the unflagged pieces, so the joined line reads "Does a change go with a different number?".
    T::Pieces question{{QStringLiteral("Does "), false},
                       {QStringLiteral("a change"), true},
                       {QStringLiteral(" go with a different "), false},
                       {QStringLiteral("number"), true},
                       {QStringLiteral("?"), false}};
    texts->addWidget(richLabel(question, styled(kit::TextStyle::Title2, QFont::DemiBold),
                               kit::Design::primary(pal), kit::Design::accent(pal), card));
    texts->addWidget(label(QStringLiteral("Four short steps. About two minutes."),
                           styled(kit::TextStyle::Caption), kit::Design::secondary(pal), false, card));
    row->addLayout(texts, 1);
    auto* start = prominentButton(QStringLiteral("Start"), card);
    start->setObjectName(QStringLiteral("startButton"));
    start->setMinimumSize(96, 34);
    start->setFont(styled(kit::TextStyle::Body, QFont::DemiBold));
    connect(start, &QPushButton::clicked, &m_page, [this] { m_page.begin(); });
    row->addWidget(start, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    return card;
}

// Returns null when the maker has nothing to propose, and refresh() then adds no card. The day key
// and the results use one reading of the clock, so they cannot fall on different days when this
// runs around midnight.
QWidget* LabHome::proposalCard() {
    const LabCatalog& catalog = m_page.catalog();
    const QDateTime now = m_model.clock()();
    const QString today = LabEngine::dayKey(now);
    const std::optional<LabProposal> proposal = LabProposalMaker::make(
        m_model.labExperiments(), [this, now](const LabExperiment& t) { return m_model.labResult(t, now); },
        catalog, m_model.listener().library(), today);
    if (!proposal) return nullptr;
    auto* card = new kit::Card(16, this);
    card->setObjectName(QStringLiteral("proposalCard"));
    const QPalette pal = palette();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        label(proposal->reason, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
    auto* sentence = label(proposal->sentence, styled(kit::TextStyle::Body, QFont::DemiBold),
                           kit::Design::primary(pal), true, card);
    sentence->setObjectName(QStringLiteral("proposalSentence"));
    texts->addWidget(sentence);
    row->addLayout(texts, 1);
    auto* tryIt = prominentButton(QStringLiteral("Try this"), card);
    tryIt->setObjectName(QStringLiteral("tryThis"));
    // The proposal is copied into the handler because the local optional is gone by the time the
    // button is clicked.
    connect(tryIt, &QPushButton::clicked, &m_page, [this, p = *proposal] { m_page.begin(p); });
    row->addWidget(tryIt, 0, Qt::AlignTop);
    card->content()->addLayout(row);
    return card;
}

QWidget* LabHome::lookBackCard() {
    // Call this only when the catalogue has a look back, since dereferencing an empty optional is
    // undefined. The copy serves both the text and the click, so the button begins the look back
    // that the card describes even if the catalogue has changed since.
    const LabLookBack lookBack = *m_page.catalog().lookBack;
    auto* card = new kit::Card(16, this);
    card->setObjectName(QStringLiteral("lookBackCard"));
    const QPalette pal = palette();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(symbol(QStringLiteral("clock.arrow.circlepath"), 22, kit::Design::accent(pal), card), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(label(QStringLiteral("Look back \u2014 no waiting"),
                           styled(kit::TextStyle::Body, QFont::DemiBold), kit::Design::primary(pal), true,
                           card));
    auto* text = label(T::lookBackText(lookBack), styled(kit::TextStyle::Caption),
                       kit::Design::secondary(pal), true, card);
    text->setObjectName(QStringLiteral("lookBackText"));
    texts->addWidget(text);
    row->addLayout(texts, 1);
    auto* see = button(QStringLiteral("See it now"), card);
    see->setObjectName(QStringLiteral("seeItNow"));
    connect(see, &QPushButton::clicked, &m_page, [this, lookBack] { m_page.begin(lookBack); });
    row->addWidget(see, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    return card;
}

QWidget* LabHome::testsSection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("yourTests"));
    const QPalette pal = palette();
    auto* layout = column(section, 8);
    layout->addWidget(label(QStringLiteral("Your tests"), styled(kit::TextStyle::Headline, QFont::DemiBold),
                            kit::Design::primary(pal), false, section));
    const std::vector<LabExperiment>& tests = m_model.labExperiments();
    // Returning here for an empty list also guards tests.back() below, which needs at least one
    // element.
    if (tests.empty()) {
        auto* none = label(QStringLiteral("No tests yet."), styled(kit::TextStyle::Body),
                           kit::Design::secondary(pal), false, section);
        none->setObjectName(QStringLiteral("noTests"));
        layout->addWidget(none);
        return section;
    }
    auto* card = new kit::Card(16, section);
    card->setObjectName(QStringLiteral("testList"));
    card->content()->setContentsMargins(16, 4, 16, 4);
    // One clock reading serves the whole list, so all rows are judged at the same moment and
    // against the same day.
    const QDateTime now = m_model.clock()();
    const QString today = LabEngine::dayKey(now);
    // Marks the row that gets no divider after it: three tests give two dividers.
    const QString lastID = tests.back().id;
    // A copy: working out a result may schedule a freeze that changes the list later.
    const std::vector<LabExperiment> rows = tests;
    for (const LabExperiment& test : rows) {
        // Worked out once per row and given to both the badge and the summary, so the two agree.
        const LabResult result = m_model.labResult(test, now);
        auto* row = new Tile(card);
        row->setObjectName(QStringLiteral("testRow"));
        row->setLook(Qt::transparent, Qt::transparent, 0, 6);
        row->setAccessibleName(test.name);
        auto* content = new QHBoxLayout(row);
        content->setContentsMargins(4, 12, 4, 12);
        content->setSpacing(12);
        content->addWidget(new LabBadge(test, result, row), 0, Qt::AlignVCenter);
        auto* name = elidedLabel(test.name, styled(kit::TextStyle::Body, QFont::DemiBold),
                                 kit::Design::primary(pal), row);
        name->setObjectName(QStringLiteral("testName"));
        // The name takes the spare width, which keeps the summary and the chevron at the right
        // edge.
        content->addWidget(name, 1);
        auto* summary = label(T::summary(test, result, today), styled(kit::TextStyle::Caption),
                              kit::Design::secondary(pal), false, row);
        summary->setObjectName(QStringLiteral("testSummary"));
        content->addWidget(summary);
        content->addWidget(symbol(QStringLiteral("chevron.right"), 12, kit::Design::tertiary(pal), row));
        row->finish();
        // Captures the id by value, as the loop's test does not outlive this function. The detail
        // screen looks the test up again by that id, and if it has been removed by then, LabPage
        // shows a short notice and returns here.
        connect(row, &Tile::clicked, &m_page,
                [this, id = test.id] { m_page.setScreen(LabScreen::detail(id)); });
        card->content()->addWidget(row);
        if (test.id != lastID) card->content()->addWidget(kit::divider(card));
    }
    layout->addWidget(card);
    return section;
}

// Does nothing while a sentence is being read, so a second one cannot start on top of it. When
// describe() returns true the text stays in the field until describingChanged() sees the reading
// end; when it returns false the field is cleared at once.
void LabHome::submit() {
    if (m_page.describing()) return;
    const bool reading = m_page.describe(m_field->text());
    if (!reading) m_field->clear();
}

void LabHome::describingChanged() {
    const bool describing = m_page.describing().has_value();
    // Clears on the change from reading to idle only. A signal that arrives while already idle
    // leaves what the person is typing alone.
    if (m_wasDescribing && !describing) m_field->clear();
    m_wasDescribing = describing;
    m_field->setEnabled(!describing);
    m_waiting->setVisible(describing);
    if (describing) {
        // Fills in the text at once, as the timer's first timeout comes a full second later.
        tick();
        m_ticker.start();
    } else {
        m_ticker.stop();
    }
    // Needed here because the button also depends on the reading state, which can change without
    // any change to the text.
    updateSetUp();
}

// Measures from the stored start time instead of counting timeouts, so a late timeout causes no
// drift and a newly made screen shows the true wait. The cast to double keeps the fraction: 2500
// ms gives 2.5 seconds.
void LabHome::tick() {
    const std::optional<QDateTime>& started = m_page.describing();
    if (!started) return;
    const double elapsed = double(started->msecsTo(m_model.clock()())) / 1000.0;
    m_waitingText->setText(T::waitingText(elapsed, m_model.model()));
}

// The button needs an idle page and some text other than spaces: "   " trims to nothing and leaves
// it disabled.
void LabHome::updateSetUp() {
    m_setUp->setEnabled(!m_page.describing() && !m_field->text().trimmed().isEmpty());
}

} // namespace vitrel
