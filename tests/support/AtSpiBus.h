#pragma once

// What a screen reader hears of the app on the desktop's accessibility bus
// (AT-SPI), heard where a reader hears it: a listener of its own on the bus,
// registered with the bus's registry for the kinds of events a reader asks
// for, that takes every event the app's bridge sends and reads the object it
// is of over the bus (its name, role, description and states), as a reader
// does the moment it hears it. What the app tells Qt and Qt's bridge drops
// never reaches it.
//
// The bridge lives only on a real display, so a test program runs its bus
// tests each on an X server of its own (no window of another test takes its
// window's keys) with the bridge on: a test suite whose name ends in
// "OnTheBus" runs so under ctest (tests/CMakeLists.txt marks it, the test
// main starts the server). A test run without them skips; where the test
// command promised a bus (VITREL_TEST_A11Y_BUS), it fails instead.
//
//   class DisclosuresOnTheBus : public OnTheBus<WindowFixture> {};
//   TEST_F(DisclosuresOnTheBus, SpaceOpensIt) {
//       ...
//       const AtSpiEvents heard = bus->press(Qt::Key_Space);
//       EXPECT_EQ(heard.ofType("object:state-changed:expanded").size(), 1) << heard.lines();
//   }

#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

class QDBusMessage;
class QWidget;

namespace vitrel::test {

// An object read over the bus, as a reader reads it.
struct AtSpiRead {
    QString name;
    QString description;
    QString role;       // as the bus names it: "push button", "check box", "combo box"
    QStringList states; // as the bus names them: "focused", "checked", "expanded"
    QString error;      // why the object could not be read (gone, say); empty when it was
    bool has(QStringView state) const { return states.contains(state); }
};

// One event the bus carried from the app.
struct AtSpiEvent {
    // As a reader names it: "focus:", "object:state-changed:checked",
    // "object:property-change:accessible-name", "object:text-changed:insert",
    // "object:selection-changed", "object:active-descendant-changed",
    // "window:activate".
    QString type;
    QString detail;  // the last part of the type: "checked", "insert", "accessible-name"
    int detail1 = 0; // a state's new value (1 on, 0 off); a text change's offset
    int detail2 = 0; // a text change's length
    QString text;    // a text change's text, a window's title
    QString path;    // the object the event is of
    QString anyPath; // the object the event names (the new active descendant, a child)
    // The app's object at `path` (the app is this process), and when the
    // event is of a row or item of it, which one.
    QPointer<QObject> object;
    int child = -1;
    // The object as a reader read it when the event came; bookkeeping events
    // (children added, a control shown) are not read, but a notification or
    // an alert that shows is: a reader speaks it as it shows.
    AtSpiRead source;
    bool read = false;

    bool is(QStringView typePrefix) const { return type.startsWith(typePrefix); }
    // The event, its object's role, name, description and states, in a line.
    QString line() const;
};

// Events heard, in the order they came.
class AtSpiEvents : public QList<AtSpiEvent> {
public:
    AtSpiEvents() = default;
    AtSpiEvents(const QList<AtSpiEvent>& list) : QList<AtSpiEvent>(list) {}

    // Those whose type starts so ("focus:", "object:state-changed:").
    AtSpiEvents ofType(QStringView typePrefix) const;
    // Those of `object` (or of one of its rows).
    AtSpiEvents of(const QObject* object) const;
    // The focus events, and the last of them (a copy: none when none came).
    AtSpiEvents focus() const { return ofType(u"focus:"); }
    std::optional<AtSpiEvent> lastFocus() const;
    // The state changes of `state` ("checked"), of any object.
    AtSpiEvents stateChanges(QStringView state) const;
    // One line each, for a failure's message.
    QString lines() const;
    std::string text() const { return lines().toStdString(); }
};

class AtSpiBus : public QObject {
    Q_OBJECT
public:
    // Joins the bus as a reader does: waits until the app's bridge is on it,
    // registers for the events and waits until the bridge sends them here.
    AtSpiBus();
    ~AtSpiBus() override;
    AtSpiBus(const AtSpiBus&) = delete;
    AtSpiBus& operator=(const AtSpiBus&) = delete;

    // Whether it hears the app; if not, why.
    bool listening() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    // Whether the test command promised a bus: a bus test that cannot hear
    // it then fails instead of skipping.
    static bool promised();

    // Everything heard since it joined, and since a mark.
    const AtSpiEvents& heard() const { return m_heard; }
    qsizetype mark() const { return m_heard.size(); }
    AtSpiEvents since(qsizetype mark) const { return m_heard.mid(mark); }

