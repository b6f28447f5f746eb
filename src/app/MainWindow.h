#pragma once

#include <QMainWindow>

namespace vitrel {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace vitrel
