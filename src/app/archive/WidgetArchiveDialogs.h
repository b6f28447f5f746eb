#pragma once

#include "app/model/ArchiveDialogs.h"

#include <QPointer>
#include <QWidget>

class QMenu;

namespace vitrel {

class AppModel;

// The archive commands' panels and alerts as Qt dialogs, modal to the window
// given (or to the application when none is). The file panels are titled by
// their command and show the command's note inside, under the file list.
class WidgetArchiveDialogs final : public ArchiveDialogs {
public:
    explicit WidgetArchiveDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }

    // Where the file panels open: the Documents folder, else the home folder.
    static QString startFolder();

    std::optional<QString> savePath(const QString& proposedName, const QString& message) override;
    std::optional<QString> openPath(const QString& message) override;
    void alert(const QString& message, const QString& informative) override;
    bool confirm(const QString& message, const QString& informative, const QString& confirmTitle) override;

private:
    QPointer<QWidget> m_parent;
};

// The File menu's archive commands, each under its own underlined letter:
// "Export Archive…", "Import Archive…" and "Forget Everything on This
// Computer…", their panels and alerts modal to `window`.
void addArchiveCommands(QMenu* file, AppModel& model, QWidget* window);

} // namespace vitrel
