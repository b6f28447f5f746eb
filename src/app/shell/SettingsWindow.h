#pragma once

#include "app/kit/ink/InkOnFill.h"

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QTabWidget;

namespace vitrel {

class AppModel;
class AdvisorModelKind;

// The rules of the settings window, apart from its widgets.
namespace SettingsRules {

// The Ollama names the picker offers: the server's list, then the stored
// default's Ollama name when the list lacks it; one empty name ("Ollama")
// when that leaves nothing.
QStringList ollamaChoices(const QStringList& ollamaModels, const QString& defaultModel);

// One entry of the default-model picker; an empty value is the divider.
struct Entry {
    QString text;
    QString value;
    bool operator==(const Entry&) const = default;
};
// `onDevice`: whether this computer has an on-device model to offer.
QList<Entry> pickerEntries(const QStringList& ollamaChoices, bool onDevice);

// A new default model: the chat's model follows it, unless a chat waits for
// a reply or the value names no model. The stored default has changed anyway.
void defaultModelChanged(AppModel& model, const QString& value);

} // namespace SettingsRules

// The "General" tab: the default model, the tray item and opening at login.
class GeneralSettings : public QWidget, public kit::InkOnFill::Holder {
    Q_OBJECT
public:
    explicit GeneralSettings(AppModel& model, QWidget* parent = nullptr);

    // What the style paints inside the tabs' pane: the words here read on it.
    QColor groundAt(const QPointF& at) const override;

    QComboBox* picker() const { return m_picker; }
    QCheckBox* menuBarSwitch() const { return m_menuBar; }
    QCheckBox* loginSwitch() const { return m_login; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildPicker();
    void picked(int index);
    void menuBarToggled(bool on);
    void loginToggled(bool on);

    AppModel& m_model;
    QComboBox* m_picker = nullptr;
    QCheckBox* m_menuBar = nullptr;
    QCheckBox* m_login = nullptr;
};

// The "Cloud Keys" tab: store or remove each cloud provider's API key.
class KeySettings : public QWidget, public kit::InkOnFill::Holder {
    Q_OBJECT
public:
    KeySettings(AppModel& model, const QList<AdvisorModelKind>& providers, QWidget* parent = nullptr);

    QColor groundAt(const QPointF& at) const override;

    // Keyring accounts that hold a key, as last read.
    const QSet<QString>& saved() const { return m_saved; }
    // Reads again which accounts hold a key.
    void reload();
    void save(const QString& account);
    void remove(const QString& account);

Q_SIGNALS:
    // After each reload has come back.
    void reloaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshRows();

    AppModel& m_model;
    QStringList m_accounts;
    QSet<QString> m_saved;
    QMap<QString, QString> m_drafts;
    QMap<QString, QString> m_errors; // account -> why the keyring refused its key
};

// The settings window: "General" and "Cloud Keys".
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);

    // Opens the one settings window, or raises it when it is open; a new one
    // is centred on `over` (the main window) and kept on its screen.
    static SettingsWindow* open(AppModel& model, QWidget* over = nullptr);
    // Shows the General tab with the default-model picker focused.
    void showModelChoice();
    // Where a window of `size` goes to be centred on `over`, kept inside `screen`.
    static QPoint centredOn(const QRect& over, const QSize& size, const QRect& screen);

    GeneralSettings* general() const { return m_general; }
    KeySettings* keys() const { return m_keys; }
    QTabWidget* tabs() const { return m_tabs; }

private:
    // Shows the section `by` steps on (-1: the one before), round the ends.
    void turnSection(int by);

    QTabWidget* m_tabs = nullptr;
    GeneralSettings* m_general = nullptr;
    KeySettings* m_keys = nullptr;
};

} // namespace vitrel
