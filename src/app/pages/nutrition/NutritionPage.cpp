/*
 * Builds the nutrition page as a column of cards from one NutritionBoard. A change in the model
 * reaches boardMayHaveChanged(), which schedules a build or, on a hidden page, leaves a mark for
 * showEvent(). build() copies the board into m_shown and makes the cards anew; upToDate() later
 * compares that copy with the model's board, and a palette change empties it to force new colours.
 * Switching the range swaps the month card alone, drawn again from m_shown. Cards are parented to
 * m_column, so the constructor must fetch the column before the first rebuild().
 */
#include "app/pages/nutrition/NutritionPage.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/AskRow.h"
#include "app/kit/widgets/BandScale.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/Divider.h"
#include "app/model/AppModel.h"
#include "app/model/NutritionModel.h"
#include "app/model/Place.h"
#include "app/pages/nutrition/MealForm.h"
#include "app/pages/nutrition/MealShelves.h"
#include "app/pages/nutrition/NutritionCharts.h"
#include "app/pages/nutrition/NutritionParts.h"
#include "app/pages/nutrition/NutritionText.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace vitrel {

using namespace nutrition;
namespace T = NutritionText;

namespace {

// Hands back the card's own layout, not a new one, so widgets added to it land inside the card's
// padding.
QVBoxLayout* stack(kit::Card* card, int spacing) {
    card->content()->setSpacing(spacing);
    return card->content();
}

kit::Card* card(int padding, const QString& name, QWidget* parent) {
    auto* c = new kit::Card(padding, parent);
    c->setObjectName(name);
    return c;
}

// Returns the label it was given, so it can be wrapped around a text() call inside addWidget().
Text* wrapped(Text* label) {
    label->setWordWrap(true);
    return label;
}

// One chart block: the kit's expandable chart over a chart view with tips.
// The card and the larger sheet share one block, so a long series is not copied twice.
QWidget* chartBlock(NutritionCharts::Block block, QWidget* parent) {
    // The factory holds the shared pointer by value, so the block lives as long as any copy of the
    // factory does. It is const because several views may read it at once.
    const auto shared = std::make_shared<const NutritionCharts::Block>(std::move(block));
    const auto factory = [shared]() -> QWidget* {
        // Each call makes a new view without a parent, so the card and the sheet never compete for
        // one widget.
        auto* view = new kit::ChartView(shared->spec);
        kit::attachChartTips(view, shared->tips, kit::ChartTipMatch::Column, {});
        return view;
    };
    auto* expandable = new kit::ExpandableChart(shared->title, shared->height, std::nullopt, factory, parent);
    expandable->setAccessibleName(shared->title);
    return expandable;
}

} // namespace

// The first build runs from this body and not from the base constructor, because a virtual call
// made there would not reach this class's build(). The column and its layout are set before it, as
// the cards need m_column for a parent.
NutritionPage::NutritionPage(AppModel& model, QWidget* parent)
    : kit::HealthPage(
          QStringLiteral("nutrition"), QStringLiteral("Nutrition"), {},
          {{kColumnWidth, 32, 28, 16, Qt::ScrollBarAlwaysOn}, {Qt::ToolButtonTextBesideIcon, false}, true},
          parent),
      m_model(model), m_nutrition(model.feature<NutritionModel>()) {
    m_column = column();
    m_columnLayout = pageColumn()->columnLayout();
    connect(this, &kit::HealthPage::openCorpusFile, this, [this] { m_nutrition.showImporter(); });
    connect(&m_model, &AppModel::boardInputsChanged, this, &NutritionPage::boardMayHaveChanged);
    // The meal being made goes with the meals forgotten: the form closes unsaved.
    connect(&m_model, &AppModel::everythingForgotten, this, [this] {
        // m_form is a QPointer and turns null by itself once the form is deleted, so this test
        // also covers a form closed earlier.
        if (m_form) m_form->reject();
    });
    rebuild();
}

void NutritionPage::setRecent(bool recent) {
    if (m_recent == recent) return;
    // Set before the swap, because monthCard() reads m_recent both for the checked button and for
    // the points it draws.
    m_recent = recent;
    replaceMonthCard();
}

void NutritionPage::openMealForm() {
    // One form at a time: a second request brings the open one to the front and keeps what has
    // been typed in it.
    if (m_form) {
        m_form->raise();
        m_form->activateWindow();
        return;
    }
    m_form = new MealForm([this](const MacFavorite& favourite) { m_nutrition.saveFavorite(favourite); },
                          m_model.clock(), window());
    // The form is deleted however it ends, saved or rejected, since finished follows both.
    // deleteLater is needed because the signal comes from the form itself, which must not be
    // destroyed while it is still emitting.
    connect(m_form, &QDialog::finished, m_form, &QObject::deleteLater);
    m_form->open();
}

