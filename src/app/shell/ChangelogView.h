#pragma once

#include <QDialog>

namespace vitrel {

// What's New: every release's notes, newest first, the newest marked as the
// beta. The header with "Done" stays put while the entries scroll beneath.
// Closing it in any way ends the dialog (finished()), which is when the caller
// stores the seen version.
class ChangelogView : public QDialog {
    Q_OBJECT
public:
    explicit ChangelogView(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(560, 640); }
};

} // namespace vitrel
