/*
 * Keeps a system tray icon and its menu in step with the app model. apply() reads the stored
 * switch and either builds the icon and menu or destroys both. While they exist, board changes go
 * through refreshTitle() to the icon, the tooltip and the menu, and status line changes go to
 * rebuildMenu(). The rows' texts come from MenuBarMenu, fed with a snapshot gathered by facts().
 * Choosing an action first brings up a window, then moves on to the home place or a new chat.
 */
#include "app/shell/MenuBarController.h"

#include "app/kit/ink/Tone.h"
#include "app/model/AppModel.h"
#include "app/shell/TrayIcon.h"
#include "common/Settings.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vitrel {

MenuBarController::MenuBarController(AppModel& model, QObject* parent) : QObject(parent), m_model(model) {
    // The title follows every change of what the board is made of.
    connect(&m_model, &AppModel::boardInputsChanged, this, &MenuBarController::refreshTitle);
}

// Defined here, where QMenu and QSystemTrayIcon are complete: the header only declares them, and
// unique_ptr needs the full types to delete them.
MenuBarController::~MenuBarController() = default;

MenuBarController* MenuBarController::install(AppModel& model, std::function<void()> openWindow) {
    // The maker refers to this call's own arguments, so it may run only before install() returns.
    model.installMenuBar([&model, &openWindow]() -> QObject* { return make(model, std::move(openWindow)); });
    return of(model);
}

MenuBarController* MenuBarController::make(AppModel& model, std::function<void()> openWindow,
                                           std::function<void()> newChat) {
    auto* controller = new MenuBarController(model);
    controller->m_openWindow = std::move(openWindow);
    controller->m_newChat = std::move(newChat);
    controller->apply();
    return controller;
}

MenuBarController* MenuBarController::of(const AppModel& model) {
    return qobject_cast<MenuBarController*>(model.menuBar());
}

bool MenuBarController::isOn(const Settings& settings) {
    return settings.boolValue(kSettingKey, true);
}

void MenuBarController::setOn(AppModel& model, bool on) {
    // Stored first, because apply() reads the switch back from the settings. Without an installed
    // controller only the setting changes.
    model.settings().setBool(kSettingKey, on);
    if (MenuBarController* controller = of(model)) controller->apply();
}

bool MenuBarController::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarController::apply() {
    if (!isOn(m_model.settings())) {
        // The icon goes first, as it points at the menu without owning it.
        m_item.reset();
        m_menu.reset();
        return;
    }
    install();
}

void MenuBarController::install() {
    if (m_item) return;
    // Made before the icon, so wherever m_item is set m_menu is too; refreshTitle() relies on
    // that.
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("menuBarMenu"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarController::rebuildMenu);
    m_item = std::make_unique<QSystemTrayIcon>();
    m_item->setObjectName(QStringLiteral("menuBarItem"));
    m_item->setContextMenu(m_menu.get());
    // A click opens the menu too, as it does on a menu bar.
    connect(m_item.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && m_menu) m_menu->popup(QCursor::pos());
            });
    refreshTitle();
    // Some trays export the menu without telling when it opens: keep it current.
    rebuildMenu();
    // The menu is the context object, so this connection ends when apply() destroys the menu, and
    // none pile up over switching off and on. An open menu is left alone here; its next opening
    // rebuilds it.
    connect(&m_model.listener(), &SessionListener::statusLineChanged, m_menu.get(), [this] {
        if (!m_menu->isVisible()) rebuildMenu();
    });
    m_item->show();
}

MenuBarFacts MenuBarController::facts() {
    const BoardCache& boards = m_model.boards();
    MenuBarFacts f;
    f.balance = boards.home().balance;
    f.usualBalance = boards.home().usualBalance;
    f.findings = boards.findings();
    const AdvisorCorpus& corpus = m_model.listener().corpus();
    f.movement = corpus.latestMovement();
    f.updatedAt = corpus.updatedAt;
    f.statusLine = m_model.listener().statusLine();
    return f;
}

void MenuBarController::refreshTitle() {
    if (!m_item) return;
    const std::optional<qint64> balance = m_model.boards().home().balance;
    m_title = MenuBarMenu::title(balance);
    m_item->setIcon(TrayIcon::icon(balance));
    m_item->setToolTip(QStringLiteral("Vitrel") + m_title);
    if (!m_menu->isVisible()) rebuildMenu();
}

void MenuBarController::rebuildMenu() {
    if (!m_menu) return;
    // The data rows are disabled (nothing to click) but must stay readable.
    m_menu->setPalette(kit::readableDisabledText(QApplication::palette()));
    // clear() also deletes the actions the menu owns, and their connections with them, so the two
    // triggers below are connected afresh on each rebuild.
    m_menu->clear();
    const MenuBarFacts f = facts();
    for (const QString& line : MenuBarMenu::lines(f)) {
        QAction* a = m_menu->addAction(line);
        a->setEnabled(false);
    }
    m_menu->addSeparator();
    QAction* open = m_menu->addAction(QStringLiteral("Open Vitrel"));
    open->setObjectName(QStringLiteral("openVitrel"));
    connect(open, &QAction::triggered, this, &MenuBarController::openHome);
    QAction* ask = m_menu->addAction(QStringLiteral("New Question\u2026"));
    ask->setObjectName(QStringLiteral("newQuestion"));
    connect(ask, &QAction::triggered, this, &MenuBarController::newQuestion);
    m_menu->addSeparator();
    QAction* sync =
        m_menu->addAction(MenuBarMenu::syncLine(f.updatedAt, f.statusLine, m_model.clock()()));
    sync->setEnabled(false);
}

void MenuBarController::show() {
    // A minimized window still counts as visible to Qt, so it is restored here, while a hidden one
    // is skipped. Only the first match is raised; with none, the window opener runs.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(w);
        if (!main || !main->isVisible()) continue;
        if (main->isMinimized()) main->showNormal();
        main->raise();
        main->activateWindow();
        return;
    }
    if (m_openWindow) m_openWindow();
}

void MenuBarController::openHome() {
    show();
    m_model.navigate(Place::home());
}

void MenuBarController::newQuestion() {
    show();
    if (m_newChat) return m_newChat();
    const QUuid id = m_model.newChat();
    // Swallowed by the lock newChat() just raised: its own selection stands.
    m_model.navigate(Place::chat(id));
}

} // namespace vitrel
