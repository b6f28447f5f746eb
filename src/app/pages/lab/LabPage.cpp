#include "app/pages/lab/LabPage.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/widgets/VitrelWash.h"
#include "app/model/AppModel.h"
#include "app/model/LabPageModel.h"
#include "app/model/LabWizardText.h"
#include "app/model/Place.h"
#include "app/pages/lab/LabBadge.h"
#include "app/pages/lab/LabDetail.h"
#include "app/pages/lab/LabHome.h"
#include "app/pages/lab/LabWidgets.h"
#include "app/pages/lab/LabWizard.h"
#include "lab/LabEngine.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vitrel {

using namespace lab;

namespace {

// Until the test's own page is built: its name, badge and state, and the way back.
QWidget* plainDetail(LabPageModel& page, const LabExperiment& test, QWidget* parent) {
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("labDetail"));
    const QPalette pal = host->palette();
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* back = linkButton(QStringLiteral("\u2039 Lab"), host);
    back->setObjectName(QStringLiteral("detailBack"));
    QObject::connect(back, &QPushButton::clicked, &page, [&page] { page.setScreen(LabScreen::home()); });
    col->addWidget(back, 0, Qt::AlignLeft);
    const QDateTime now = page.app().clock()();
    const LabResult result = page.app().labResult(test, now);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new LabBadge(test, result, host), 0, Qt::AlignVCenter);
    auto* name = label(test.name, titleFont(), kit::Design::primary(pal), true, host);
    name->setObjectName(QStringLiteral("detailName"));
    row->addWidget(name, 1);
    col->addLayout(row);
    col->addWidget(label(LabWizardText::summary(test, result, LabEngine::dayKey(now)),
                         styled(kit::TextStyle::Body), kit::Design::secondary(pal), true, host));
    auto* again = button(QStringLiteral("Test it again"), host);
    again->setObjectName(QStringLiteral("detailAgain"));
    QObject::connect(again, &QPushButton::clicked, &page, [&page, test] { page.again(test); });
    col->addWidget(again, 0, Qt::AlignLeft);
    return host;
}

} // namespace

