#pragma once

// What the desktop's accessibility bus carries, heard as a screen reader
// hears it: every event Qt tells the bridge once the kit's rule has judged
// it, resolved as the bridge resolves it (the control, or the row of a list
// it names), with what a reader reads there. A reader keeps every object an
// event named and may ask about it later: one that is still known but no
// longer valid is what the bridge answers with "Accessible invalid". Qt's own
// warnings about rows that are not there are counted too.
//
// The tests run offscreen, where Qt's default platform face of accessibility
// stands in for the desktop's bridge: nothing is active until a reader asks,
// and only that face can be told one did.

#include "app/Whole.h"
#include "app/kit/reader/ReaderEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <utility>

// Qt's platform API, not among the installed headers: the default face of
// accessibility (the offscreen platform keeps it) and how it is switched on.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};

namespace vitrel::test {

// One event as it reached the bridge.
struct Heard {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QPointer<QObject> object;
    int child = -1;
    QString who;         // the control (its object names and class) and, for a row, which one
    QString name;        // what a reader reads as its name
    QString description; // what a reader reads after the name (its news, when it changed)
    QString said;        // a text event's new text
    QString window;      // the object name of the control's window
    bool onShow = false;
    bool hasFocus = false;      // the control had the focus as the event came
    QAccessible::State changed; // the states a state change is of
};

class ReaderBus {
public:
    ReaderBus() {
        current() = this;
        setActive(true);
        m_messages = qInstallMessageHandler(&ReaderBus::message);
        QAccessible::installUpdateHandler(&ReaderBus::record);
        // The kit's rule over it, as over the bridge.
        kit::guardReaderEvents();
    }
    ~ReaderBus() {
        current() = nullptr;
        qInstallMessageHandler(m_messages);
        setActive(false);
    }
    ReaderBus(const ReaderBus&) = delete;
    ReaderBus& operator=(const ReaderBus&) = delete;

    QList<Heard> heard;
    // Qt's warnings that an event or a reader named a row that is not there.
    QStringList missingRows;

    qsizetype mark() const { return heard.size(); }
    QList<Heard> since(qsizetype mark) const { return heard.mid(mark); }
    QList<Heard> focusSince(qsizetype mark) const {
        QList<Heard> out;
        for (const Heard& h : since(mark))
            if (h.type == QAccessible::Focus) out << h;
        return out;
    }

    // The objects events named that a reader would still ask about and the
    // bridge would call invalid: there, but no longer what they were.
    QStringList staleNamed() const {
        QStringList out;
        for (auto it = m_known.cbegin(); it != m_known.cend(); ++it) {
            QAccessibleInterface* face = QAccessible::accessibleInterface(it.key());
            if (face && !face->isValid()) out << it.value();
        }
        return out;
    }

    static QString line(const Heard& h) {
        QString out = QStringLiteral("%1 %2").arg(eventName(h.type), h.who);
        if (!h.name.isEmpty()) out += QStringLiteral(" \"%1\"").arg(h.name);
        if (!h.description.isEmpty()) out += QStringLiteral(" described \"%1\"").arg(h.description);
        if (!h.said.isNull()) out += QStringLiteral(" says \"%1\"").arg(h.said);
        if (!h.window.isEmpty()) out += QStringLiteral(" in ") + h.window;
        if (!h.onShow) out += QStringLiteral(" (not on show)");
        return out;
    }
    static QString lines(const QList<Heard>& list) {
        QStringList out;
        for (const Heard& h : list)
            out << line(h);
        return out.join(QLatin1Char('\n'));
    }
    static QString eventName(QAccessible::Event type) {
        switch (type) {
        case QAccessible::Focus:
            return QStringLiteral("focus");
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
            return QStringLiteral("text-changed");
        case QAccessible::ValueChanged:
            return QStringLiteral("value-changed");
        case QAccessible::Selection:
        case QAccessible::SelectionAdd:
        case QAccessible::SelectionRemove:
        case QAccessible::SelectionWithin:
            return QStringLiteral("selection-changed");
        case QAccessible::StateChanged:
            return QStringLiteral("state-changed");
        case QAccessible::NameChanged:
            return QStringLiteral("name-changed");
        case QAccessible::DescriptionChanged:
            return QStringLiteral("description-changed");
        default:
            return QStringLiteral("event 0x%1").arg(int(type), 0, 16);
        }
    }

private:
    static ReaderBus*& current() {
        static ReaderBus* bus = nullptr;
        return bus;
    }

