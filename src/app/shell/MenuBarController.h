#pragma once

#include "app/shell/MenuBarMenu.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace vitrel {

class AppModel;
class Settings;

// The tray item: today's balance drawn into its icon and written in its
// tooltip, and a menu with a few lines of the latest phone data, "Open
// Vitrel", "New Question…" and the link's state. Shown while "menuBar.on" is
// true (the default); the app keeps running without a window while it is.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    static inline const QString kSettingKey = QStringLiteral("menuBar.on");

    explicit MenuBarController(AppModel& model, QObject* parent = nullptr);
    ~MenuBarController() override;

    // Installs the one controller on the app model, the first time only, and
    // shows it when the setting says so. `openWindow` opens the main window.
    static MenuBarController* install(AppModel& model, std::function<void()> openWindow);
    // A controller shown as the setting says, not yet installed: what the
    // main window's menu-bar hook hands the app model. `newChat`, if given,
    // starts the window's new chat (the typing then goes to its question).
    static MenuBarController* make(AppModel& model, std::function<void()> openWindow,
                                   std::function<void()> newChat = {});
    // The installed controller, if any.
    static MenuBarController* of(const AppModel& model);

    // "menuBar.on": true unless it holds a false Boolean.
    static bool isOn(const Settings& settings);
    // Stores the switch and shows or removes the installed item to match: the
    // one way the app menu's toggle and the settings switch both take.
    static void setOn(AppModel& model, bool on);
    // Whether the desktop shows tray items at all; without one the item
    // cannot be reached.
    static bool trayAvailable();

    // Shows or removes the item as the setting now says.
    void apply();

    QSystemTrayIcon* item() const { return m_item.get(); }
    QMenu* menu() const { return m_menu.get(); }
    // A space and the balance, or empty: the title a menu bar would show.
    const QString& title() const { return m_title; }
    MenuBarFacts facts();
    // Rebuilds the menu from scratch; runs each time it is about to open.
    void rebuildMenu();

public Q_SLOTS:
    void openHome();
    void newQuestion();

private:
    void install();
    void refreshTitle();
    void show();

    AppModel& m_model;
    std::function<void()> m_openWindow;
    std::function<void()> m_newChat;
    std::unique_ptr<QSystemTrayIcon> m_item;
    std::unique_ptr<QMenu> m_menu;
    QString m_title;
};

} // namespace vitrel