LabPage::LabPage(AppModel& model, DetailFactory detail, QWidget* parent)
    : QWidget(parent), m_model(model), m_state(new LabPageModel(model, this)),
      m_detail(detail ? detail : DetailFactory(plainDetail)), m_ownDetail(bool(detail)) {
    setObjectName(QStringLiteral("labPage"));
    setWindowTitle(QStringLiteral("Lab"));
    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("labScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // What a narrow window cannot fit scrolls sideways into view, never cut off.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    kit::followKeyboardFocus(m_scroll);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(32, 28, 32, 28);
    outer->addStretch(0);
    auto* columnHost = new QWidget(content);
    columnHost->setMaximumWidth(980);
    m_column = new QVBoxLayout(columnHost);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(18);
    outer->addWidget(columnHost, 1);
    outer->addStretch(0);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // the wash shows through
    stack->addWidget(m_scroll);
    auto* wash = new kit::VitrelWash(this);
    stack->addWidget(wash);
    stack->setCurrentWidget(m_scroll);
    wash->lower();

    connect(m_state, &LabPageModel::screenChanged, this, &LabPage::showScreen);
    connect(m_state, &LabPageModel::draftChanged, this, [this] {
        if (auto* wizard = qobject_cast<LabWizard*>(m_screen);
            wizard && wizard->opening() == m_state->openings())
            wizard->rebuild();
    });
    connect(&m_model, &AppModel::labExperimentsChanged, this, &LabPage::dataChanged);
    // Lab picked again in the sidebar from a test's own page: back to the
    // list. A wizard keeps its unsaved plan; its own Cancel leaves it.
    connect(&m_model, &AppModel::placePickedAgain, this, [this] {
        if (m_model.place().kind() == Place::Kind::lab && m_state->screen().kind == LabScreen::Kind::detail)
            m_state->setScreen(LabScreen::home());
    });
    connect(&m_model, &AppModel::boardInputsChanged, this, &LabPage::dataChanged);
    showScreen();
}

LabPage::~LabPage() = default;

void LabPage::showScreen() {
    // A copy: what is made or cleared below may change the state's screen.
    const LabScreen screen = m_state->screen();
    QWidget* next = nullptr;
    switch (screen.kind) {
    case LabScreen::Kind::home:
        next = new LabHome(*m_state, this);
        break;
    case LabScreen::Kind::wizard:
        // A wizard already on screen only changes its step.
        if (auto* wizard = qobject_cast<LabWizard*>(m_screen);
            wizard && wizard->opening() == m_state->openings()) {
            wizard->rebuild();
            return;
        }
        next = new LabWizard(*m_state, this);
        break;
    case LabScreen::Kind::detail:
        next = detail(screen.testID);
        break;
    }
    // The keyboard stays in the page: a screen opened from a control of the
    // one it replaces (Space on a test in the list, say) takes the focus at
    // its first control in reading order, where Qt would hand it on to the
    // sidebar, and not on a field further down that the next keys would change.
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused && m_screen && m_screen->isAncestorOf(focused);
    const bool shown = hadFocus && kit::focusShows(focused);
    clear(m_column);
    m_screen = next;
    m_column->addWidget(next);
    m_column->addStretch(1);
    showAdded(m_column);
    m_scroll->verticalScrollBar()->setValue(0);
    m_stale = false;
    if (!hadFocus) return;
    // A wizard opening on a later step (a look back, "Try this") starts on
    // that step's tile, not on an earlier one.
    auto* wizard = qobject_cast<LabWizard*>(next);
    QWidget* first = wizard ? wizard->currentTile() : nullptr;
    if (!first) first = kit::firstControl(next);
    if (first) kit::passFocus(first, shown);
}

QWidget* LabPage::detail(QString id) {
    const std::vector<LabExperiment>& tests = m_model.labExperiments();
    const auto it =
        std::find_if(tests.begin(), tests.end(), [&](const LabExperiment& t) { return t.id == id; });
    if (it != tests.end()) return m_detail(*m_state, *it, this);
    auto* gone =
        new EmptyState(QStringLiteral("flask"), QStringLiteral("This test is gone"), QString(), 260, this);
    gone->setObjectName(QStringLiteral("testGone"));
    // Shown once, then the Lab home.
    QTimer::singleShot(0, m_state, [state = m_state, id = std::move(id)] {
        if (state->screen() == LabScreen::detail(id)) state->setScreen(LabScreen::home());
    });
    return gone;
}

void LabPage::dataChanged() {
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    switch (m_state->screen().kind) {
    case LabScreen::Kind::home:
        if (auto* home = qobject_cast<LabHome*>(m_screen)) home->refresh();
        break;
    case LabScreen::Kind::wizard:
        if (auto* wizard = qobject_cast<LabWizard*>(m_screen)) wizard->rebuild();
        break;
    case LabScreen::Kind::detail: {
        // A test's own page follows its test itself; the page is made again
        // only when the test is gone (or for the plain stand-in).
        const QString id = m_state->screen().testID;
        const std::vector<LabExperiment>& tests = m_model.labExperiments();
        const bool gone =
            std::none_of(tests.begin(), tests.end(), [&](const LabExperiment& t) { return t.id == id; });
        if (gone || !m_ownDetail) showScreen();
        break;
    }
    }
}

void LabPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale) dataChanged();
}

void LabPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Colours are taken when the widgets are made: a new palette draws the screen again.
    if (event->type() != QEvent::PaletteChange || !m_screen || m_lookQueued) return;
    // A test's own page keeps its state and draws itself again.
    if (m_ownDetail && m_state->screen().kind == LabScreen::Kind::detail) return;
    // The page may hear of the new palette before the widgets inside it, which
    // lend their colours to what is made: draw once every widget has it.
    m_lookQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_lookQueued = false;
        if (!m_screen) return;
        if (m_ownDetail && m_state->screen().kind == LabScreen::Kind::detail) return;
        if (auto* wizard = qobject_cast<LabWizard*>(m_screen))
            wizard->rebuild();
        else
            showScreen();
    });
}

QWidget* makeLabPage(const Place&, AppModel& model, QWidget* parent) {
    return new LabPage(model, makeLabDetail, parent);
}

} // namespace vitrel
