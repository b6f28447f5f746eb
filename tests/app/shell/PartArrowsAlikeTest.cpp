// A chat's turns and a report's parts are read by the same arrows: in the
// real window, from the first part Up stays, Down goes part by part and stays
// on the last, and on the button under the last part Down stays and Up goes
// back to the last part, in the one as in the other.
#include "PersonInput.h"
#include "RuleMadeReport.h"
#include "WindowFixture.h"

#include "app/MainWindow.h"
#include "app/chat/MessageRow.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "app/pages/PageFactory.h"
#include "report/records/ReportRun.h"
#include "stores/ChatSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>

namespace vitrel::test {
namespace {

std::string named(const QWidget* w) {
    if (!w) return "nothing";
    return (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                      : w->objectName().toStdString());
}

class PartArrowsAlike : public WindowFixture {
protected:
    void SetUp() override { hooks.page = PageFactory::make; }

    // Where the keyboard starts on a screen, and what it reads there.
    struct Screen {
        const char* what;
        Place place;
        // Puts the keyboard on the first part.
        std::function<void()> toFirst;
        // The button under the last part.
        std::function<QWidget*()> under;
    };
};

} // namespace

TEST_F(PartArrowsAlike, AChatsTurnsAndAReportsPartsStopAlikeAtTheEnds) {
    AppModel& m = make();
    ChatSession chat = chatNamed(QStringLiteral("Sleep this week"));
    chat.messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?")),
                     turn(QStringLiteral("assistant"), QStringLiteral("You slept 7 h 12 min.")),
                     turn(QStringLiteral("user"), QStringLiteral("And the week before?")),
                     turn(QStringLiteral("assistant"), QStringLiteral("About the same: 7 h 5 min."))};
    m.setSessions({chat});
    const ReportRun run = addRuleMadeReport(m);
    open();
    ASSERT_TRUE(person::bringToFront(window.get()));

    const auto turns = [this] {
        QList<MessageRow*> rows;
        for (MessageRow* row : window->findChildren<MessageRow*>())
            if (row->isVisible()) rows << row;
        std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return rows;
    };
    const Screen screens[] = {
        {"the chat", Place::chat(chat.id),
         [&] {
             const QList<MessageRow*> rows = turns();
             ASSERT_EQ(rows.size(), chat.messages.size());
             rows.front()->turnText()->setFocus(Qt::TabFocusReason);
         },
         [&]() -> QWidget* {
             const QList<MessageRow*> rows = turns();
             return rows.isEmpty() ? nullptr : rows.back()->findChild<QWidget*>(QStringLiteral("copyAnswer"));
         }},
        // Down from the page's first control (a button above the parts) comes to the first part.
        {"the report", Place::report(run.id),
         [&] {
             QWidget* first = kit::firstControl(window->currentPage());
             ASSERT_TRUE(first);
             first->setFocus(Qt::TabFocusReason);
             person::settle();
             person::press(Qt::Key_Down);
             ASSERT_NE(QApplication::focusWidget(), first) << "Down from the page's top came to no part";
         },
         [&] { return window->currentPage()->findChild<QWidget*>(QStringLiteral("useful")); }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        m.navigate(s.place);
        person::settle();
        s.toFirst();
        if (HasFatalFailure()) return;
        QWidget* first = QApplication::focusWidget();
        ASSERT_TRUE(first);

        person::press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), first)
            << "Up on the first part went to " << named(QApplication::focusWidget());

        // Down part by part, to the last, where it stays.
        QList<QWidget*> read{first};
        for (int i = 0; i < 60; ++i) {
            person::press(Qt::Key_Down);
            if (QApplication::focusWidget() == read.last()) break;
            read << QApplication::focusWidget();
        }
        ASSERT_GE(read.size(), 3) << "Down read too few parts";
        QWidget* last = read.last();
        person::press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), last)
            << "Down on the last part went to " << named(QApplication::focusWidget());

        // The button under the last part: Down stays, Up reads the last part again.
        QWidget* under = s.under();
        ASSERT_TRUE(under && under->isVisible());
        under->setFocus(Qt::TabFocusReason);
        person::settle();
        ASSERT_EQ(QApplication::focusWidget(), under);
        person::press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), under)
            << "Down under the last part went on to " << named(QApplication::focusWidget());
        under->setFocus(Qt::TabFocusReason);
        person::settle();
        person::press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), last)
            << "Up under the last part went to " << named(QApplication::focusWidget());
    }
    ASSERT_TRUE(window->isVisible());
}

} // namespace vitrel::test
