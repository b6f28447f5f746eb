#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace vitrel {

class Settings;

// The shell's sheets, made for the main window's hooks: What's New, the
// feedback sheet, the update prompt and the update feed the prompt's offer
// comes from. The window binds each sheet to its flag of the app model.
namespace ShellSheets {

struct Makers {
    std::function<QDialog*(QWidget* parent)> whatsNew;
    std::function<QDialog*(QWidget* parent)> feedback;
    std::function<QDialog*(QWidget* parent, const QString& version)> updatePrompt;
    // The newer version the update feed offers, if any.
    std::function<QCoro::Task<std::optional<QString>>()> fetchUpdate;
};

// `settings` must outlive the makers: the feed and feedback addresses are
// read each time a sheet or a check is made.
Makers makers(const Settings& settings);

} // namespace ShellSheets

} // namespace vitrel
