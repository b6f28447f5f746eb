#pragma once

// What the kit tells the accessibility bridge while a `BusListen` lives
// (the offscreen screen has no bridge, and Qt hands its update handler
// nothing then): each event's control, type, the new text of a text change
// and whether a state change is one of the checked state, as the desktop's
// bus would carry them.
#include "app/kit/reader/ValueFaces.h"

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace vitrel::test {

struct BusEvent {
    QPointer<QObject> object;
    QAccessible::Event type = QAccessible::InvalidEvent;
    QString text;         // a text change's new text
    bool checked = false; // a state change of the checked state
};

class BusListen {
public:
    BusListen() {
        current() = this;
        kit::listenToReaderNews(&BusListen::hear);
    }
    ~BusListen() {
        kit::listenToReaderNews(nullptr);
        current() = nullptr;
    }
    BusListen(const BusListen&) = delete;
    BusListen& operator=(const BusListen&) = delete;

    QList<BusEvent> heard;

    // The new texts `o` told, in order.
    QStringList textsOf(const QObject* o) const {
        QStringList out;
        for (const BusEvent& e : heard)
            if (e.object == o && e.type == QAccessible::TextUpdated) out << e.text;
        return out;
    }
    // How often `o` told its checked state changed.
    int checkedChangesOf(const QObject* o) const {
        int n = 0;
        for (const BusEvent& e : heard)
            n += e.object == o && e.type == QAccessible::StateChanged && e.checked;
        return n;
    }

private:
    static BusListen*& current() {
        static BusListen* one = nullptr;
        return one;
    }
    static void hear(QAccessibleEvent* event) {
        BusListen* listen = current();
        if (!listen || !event) return;
        BusEvent e{event->object(), event->type(), QString(), false};
        if (event->type() == QAccessible::TextUpdated)
            e.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        if (event->type() == QAccessible::StateChanged)
            e.checked = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
        listen->heard.append(e);
    }
};

} // namespace vitrel::test
