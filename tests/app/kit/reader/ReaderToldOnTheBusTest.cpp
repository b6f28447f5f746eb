// What a screen reader is told on the desktop's accessibility bus as the
// program changes what it hears, in a window of the kit's rule:
// - a control's name and the description that changed with it are each
//   carried, so that a reader keeps no old description;
// - news being told is not cut short by the keyboard's place told anew
//   where the reader already is (the control made anew by the program): that
//   waits until the news is said; a move to another control is told at once.
#include "app/kit/reader/ReaderEvents.h"
#include "app/kit/reader/ReaderNews.h"
#include "support/AtSpiBus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class ReaderToldOnTheBus : public OnTheBus<testing::Test> {
protected:
    std::unique_ptr<QWidget> window;
    QVBoxLayout* column = nullptr;

    void SetUp() override {
        OnTheBus<testing::Test>::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        kit::guardReaderEvents();
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Reader"));
        column = new QVBoxLayout(window.get());
    }
    void TearDown() override {
        window.reset();
        OnTheBus<testing::Test>::TearDown();
    }

    void showWindow(QWidget* focus) {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        focus->setFocus(Qt::TabFocusReason);
        bus->settle();
    }

    QPushButton* button(const QString& name) {
        auto* b = new QPushButton(name, window.get());
        b->setObjectName(name);
        column->addWidget(b);
        return b;
    }
};

// A control whose name and description change together.
struct NameAndDescription {
    const char* what;
    std::function<QWidget*(QWidget*)> make;
    std::function<void(QWidget*, const QString&)> rename; // name and description both
};

const NameAndDescription kNamesAndDescriptions[] = {
    {"a field, and what it shows while empty",
     [](QWidget* parent) -> QWidget* { return new QLineEdit(parent); },
     [](QWidget* w, const QString& name) {
         static_cast<QLineEdit*>(w)->setPlaceholderText(name);
         w->setAccessibleName(name);
     }},
    {"a button, and its tip",
     [](QWidget* parent) -> QWidget* { return new QPushButton(QStringLiteral("Save"), parent); },
     [](QWidget* w, const QString& name) {
         w->setToolTip(name);
         w->setAccessibleName(name);
     }},
};

} // namespace

TEST_F(ReaderToldOnTheBus, ANameAndTheDescriptionThatChangedWithItAreEachCarried) {
    QList<QWidget*> controls;
    for (const NameAndDescription& c : kNamesAndDescriptions) {
        QWidget* w = c.make(window.get());
        column->addWidget(w);
        c.rename(w, QStringLiteral("llama3.1:8b API key"));
        controls << w;
    }
    showWindow(controls.front());
    for (qsizetype i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(kNamesAndDescriptions[i].what);
        QWidget* w = controls[i];
        const QString name = QStringLiteral("Claude API key");
        const AtSpiEvents heard = bus->hearOn([&] { kNamesAndDescriptions[i].rename(w, name); });
        const AtSpiEvents told = heard.of(w);
        ASSERT_FALSE(told.ofType(u"object:property-change:accessible-name").isEmpty()) << heard.text();
        const AtSpiEvents descriptions = told.ofType(u"object:property-change:accessible-description");
        ASSERT_EQ(descriptions.size(), 1) << "its description is not told once:\n" << heard.text();
        EXPECT_EQ(descriptions.front().source.description, name) << heard.text();
        EXPECT_EQ(bus->read(w).description, name);
        // Named again as it was named: its description is not told again.
        const AtSpiEvents again = bus->hearOn([&] { kNamesAndDescriptions[i].rename(w, name); });
        EXPECT_TRUE(again.of(w).ofType(u"object:property-change:accessible-description").isEmpty())
            << again.text();
    }
}

// News told while the keyboard is on a control ("Sleep this week", a chat's
// row): the control made anew by the program an instant later, the keyboard
// on the new one, is not told while a reader says the news; it is told once
// the news is said. Made anew once more after the person's key, or the
// keyboard moved to another control meanwhile, it is told at once.
TEST_F(ReaderToldOnTheBus, NewsIsNotCutShortByTheKeyboardsPlaceToldAnewWhereTheReaderIs) {
    QPointer<QPushButton> row = button(QStringLiteral("Sleep this week"));
    QPushButton* other = button(QStringLiteral("New chat"));
    showWindow(row);
    const auto remake = [&] {
        const int at = column->indexOf(row.data());
        auto* anew = new QPushButton(row->text(), window.get());
        anew->setObjectName(row->objectName());
        column->insertWidget(at, anew);
        anew->show();
        anew->setFocus(Qt::OtherFocusReason);
        delete row.data();
        row = anew;
    };
    const QString answer = QStringLiteral("Answer 1 is ready: Much as usual.");

    AtSpiEvents heard = bus->hearOn([&] {
        kit::tellNews(answer);
        remake();
    });
    bool notified = false;
    for (const AtSpiEvent& e : heard.stateChanges(u"showing"))
        notified = notified || (e.source.role == QLatin1String("notification") && e.source.name == answer);
    EXPECT_TRUE(notified) << heard.text();
    EXPECT_TRUE(heard.focus().isEmpty()) << "the news is cut short:\n" << heard.text();
    ASSERT_EQ(QApplication::focusWidget(), row.data());

    // Said: the reader hears where the keyboard is, the control made anew.
    heard = bus->hearOn([] { kit::settleReaderWaits(); });
    ASSERT_FALSE(heard.focus().isEmpty()) << "the control made anew is never told:\n" << heard.text();
    EXPECT_EQ(heard.focus().last().object.data(), row.data()) << heard.text();

    // A move to another control while news is told is told at once.
    heard = bus->hearOn([&] {
        kit::tellNews(answer);
        other->setFocus(Qt::OtherFocusReason);
    });
    ASSERT_FALSE(heard.focus().isEmpty()) << heard.text();
    EXPECT_EQ(heard.focus().last().object.data(), other) << heard.text();

    // The person's key ends the news: the control made anew after it is told.
    row->setFocus(Qt::TabFocusReason);
    bus->settle();
    kit::tellNews(answer);
    bus->press(Qt::Key_Shift);
    heard = bus->hearOn(remake);
    ASSERT_FALSE(heard.focus().isEmpty()) << heard.text();
    EXPECT_EQ(heard.focus().last().object.data(), row.data()) << heard.text();
}