// Also true while m_shown is empty, which is the case before the first build and between a palette
// change and the build after it.
bool NutritionPage::showsEmptyState() const {
    return !m_shown || !m_shown->headerDate;
}

void NutritionPage::boardMayHaveChanged() {
    // A hidden page catches up when it is shown again.
    if (!isVisible()) {
        // A flag and not a count: ten changes while the page is hidden lead to one build when it
        // is shown.
        m_dirty = true;
        return;
    }
    scheduleBuild();
}

// False while m_shown is empty, so resetting m_shown is the way to force a build even though the
// board is unchanged.
bool NutritionPage::upToDate() const {
    // The same board draws the same page: keep the one on screen.
    return m_shown && *m_shown == m_nutrition.board();
}

void NutritionPage::showEvent(QShowEvent* event) {
    kit::HealthPage::showEvent(event);
    if (m_dirty) {
        // Cleared before scheduling, so a change that arrives later can set it again without being
        // lost.
        m_dirty = false;
        scheduleBuild();
    }
}

// Emptying m_shown makes upToDate() answer false, so an unchanged board is still drawn again in
// the new colours. It happens before the base handler runs, so whatever that handler starts
// already finds the old board gone.
void NutritionPage::changeEvent(QEvent* event) {
    // The charts take their colours when they are made.
    if (event->type() == QEvent::PaletteChange) m_shown.reset();
    kit::HealthPage::changeEvent(event);
}

bool NutritionPage::build(QVBoxLayout* column) {
    const NutritionBoard& board = m_nutrition.board();
    // A copy, not a reference: upToDate() needs the board as it was drawn to compare with the
    // model's later one, and replaceMonthCard() draws from it between builds.
    m_shown = board;
    // Forget the card of the build before, so that replaceMonthCard() cannot touch it if this
    // board gets no month card.
    m_monthCard = nullptr;
    // The flags decide which cards appear, and the code below relies on them: notes, net and
    // missingBurnNote are dereferenced without another test, so their flags may be set only when
    // the optional holds a value.
    const T::Cards show = T::cards(board);
    if (show.empty) column->addWidget(emptyState());
    if (show.header) {
        column->addWidget(header(board));
        column->addWidget(askRow());
        column->addWidget(dayCard(board));
        column->addWidget(weekCard(board));
    }
    if (show.notes) column->addWidget(notesCard(*board.notes));
    if (show.net) column->addWidget(netCard(*board.net, board));
    if (show.missingBurn)
        column->addWidget(wrapped(text(*board.missingBurnNote, kit::TextStyle::Caption, secondary(), m_column,
                                       QStringLiteral("nutritionMissingBurn"))));
    // Tested a second time, apart from the first header block, so that the month card comes after
    // the notes and the net energy.
    if (show.header) {
        m_monthCard = monthCard(board);
        column->addWidget(m_monthCard);
    }
    column->addWidget(mealsCard(
        board, [this] { openMealForm(); }, m_column));
    if (show.evenings) column->addWidget(eveningsCard(board.evenings, m_column));
    // Takes up the spare height at the end, so that a short page keeps its cards together at the
    // top.
    column->addStretch(1);
    // The meals card shows without a logged day too: never the frame's empty state.
    return true;
}

void NutritionPage::replaceMonthCard() {
    // Nothing to swap when the page has no month card, or when a palette change has emptied
    // m_shown. The new range is not lost: m_recent is already set, and the next build reads it.
    if (!m_monthCard || !m_shown) return;
    // Made before the old card goes and destroyed when the function returns, so it spans the whole
    // swap, in which the range button just pressed disappears.
    const kit::FocusKeeper keeper(this);
    // Read while the old card is still in the layout. After removeWidget() the result would be −1,
    // and insertWidget() would then put the new card at the very end, below the stretch.
    const int index = m_columnLayout->indexOf(m_monthCard);
    QWidget* next = monthCard(*m_shown);
    // deleteLater() acts only when control is back in the event loop, and until then the old card
    // is still a child of the column. Hiding it keeps it from being painted together with its
    // replacement.
    m_monthCard->hide();
    m_monthCard->deleteLater();
    m_columnLayout->removeWidget(m_monthCard);
    m_columnLayout->insertWidget(index, next);
    // Keeps the pointer on the live card, so the next switch of range finds the right one to
    // replace.
    m_monthCard = next;
}

