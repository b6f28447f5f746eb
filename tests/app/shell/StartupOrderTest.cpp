// The window's start with stored data: it paints before the stores are read,
// no phone is heard until they are, and the boards built from them follow on
// their own. A window closed before that start is done leaves the app
// reachable through its menu-bar item, or with the item off, quitting.
#include "WindowFixture.h"

#include "../../../bench/BenchLibrary.h"
#include "app/shell/AppMenus.h"
#include "app/shell/MenuBarController.h"
#include "common/Settings.h"

#include <QFile>
#include <QSystemTrayIcon>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// What the model held when the window first painted.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(AppModel& model) : m_model(model) {}
    bool seen = false;
    bool storesLoaded = true;
    size_t libraryKeys = 0;
    quint16 port = 0;
    bool boardsBuilt = true;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            storesLoaded = m_model.storesLoaded();
            libraryKeys = m_model.listener().library().size();
            port = m_model.listener().port();
            boardsBuilt = m_model.boards().token().has_value();
        }
        return false;
    }

private:
    AppModel& m_model;
};

class StartupOrderTest : public WindowFixture {
protected:
    // The app's own wiring: stores read after the first paint, the menu-bar
    // item made by the window's start.
    void makeAsTheAppDoes() {
        AppModel::Dependencies d = deps();
        d.listener.loadLater = true;
        model = std::make_unique<AppModel>(std::move(d));
        hooks.makeMenuBar = [this]() -> QObject* {
            return MenuBarController::make(*model, [this] {
                if (window) window->present();
            });
        };
    }
};

TEST_F(StartupOrderTest, TheWindowPaintsBeforeTheStoredDataAndItsBoardsFollow) {
    const PhoneLibrary stored = bench::phoneWrittenLibrary(60, now.date());
    QFile file(path(QStringLiteral("library.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(libraryFile(stored)), libraryFile(stored).size());
    file.close();

    AppModel::Dependencies d = deps();
    d.listener.loadLater = true;
    model = std::make_unique<AppModel>(std::move(d));
    model->setBoardsInBackground(true);
    EXPECT_FALSE(model->storesLoaded());
    EXPECT_TRUE(model->listener().library().empty());

    MainWindow& w = open(false);
    FirstPaint paint(*model);
    w.installEventFilter(&paint);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The first boards come from the stores, built on a worker after the paint.
    const auto builtFromTheStores = [&] {
        const auto& token = model->boards().token();
        return model->storesLoaded() && token &&
               token->libraryRevision == model->listener().libraryRevision();
    };
    ASSERT_TRUE(QTest::qWaitFor(builtFromTheStores, 20'000));
    EXPECT_TRUE(paint.seen);
    EXPECT_FALSE(paint.storesLoaded);
    EXPECT_EQ(paint.libraryKeys, 0u);
    EXPECT_EQ(paint.port, 0) << "listening before the stores are read";
    EXPECT_FALSE(paint.boardsBuilt) << "boards of an empty library, before the stored one";
    EXPECT_TRUE(model->storesLoaded());
    EXPECT_EQ(model->listener().library().size(), stored.size());
    ASSERT_TRUE(model->boards().data());
    EXPECT_GE(model->boards().library().size(), stored.size());
    EXPECT_FALSE(model->boards().health().nights.empty());
    // The window's tasks start once the data is read, and the phone is heard.
    EXPECT_TRUE(w.tasksRunning());
    EXPECT_NE(model->listener().port(), 0);
}

// A window closed as it shows, before its start is done (that start follows
// a moment later), never leaves the app up with no window and nothing to
// reach it by: with the menu-bar item on, the item comes (the phone heard too,
// the window's tasks left for its next showing); with it off there is none,
// and the closing quits the app.
TEST_F(StartupOrderTest, AWindowClosedBeforeItsStartIsDoneLeavesTheItemOrQuits) {
    for (const bool itemOn : {true, false}) {
        SCOPED_TRACE(itemOn ? "item on" : "item off");
        settings->setBool(MenuBarController::kSettingKey, itemOn);
        makeAsTheAppDoes();
        MainWindow& w = open(false);
        w.show();
        w.close(); // before the loop turns: before its first paint and the start
        EXPECT_FALSE(model->storesLoaded());
        // Done when the stores are read: the start ran with the window gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->storesLoaded(); }, 10'000));
        QTest::qWait(0);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.tasksRunning());
        EXPECT_EQ(scheduledPasses, 0);
        MenuBarController* item = MenuBarController::of(*model);
        if (!itemOn) {
            EXPECT_TRUE(!item || !item->item());
            EXPECT_TRUE(quitsAfterLastWindow(false, MenuBarController::trayAvailable()));
        } else {
            ASSERT_TRUE(item) << "the app stays up with no window and no menu-bar item";
            QSystemTrayIcon* const tray = item->item();
            EXPECT_TRUE(tray);
            EXPECT_NE(model->listener().port(), 0) << "the phone is not heard";
            // The item opens the window again: its tasks start, beside the same item.
            item->openHome();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            EXPECT_TRUE(w.tasksRunning());
            EXPECT_EQ(MenuBarController::of(*model), item);
            EXPECT_EQ(item->item(), tray);
        }
        window.reset();
        model.reset();
        scheduledPasses = 0;
    }
}

} // namespace