    static void setActive(bool on) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) return;
        // The platform's face is Qt's default one, which reads nothing of the
        // integration it is asked through.
        alignas(16) static const char anyIntegration[64] = {};
        reinterpret_cast<const QPlatformIntegration*>(anyIntegration)->accessibility()->setActive(on);
    }

    static void message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (ReaderBus* bus = current())
            if (text.contains(QLatin1String("QAccessibleTable::child: Invalid index")) ||
                text.contains(QLatin1String("Cannot create accessible child interface")) ||
                text.contains(QLatin1String("QAccessibleTree::indexFromLogical")) ||
                text.contains(QLatin1String("QAccessibleTableCell::QAccessibleTableCell with invalid index")))
                bus->missingRows << text.simplified();
        // Qt hands back its own printer when no other was installed.
        if (ReaderBus* bus = current(); bus && bus->m_messages) bus->m_messages(type, context, text);
    }

    // Heard where the bridge would hear it.
    static void record(QAccessibleEvent* event) {
        ReaderBus* bus = current();
        // The bridge does nothing with these.
        if (!bus || event->type() == QAccessible::TableModelChanged) return;
        Heard h;
        h.type = event->type();
        h.object = event->object();
        h.child = event->child();
        if (auto* w = qobject_cast<QWidget*>(event->object())) {
            h.who = whole::nameOf(w);
            h.window = w->window()->objectName().isEmpty()
                           ? QString::fromLatin1(w->window()->metaObject()->className())
                           : w->window()->objectName();
            h.onShow = w->isVisible();
            h.hasFocus = QApplication::focusWidget() == w;
        } else if (event->object()) {
            h.who = QString::fromLatin1(event->object()->metaObject()->className());
            h.onShow = true;
        }
        if (h.child >= 0) h.who += QStringLiteral(" row %1").arg(h.child);
        if (event->type() == QAccessible::StateChanged)
            h.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        if (event->type() == QAccessible::TextUpdated)
            h.said = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        else if (event->type() == QAccessible::TextInserted)
            h.said = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        // As the bridge resolves it: the object, or its row.
        QAccessibleInterface* face = event->accessibleInterface();
        if (face && face->isValid()) {
            h.name = face->text(QAccessible::Name).simplified();
            h.description = face->text(QAccessible::Description).simplified();
            if (face->role() != QAccessible::Application) bus->know(face, h);
            // A reader reads where the focus went from: what holds it.
            if (h.type == QAccessible::Focus)
                if (QAccessibleInterface* up = face->parent();
                    up && up->isValid() && up->role() != QAccessible::Application)
                    bus->know(up, h);
        }
        bus->heard << h;
    }

    void know(QAccessibleInterface* face, const Heard& h) {
        const QAccessible::Id id = QAccessible::uniqueId(face);
        m_known.insert(id, QStringLiteral("%1 (named by %2)").arg(describeFace(face), line(h)));
    }

    static QString describeFace(QAccessibleInterface* face) {
        QString out = face->text(QAccessible::Name).simplified();
        if (auto* w = qobject_cast<QWidget*>(face->object())) out += QLatin1Char(' ') + whole::nameOf(w);
        return QStringLiteral("\"%1\" role %2").arg(out).arg(int(face->role()));
    }

    QtMessageHandler m_messages = nullptr;
    QMap<QAccessible::Id, QString> m_known;
};

} // namespace vitrel::test