QWidget* NutritionPage::emptyState() {
    auto* empty = new QWidget(m_column);
    empty->setObjectName(QStringLiteral("nutritionEmpty"));
    empty->setMinimumHeight(280);
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(8);
    // This stretch and the equal one at the end centre the icon and the words in the block, which
    // is at least 280 high.
    column->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setPixmap(kit::symbolIcon(QStringLiteral("fork.knife")).pixmap(44, 44));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = text(QStringLiteral("No logged days on this computer yet"),
                       kit::textFont(kit::TextStyle::Title2, QFont::Bold), primary(), empty,
                       QStringLiteral("nutritionEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* description =
        wrapped(text(QStringLiteral("Daily calories arrive with a send from the iPhone. You can "
                                    "still save a meal as a favourite."),
                     kit::TextStyle::Body, secondary(), empty));
    description->setAlignment(Qt::AlignCenter);
    column->addWidget(description);
    column->addStretch(1);
    return empty;
}

// Lays out two columns, calories on the left and protein on the right, with the approach and
// hunger lines across the full width below. The goal, status, set target, approach and hunger are
// optional, and a missing one adds no widget and so leaves no blank line.
QWidget* NutritionPage::header(const NutritionBoard& board) {
    kit::Card* c = card(18, QStringLiteral("nutritionHeader"), m_column);
    QVBoxLayout* layout = stack(c, 14);
    layout->addWidget(text(T::dateLine(board), kit::TextStyle::Subheadline, secondary(), c,
                           QStringLiteral("nutritionDateLine")));

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    auto* calories = new QVBoxLayout;
    calories->setSpacing(6);
    auto* figure = new QHBoxLayout;
    figure->setSpacing(8);
    QFont big = kit::textFont(kit::TextStyle::Body, QFont::Bold);
    // Overrides the size of the Body style, from which the font otherwise comes; the unit beside
    // it keeps its smaller style and shares the baseline.
    big.setPixelSize(52);
    figure->addWidget(text(T::kcalText(board), big, primary(), c, QStringLiteral("nutritionKcal")), 0,
                      Qt::AlignBaseline);
    figure->addWidget(text(QStringLiteral("kcal"), kit::TextStyle::Title3, secondary(), c), 0,
                      Qt::AlignBaseline);
    figure->addStretch(1);
    calories->addLayout(figure);
    if (board.goalKcal)
        calories->addWidget(text(T::goalLine(*board.goalKcal), kit::TextStyle::Callout, secondary(), c,
                                 QStringLiteral("nutritionGoal")));
    if (board.status) {
        // On target takes the accent and over takes the fixed warm colour. Any other kind falls
        // through to the secondary ink, so a kind added later would look muted until it is given a
        // branch here.
        kit::Ink ink = board.status->kind == KcalStatus::Kind::OnTarget ? accent()
                       : board.status->kind == KcalStatus::Kind::Over ? kit::fixedInk(NutritionColor::warm())
                                                                      : secondary();
        calories->addWidget(text(T::statusText(*board.status), kit::TextStyle::Headline, std::move(ink), c,
                                 QStringLiteral("nutritionStatus")));
    }
    row->addLayout(calories);
    row->addStretch(1);

    auto* protein = new QVBoxLayout;
    protein->setSpacing(4);
    // Aligned twice for a reason: the first call sets the text inside the label, the second puts
    // the label itself at the right edge of the column. The lambda captures locals by reference,
    // so it must not outlive this function.
    const auto trailing = [&](Text* label) {
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        protein->addWidget(label, 0, Qt::AlignRight);
    };
    trailing(text(QStringLiteral("PROTEIN"), kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold),
                  secondary(), c));
    QFont title = kit::textFont(kit::TextStyle::Body, QFont::DemiBold);
    title.setPixelSize(22);
    trailing(text(T::proteinText(board.proteinGrams), title, primary(), c, QStringLiteral("nutritionProtein")));
    trailing(text(T::mapTargetLine(board), kit::TextStyle::Caption, secondary(), c,
                  QStringLiteral("nutritionMapTarget")));
    if (board.setProteinGrams) {
        auto* set = text(T::setLine(*board.setProteinGrams, board.mapProteinTarget), kit::TextStyle::Caption,
                         secondary(), c, QStringLiteral("nutritionSetLine"));
        trailing(set);
    }
    protein->addStretch(1);
    row->addLayout(protein);
    layout->addLayout(row);

    if (const auto approach = T::approachLine(board))
        layout->addWidget(wrapped(
            text(*approach, kit::TextStyle::Callout, secondary(), c, QStringLiteral("nutritionApproach"))));
    // The hunger line belongs to the net card when there is one. Showing it here only without a
    // net read keeps it from appearing twice on the page, as both places use the same object name.
    if (!board.net && board.hunger)
        layout->addWidget(wrapped(text(T::hungerLine(*board.hunger), kit::TextStyle::Callout, primary(), c,
                                       QStringLiteral("nutritionHunger"))));
    return c;
}

QWidget* NutritionPage::askRow() {
    kit::AskRow::Look look;
    look.symbolSize = 18;
    look.chevronSize = 12;
    auto* row = new kit::AskRow(
        QStringLiteral("Ask about your eating"),
        QStringLiteral("Starts a chat with calories, protein, and caffeine"), [this] { m_nutrition.ask(); },
        look, m_column);
    row->setObjectName(QStringLiteral("nutritionAsk"));
    return row;
}

// Stacks the sections of one day: macros, extra nutrients, water, caffeine and alcohol. After the
// macros, each section adds its own divider ahead of its rows, so an absent section leaves no
// stray line behind.
QWidget* NutritionPage::dayCard(const NutritionBoard& board) {
    kit::Card* c = card(16, QStringLiteral("nutritionDay"), m_column);
    QVBoxLayout* layout = stack(c, 12);
    layout->addWidget(new kit::CardTitle(QStringLiteral("This day"), std::nullopt, c));
    if (T::caloriesOnly(board))
        layout->addWidget(wrapped(text(T::caloriesOnlySentence(), kit::TextStyle::Callout, secondary(), c,
                                       QStringLiteral("nutritionCaloriesOnly"))));
    if (!board.macros.empty()) {
        // The bar can be left out while the lines below it stay, since the lines depend only on
        // the list not being empty.
        if (T::showsMacroBar(board.macros)) {
            std::vector<kit::Ink> inks;
            // One ink per macro in the order of the list. The width function below is given the
            // same list, so keep the two in step when filtering or sorting.
            for (const MacroLine& l : board.macros)
                inks.push_back(macroInk(l.id));
            // The bar asks for widths later, when its size is known, and the board passed in may
            // be gone by then. The lambda therefore owns a copy of the lines.
            const std::vector<MacroLine> macros = board.macros;
            auto* bar = new CapsuleBar(
                10, 0, std::move(inks), [macros](double w) { return T::macroBarWidths(macros, w); }, {}, c);
            bar->setObjectName(QStringLiteral("nutritionMacroBar"));
            layout->addWidget(bar);
        }
        for (const MacroLine& l : board.macros) {
            auto* row = new QHBoxLayout;
            row->addWidget(new Dot(8, macroInk(l.id), c), 0, Qt::AlignVCenter);
            row->addWidget(text(l.name, kit::TextStyle::Callout, primary(), c), 0, Qt::AlignBaseline);
            row->addStretch(1);
            row->addWidget(text(T::macroDetail(l), kit::TextStyle::Callout, secondary(), c,
                                QStringLiteral("nutritionMacro-") + l.id),
                           0, Qt::AlignBaseline);
            layout->addLayout(row);
        }
    }
    if (!board.extras.empty()) {
        layout->addWidget(kit::divider(c));
        for (const NutrientLine& n : board.extras)
            layout->addWidget(labeled(n.name, n.text, c, QStringLiteral("nutritionExtra-") + n.id));
    }
    if (board.water) {
        layout->addWidget(kit::divider(c));
        layout->addWidget(labeled(QStringLiteral("Water"), T::waterText(*board.water), c,
                                  QStringLiteral("nutritionWater")));
    }
    if (T::showsCaffeine(board)) {
        layout->addWidget(kit::divider(c));
        layout->addWidget(labeled(QStringLiteral("Caffeine"), T::caffeineText(board), c,
                                  QStringLiteral("nutritionCaffeine")));
    }
    if (board.alcohol) {
        layout->addWidget(kit::divider(c));
        layout->addWidget(labeled(QStringLiteral("Alcohol"), *board.alcohol, c, QStringLiteral("nutritionAlcohol")));
    }
    return c;
}

QWidget* NutritionPage::weekCard(const NutritionBoard& board) {
    kit::Card* c = card(16, QStringLiteral("nutritionWeek"), m_column);
    QVBoxLayout* layout = stack(c, 12);
    auto* title = new kit::CardTitle(QStringLiteral("Last 7 days"), T::weekDetail(board), c);
    title->setObjectName(QStringLiteral("nutritionWeekTitle"));
    layout->addWidget(title);
    // clock() returns a function, and the second pair of parentheses calls it. The charts take
    // today from the model's clock and not from the system, and use it only when the week has no
    // readable first date.
    const QDate today = m_model.clock()().date();
    // The colour is read from the palette now and stored in the marks, so it does not follow a
    // later palette change. That is why changeEvent() forces a new build.
    const QColor green = kit::Design::accent(palette());
    QWidget* kcal = chartBlock(
        NutritionCharts::weekChart(board.week, NutritionCharts::Measure::Kcal, QStringLiteral("kcal"), green, today),
        c);
    kcal->setObjectName(QStringLiteral("nutritionWeekKcal"));
    layout->addWidget(kcal);
    layout->addWidget(text(T::proteinWeekDetail(board), kit::TextStyle::Caption, secondary(), c,
                           QStringLiteral("nutritionWeekProteinDetail")));
    // With no protein logged the chart would be an empty frame, so it is left out. The caption
    // above it stays in either case.
    if (board.weekProteinLogged >= 1) {
        QWidget* protein = chartBlock(
            NutritionCharts::weekChart(board.week, NutritionCharts::Measure::Protein, QStringLiteral("g"),
                                       kit::Design::withOpacity(green, 0.75), today),
            c);
        protein->setObjectName(QStringLiteral("nutritionWeekProtein"));
        layout->addWidget(protein);
    }
    return c;
}

QWidget* NutritionPage::notesCard(const QString& notes) {
    kit::Card* c = card(16, QStringLiteral("nutritionNotes"), m_column);
    QVBoxLayout* layout = stack(c, 8);
    layout->addWidget(new kit::CardTitle(QStringLiteral("Your notes"), std::nullopt, c));
    auto* body =
        wrapped(text(notes, kit::TextStyle::Callout, primary(), c, QStringLiteral("nutritionNotesText")));
    // Lets the user select and copy the notes with the mouse, while the text stays read-only.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(body);
    return c;
}

// Shows net energy with the parts it is made from: intake, resting and active. The caller must
// have a net read, whereas the band, the tef line and the hunger line are each added only when
// their values are there.
QWidget* NutritionPage::netCard(const NetRead& net, const NutritionBoard& board) {
    kit::Card* c = card(16, QStringLiteral("nutritionNet"), m_column);
    QVBoxLayout* layout = stack(c, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(
        text(T::netTitle(net), kit::TextStyle::Headline, primary(), c, QStringLiteral("nutritionNetTitle")),
        0, Qt::AlignBaseline);
    row->addStretch(1);
    row->addWidget(text(T::signedWhole(net.net) + QStringLiteral(" kcal"),
                        kit::textFont(kit::TextStyle::Title2, QFont::DemiBold), primary(), c,
                        QStringLiteral("nutritionNetValue")),
                   0, Qt::AlignBaseline);
    layout->addLayout(row);
    // The title row already shows a number at this point, so this sentence tells the reader that
    // the figure will still move before the day ends.
    if (net.soFar)
        layout->addWidget(
            wrapped(text(QStringLiteral("Resting burn still to come is not included."),
                         kit::TextStyle::Callout, secondary(), c, QStringLiteral("nutritionNetSoFar"))));
    layout->addWidget(labeled(QStringLiteral("Intake"), T::kcal(net.intake), c, QStringLiteral("nutritionNetIntake")));
    layout->addWidget(labeled(QStringLiteral("Resting"), T::kcal(net.basal), c, QStringLiteral("nutritionNetResting")));
    layout->addWidget(labeled(QStringLiteral("Active"), T::kcal(net.active), c, QStringLiteral("nutritionNetActive")));
    if (net.tef)
        layout->addWidget(wrapped(text(T::tefLine(*net.tef), kit::TextStyle::Caption, secondary(), c,
                                       QStringLiteral("nutritionNetTef"))));
    // Both ends are needed to draw a band; with one of them missing the scale is left out and not
    // drawn half open.
    if (net.bandLow && net.bandHigh) {
        const NutritionText::NetBand band = T::netBand(net.net, *net.bandLow, *net.bandHigh);
        auto* scale = new kit::BandScale(net.net, std::nullopt, band.bands,
                                         BodyReport::Range{band.lower, band.upper}, 12, true, c);
        scale->setObjectName(QStringLiteral("nutritionNetBand"));
        layout->addWidget(scale);
    }
    if (board.hunger)
        layout->addWidget(wrapped(text(T::hungerLine(*board.hunger), kit::TextStyle::Callout, primary(), c,
                                       QStringLiteral("nutritionHunger"))));
    return c;
}

// A title over a chart, or over a sentence when there are too few points. The unit goes into the
// object names, giving nutritionTrend-kcal and nutritionTrend-g, so two trends on the page need
// different units to stay distinct.
QWidget* NutritionPage::trend(const QString& title, const std::vector<MetricPoint>& points, const QString& unit,
                              QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("nutritionTrend-") + unit);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        text(title, kit::textFont(kit::TextStyle::Subheadline, QFont::DemiBold), primary(), block));
    // A line needs two points. With none or one, a sentence takes the chart's place and the
    // function returns early.
    if (points.size() < 2) {
        layout->addWidget(wrapped(text(T::oneDaySentence(), kit::TextStyle::Callout, secondary(), block,
                                       QStringLiteral("nutritionOneDay"))));
        return block;
    }
    QWidget* chart =
        chartBlock(NutritionCharts::trendChart(title, points, unit, kit::Design::accent(palette())), block);
    chart->setObjectName(QStringLiteral("nutritionTrendChart-") + unit);
    layout->addWidget(chart);
    return block;
}

