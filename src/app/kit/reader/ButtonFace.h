#pragma once

#include "app/kit/keys/Busy.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QStringList>

namespace vitrel::kit {

// What a reader is told of a button the kit reads as another kind of button
// (a radio button, a disclosure), or that may be busy: named by its text when
// it has no name of its own, pressed while held down, busy while it is
// (`setBusy`); a reader's press clicks it, save while it is busy, and a
// reader (or voice control) gives it the keyboard as Qt's own buttons take it.
class ButtonFace : public QAccessibleWidget {
public:
    ButtonFace(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !own.isEmpty()) return own;
        return QString(button()->text()).remove(QLatin1Char('&')).simplified();
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        s.busy = isBusy(button());
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (!isBusy(button())) button()->click();
        } else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

} // namespace vitrel::kit
