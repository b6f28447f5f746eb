#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>

class QEvent;
class QKeyEvent;
class QWidget;

namespace vitrel {

// Ctrl+Q quits from every window of the app: the main window, a page window,
// Settings, a sheet, or a dialog waiting in an event loop of its own. It
// watches the key presses of the whole application rather than being a
// shortcut of one window: a window's shortcut goes quiet while another window
// is active or a modal dialog blocks it, which is exactly when a person
// reaches for Ctrl+Q.
class QuitKey : public QObject {
    Q_OBJECT
public:
    // Watches the application's keys while it lives; `quit` is called once
    // for each press of Ctrl+Q (held down, the key repeats nothing).
    explicit QuitKey(std::function<void()> quit, QObject* parent = nullptr);

    // Ctrl+Q, on every desktop: Qt's Quit key is empty under some themes (qt6ct).
    static QKeySequence sequence();
    static bool matches(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_quit;
};

// Ctrl+W closes the window given (a page window, Settings), as it closes a
// window of its own on this desktop; a window's key, quiet while another
// window has the keys.
void closeWithCtrlW(QWidget* window);

} // namespace vitrel
