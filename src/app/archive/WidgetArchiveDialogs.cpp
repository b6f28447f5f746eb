#include "app/archive/WidgetArchiveDialogs.h"

#include "app/model/AppModel.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

namespace vitrel {

namespace {

const QString jsonFilter = QStringLiteral("JSON (*.json)");

// The panel's note goes on a line of its own under the file list, where it is
// read whole before choosing; the window title stays short. The desktop's own
// panel has no room for it, so Qt's is used.
void addArchiveNote(QFileDialog& dialog, const QString& note) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid || note.isEmpty()) return;
    auto* label = new QLabel(note, &dialog);
    label->setObjectName(QStringLiteral("archiveNote"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(0, 6, 0, 0);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
}

std::optional<QString> run(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("archiveFileDialog"));
    dialog.setNameFilter(jsonFilter);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first();
}

} // namespace

QString WidgetArchiveDialogs::startFolder() {
    // The person's Documents folder, or the home folder where there is none;
    // never the folder the app happened to be started in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return QFileInfo(documents).absoluteFilePath();
    return QDir::homePath();
}

std::optional<QString> WidgetArchiveDialogs::savePath(const QString& proposedName, const QString& message) {
    QFileDialog dialog(m_parent, QStringLiteral("Export Archive"));
    addArchiveNote(dialog, message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    // The folder first, then the name alone: a whole path given to the panel
    // shows up in its name field.
    dialog.setDirectory(startFolder());
    dialog.selectFile(proposedName);
    return run(dialog);
}

std::optional<QString> WidgetArchiveDialogs::openPath(const QString& message) {
    QFileDialog dialog(m_parent, QStringLiteral("Import Archive"));
    addArchiveNote(dialog, message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(startFolder());
    return run(dialog);
}

void WidgetArchiveDialogs::alert(const QString& message, const QString& informative) {
    QMessageBox box(m_parent);
    box.setObjectName(QStringLiteral("archiveAlert"));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informative);
    box.setTextFormat(Qt::PlainText); // again: the informative label is made by the line above
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool WidgetArchiveDialogs::confirm(const QString& message, const QString& informative,
                                   const QString& confirmTitle) {
    QMessageBox box(m_parent);
    box.setObjectName(QStringLiteral("forgetAlert"));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informative);
    box.setTextFormat(Qt::PlainText); // again: the informative label is made by the line above
    QPushButton* destroy = box.addButton(confirmTitle, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == destroy;
}

void addArchiveCommands(QMenu* file, AppModel& model, QWidget* window) {
    model.setArchiveDialogs(std::make_shared<WidgetArchiveDialogs>(window));
    AppModel* m = &model;
    QAction* exporting =
        file->addAction(QStringLiteral("&Export Archive\u2026"), m, [m] { m->exportArchive(); });
    exporting->setObjectName(QStringLiteral("exportArchiveAction"));
    QAction* importing =
        file->addAction(QStringLiteral("&Import Archive\u2026"), m, [m] { m->importArchive(); });
    importing->setObjectName(QStringLiteral("importArchiveAction"));
    QAction* forget = file->addAction(QStringLiteral("&Forget Everything on This Computer\u2026"), m,
                                      [m] { m->forgetEverything(); });
    forget->setObjectName(QStringLiteral("forgetAction"));
}

} // namespace vitrel