// Draws the card for the range in m_recent. build() and replaceMonthCard() both call it, so it
// must depend on nothing but the board and m_recent, and it leaves placing the card to the caller.
QWidget* NutritionPage::monthCard(const NutritionBoard& board) {
    kit::Card* c = card(16, QStringLiteral("nutritionMonth"), m_column);
    QVBoxLayout* layout = stack(c, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(text(QStringLiteral("Logged days"), kit::TextStyle::Headline, primary(), c), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    auto* picker = new QWidget(c);
    picker->setObjectName(QStringLiteral("nutritionRange"));
    picker->setAccessibleName(QStringLiteral("Range"));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default, so checking one button unchecks the other. The
    // picker owns the group, and both go when the card is replaced.
    auto* group = new QButtonGroup(picker);
    for (const auto& [label, recent] : {std::pair{QStringLiteral("7 days"), true}, std::pair{QStringLiteral("All"), false}}) {
        auto* button = new QToolButton(picker);
        button->setObjectName(recent ? QStringLiteral("nutritionRange-recent") : QStringLiteral("nutritionRange-all"));
        button->setText(label);
        button->setCheckable(true);
        // Exactly one of the two matches m_recent and starts checked. Setting it from code does
        // not emit clicked, so building the card cannot set off another replacement.
        button->setChecked(recent == m_recent);
        button->setMinimumWidth(56);
        group->addButton(button);
        segments->addWidget(button);
        // The init-capture copies the value out of the loop's structured binding, which is gone by
        // the time of a click. Passing the page as the timer's context drops the pending call if
        // the page is destroyed first.
        connect(button, &QToolButton::clicked, this, [this, recent = recent] {
            // After the click is done: the card holding the button is replaced.
            QTimer::singleShot(0, this, [this, recent] { setRecent(recent); });
        });
    }
    kit::pickOneOf(group->buttons());
    row->addWidget(picker, 0, Qt::AlignVCenter);
    layout->addLayout(row);

    // The order matters: the protein points are worked out from the calorie points, which have
    // already been cut to the chosen range. The date span below is taken from the calorie points
    // too.
    const std::vector<MetricPoint> calories = T::monthCalories(board.monthKcal, m_recent);
    const std::vector<MetricPoint> protein = T::monthProtein(board.monthProtein, calories);
    layout->addWidget(
        text(T::span(calories), kit::TextStyle::Caption, secondary(), c, QStringLiteral("nutritionSpan")));
    layout->addWidget(trend(QStringLiteral("Calories"), calories, QStringLiteral("kcal"), c));
    // Protein is dropped altogether below two points, while calories go through trend() and get
    // the sentence there. With one logged day the card so says it once and not twice.
    if (protein.size() >= 2) layout->addWidget(trend(QStringLiteral("Protein"), protein, QStringLiteral("g"), c));
    return c;
}

// The place has no effect on the page, which opens the same way for each one. The parent owns the
// result; without a parent the caller does.
QWidget* makeNutritionPage(const Place& place, AppModel& model, QWidget* parent) {
    Q_UNUSED(place);
    return new NutritionPage(model, parent);
}

} // namespace vitrel
