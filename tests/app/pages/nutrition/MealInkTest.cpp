// The words of a meal tile and of the meal form read on what they lie on:
// the tile's own fill and the field's plate, not the card or the sheet
// around them. Read on a desktop whose dark cards are a lighter grey, where
// an ink picked for the card falls short on the tile.

#include "app/Palettes.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/InkLabel.h"
#include "app/pages/nutrition/MealForm.h"
#include "app/pages/nutrition/MealShelves.h"
#include "app/pages/nutrition/NutritionParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vitrel;

namespace {

// A dark look with lighter cards than the usual one.
QPalette greyCardsPalette() {
    QPalette p = test::darkPalette();
    p.setColor(QPalette::Window, QColor(50, 50, 52));
    p.setColor(QPalette::Base, QColor(62, 62, 62));
    p.setColor(QPalette::Button, QColor(70, 70, 72));
    return p;
}

class MealInk : public testing::TestWithParam<const char*> {
protected:
    QPalette original = QApplication::palette();
    void SetUp() override {
        const std::string look = GetParam();
        QApplication::setPalette(look == "light"  ? test::lightPalette()
                                 : look == "dark" ? test::darkPalette()
                                                  : greyCardsPalette());
    }
    void TearDown() override { QApplication::setPalette(original); }
};

// What `label`'s words lie on, read from the holders under it.
QColor groundOf(const QWidget* label) {
    return kit::InkOnFill::groundUnder(label, QApplication::palette().color(QPalette::Window));
}

} // namespace

TEST_P(MealInk, ATilesWordsReadOnTheTileNotOnTheCard) {
    auto card = std::make_unique<kit::Card>(16);
    FoodTemplate meal;
    meal.id = QStringLiteral("fav_1");
    meal.name = QStringLiteral("Oats with milk");
    meal.kcal = 420;
    meal.protein = 18;
    meal.carbs = 60;
    meal.fat = 9;
    meal.lastDate = QStringLiteral("2026-12-12");
    meal.extras = QStringLiteral("Sat 2.1 g · Fiber 6 g · Sodium 120 mg");
    auto* tile = new MealTile(meal, true, card.get());
    card->content()->addWidget(tile);
    card->resize(360, 220);
    card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
    const QColor tileGround = kit::Design::blended(kit::Design::fill(QApplication::palette()),
                                                   kit::Design::card(QApplication::palette()));
    int read = 0;
    for (const QLabel* label : tile->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible()) continue;
        // The tile's words lie on the tile (the mark's plate has its own ground).
        const QColor ground = groundOf(label);
        const bool onPlate = qobject_cast<const nutrition::Plate*>(label->parentWidget()) != nullptr;
        if (!onPlate) {
            EXPECT_EQ(ground.name(), tileGround.name()) << label->text().toStdString();
        }
        const QColor ink = label->palette().color(QPalette::WindowText);
        EXPECT_GE(kit::Design::contrast(ink, ground), 4.5)
            << GetParam() << ": \"" << label->text().toStdString() << "\" "
            << ink.name(QColor::HexArgb).toStdString() << " on " << ground.name().toStdString();
        ++read;
    }
    EXPECT_GE(read, 6);
}

TEST_P(MealInk, AFieldsUnitAndHintReadOnItsPlate) {
    MealForm form([](const MacFavorite&) {}, [] { return QDateTime::currentDateTimeUtc(); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(0);
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QColor plate = kit::Design::blended(kit::Design::fill(QApplication::palette()), window);
    int units = 0;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (!qobject_cast<const nutrition::Plate*>(label->parentWidget()) || !label->isVisibleTo(&form))
            continue;
        const QColor ink = label->palette().color(QPalette::WindowText);
        EXPECT_GE(kit::Design::contrast(ink, plate), 4.5)
            << GetParam() << ": \"" << label->text().toStdString() << "\" "
            << ink.name(QColor::HexArgb).toStdString() << " on " << plate.name().toStdString();
        ++units;
    }
    EXPECT_GE(units, 4);
    int hints = 0;
    for (const QLineEdit* edit : form.findChildren<QLineEdit*>()) {
        if (edit->placeholderText().isEmpty()) continue;
        const QColor hint = edit->palette().color(QPalette::PlaceholderText);
        EXPECT_GE(kit::Design::contrast(hint, plate), 4.5)
            << GetParam() << ": the hint of " << edit->objectName().toStdString() << " "
            << hint.name(QColor::HexArgb).toStdString() << " on " << plate.name().toStdString();
        const QColor typed = edit->palette().color(QPalette::Text);
        EXPECT_GE(kit::Design::contrast(typed, plate), 4.5) << edit->objectName().toStdString();
        ++hints;
    }
    EXPECT_GE(hints, 5);
}

INSTANTIATE_TEST_SUITE_P(Looks, MealInk, testing::Values("light", "dark", "grey_cards"));
