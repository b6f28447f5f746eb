#include "app/shell/QuitKey.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

#include <utility>

namespace vitrel {

QuitKey::QuitKey(std::function<void()> quit, QObject* parent) : QObject(parent), m_quit(std::move(quit)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QKeySequence QuitKey::sequence() {
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

bool QuitKey::matches(const QKeyEvent& event) {
    return event.key() == Qt::Key_Q && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool QuitKey::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!matches(*key)) return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken as a key press, so no window's own shortcut for the same
        // keys answers first and the press below is the only way it quits.
        event->accept();
        return true;
    }
    // The first receiver of a press (its window, or the focused widget) is
    // the only one to see it: it stops here.
    if (!key->isAutoRepeat() && m_quit) m_quit();
    return true;
}

void closeWithCtrlW(QWidget* window) {
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    close->setObjectName(QStringLiteral("closeWindowKey"));
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
}

} // namespace vitrel
