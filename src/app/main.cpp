#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vitrel"));
    QApplication::setApplicationName(QStringLiteral("VitrelAdvisor"));
    QApplication::setApplicationVersion(QStringLiteral("0.2.7"));
    vitrel::MainWindow window;
    window.show();
    return app.exec();
}
