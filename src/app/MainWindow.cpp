#include "app/MainWindow.h"

namespace vitrel {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vitrel Advisor"));
    setMinimumSize(880, 560);
    resize(1100, 720);
}

} // namespace vitrel
