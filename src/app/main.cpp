#include "app/MainWindow.h"
#include "app/model/AppModel.h"
#include "app/shell/AppMenus.h"
#include "common/Settings.h"
#include "platform/AvahiAdvertiser.h"
#include "platform/ComputerName.h"
#include "platform/SecretServiceKeyring.h"
#include "platform/SystemOnDeviceModel.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <memory>

namespace {

constexpr auto kMenuBarKey = "menuBar.on";

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vitrel"));
    QApplication::setApplicationName(QStringLiteral("VitrelAdvisor"));
    QApplication::setApplicationVersion(vitrel::AppModel::kAppVersion);
    QApplication::setApplicationDisplayName(QStringLiteral("Vitrel Advisor"));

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
    vitrel::AppModel model(std::move(deps));

    vitrel::MainWindow::Hooks hooks;
    hooks.appMenu.menuBarOn = [&settings] {
        return settings.boolValue(QString::fromLatin1(kMenuBarKey), true);
    };
    hooks.appMenu.setMenuBar = [&settings](bool on) {
        settings.setBool(QString::fromLatin1(kMenuBarKey), on);
    };
    vitrel::MainWindow window(model, std::move(hooks));

    // Closing the last window ends the app unless the menu-bar item keeps it
    // reachable, which needs a tray to show it in.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&settings] {
        const bool menuBarOn = settings.boolValue(QString::fromLatin1(kMenuBarKey), true);
        if (vitrel::quitsAfterLastWindow(menuBarOn, QSystemTrayIcon::isSystemTrayAvailable()))
            QApplication::quit();
    });

    window.show();
    return app.exec();
}
