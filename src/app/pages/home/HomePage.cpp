/*
 * Builds the Home page around one piece of state, the view held by HomeModel. A click on the
 * toolbar switch only sets that view; the model's signal then schedules a build, and build()
 * brings the switch, the subtitle and the column in line with it. The toolbar is made once in the
 * constructor and lives on, while the intro, the cards and the map or day content are made anew in
 * each build that has something to show.
 */
#include "app/pages/home/HomePage.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Divider.h"
#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "app/pages/home/BriefCard.h"
#include "app/pages/home/HomeDayContent.h"
#include "app/pages/home/HomeParts.h"
#include "app/pages/home/MapView.h"
#include "app/pages/home/ReportCards.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>

namespace vitrel {

using namespace HomeParts;

namespace {

const QString kSwitchTip = QStringLiteral("Switch between the map of your week and your last day");

} // namespace

// The two views take their day from different boards, so the subtitle can change with the view
// alone. An empty key returns before any formatting, and build() hides the label for an empty
// text, so no bare "Last 7 days to" appears.
QString HomePage::subtitle(HomeModel::View view, const HomeBoard& home, const RhythmBoard& rhythm) {
    const QString& key = view == HomeModel::View::map ? home.asOf : rhythm.date;
    if (key.isEmpty()) return {};
    const QString day = kit::HealthFormat::day(key);
    return view == HomeModel::View::map ? QStringLiteral("Last 7 days to ") + day : day;
}

HomePage::HomePage(AppModel& model, QWidget* parent)
    : kit::HealthPage(QStringLiteral("home"), QStringLiteral("Home"),
                      {QStringLiteral("circle.hexagongrid"), QStringLiteral("Nothing here yet"),
                       QStringLiteral("Your Home fills in with the next send from the iPhone.")},
                      {{kMapColumnWidth, 28, 24, 22, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAsNeeded}, {}, true},
                      parent),
      m_model(model), m_home(model.feature<HomeModel>()) {
    m_column = column();
    // The toolbar has to exist before the first build, which uses m_switch and m_subtitle
    // unchecked. Likewise m_column comes first, as the parent of what build() creates.
    setToolbar(makeToolbar());

    connect(&m_model, &AppModel::boardInputsChanged, this, &HomePage::scheduleBuild);
    connect(&m_model, &AppModel::reportBookChanged, this, &HomePage::scheduleBuild);
    connect(&m_model, &AppModel::readyReportsChanged, this, &HomePage::scheduleBuild);
    connect(&m_home, &HomeModel::viewChanged, this, &HomePage::scheduleBuild);
    connect(&m_home, &HomeModel::hiddenBriefChanged, this, &HomePage::scheduleBuild);
    // The first build is started here and not by the base constructor: while that one runs, a
    // virtual call cannot reach this class's build(), and m_home is not bound yet.
    rebuild();
}

QWidget* HomePage::makeToolbar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("homeToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(12);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(new kit::InkLabel(
        QStringLiteral("Home"), kit::textFont(kit::TextStyle::Title3, QFont::Bold), primaryInk(), bar));
    auto* subtitle =
        new kit::InkLabel(QString(), kit::textFont(kit::TextStyle::Caption), secondaryInk(), bar);
    subtitle->setObjectName(QStringLiteral("homeSubtitle"));
    m_subtitle = subtitle;
    titles->addWidget(subtitle);
    row->addLayout(titles);
    // This stretch and the equal one after the switch share the spare width, which centres the
    // switch between the titles and the button, not in the window.
    row->addStretch(1);

    auto* segments = new QWidget(bar);
    segments->setObjectName(QStringLiteral("homeViewSwitch"));
    segments->setToolTip(kSwitchTip);
    segments->setAccessibleName(QStringLiteral("View"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_switch = new QButtonGroup(segments);
    m_switch->setExclusive(true);
    const std::array<std::tuple<QString, QString, HomeModel::View>, 2> views = {{
        {QStringLiteral("Map"), QStringLiteral("octagon"), HomeModel::View::map},
        {QStringLiteral("24 h"), QStringLiteral("clock"), HomeModel::View::day},
    }};
    for (const auto& [title, symbol, view] : views) {
        auto* button = new QToolButton(segments);
        button->setObjectName(QStringLiteral("homeView-") + HomeModel::rawValue(view));
        button->setText(title);
        button->setIcon(kit::symbolIcon(symbol));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setToolTip(kSwitchTip);
        button->setMinimumWidth(76);
        // The view's enum value serves as the button's id. The click handler casts it back to a
        // view and syncSwitch() finds the button by it, so no separate table has to be kept in
        // step.
        m_switch->addButton(button, int(view));
        segmentRow->addWidget(button);
    }
    kit::pickOneOf(m_switch->buttons());
    // Qt sends idClicked for clicks, not for setChecked(), so syncSwitch() can move the check mark
    // without setting the view again. A click on the segment already checked does arrive here.
    connect(m_switch, &QButtonGroup::idClicked, this,
            [this](int id) { m_home.setView(HomeModel::View(id)); });
    row->addWidget(segments);
    row->addStretch(1);

    auto* ask =
        new QPushButton(kit::symbolIcon(QStringLiteral("sparkles")), QStringLiteral("Ask Advisor"), bar);
    ask->setObjectName(QStringLiteral("homeAskAdvisor"));
    connect(ask, &QPushButton::clicked, this, &HomePage::askAdvisor);
    row->addWidget(ask);
    return bar;
}

QWidget* HomePage::makeIntro(const QString& headline, HomeModel::View view) {
    auto* intro = new QWidget(m_column);
    intro->setObjectName(QStringLiteral("homeIntro"));
    intro->setMaximumWidth(760);
    auto* column = new QVBoxLayout(intro);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QFont big = kit::textFont(kit::TextStyle::Body, QFont::Bold);
    // The pixel size replaces the size that came with the body style; family and weight stay.
    big.setPixelSize(28);
    auto* title = new kit::InkLabel(headline, big, primaryInk(), intro);
    title->setObjectName(QStringLiteral("homeHeadline"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = new kit::InkLabel(view == HomeModel::View::map ? kMapIntro : kDayIntro,
                                   kit::textFont(kit::TextStyle::Callout), secondaryInk(), intro);
    text->setObjectName(QStringLiteral("homeExplanation"));
    text->setWordWrap(true);
    column->addWidget(text);
    return intro;
}

bool HomePage::build(QVBoxLayout* column) {
    const HomeModel::View view = m_home.view();
    const HomeBoard& board = m_home.home();
    const RhythmBoard& rhythm = m_home.rhythm();
    // The switch and the subtitle are set before the empty check below, so the toolbar is right
    // even when the page has nothing to show.
    syncSwitch();
    m_subtitle->setText(subtitle(view, board, rhythm));
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    // Cleared up front so that mapView() gives null for the day view and for an empty page, and
    // not the map of an earlier build.
    m_mapView = nullptr;
    // The other view starts at its top, not at the offset the last one had.
    if (m_shownView != view) startAtTop();
    // Noted even when the boards turn out empty. It starts without a value, so the first build
    // counts as a change of view too; a later rebuild of the same view keeps the reader's scroll
    // position.
    m_shownView = view;
    if (HomeModel::isEmpty(board, rhythm)) return false;
    const bool map = view == HomeModel::View::map;
    pageColumn()->setColumnWidth(map ? kMapColumnWidth : kDayColumnWidth);
    // In a row of its own: a column measures a child at the column's width,
    // and the intro, narrower than that, would wrap to more lines than measured.
    auto* introRow = new QWidget(m_column);
    auto* introLine = new QHBoxLayout(introRow);
    introLine->setContentsMargins(0, 0, 0, 0);
    introLine->addWidget(makeIntro(map ? board.headline : rhythm.headline, view));
    introLine->addStretch(1);
    column->addWidget(introRow);
    if (map) {
        // The brief and the report cards are optional and add no widget when absent, so the column
        // has no empty gap in their place. When present, they come above the map.
        if (const auto brief = m_home.brief()) column->addWidget(new BriefCard(*brief, m_home, m_column));
        if (const auto runs = m_home.reportCards(); !runs.empty())
            column->addWidget(new ReportCards(runs, m_home, m_column));
        m_mapView = new MapView(board, m_home, m_column);
        column->addWidget(m_mapView);
    } else {
        column->addWidget(makeHomeDayContent(m_home, rhythm, m_column));
    }
    return true;
}

// Needed because the view can change by other ways than a click on the switch. The group is
// exclusive, so checking one button clears the other; a view without a button leaves the switch as
// it is.
void HomePage::syncSwitch() {
    if (QAbstractButton* button = m_switch->button(int(m_home.view())); button && !button->isChecked())
        button->setChecked(true);
}

QString HomePage::subtitle() const {
    return m_subtitle->text();
}

void HomePage::askAdvisor() {
    // The view on screen now: the new chat takes the window away from Home.
    const HomeModel::View view = m_home.view();
    // The question depends on the view, so asking from the map and from the day can open with
    // different words.
    m_home.ask(HomeModel::question(view));
}

// The place has no influence: each home place gets the same page.
QWidget* makeHomePage(const Place& place, AppModel& model, QWidget* parent) {
    Q_UNUSED(place);
    return new HomePage(model, parent);
}

} // namespace vitrel
