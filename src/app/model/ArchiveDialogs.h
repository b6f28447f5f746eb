#pragma once

#include <QString>

#include <optional>

namespace vitrel {

// The modal questions of the archive commands. The app shows real panels and
// alerts (WidgetArchiveDialogs); tests answer them from a script.
class ArchiveDialogs {
public:
    virtual ~ArchiveDialogs() = default;

    // Where to save: a file path, or nothing when the person cancels. Only JSON
    // files are offered; `message` says what the file is.
    virtual std::optional<QString> savePath(const QString& proposedName, const QString& message) = 0;
    // Which JSON file to open, or nothing when the person cancels.
    virtual std::optional<QString> openPath(const QString& message) = 0;
    // A failure, with the reason under it.
    virtual void alert(const QString& message, const QString& informative) = 0;
    // A warning with a destructive `confirm` button first and "Cancel" second;
    // true only when `confirm` was chosen.
    virtual bool confirm(const QString& message, const QString& informative, const QString& confirmTitle) = 0;
};

} // namespace vitrel
