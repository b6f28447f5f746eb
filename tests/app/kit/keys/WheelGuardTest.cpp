// The kit's wheel rule over each kind of value control in a scrolling column:
// without the focus, or with one the person did not give it, the control
// keeps its value and its focus policy gives it no focus by the wheel, and
// the column scrolls; once the person chose it the wheel steps it and the
// column stays.
#include "app/kit/keys/WheelGuard.h"
#include "app/Wheel.h"
#include "app/kit/widgets/Stepper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace vitrel;
using namespace vitrel::test;

namespace {

struct ValueControl {
    const char* kind;
    std::function<QWidget*(QWidget* parent)> make;
    std::function<QString(QWidget*)> value;
    bool wheelStepsWithFocus;
};

const ValueControl kControls[] = {
    {"picker",
     [](QWidget* parent) -> QWidget* {
         auto* box = new QComboBox(parent);
         box->addItems({QStringLiteral("Last 7 nights"), QStringLiteral("Last 14 nights"),
                        QStringLiteral("Last 28 nights")});
         box->setCurrentIndex(1);
         return box;
     },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }, true},
    {"spin box",
     [](QWidget* parent) -> QWidget* {
         auto* spin = new QSpinBox(parent);
         spin->setRange(0, 100);
         spin->setValue(50);
         return spin;
     },
     [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }, true},
    {"date field",
     [](QWidget* parent) -> QWidget* {
         auto* date = new QDateEdit(QDate(2026, 12, 16), parent);
         date->setCalendarPopup(true);
         return date;
     },
     [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }, true},
    {"slider",
     [](QWidget* parent) -> QWidget* {
         auto* slider = new QSlider(Qt::Horizontal, parent);
         slider->setRange(0, 100);
         slider->setValue(50);
         return slider;
     },
     [](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); }, true},
    {"tab bar",
     [](QWidget* parent) -> QWidget* {
         auto* tabs = new QTabBar(parent);
         for (const char* t : {"General", "Cloud Keys", "About"})
             tabs->addTab(QString::fromLatin1(t));
         tabs->setCurrentIndex(1);
         return tabs;
     },
     [](QWidget* w) { return QString::number(static_cast<QTabBar*>(w)->currentIndex()); }, true},
    {"stepper",
     [](QWidget* parent) -> QWidget* {
         return new kit::Stepper(
             7, 1, 28, 1, [](double v) { return QString::number(v); }, 40, parent);
     },
     [](QWidget* w) { return QString::number(static_cast<kit::Stepper*>(w)->value()); }, false},
};

void PrintTo(const ValueControl& control, std::ostream* os) {
    *os << control.kind;
}

// A column taller than its window, the control halfway down, shown halfway scrolled.
struct Column {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea* area = nullptr;
    QWidget* control = nullptr;

    explicit Column(const ValueControl& kind) {
        kit::guardWheel();
        window->resize(400, 300);
        auto* outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addSpacing(600);
        control = kind.make(content);
        column->addWidget(control, 0, Qt::AlignLeft);
        column->addSpacing(600);
        area->setWidget(content);
        outer->addWidget(area);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        area->ensureWidgetVisible(control, 0, 100);
        QCoreApplication::processEvents();
    }
    QScrollBar* bar() const { return area->verticalScrollBar(); }
    bool controlHasFocus() const {
        const QWidget* f = QApplication::focusWidget();
        return f && (f == control || control->isAncestorOf(f));
    }
};

class WheelGuardTest : public testing::TestWithParam<ValueControl> {};

} // namespace

TEST_P(WheelGuardTest, WithoutTheFocusTheWheelScrollsThePageAndChangesNothing) {
    const ValueControl& kind = GetParam();
    Column column(kind);
    // Tab gives it the focus, a wheel never does.
    EXPECT_NE(column.control->focusPolicy(), Qt::WheelFocus);
    EXPECT_TRUE(column.control->focusPolicy() & Qt::TabFocus);
    for (const int notches : {-1, 1, -3}) {
        SCOPED_TRACE(notches);
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        const QString before = kind.value(column.control);
        const int at = column.bar()->value();
        ASSERT_GT(at, 0);
        ASSERT_LT(at, column.bar()->maximum());
        turnWheel(column.control, notches);
        EXPECT_EQ(kind.value(column.control), before);
        EXPECT_FALSE(column.controlHasFocus());
        // The page moves the way the wheel turned.
        EXPECT_EQ(column.bar()->value() > at, notches < 0) << column.bar()->value() << " from " << at;
        EXPECT_NE(column.bar()->value(), at);
        column.area->ensureWidgetVisible(column.control, 0, 100);
    }
}

