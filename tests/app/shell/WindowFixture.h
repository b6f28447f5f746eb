#pragma once

#include "app/MainWindow.h"
#include "app/model/ModelFixture.h"
#include "app/shell/Sidebar.h"

#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vitrel::test {

// The main window over the test app model, with its hooks counting calls.
class WindowFixture : public ModelFixture {
protected:
    MainWindow::Hooks hooks;
    std::unique_ptr<MainWindow> window;
    int afterSyncPasses = 0;
    int scheduledPasses = 0;
    std::vector<QUuid> openedPages;
    // What else opening a page does (a test that shows the page's window).
    std::function<void(const QUuid&)> pageOpener;

    MainWindow& open(bool show = true) {
        if (!model) make();
        hooks.checkRoutines = [this](bool afterSync) -> QCoro::Task<> {
            ++(afterSync ? afterSyncPasses : scheduledPasses);
            co_return;
        };
        hooks.openPage = [this](const QUuid& id) {
            openedPages.push_back(id);
            if (pageOpener) pageOpener(id);
        };
        window = std::make_unique<MainWindow>(*model, hooks);
        if (show) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        return *window;
    }

    void TearDown() override { window.reset(); }

    // A click on a sidebar row, as the person makes it.
    void click(const QString& key) {
        QTreeWidget* list = window->sidebar()->list();
        QTreeWidgetItem* item = window->sidebar()->item(key);
        ASSERT_TRUE(item) << key.toStdString();
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
};

} // namespace vitrel::test
