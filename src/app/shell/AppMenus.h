#pragma once

#include <QMenu>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

class QMenuBar;

namespace vitrel {

// What the application menu's items do; each is a small call into the app
// model, the settings or the login-item service.
struct AppMenuActions {
    std::function<void()> about;
    std::function<void()> whatsNew;
    std::function<void()> feedback;
    std::function<bool()> menuBarOn;
    std::function<void(bool)> setMenuBar;
    std::function<bool()> loginItemOn;
    // Asks for the new state; the toggle then shows what `loginItemOn` reports.
    std::function<void(bool)> setLoginItem;
};

// The application menu: "About Vitrel Advisor" and a divider, "What's New…",
// "Share Feedback…", a divider and the "Show in Menu Bar" and "Open at Login"
// switches.
QMenu* appMenu(QMenuBar* bar, const AppMenuActions& actions);

// The "Pages" menu: one item per generated page, in order, or the disabled
// "No pages yet".
class PagesMenu : public QMenu {
    Q_OBJECT
public:
    using Page = std::pair<QUuid, QString>;
    explicit PagesMenu(const QString& title, QWidget* parent = nullptr);
    void setPages(const std::vector<Page>& pages);

Q_SIGNALS:
    void pageChosen(const QUuid& id);
};

// Whether closing the last window ends the app: with the menu-bar item on the
// app stays, reachable from the tray, but only when a tray is there to reach.
bool quitsAfterLastWindow(bool menuBarOn, bool trayAvailable);

} // namespace vitrel
