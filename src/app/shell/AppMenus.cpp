/*
 * Builds the application menu and the Pages menu, and decides whether the app ends with its last
 * window. Menu items hold no logic of their own: they call the functions handed in through
 * AppMenuActions or emit a signal. The two switches are read back from those functions rather than
 * remembered here.
 */
#include "app/shell/AppMenus.h"

#include <QMenuBar>

namespace vitrel {

QMenu* appMenu(QMenuBar* bar, const AppMenuActions& actions) {
    QMenu* menu = bar->addMenu(QStringLiteral("&Vitrel"));
    menu->setObjectName(QStringLiteral("appMenu"));
    QAction* about = menu->addAction(QStringLiteral("&About Vitrel Advisor"));
    about->setObjectName(QStringLiteral("aboutAction"));
    // Copies the function, so the caller's struct may go away, and uses the menu as context, so
    // the connection ends with it. An empty function makes the item do nothing.
    QObject::connect(about, &QAction::triggered, menu, [f = actions.about] {
        if (f) f();
    });
    menu->addSeparator();
    QAction* whatsNew = menu->addAction(QStringLiteral("&What's New\u2026"));
    whatsNew->setObjectName(QStringLiteral("whatsNewAction"));
    QObject::connect(whatsNew, &QAction::triggered, menu, [f = actions.whatsNew] {
        if (f) f();
    });
    QAction* feedback = menu->addAction(QStringLiteral("Share &Feedback\u2026"));
    feedback->setObjectName(QStringLiteral("feedbackAction"));
    QObject::connect(feedback, &QAction::triggered, menu, [f = actions.feedback] {
        if (f) f();
    });
    menu->addSeparator();
    QAction* menuBar = menu->addAction(QStringLiteral("Show in &Menu Bar"));
    menuBar->setObjectName(QStringLiteral("menuBarToggle"));
    menuBar->setCheckable(true);
    QAction* login = menu->addAction(QStringLiteral("Open at &Login"));
    login->setObjectName(QStringLiteral("loginToggle"));
    login->setCheckable(true);
    // Without a login-item service the switch could only pretend.
    login->setEnabled(static_cast<bool>(actions.setLoginItem));
    // The switches show the stored state each time the menu opens.
    auto sync = [menuBar, login, actions] {
        // With nothing to ask, the menu-bar switch reads on and the login switch off.
        menuBar->setChecked(actions.menuBarOn ? actions.menuBarOn() : true);
        login->setChecked(actions.loginItemOn ? actions.loginItemOn() : false);
    };
    sync();
    QObject::connect(menu, &QMenu::aboutToShow, menu, sync);
    // Listens to triggered, not toggled: the setChecked() calls in sync() do not emit triggered,
    // so refreshing the marks never writes a setting back.
    QObject::connect(menuBar, &QAction::triggered, menu, [f = actions.setMenuBar](bool on) {
        if (f) f(on);
    });
    QObject::connect(login, &QAction::triggered, menu, [login, actions](bool on) {
        if (actions.setLoginItem) actions.setLoginItem(on);
        // The click has already flipped the mark, so it is set again from the reported state; a
        // refused request flips it back.
        login->setChecked(actions.loginItemOn ? actions.loginItemOn() : false);
    });
    return menu;
}

PagesMenu::PagesMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    setObjectName(QStringLiteral("pagesMenu"));
    setPages({});
}

void PagesMenu::setPages(const std::vector<Page>& pages) {
    // Also deletes the old items, which the menu owns, so repeated calls do not pile up entries.
    clear();
    if (pages.empty()) {
        QAction* none = addAction(QStringLiteral("No pages yet"));
        none->setEnabled(false);
        return;
    }
    for (const auto& [id, title] : pages) {
        // A page's title is the person's words: an "&" in it is shown, never
        // taken for a key.
        QAction* item = addAction(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(id);
        // The id is copied into the handler because the list of pages may be gone by the time of
        // the click.
        connect(item, &QAction::triggered, this, [this, id = id] { Q_EMIT pageChosen(id); });
    }
}

bool quitsAfterLastWindow(bool menuBarOn, bool trayAvailable) {
    // Only when both are true does the app keep running.
    return !menuBarOn || !trayAvailable;
}

} // namespace vitrel
