/*
 * Starts the application: it claims the single running instance, builds the app model over its
 * settings, keyring and model services, wires the main window to it through a set of hooks, and
 * runs the event loop. The locals refer to one another by pointer and reference, so their order of
 * declaration matters: they are destroyed in reverse, the main window before the model and the
 * model before the settings.
 */
#include "app/MainWindow.h"
#include "app/archive/WidgetArchiveDialogs.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/kit/reader/Faces.h"
#include "app/model/AppModel.h"
#include "app/pages/PageFactory.h"
#include "app/shell/AppMenus.h"
#include "app/shell/LoginItem.h"
#include "app/shell/MenuBarController.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/ShellSheets.h"
#include "app/shell/SingleInstance.h"
#include "common/AppVersion.h"
#include "common/Log.h"
#include "common/Settings.h"
#include "platform/AvahiAdvertiser.h"
#include "platform/ComputerName.h"
#include "platform/SecretServiceKeyring.h"
#include "platform/SystemOnDeviceModel.h"
#include "stores/AppSupport.h"

#include <QApplication>
#include <QDir>
#include <QMenu>

#include <memory>

int main(int argc, char** argv) {
    // Page windows share GL contexts with the app; this must come before the application.
    vitrel::prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vitrel"));
    QApplication::setApplicationName(QStringLiteral("VitrelAdvisor"));
    QApplication::setApplicationVersion(vitrel::AppVersion::current());
    QApplication::setApplicationDisplayName(QStringLiteral("Vitrel Advisor"));
    // The kit's controls read as its reader's faces say, from the first one made.
    vitrel::kit::installFaces();

    // One app per user: a second launch shows the running one's window and
    // ends before it reads or writes any store.
    const vitrel::Result<QString> folder = vitrel::AppSupport::directory();
    // Without a data folder the check still needs a path to work with, so it takes one under the
    // temporary directory.
    vitrel::SingleInstance instance(folder ? folder.value() : QDir(QDir::tempPath()).filePath(QStringLiteral("VitrelAdvisor")),
                                    vitrel::SingleInstance::defaultSocketPath());
    if (!instance.isPrimary()) {
        // Exit code 0 means the running app took the request; 1 tells the launching side that no
        // answer came.
        if (instance.askPrimaryToShow()) return 0;
        qCWarning(vitrel::logApp) << "Vitrel Advisor is already running but did not answer.";
        return 1;
    }

    // The model is given plain pointers to these two, so they are declared before it and outlive
    // it.
    vitrel::Settings settings;
    vitrel::AvahiAdvertiser advertiser;

    vitrel::AppModel::Dependencies deps;
    deps.settings = &settings;
    deps.keyring = std::make_shared<vitrel::SecretServiceKeyring>();
    deps.services.endpoints = vitrel::ModelEndpoints::fromSettings(settings);
    deps.services.catalog = std::make_shared<vitrel::OllamaClient::Catalog>(deps.services.endpoints.ollama);
    deps.services.onDevice = std::make_shared<vitrel::SystemOnDeviceModel>();
    deps.listener.advertiser = &advertiser;
    deps.listener.computerName = [] { return vitrel::computerName(); };
    deps.listener.loadLater = true; // the window shows first; the stored data follows
    vitrel::AppModel model(std::move(deps));
    model.setBoardsInBackground(true); // a library change never holds up the window
    vitrel::PageWindows pages(model);

    // The hooks capture this variable by reference, because the window is built from the hooks and
    // does not exist yet. It is set right after the window is made; until then the menu bar's
    // callbacks find null and do nothing.
    vitrel::MainWindow* window = nullptr;
    vitrel::MainWindow::Hooks hooks;
    hooks.page = vitrel::PageFactory::make;
    hooks.makeMenuBar = [&model, &window]() -> QObject* {
        return vitrel::MenuBarController::make(
            model,
            [&window] {
                if (window) window->present();
            },
            [&window] {
                if (window) window->newChat();
            });
    };
    hooks.checkRoutines = [&model](bool afterSync) { return model.checkRoutines(afterSync); };
    // The window parameter hides the outer variable here: the commands get whichever window the
    // caller passes.
    hooks.fillFileMenu = [&model](QMenu* file, QWidget* window) {
        vitrel::addArchiveCommands(file, model, window);
    };
    hooks.openPage = [&pages](const QUuid& id) { pages.open(id); };
    hooks.openSettings = [&model, &window] { vitrel::SettingsWindow::open(model, window); };
    hooks.openModelSettings = [&model, &window] { vitrel::SettingsWindow::open(model, window)->showModelChoice(); };
    hooks.setSheets(vitrel::ShellSheets::makers(settings));
    hooks.appMenu.menuBarOn = [&settings] { return vitrel::MenuBarController::isOn(settings); };
    hooks.appMenu.setMenuBar = [&model](bool on) { vitrel::MenuBarController::setOn(model, on); };
    hooks.appMenu.loginItemOn = [] { return vitrel::LoginItem::isEnabled(); };
    hooks.appMenu.setLoginItem = [](bool on) { vitrel::LoginItem::set(on); };
    vitrel::MainWindow mainWindow(model, std::move(hooks));
    window = &mainWindow;
    QObject::connect(&instance, &vitrel::SingleInstance::showRequested, &mainWindow,
                     [&mainWindow] { mainWindow.present(); });

    // Closing the last window ends the app unless the menu-bar item keeps it
    // reachable, which needs a tray to show it in.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own quitting is switched off above, so this handler decides. Both facts are read at the
    // moment the last window closes, so a menu bar switch made while running counts.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&settings] {
        if (vitrel::quitsAfterLastWindow(vitrel::MenuBarController::isOn(settings),
                                         vitrel::MenuBarController::trayAvailable()))
            QApplication::quit();
    });

    mainWindow.show();
    const int code = app.exec();
    pages.closeAll();
    // The menu bar item can belong to the model, which is destroyed after the main window, so from
    // here its callbacks must find null instead of a window that is going away.
    window = nullptr;
    return code;
}
