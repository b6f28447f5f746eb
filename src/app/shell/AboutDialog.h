#pragma once

#include <QDialog>

namespace vitrel {

// The app's name, its version and one line on what it is. Escape or "Close"
// closes it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static QString versionLine();
    static QString summary();
};

} // namespace vitrel
