// The new-meal form: its rules as a table of typed texts, then the sheet
// driven with keys and clicks offscreen.

#include "app/pages/nutrition/MealForm.h"
#include "app/pages/nutrition/MealFormRules.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

using namespace vitrel;
namespace R = vitrel::MealFormRules;

namespace {

// Checks the new-meal form at two levels. The rule tests turn a row of typed texts into a
// MacMealDraft and ask plain functions for the hint, the invalid flag and the saved favourite,
// without a widget. The sheet tests build a real MealForm, find its parts by object name, send
// keys and clicks, and read back what is visible, enabled and saved. Every form and rule gets this
// one fixed instant as its clock, so a creation time can be compared as exact text.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 30), QTimeZone::utc());

// A table row fills these in order and may stop early, since the rest default to empty text. A
// field skipped in the middle needs its own "": {"Shake", "", "20"} means blank calories and 20 g
// of protein.
struct Typed {
    const char* name = "";
    const char* calories = "";
    const char* protein = "";
    const char* carbs = "";
    const char* fat = "";
    const char* sodium = "";
};

// Fiber has no column in Typed, so a test that needs it sets it on the returned draft.
MacMealDraft draftOf(const Typed& t) {
    MacMealDraft d;
    d.name = QString::fromUtf8(t.name);
    d.calories = QString::fromUtf8(t.calories);
    d.protein = QString::fromUtf8(t.protein);
    d.carbs = QString::fromUtf8(t.carbs);
    d.fat = QString::fromUtf8(t.fat);
    d.sodium = QString::fromUtf8(t.sodium);
    return d;
}

// Searches the whole subtree and gives null when no widget has both this name and this type.
template <typename W> W* named(QWidget* root, const char* name) {
    return root->findChild<W*>(QString::fromLatin1(name));
}

// Replaces a field's text the way a person would: select all, Backspace, then one key at a time,
// so the form reacts to each text on the way ("1", "10", "10.", "10.5"). A missing field fails the
// test but only leaves this helper; the calling test runs on.
void type(QWidget* root, const char* field, const QString& text) {
    auto* edit = named<QLineEdit>(root, field);
    ASSERT_NE(edit, nullptr) << field;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

// The three answers are checked apart because none follows from another: "abc" with 10 g of
// protein is invalid yet still gives an estimate of 40, and a name of spaces is valid in its
// numbers yet cannot be saved.
TEST(MealFormRules, TheHintTheInvalidSentenceAndSavingFollowTheTexts) {
    struct Case {
        const char* why;
        Typed typed;
        std::optional<R::MacroHint> hint;
        bool invalid;
        bool saves;
    };
    // The hint for blank calories. Its second member stays empty, as there is no typed number to
    // replace.
    const auto will = [](const char* n) { return R::MacroHint{QStringLiteral("Calories will be %1.").arg(n), {}}; };
    // The hint for calories that differ from the estimate or cannot be read. It carries the number
    // as well, which the form's button offers.
    const auto from = [](qint64 n) {
        return R::MacroHint{QStringLiteral("From protein, carbs, and fat: %1 kcal.").arg(n), n};
    };
    // The Bowl rows work out as 4 × 10.5 + 4 × 3.2 + 9 × 1 = 63.8, shown as 64. Typing 64 silences
    // the hint, but 64.4 does not, although it would round to 64. For Dot, 4 × 0.125 = 0.5 becomes
    // 1. At the top end, 4 × 2251799813685248 is exactly 2^53 and still shown, 4 × (2e15 + 2e15) =
    // 1.6e16 is past it, and 4 × 1e308 overflows a double.
    const Case cases[] = {
        {"a name with every number blank", {"Tea"}, {}, false, false},
        {"protein alone estimates the calories", {"Shake", "", "20"}, will("80"), false, true},
        {"a comma is a decimal point", {"Bowl", "", "10.5", "3,2", "1"}, will("64"), false, true},
        {"calories equal to the estimate", {"Bowl", "64", "10.5", "3,2", "1"}, {}, false, true},
        {"spaces around the calories", {"Bowl", " 64 ", "10.5", "3,2", "1"}, {}, false, true},
        {"calories off the estimate offer it", {"Bowl", "64.4", "10.5", "3,2", "1"}, from(64), false, true},
        {"a half rounds away from zero", {"Dot", "", "0.125"}, will("1"), false, true},
        {"letters in the calories", {"Bowl", "abc", "10"}, from(40), true, false},
        {"letters without macros", {"Bowl", "abc"}, {}, true, false},
        {"negative protein", {"Bowl", "", "-5"}, {}, true, false},
        {"protein typed as inf", {"Bowl", "", "inf"}, {}, true, false},
        {"only calories: a black coffee", {"Coffee", "5"}, {}, false, true},
        {"sodium 0 is allowed", {"Soup", "", "5", "", "", "0"}, will("20"), false, true},
        {"a name of spaces only", {"   ", "", "20"}, will("80"), false, false},
        {"huge macros: no estimate, no favourite", {"Huge", "", "1e308"}, {}, false, false},
        {"an estimate beyond 2^53 is not shown", {"Big", "100", "2e15", "2e15"}, {}, false, true},
        {"an estimate at 2^53 is shown", {"Big", "", "2251799813685248"}, will("9007199254740992"), false, true},
    };
    for (const auto& c : cases) {
        const MacMealDraft d = draftOf(c.typed);
        EXPECT_EQ(R::macroLine(d), c.hint) << c.why;
        EXPECT_EQ(R::hasInvalidNumber(d), c.invalid) << c.why;
        EXPECT_EQ(R::draftMeal(d, kNow).has_value(), c.saves) << c.why;
    }
}

// Follows one draft into the stored favourite: the name loses its outer spaces, and the blank
// calories are filled from the macros.
TEST(MealFormRules, TheSavedFavouriteCarriesTheNumbersAsRead) {
    MacMealDraft d = draftOf({" Bowl ", "", "10.5", "3,2", "1", "0"});
    d.fiber = QStringLiteral("4");
    const auto f = R::draftMeal(d, kNow);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->summary, QStringLiteral("Bowl"));
    // This is 63.8, where the hint for the same texts would say 64; rounding belongs to the hint
    // alone.
    EXPECT_DOUBLE_EQ(f->calories, 4 * 10.5 + 4 * 3.2 + 9 * 1.0); // not rounded
    // A typed sodium of 0 is valid, but it is stored as no value rather than as zero.
    EXPECT_FALSE(f->sodium);
    EXPECT_EQ(f->fiber, 4.0);
    EXPECT_EQ(f->createdAt, QStringLiteral("2026-12-14T09:30:00Z"));
}

// One form goes through the whole story, so each step starts from the texts the earlier ones left
// behind.
TEST(MealFormSheet, TypingUpdatesTheHintAndTheButtonAndUseRepairsTheCalories) {
    // Declared before the form, whose callback holds a reference to it, so it outlives the form.
    std::vector<MacFavorite> saved;
    MealForm form([&](const MacFavorite& f) { saved.push_back(f); }, [] { return kNow; });
    form.show();
    // Showing and focusing are finished by queued events; they have to run before the focus is
    // read below.
    QApplication::processEvents();
    auto* add = named<QPushButton>(&form, "mealSave");
    auto* hint = named<QLabel>(&form, "mealHint");
    auto* use = named<QPushButton>(&form, "mealUse");
    auto* invalid = named<QLabel>(&form, "mealInvalid");
    ASSERT_TRUE(add && hint && use && invalid);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(named<QLineEdit>(&form, "mealName")->hasFocus());
    EXPECT_FALSE(invalid->isVisible());

    type(&form, "mealName", QStringLiteral("Bowl"));
    type(&form, "mealProtein", QStringLiteral("10.5"));
    type(&form, "mealCarbs", QStringLiteral("3,2"));
    type(&form, "mealFat", QStringLiteral("1"));
    EXPECT_EQ(hint->text(), QStringLiteral("Calories will be 64."));
    EXPECT_FALSE(use->isVisible());
    EXPECT_TRUE(add->isEnabled());

    // The calories are now unreadable, but the macros still add up to 64, so the warning and the
    // offer show together.
    type(&form, "mealCalories", QStringLiteral("6x"));
    EXPECT_TRUE(invalid->isVisible());
    EXPECT_FALSE(add->isEnabled());
    ASSERT_TRUE(use->isVisible());
    EXPECT_EQ(use->text(), QStringLiteral("Use 64"));
    QTest::mouseClick(use, Qt::LeftButton);
    // The click writes 64 into the field. That equals the estimate and is a valid number, so hint
    // row, warning and disabled button all clear at once.
    EXPECT_EQ(named<QLineEdit>(&form, "mealCalories")->text(), QStringLiteral("64"));
    EXPECT_FALSE(named<QWidget>(&form, "mealHintRow")->isVisible());
    EXPECT_FALSE(invalid->isVisible());
    EXPECT_TRUE(add->isEnabled());

    // The optional nutrients open under the disclosure.
    EXPECT_FALSE(named<QWidget>(&form, "mealMoreBox")->isVisible());
    QTest::mouseClick(named<QToolButton>(&form, "mealMore"), Qt::LeftButton);
    EXPECT_TRUE(named<QWidget>(&form, "mealMoreBox")->isVisible());
    // A negative optional nutrient blocks saving just as a bad macro does.
    type(&form, "mealSodium", QStringLiteral("-1"));
    EXPECT_FALSE(add->isEnabled());
    type(&form, "mealSodium", QStringLiteral("820"));
    EXPECT_TRUE(add->isEnabled());

    // Return is the default action: it saves once and closes the sheet.
    QSignalSpy finished(&form, &QDialog::finished);
    QTest::keyClick(named<QLineEdit>(&form, "mealSodium"), Qt::Key_Return);
    // Has to stop the test on failure, because saved[0] is read next.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].summary, QStringLiteral("Bowl"));
    // Exactly 64 and not 63.8: the button put a typed number into the field, and a typed number
    // wins over the macros.
    EXPECT_EQ(saved[0].calories, 64);
    EXPECT_EQ(saved[0].sodium, 820.0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The hint and the warning share the sheet's height, so the test makes the hint appear and change
// while the calories stay invalid, and measures the sheet after each step.
TEST(MealFormSheet, TheWarningStaysInSightWhileAFieldIsInvalid) {
    MealForm form([](const MacFavorite&) {}, [] { return kNow; });
    form.show();
    QApplication::processEvents();
    auto* invalid = named<QLabel>(&form, "mealInvalid");
    auto* use = named<QPushButton>(&form, "mealUse");
    // Runs the queued events first, so that the geometry is read after the new layout and not
    // before it.
    const auto inSight = [&](const char* step) {
        QApplication::processEvents();
        EXPECT_TRUE(invalid->isVisible()) << step;
        EXPECT_EQ(invalid->text(), QStringLiteral("Use a number, zero or more.")) << step;
        // Inside the sheet, not pushed below its edge by the hint.
        EXPECT_LE(invalid->mapTo(&form, QPoint(0, invalid->height())).y(), form.height()) << step;
        // A lower bound only: the sheet must be at least as tall as its layout asks for at the
        // current width.
        EXPECT_GE(form.height(), form.layout()->totalHeightForWidth(form.width())) << step;
    };
    type(&form, "mealCalories", QStringLiteral("abc"));
    inSight("calories abc");
    type(&form, "mealProtein", QStringLiteral("20"));
    inSight("then protein 20");
    ASSERT_TRUE(use->isVisible());
    EXPECT_EQ(use->text(), QStringLiteral("Use 80"));
    // Raises the estimate to 4 × 20 + 4 × 5 = 100, so the 100 typed below is both valid and equal
    // to it.
    type(&form, "mealCarbs", QStringLiteral("5"));
    inSight("then carbs 5");
    // Valid again: the warning goes, and the sheet is no taller than it needs.
    type(&form, "mealCalories", QStringLiteral("100"));
    QApplication::processEvents();
    EXPECT_FALSE(invalid->isVisible());
    // Equality this time, so height gained for the warning must be given back.
    EXPECT_EQ(form.height(), form.layout()->totalHeightForWidth(form.width()));
}

// Both forms count into the same variable, which must still be 0 after the two ways out.
TEST(MealFormSheet, EscapeAndCancelCloseWithoutSaving) {
    int saves = 0;
    MealForm form([&](const MacFavorite&) { ++saves; }, [] { return kNow; });
    form.show();
    type(&form, "mealName", QStringLiteral("Tea"));
    type(&form, "mealCalories", QStringLiteral("5"));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Rejected is also the result a new dialog starts with, so it is the visibility that shows the
    // sheet closed.
    EXPECT_FALSE(form.isVisible());

    MealForm second([&](const MacFavorite&) { ++saves; }, [] { return kNow; });
    second.show();
    type(&second, "mealName", QStringLiteral("Tea"));
    // Return while nothing can be saved does nothing.
    QTest::keyClick(named<QLineEdit>(&second, "mealName"), Qt::Key_Return);
    // A name without any number cannot be saved, as in the first row of the rules table.
    EXPECT_TRUE(second.isVisible());
    QTest::mouseClick(named<QPushButton>(&second, "mealCancel"), Qt::LeftButton);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(saves, 0);
}