    // Runs the event loop until everything the app sent until now has come
    // and been read: what was posted runs, then a marker the app sends on its
    // own connection after it comes back; again, until a round brings no new
    // event. A timer the app waits on is not waited for. False when it did
    // not settle within `ms`.
    bool settle(int ms = 15000);
    // What a reader hears while `step` runs (keys pressed, say), settled.
    AtSpiEvents hearOn(const std::function<void()>& step);
    // A key to where the keys go (an open menu or list, else the control
    // with the focus), as a person presses it: what a reader hears of it.
    // From inside a menu's own loop too.
    AtSpiEvents press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Runs the event loop until an event since `from` matches, at most `ms`.
    std::optional<AtSpiEvent> waitFor(const std::function<bool(const AtSpiEvent&)>& match, qsizetype from = 0,
                                      int ms = 15000);

    // A fresh read of `object`'s face over the bus, as a reader reads it
    // when asked (the event loop runs while it waits for the answer).
    AtSpiRead read(QObject* object);
    // The same of the object at `path` on the bus (a row of a list, say).
    AtSpiRead readAt(const QString& path);
    // The bus's "grab focus" on `object`, as voice control and a reader's
    // "move the focus here" ask it: whether the app said it did.
    bool grabFocus(QObject* object);
    bool grabFocusAt(const QString& path);
    // The names of the actions the bus offers on `object`, and one done by name.
    QStringList actions(QObject* object);
    bool doAction(QObject* object, const QString& action);

    // Keys as the desktop hands them on: held by the bridge until the bus's
    // registry says no reader took them (off: they go on at once, see
    // `atspi::keyPassedOn`). A settle then waits for the registry's answers.
    void setKeysThroughTheRegistry(bool on);

    // Where the bus finds `object` (a widget, the application), and its
    // child `child` (a row of a list or tree, as its face counts them).
    static QString pathOf(QObject* object);
    static QString pathOf(QObject* object, int child);

    // Whether this process runs its tests on the bus (an X server of its
    // own, the bridge on); if not, why.
    static QString whyNotOnTheBus();

private Q_SLOTS:
    void onEvent(const QDBusMessage& message);
    void onMarker(const QDBusMessage& message);

private:
    void join();
    bool registryRoundTrip(const QDeadlineTimer& deadline);
    bool spinUntil(const std::function<bool()>& done, int ms);
    void readInto(qsizetype index);
    QDBusMessage callApp(const QString& path, const QString& interface, const QString& method,
                         const QList<QVariant>& arguments = {});

    QString m_problem;
    QString m_connectionName;
    QString m_app; // the bridge's own name on the bus
    AtSpiEvents m_heard;
    QHash<qsizetype, int> m_unanswered; // the reads of an event not answered yet
    int m_pendingReads = 0;
    int m_markersSent = 0;
    int m_markersHeard = 0;
};

// A fixture over `Base` for a suite whose name ends in "OnTheBus": the test
// listens on the bus from its start, in `bus`; without a bus it skips (fails
// where one was promised).
template <typename Base> class OnTheBus : public Base {
protected:
    std::optional<AtSpiBus> bus;

    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped()) return;
        if (const QString why = AtSpiBus::whyNotOnTheBus(); !why.isEmpty()) {
            if (AtSpiBus::promised()) FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
        bus.emplace();
        if (!bus->listening()) {
            const std::string why = "the accessibility bus is not heard: " + bus->problem().toStdString();
            if (AtSpiBus::promised()) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }
    void TearDown() override {
        Base::TearDown();
        bus.reset();
    }
};

// How a test program runs on the bus (the test main uses it).
namespace atspi {

// An X server of this process's own for its bus tests, started before the
// application object where VITREL_ON_THE_BUS is set: the platform becomes
// xcb on it, with Qt's bridge always on. Gone with it.
class OwnDisplay {
public:
    OwnDisplay();
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

private:
    pid_t m_server = -1;
};

// The bridge holds each key a person presses until the bus's registry says
// no reader took it for itself, then posts it again: keys would land a
// round trip later, out of step with the test's checks. No reader here
// takes keys, so the key goes on at once, as the registry's answer would
// send it on: a copy of a key event (`event`) on its way through the
// application, to be delivered in its place; null for any other event, and
// while a test sends its keys through the registry.
std::unique_ptr<QKeyEvent> keyPassedOn(const QEvent* event);

} // namespace atspi

} // namespace vitrel::test
