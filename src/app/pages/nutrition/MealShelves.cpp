/*
 * Builds two cards for the nutrition page: saved and repeated meals as tiles, and a list of
 * evenings. mealsCard() picks the shelves to show, shelf() lays out a MealTile per meal in two
 * columns, and each tile builds its labels, bar and figures once, in its constructor. Most of the
 * wording and the bar's shares come from NutritionText. The widgets do not follow later changes in
 * the data, so a changed board needs new cards; what a tile changes by itself is its ground colour
 * under the mouse.
 */
#include "app/pages/nutrition/MealShelves.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/FitLabel.h"
#include "app/pages/nutrition/NutritionParts.h"
#include "app/pages/nutrition/NutritionText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vitrel {

using namespace nutrition;
namespace T = NutritionText;

namespace {

// Indexed by the number in a keptShares() part, so the order here must match the one used there.
// The ids also choose the ink and end the object names of the figures.
const QString kMacroIds[3] = {QStringLiteral("protein"), QStringLiteral("carbs"), QStringLiteral("fat")};

// The tile's mark: a rounded plate of the card colour behind a star or the count.
Plate* markPlate(QSize size, QWidget* parent) {
    auto* plate = new Plate(
        8, [](const QPalette& p) { return kit::Design::card(p); }, parent);
    // With a fixed size the plate has its final rect at once, so mark() can place the star by it
    // without a layout.
    plate->setFixedSize(size);
    return plate;
}

// Puts a heading with icon, title and number of meals above the grid of tiles. The favourite flag
// picks the object name and is passed on to the tiles, where it chooses between star and count. An
// empty list would give a heading with 0 and no tiles; mealsCard() leaves such a shelf out.
QWidget* shelf(const QString& title, const QString& symbol, kit::Ink tint,
               const std::vector<FoodTemplate>& meals, bool favourite, QWidget* parent) {
    auto* box = new QWidget(parent);
    // Set before the heading is built, because the count label takes its name from it, as in
    // nutritionShelf-favouritesCount.
    box->setObjectName(favourite ? QStringLiteral("nutritionShelf-favourites")
                                 : QStringLiteral("nutritionShelf-repeated"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* icon = new QLabel(box);
    icon->setFixedWidth(16);
    icon->setPixmap(nutrition::tinted(symbol, 13, tint(box->palette())));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(title);
    head->addWidget(icon, 0, Qt::AlignVCenter);
    head->addWidget(text(title, kit::textFont(kit::TextStyle::Subheadline, QFont::DemiBold), primary(), box),
                    0, Qt::AlignVCenter);
    head->addStretch(1);
    head->addWidget(text(QString::number(meals.size()), kit::TextStyle::Subheadline, secondary(), box,
                         box->objectName() + QStringLiteral("Count")),
                    0, Qt::AlignVCenter);
    layout->addLayout(head);
    QGridLayout* grid = twoColumnGrid();
    // Fills row by row: the fifth meal has i = 4 and goes to row 2, column 0. An odd number of
    // meals leaves the last right-hand cell empty.
    for (size_t i = 0; i < meals.size(); ++i)
        grid->addWidget(new MealTile(meals[i], favourite, box), int(i / 2), int(i % 2));
    layout->addLayout(grid);
    return box;
}

} // namespace

// Stacks the mark beside name and energy, then the macro bar, the three figures and a footnote if
// there is one. The initialiser list must set m_meal and m_favourite, since mark() reads them when
// the body calls it.
MealTile::MealTile(const FoodTemplate& meal, bool favourite, QWidget* parent)
    : QWidget(parent), m_meal(meal), m_favourite(favourite) {
    setObjectName(QStringLiteral("mealTile-") + meal.id);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(T::accessibilityText(meal));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(mark(), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* name = text(meal.name, kit::textFont(kit::TextStyle::Body, QFont::Medium), primary(), this,
                      QStringLiteral("mealTileName"));
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With a line spacing of up to 20 both limits are 40, so names of one and two lines take the
    // same height and the energy figures of neighbouring tiles stay level. A spacing of 24 raises
    // the cap to 48, which is two full lines.
    name->setMinimumHeight(40);
    const QFontMetrics fm(name->font());
    name->setMaximumHeight(std::max(40, fm.lineSpacing() * 2));
    words->addWidget(name);
    auto* energy = new QHBoxLayout;
    energy->setSpacing(4);
    energy->addWidget(text(QString::number(meal.kcal), kit::textFont(kit::TextStyle::Title3, QFont::DemiBold),
                           primary(), this, QStringLiteral("mealTileKcal")),
                      0, Qt::AlignBaseline);
    energy->addWidget(text(QStringLiteral("kcal"), kit::TextStyle::Caption, secondary(), this), 0,
                      Qt::AlignBaseline);
    energy->addStretch(1);
    words->addLayout(energy);
    top->addLayout(words, 1);
    layout->addLayout(top);

    const auto parts = T::keptShares(meal);
    // One ink per part, in the order of parts, because the bar's widths come from that same list.
    // Using kMacroIds directly would mismatch colours and widths whenever parts holds fewer macros
    // or another order.
    std::vector<kit::Ink> inks;
    for (const auto& part : parts)
        inks.push_back(macroInk(kMacroIds[part.first]));
    // The width function holds its own copy of parts, since the bar can call it after this
    // constructor has returned.
    auto* bar = new CapsuleBar(
        5, 2, std::move(inks), [parts](double w) { return T::keptWidths(parts, w); },
        [](const QPalette& p) { return kit::Design::withOpacity(kit::Design::line(p), 0.55); }, this);
    bar->setObjectName(QStringLiteral("mealTileBar"));
    layout->addWidget(bar);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    // Equal stretch shares the row evenly. All three figures are made whatever parts holds, so a
    // macro without a segment in the bar still shows its grams.
    figures->addWidget(macroFigure(QStringLiteral("Protein"), meal.protein, kMacroIds[0]), 1, Qt::AlignTop);
    figures->addWidget(macroFigure(QStringLiteral("Carbs"), meal.carbs, kMacroIds[1]), 1, Qt::AlignTop);
    figures->addWidget(macroFigure(QStringLiteral("Fat"), meal.fat, kMacroIds[2]), 1, Qt::AlignTop);
    layout->addLayout(figures);
    // Without a note no label is made, so the tile has no empty line at its foot.
    if (const auto note = T::footnote(meal, favourite)) {
        auto* foot =
            text(*note, kit::TextStyle::Caption, secondary(), this, QStringLiteral("mealTileFootnote"));
        foot->setWordWrap(true);
        layout->addWidget(foot);
    }
    // Tiles in one grid row are stretched to a common height. The spare space gathers here at the
    // bottom instead of spreading between the parts above.
    layout->addStretch(1);
}

// Returns a star on a 32 by 32 plate for a favourite, otherwise a 44 by 36 plate with the count
// above its word. The tile owns the plate as its parent.
QWidget* MealTile::mark() {
    if (m_favourite) {
        auto* plate = markPlate(QSize(32, 32), this);
        auto* star = new QLabel(plate);
        star->setPixmap(nutrition::tinted(QStringLiteral("star.fill"), 13, kit::Design::accent(palette())));
        star->setAlignment(Qt::AlignCenter);
        star->setGeometry(plate->rect());
        return plate;
    }
    auto* plate = markPlate(QSize(44, 36), this);
    plate->setObjectName(QStringLiteral("mealTileCount"));
    auto* layout = new QVBoxLayout(plate);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // A meal without a count shows 0. The same number goes to timesWord(), so that figure and word
    // agree.
    const qint64 count = m_meal.count.value_or(0);
    auto* number =
        new kit::FitLabel(QString::number(count), kit::textFont(kit::TextStyle::Callout, QFont::DemiBold),
                          kit::Design::primary(palette()), 0.7, plate);
    layout->addWidget(number, 0, Qt::AlignHCenter);
    auto* word = text(T::timesWord(count), kit::TextStyle::Caption2, secondary(), plate,
                      QStringLiteral("mealTileTimes"));
    layout->addWidget(word, 0, Qt::AlignHCenter);
    return plate;
}

// Puts a coloured dot and the label above the grams. The value's object name ends in the macro, as
// in mealTile-protein, so it repeats from tile to tile and has to be looked up inside one tile.
QWidget* MealTile::macroFigure(const QString& label, qint64 grams, const QString& macroId) {
    auto* figure = new QWidget(this);
    auto* layout = new QVBoxLayout(figure);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(new nutrition::Dot(6, macroInk(macroId), figure), 0, Qt::AlignVCenter);
    row->addWidget(text(label, kit::TextStyle::Caption2, secondary(), figure), 0, Qt::AlignVCenter);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(text(QString::number(grams) + QStringLiteral(" g"),
                           kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), primary(), figure,
                           QStringLiteral("mealTile-") + macroId));
    return figure;
}

// groundAt() reads the flag when the tile is painted; setting it repaints nothing by itself, hence
// the update().
void MealTile::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void MealTile::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

// Gives the colour that paintEvent() fills with, so a change of ground belongs here and not in the
// painting. The point is ignored because the tile has one flat colour.
QColor MealTile::groundAt(const QPointF&) const {
    return m_hovering ? kit::Design::withOpacity(kit::Design::primary(palette()), 0.08)
                      : kit::Design::fill(palette());
}

void MealTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the fill ends at the tile's edge; an outline centred on that edge would be
    // half cut off.
    p.setPen(Qt::NoPen);
    p.setBrush(groundAt({}));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

// Puts a heading with the New meal button above what the board holds: favourites, repeated meals,
// both, or one sentence when there are neither. onNewMeal must hold a function, as a click calls
// it without a test.
QWidget* mealsCard(const NutritionBoard& board, std::function<void()> onNewMeal, QWidget* parent) {
    auto* card = new kit::Card(16, parent);
    card->setObjectName(QStringLiteral("nutritionMeals"));
    QVBoxLayout* layout = card->content();
    layout->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(text(QStringLiteral("What you eat"), kit::TextStyle::Headline, primary(), card), 0,
                   Qt::AlignBaseline);
    row->addStretch(1);
    auto* add = new QPushButton(QStringLiteral("New meal"), card);
    add->setObjectName(QStringLiteral("nutritionNewMeal"));
    add->setFont(kit::textFont(kit::TextStyle::Callout));
    // The callback is captured by value because the button outlives this call. With the card as
    // context, the connection ends when the card is destroyed.
    QObject::connect(add, &QPushButton::clicked, card, [onNewMeal] { onNewMeal(); });
    row->addWidget(add, 0, Qt::AlignBaseline);
    header->addLayout(row);
    auto* intro = text(
        QStringLiteral("Meals you have saved or logged again. A new meal is a favourite on this computer."),
        kit::TextStyle::Callout, secondary(), card);
    intro->setWordWrap(true);
    header->addWidget(intro);
    layout->addLayout(header);

    if (!board.favourites.empty())
        layout->addWidget(shelf(QStringLiteral("Favourites"), QStringLiteral("star.fill"), accent(),
                                board.favourites, true, card));
    // The line parts two shelves, so it is left out when just one of them is shown.
    if (!board.favourites.empty() && !board.repeated.empty()) layout->addWidget(kit::divider(card));
    if (!board.repeated.empty())
        layout->addWidget(shelf(QStringLiteral("Logged most"), QStringLiteral("repeat"), secondary(),
                                board.repeated, false, card));
    if (board.favourites.empty() && board.repeated.empty()) {
        auto* none = text(QStringLiteral("No saved meals yet. New meal asks for a name and the macros."),
                          kit::TextStyle::Callout, secondary(), card, QStringLiteral("nutritionNoMeals"));
        none->setWordWrap(true);
        layout->addWidget(none);
    }
    return card;
}

// Adds one row per evening, in the order given; an empty list leaves the card with its title
// alone. Day and energy share a line, and the detail wraps below them.
QWidget* eveningsCard(const std::vector<EveningRow>& evenings, QWidget* parent) {
    auto* card = new kit::Card(16, parent);
    card->setObjectName(QStringLiteral("nutritionEvenings"));
    QVBoxLayout* layout = card->content();
    layout->setSpacing(10);
    layout->addWidget(new kit::CardTitle(QStringLiteral("Evenings"), std::nullopt, card));
    for (const EveningRow& e : evenings) {
        auto* row = new QWidget(card);
        // The date tells the rows apart by name. The detail labels share one name, so they have to
        // be looked up inside their row.
        row->setObjectName(QStringLiteral("nutritionEvening-") + e.date);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(2);
        auto* line = new QHBoxLayout;
        line->addWidget(text(kit::HealthFormat::day(e.date),
                             kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), primary(), row),
                        0, Qt::AlignVCenter);
        line->addStretch(1);
        line->addWidget(text(T::kcal(e.kcal), kit::TextStyle::Callout, secondary(), row), 0,
                        Qt::AlignVCenter);
        column->addLayout(line);
        auto* detail = text(T::eveningDetail(e), kit::TextStyle::Caption, secondary(), row,
                            QStringLiteral("nutritionEveningDetail"));
        detail->setWordWrap(true);
        column->addWidget(detail);
        layout->addWidget(row);
    }
    return card;
}

} // namespace vitrel