TEST_P(WheelGuardTest, WithTheFocusTheWheelStepsTheControlAndNotThePage) {
    const ValueControl& kind = GetParam();
    Column column(kind);
    column.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(column.window.get()));
    column.control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(column.controlHasFocus());
    const QString before = kind.value(column.control);
    const int at = column.bar()->value();
    turnWheel(column.control, -1);
    if (kind.wheelStepsWithFocus) {
        EXPECT_NE(kind.value(column.control), before);
        EXPECT_EQ(column.bar()->value(), at);
    }
    EXPECT_TRUE(column.controlHasFocus());
}

// A focus the person did not give (the window opening with the control
// focused, the program setting it, a list closing over it) leaves the wheel
// to the page; a key pressed on the control, or a click on it, chooses it.
TEST_P(WheelGuardTest, TheWheelStepsOnlyAControlThePersonChose) {
    const ValueControl& kind = GetParam();
    Column column(kind);
    column.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(column.window.get()));
    for (const Qt::FocusReason reason :
         {Qt::ActiveWindowFocusReason, Qt::OtherFocusReason, Qt::PopupFocusReason}) {
        SCOPED_TRACE(reason);
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        column.control->setFocus(reason);
        ASSERT_TRUE(column.controlHasFocus());
        const QString before = kind.value(column.control);
        const int at = column.bar()->value();
        ASSERT_LT(at, column.bar()->maximum());
        turnWheel(column.control, -1);
        EXPECT_EQ(kind.value(column.control), before);
        EXPECT_GT(column.bar()->value(), at) << "the page scrolls";
        EXPECT_TRUE(column.controlHasFocus());
        column.area->ensureWidgetVisible(column.control, 0, 100);
    }
    // Shift pressed on it, as on any key, then a click on it: each chooses it.
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "key");
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        column.control->setFocus(Qt::OtherFocusReason);
        if (click)
            QTest::mouseClick(column.control, Qt::LeftButton, {}, QPoint(6, column.control->height() / 2));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
        // A picker's list opened by the click closes again, and the focus
        // comes back with its window (which the offscreen list took).
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            column.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(column.window.get()));
        }
        ASSERT_TRUE(column.controlHasFocus());
        // One way or the other, as the value may stand at an end.
        const QString before = kind.value(column.control);
        turnWheel(column.control, -1);
        if (kind.value(column.control) == before) turnWheel(column.control, 1);
        if (kind.wheelStepsWithFocus) {
            EXPECT_NE(kind.value(column.control), before);
        }
        EXPECT_TRUE(column.controlHasFocus());
    }
}

// A screen drawn anew under the person's choice: the program gives the focus
// to the control drawn in place of the chosen one (the same names), which
// stays chosen; a control by other names it focuses is not.
TEST_P(WheelGuardTest, AControlDrawnAnewInPlaceOfTheChosenOneStaysChosen) {
    const ValueControl& kind = GetParam();
    if (!kind.wheelStepsWithFocus) GTEST_SKIP() << "the wheel never steps it";
    Column column(kind);
    column.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(column.window.get()));
    column.control->setObjectName(QStringLiteral("period"));
    column.control->setAccessibleName(QStringLiteral("Period"));
    column.control->setFocus(Qt::TabFocusReason);
    auto* layout = static_cast<QVBoxLayout*>(column.control->parentWidget()->layout());
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "same names" : "other names");
        QWidget* anew = kind.make(column.control->parentWidget());
        anew->setObjectName(same ? QStringLiteral("period") : QStringLiteral("size"));
        anew->setAccessibleName(same ? QStringLiteral("Period") : QStringLiteral("Size"));
        delete layout->replaceWidget(column.control, anew); // the old control's item is ours to delete
        delete column.control;
        column.control = anew;
        anew->show();
        anew->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(column.controlHasFocus());
        column.area->ensureWidgetVisible(anew, 0, 100);
        const QString before = kind.value(anew);
        const int at = column.bar()->value();
        turnWheel(anew, -1);
        if (same) {
            EXPECT_NE(kind.value(anew), before);
            EXPECT_EQ(column.bar()->value(), at);
        } else {
            EXPECT_EQ(kind.value(anew), before);
            EXPECT_NE(column.bar()->value(), at);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WheelGuardTest, testing::ValuesIn(kControls),
                         [](const testing::TestParamInfo<ValueControl>& info) {
                             std::string name = info.param.kind;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The page's own scroll bar still takes the wheel.
TEST(WheelGuardScrollBarTest, AScrollBarIsNoValueControl) {
    Column column(kControls[0]);
    const int at = column.bar()->value();
    turnWheel(column.bar(), -1);
    EXPECT_GT(column.bar()->value(), at);
}
