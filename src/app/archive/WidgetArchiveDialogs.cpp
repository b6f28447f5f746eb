#include "app/archive/WidgetArchiveDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace vitrel {

namespace {

const QString jsonFilter = QStringLiteral("JSON (*.json)");

// A file dialog has no line for a message, so it goes into the title, where
// the person reads it before choosing.
std::optional<QString> run(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("archiveFileDialog"));
    dialog.setNameFilter(jsonFilter);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first();
}

} // namespace

std::optional<QString> WidgetArchiveDialogs::savePath(const QString& proposedName, const QString& message) {
    QFileDialog dialog(m_parent, message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.selectFile(QDir(folder).filePath(proposedName));
    return run(dialog);
}

std::optional<QString> WidgetArchiveDialogs::openPath(const QString& message) {
    QFileDialog dialog(m_parent, message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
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

} // namespace vitrel
