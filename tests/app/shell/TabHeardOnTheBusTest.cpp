// Tab through a real screen of the main window, heard on the desktop's
// accessibility bus as a screen reader hears it: each stop the keyboard
// lands on is told as the focus, read over the bus with the name and the
// role the app gives it, and says it is focused; no other control is told
// as the focus on the way.
#include "EveryChoiceFixture.h"
#include "PersonInput.h"
#include "ReaderSteps.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/keys/FocusPlace.h"
#include "common/AppVersion.h"
#include "support/AtSpiBus.h"

#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QMap>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <ostream>
#include <string>

namespace vitrel::test {
namespace {

// What the bus calls the roles of the controls these screens hold.
QString busRole(QAccessible::Role role) {
    static const QMap<QAccessible::Role, QString> names = {
        {QAccessible::Button, QStringLiteral("push button")},
        {QAccessible::CheckBox, QStringLiteral("check box")},
        {QAccessible::RadioButton, QStringLiteral("radio button")},
        {QAccessible::ComboBox, QStringLiteral("combo box")},
        {QAccessible::EditableText, QStringLiteral("text")},
        {QAccessible::SpinBox, QStringLiteral("spin button")},
        {QAccessible::List, QStringLiteral("list")},
        {QAccessible::ListItem, QStringLiteral("list item")},
        {QAccessible::Tree, QStringLiteral("tree")},
        {QAccessible::TreeItem, QStringLiteral("tree item")},
        {QAccessible::Link, QStringLiteral("link")},
        {QAccessible::ButtonMenu, QStringLiteral("push button")},
    };
    return names.value(role);
}

class TabHeardOnTheBus : public OnTheBus<EveryChoiceFixture>, public testing::WithParamInterface<ReaderLook> {
protected:
    QPalette original = QApplication::palette();

    void TearDown() override {
        OnTheBus<EveryChoiceFixture>::TearDown();
        QApplication::setPalette(original);
    }
};

} // namespace

// Home, then the Lab: from the page's first control, Tab to each stop until
// the keys leave the page.
TEST_P(TabHeardOnTheBus, EachStopIsHeardAsFocusedWithItsNameAndRole) {
    makeWithEveryChoice();
    settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
    open();
    QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
    window->resize(GetParam().size);
    ASSERT_TRUE(person::bringToFront(window.get()));
    int stops = 0;
    QStringList roles;
    for (const char* key : {"home", "lab"}) {
        SCOPED_TRACE(key);
        QWidget* page = place(QString::fromLatin1(key));
        ASSERT_TRUE(page);
        QWidget* first = kit::firstControl(page);
        ASSERT_TRUE(first);
        AtSpiEvents heard = bus->hearOn([&] { first->setFocus(Qt::TabFocusReason); });
        for (int i = 0; i < 60; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at || !page->isAncestorOf(at)) break;
            ++stops;
            const std::string where = focuswalk::describe(at).toStdString();
            const AtSpiEvents focus = heard.focus();
            ASSERT_FALSE(focus.isEmpty()) << where << ": no focus heard:\n" << heard.text();
            const AtSpiEvent& told = focus.last();
            EXPECT_EQ(told.object, at) << where << ": the focus is told on another object:\n" << heard.text();
            for (const AtSpiEvent& e : focus)
                EXPECT_EQ(e.object, at) << where << ": a control passed on the way is heard:\n"
                                        << heard.text();
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(at);
            ASSERT_TRUE(face);
            EXPECT_TRUE(told.source.error.isEmpty()) << where << ": " << told.source.error.toStdString();
            EXPECT_FALSE(told.source.name.isEmpty()) << where << ": heard with no name";
            EXPECT_EQ(told.source.name, face->text(QAccessible::Name)) << where;
            if (const QString role = busRole(face->role()); !role.isEmpty()) {
                EXPECT_EQ(told.source.role, role) << where;
            }
            EXPECT_FALSE(told.source.role.isEmpty()) << where;
            EXPECT_TRUE(told.source.has(u"focused")) << where << ": " << told.line().toStdString();
            if (!roles.contains(told.source.role)) roles << told.source.role;
            heard = bus->press(Qt::Key_Tab);
        }
    }
    EXPECT_GE(stops, 8) << "too few stops met";
    // Cards are heard as the buttons they are.
    EXPECT_TRUE(roles.contains(QStringLiteral("push button")))
        << roles.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, TabHeardOnTheBus, testing::ValuesIn(kReaderLooks), readerLookName);

} // namespace vitrel::test
