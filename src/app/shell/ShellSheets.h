#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

class QDialog;
class QWidget;

namespace vitrel {

class AppModel;

// The main window's sheets of the shell, bound to the app model's flags:
// What's New (`showChangelog`), the feedback sheet (`showFeedback`) and the
// update prompt (`availableUpdate`). A raised flag opens its sheet over the
// window; a lowered one closes it; closing a sheet in any way lowers its flag,
// and closing What's New stores the version as seen.
class ShellSheets : public QObject {
    Q_OBJECT
public:
    ShellSheets(AppModel& model, QWidget* window);
    ~ShellSheets() override;

    QDialog* changelog() const { return m_changelog; }
    QDialog* feedback() const { return m_feedback; }
    QDialog* updatePrompt() const { return m_update; }

    // The window's start-up check: a newer version raises the update prompt;
    // without one, What's New comes when this version's notes were not seen.
    // So a launch shows at most one of the two.
    static QCoro::Task<> checkForUpdate(AppModel& model);

private:
    void syncChangelog();
    void syncFeedback();
    void syncUpdate();

    AppModel& m_model;
    QPointer<QWidget> m_window;
    QPointer<QDialog> m_changelog;
    QPointer<QDialog> m_feedback;
    QPointer<QDialog> m_update;
};

} // namespace vitrel
