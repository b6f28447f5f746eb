#include "support/AtSpiBus.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vitrel::test {

namespace {

// Qt's bridge keeps its connection to the bus under this name.
const QString kBridgeConnection = QStringLiteral("a11y");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// The marker the test sends on the bridge's connection, behind what it sent.
const QString kMarkerPath = QStringLiteral("/org/vitrel/test/bus");
const QString kMarkerInterface = QStringLiteral("org.vitrel.test.Bus");
const QString kMarker = QStringLiteral("Marker");

// The kinds a reader registers for. The name changes come last: the bridge
// hears of each registration apart, and once it sends those (the probe), it
// has heard of all the others.
const std::array<const char*, 11> kRegistered = {
    "focus:",
    "window:",
    "object:state-changed",
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:value-changed",
    "object:children-changed",
    "object:property-change",
};

// The bus's states, by their place in its bit set.
const std::array<const char*, 44> kStates = {
    "invalid",         "active",
    "armed",           "busy",
    "checked",         "collapsed",
    "defunct",         "editable",
    "enabled",         "expandable",
    "expanded",        "focusable",
    "focused",         "has-tooltip",
    "horizontal",      "iconified",
    "modal",           "multi-line",
    "multiselectable", "opaque",
    "pressed",         "resizable",
    "selectable",      "selected",
    "sensitive",       "showing",
    "single-line",     "stale",
    "transient",       "vertical",
    "visible",         "manages-descendants",
    "indeterminate",   "required",
    "truncated",       "animated",
    "invalid-entry",   "supports-autocompletion",
    "selectable-text", "is-default",
    "visited",         "checkable",
    "has-popup",       "read-only",
};

QStringList stateNames(const QVariant& reply) {
    QList<uint> words;
    const QDBusArgument arg = reply.value<QDBusArgument>();
    if (arg.currentType() == QDBusArgument::ArrayType) {
        arg >> words;
    } else {
        words = reply.value<QList<uint>>();
    }
    QStringList out;
    for (qsizetype word = 0; word < words.size(); ++word)
        for (int bit = 0; bit < 32; ++bit)
            if (words[word] & (1u << bit)) {
                const qsizetype at = word * 32 + bit;
                out << (at < qsizetype(kStates.size()) ? QString::fromLatin1(kStates[size_t(at)])
                                                       : QStringLiteral("state %1").arg(at));
            }
    return out;
}

// "StateChanged" → "state-changed", as a reader names an event's kind.
QString hyphened(const QString& member) {
    QString out;
    for (const QChar c : member) {
        if (c.isUpper() && !out.isEmpty()) out += QLatin1Char('-');
        out += c.toLower();
    }
    return out;
}

// The path inside an object reference (a "(so)" structure).
QString pathIn(const QVariant& value) {
    QVariant v = value;
    if (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return {};
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType) return {};
    QString service;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> service >> path;
    arg.endStructure();
    return path.path();
}

QString textIn(const QVariant& value) {
    QVariant v = value;
    if (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    return v.userType() == QMetaType::QString ? v.toString() : QString();
}

QAccessibleInterface* faceAt(const QString& path);

// A notification or an alert that shows: a reader speaks it as it shows.
bool spokenAsItShows(const AtSpiEvent& e) {
    if (e.type != QLatin1String("object:state-changed:showing") || e.detail1 != 1) return false;
    QAccessibleInterface* face = faceAt(e.path);
    return face && face->isValid() &&
           (face->role() == QAccessible::Notification || face->role() == QAccessible::AlertMessage);
}

// The bookkeeping a reader does not speak: read them and a page made anew
// would ask hundreds of questions.
bool readWorthy(const AtSpiEvent& e) {
    if (spokenAsItShows(e)) return true;
    return !e.is(u"object:children-changed") && e.type != QLatin1String("object:state-changed:showing");
}

QAccessibleInterface* faceAt(const QString& path) {
    if (path == kRootPath) return QAccessible::queryAccessibleInterface(qApp);
    if (!path.startsWith(kPathPrefix)) return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(kPathPrefix.size()).toUInt(&ok);
    return ok ? QAccessible::accessibleInterface(id) : nullptr;
}

bool& keysThroughTheRegistry() {
    static bool held = false;
    return held;
}

// VITREL_BUS_LOG=1 prints each event as it is read, for a look at what a
// reader hears.
void logHeard(const AtSpiEvent& e) {
    static const bool log = qEnvironmentVariableIsSet("VITREL_BUS_LOG");
    if (log) qInfo().noquote() << "bus:" << e.line();
}

} // namespace

QString AtSpiEvent::line() const {
    QString out = type;
    if (type.startsWith(QLatin1String("object:state-changed"))) out += QStringLiteral(" = %1").arg(detail1);
    if (!text.isEmpty()) out += QStringLiteral(" \"%1\"").arg(text);
    if (read) {
        if (!source.error.isEmpty())
            return out + QStringLiteral(" of %1 (unread: %2)").arg(path, source.error);
        out += QStringLiteral(" of %1 \"%2\"").arg(source.role, source.name);
        if (!source.description.isEmpty()) out += QStringLiteral(" described \"%1\"").arg(source.description);
        out += QStringLiteral(" [%1]").arg(source.states.join(QLatin1Char(' ')));
    } else {
        out += QStringLiteral(" of ") + path;
    }
    if (object) {
        out += QStringLiteral(" (%1").arg(QString::fromLatin1(object->metaObject()->className()));
        if (!object->objectName().isEmpty()) out += QLatin1Char(' ') + object->objectName();
        if (child >= 0) out += QStringLiteral(" row %1").arg(child);
        out += QLatin1Char(')');
    }
    return out;
}

AtSpiEvents AtSpiEvents::ofType(QStringView typePrefix) const {
    AtSpiEvents out;
    for (const AtSpiEvent& e : *this)
        if (e.is(typePrefix)) out << e;
    return out;
}

AtSpiEvents AtSpiEvents::of(const QObject* object) const {
    AtSpiEvents out;
    for (const AtSpiEvent& e : *this)
        if (object && e.object == object) out << e;
    return out;
}

std::optional<AtSpiEvent> AtSpiEvents::lastFocus() const {
    const AtSpiEvents all = focus();
    if (all.isEmpty()) return std::nullopt;
    return all.last();
}

AtSpiEvents AtSpiEvents::stateChanges(QStringView state) const {
    return ofType(QString(QStringLiteral("object:state-changed:") + state.toString()));
}

QString AtSpiEvents::lines() const {
    QStringList out;
    for (const AtSpiEvent& e : *this)
        out << e.line();
    return out.isEmpty() ? QStringLiteral("(nothing)") : out.join(QLatin1Char('\n'));
}

bool AtSpiBus::promised() {
    return qEnvironmentVariable("VITREL_TEST_A11Y_BUS") == QLatin1String("1");
}

QString AtSpiBus::whyNotOnTheBus() {
    if (!qEnvironmentVariableIsSet("VITREL_ON_THE_BUS"))
        return QStringLiteral(
            "a bus test runs on an X server of its own with the accessibility bridge on: run it "
            "through ctest (./build.sh test), or set "
            "VITREL_ON_THE_BUS=1 inside dbus-run-session");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("no X server of its own (is Xvfb installed?): the bridge lives only on a real "
                              "display, not on \"%1\"")
            .arg(QGuiApplication::platformName());
    if (!QDBusConnection::sessionBus().isConnected()) return QStringLiteral("no session bus");
    return {};
}

AtSpiBus::AtSpiBus() {
    static int made = 0;
    m_connectionName = QStringLiteral("vitrel-reader-%1").arg(++made);
    join();
    if (!listening()) QDBusConnection::disconnectFromBus(m_connectionName);
}

AtSpiBus::~AtSpiBus() {
    keysThroughTheRegistry() = false;
    // Reads still on their way are let finish first: a connection closed
    // under a pending call can have its thread deliver to what is gone.
    spinUntil([this] { return m_pendingReads == 0; }, 5000);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void AtSpiBus::join() {
    m_problem = whyNotOnTheBus();
    if (!m_problem.isEmpty()) return;
    // The address of the accessibility bus: asking for it starts the bus
    // (the session bus starts its launcher), as a reader's start does.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 20000);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().value(0).toString().isEmpty()) {
        m_problem = QStringLiteral("no accessibility bus on the session bus (at-spi2-core): ") +
                    address.errorMessage();
        return;
    }
    QDBusConnection listener =
        QDBusConnection::connectToBus(address.arguments().value(0).toString(), m_connectionName);
    if (!listener.isConnected()) {
        m_problem =
            QStringLiteral("cannot connect to the accessibility bus: ") + listener.lastError().message();
        return;
    }
    // The bridge comes up once Qt first asks whether a reader is there; it
    // joins the accessibility bus on its own.
    if (!spinUntil([] { return QAccessible::isActive() && QDBusConnection(kBridgeConnection).isConnected(); },
                   20000)) {
        m_problem = QStringLiteral("Qt's accessibility bridge did not join the bus");
        return;
    }
    m_app = QDBusConnection(kBridgeConnection).baseService();
    for (const QString& interface :
         {QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("org.a11y.atspi.Event.Focus"),
          QStringLiteral("org.a11y.atspi.Event.Window")})
        if (!listener.connect(m_app, QString(), interface, QString(), this, SLOT(onEvent(QDBusMessage)))) {
            m_problem = QStringLiteral("cannot listen to ") + interface;
            return;
        }
    if (!listener.connect(m_app, kMarkerPath, kMarkerInterface, kMarker, this,
                          SLOT(onMarker(QDBusMessage)))) {
        m_problem = QStringLiteral("cannot listen to the marker");
        return;
    }
    for (const char* kind : kRegistered) {
        QDBusMessage registration = QDBusMessage::createMethodCall(kRegistry, kRegistryPath, kRegistry,
                                                                   QStringLiteral("RegisterEvent"));
        registration << QString::fromLatin1(kind);
        const QDBusMessage reply = listener.call(registration, QDBus::Block, 20000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_problem =
                QStringLiteral("the registry refused %1: %2").arg(QLatin1String(kind), reply.errorMessage());
            return;
        }
    }
    // The bridge hears of the registrations on its own time: the
    // application's name told until it comes through.
    const auto probed = [this] {
        for (const AtSpiEvent& e : std::as_const(m_heard))
            if (e.type == QLatin1String("object:property-change:accessible-name") && e.path == kRootPath)
                return true;
        return false;
    };
    QDeadlineTimer deadline(20000);
    while (!probed() && !deadline.hasExpired()) {
        QAccessibleEvent probe(qApp, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&probe);
        if (!settle(int(qMax<qint64>(1, deadline.remainingTime())))) break;
    }
    if (!probed()) {
        m_problem = QStringLiteral("the bridge sends no events to a registered listener");
        return;
    }
    m_heard.clear();
}

void AtSpiBus::onEvent(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    AtSpiEvent e;
    const QString interface = message.interface();
    const QString family = interface.section(QLatin1Char('.'), -1).toLower();
    e.detail = args.value(0).toString();
    if (family == QLatin1String("object")) {
        e.type = QStringLiteral("object:") + hyphened(message.member());
        if (!e.detail.isEmpty()) e.type += QLatin1Char(':') + e.detail;
    } else if (family == QLatin1String("focus")) {
        e.type = QStringLiteral("focus:");
    } else {
        e.type = family + QLatin1Char(':') + hyphened(message.member());
    }
    e.detail1 = args.value(1).toInt();
    e.detail2 = args.value(2).toInt();
    e.text = textIn(args.value(3));
    e.anyPath = pathIn(args.value(3));
    e.path = message.path();
    // The face may be gone already (an object removed): then it names nothing.
    if (QAccessibleInterface* face = faceAt(e.path); face && face->isValid()) {
        e.object = face->object();
        // A row or item with no object of its own: the object that holds it.
        if (!e.object) {
            QAccessibleInterface* up = face->parent();
            if (up) e.child = up->indexOfChild(face);
            while (up && !up->object())
                up = up->parent();
            if (up)
                e.object = up->object();
            else
                e.child = -1;
        }
    }
    m_heard << e;
    if (readWorthy(e))
        readInto(m_heard.size() - 1);
    else
        logHeard(e);
}

void AtSpiBus::onMarker(const QDBusMessage& message) {
    m_markersHeard = qMax(m_markersHeard, message.arguments().value(0).toInt());
}

void AtSpiBus::readInto(qsizetype index) {
    const QString path = m_heard[index].path;
    QDBusConnection bus(m_connectionName);
    const auto ask = [&](const QString& interface, const QString& method, const QList<QVariant>& arguments,
                         std::function<void(AtSpiRead&, const QVariant&)> take) {
        QDBusMessage call = QDBusMessage::createMethodCall(m_app, path, interface, method);
        call.setArguments(arguments);
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 15000), this);
        ++m_pendingReads;
        ++m_unanswered[index];
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, index, take = std::move(take)](QDBusPendingCallWatcher* done) {
                    --m_pendingReads;
                    done->deleteLater();
                    if (index >= m_heard.size()) return;
                    AtSpiEvent& e = m_heard[index];
                    const QDBusMessage reply = done->reply();
                    if (reply.type() != QDBusMessage::ReplyMessage) {
                        if (e.source.error.isEmpty()) e.source.error = reply.errorMessage().simplified();
                    } else {
                        take(e.source, reply.arguments().value(0));
                    }
                    if (--m_unanswered[index] > 0) return;
                    m_unanswered.remove(index);
                    e.read = true;
                    logHeard(e);
                });
    };
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    ask(kAccessible, QStringLiteral("GetRoleName"), {},
        [](AtSpiRead& r, const QVariant& v) { r.role = v.toString(); });
    ask(properties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")},
        [](AtSpiRead& r, const QVariant& v) { r.name = textIn(v); });
    ask(properties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Description")},
        [](AtSpiRead& r, const QVariant& v) { r.description = textIn(v); });
    ask(kAccessible, QStringLiteral("GetState"), {},
        [](AtSpiRead& r, const QVariant& v) { r.states = stateNames(v); });
}

bool AtSpiBus::spinUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    // Wakes the wait below now and then: it returns as soon as anything
    // comes, and the deadline is looked at even when nothing does.
    QTimer beat;
    beat.start(20);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool AtSpiBus::settle(int ms) {
    if (m_app.isEmpty()) return false;
    QDeadlineTimer deadline(ms);
    // Round after round until one brings nothing new: what the app does as
    // a round's events are handled (a landing told once the key is handled,
    // a page made anew that tells where the keys went) is sent before the
    // next round's marker.
    for (int round = 0; round < 12; ++round) {
        const qsizetype before = m_heard.size();
        if (keysThroughTheRegistry() && !registryRoundTrip(deadline)) return false;
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const int marker = ++m_markersSent;
        QDBusMessage signal = QDBusMessage::createSignal(kMarkerPath, kMarkerInterface, kMarker);
        signal << marker;
        if (!QDBusConnection(kBridgeConnection).send(signal)) return false;
        if (!spinUntil([this, marker] { return m_markersHeard >= marker && m_pendingReads == 0; },
                       int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        if (round > 0 && m_heard.size() == before) break;
    }
    return true;
}

// The bridge asks the registry about each key on its own connection and
// posts the key back as the answer comes; a question of its own on that
// connection is answered after those: once it is, every key held has been
// posted again.
bool AtSpiBus::registryRoundTrip(const QDeadlineTimer& deadline) {
    const QDBusMessage ask = QDBusMessage::createMethodCall(kRegistry, kRegistryPath, kRegistry,
                                                            QStringLiteral("GetRegisteredEvents"));
    QDBusPendingCallWatcher answer(QDBusConnection(kBridgeConnection).asyncCall(ask, 15000));
    bool answered = false;
    connect(&answer, &QDBusPendingCallWatcher::finished, this, [&answered] { answered = true; });
    return spinUntil([&answered] { return answered; }, int(qMax<qint64>(1, deadline.remainingTime())));
}

void AtSpiBus::setKeysThroughTheRegistry(bool on) {
    settle();
    keysThroughTheRegistry() = on;
}

AtSpiEvents AtSpiBus::hearOn(const std::function<void()>& step) {
    settle();
    const qsizetype from = mark();
    step();
    const bool settled = settle();
    EXPECT_TRUE(settled) << "what the app sent did not all come back from the bus";
    return since(from);
}

AtSpiEvents AtSpiBus::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return hearOn([&] {
        // Where the window system sends a key: into an open menu or list
        // (to the part of it with the focus), else to the focus.
        QWidget* to = QApplication::activePopupWidget();
        if (to && to->focusWidget()) to = to->focusWidget();
        if (!to) to = QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow();
        EXPECT_TRUE(to) << "nothing takes key " << int(key);
        if (to) QTest::keyClick(to, key, modifiers);
    });
}

std::optional<AtSpiEvent> AtSpiBus::waitFor(const std::function<bool(const AtSpiEvent&)>& match,
                                            qsizetype from, int ms) {
    std::optional<AtSpiEvent> found;
    spinUntil(
        [&] {
            for (qsizetype i = from; i < m_heard.size(); ++i) {
                const AtSpiEvent& e = m_heard[i];
                if (!m_unanswered.contains(i) && match(e)) {
                    found = e;
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

QString AtSpiBus::pathOf(QObject* object) {
    if (!object) return {};
    if (object == qApp) return kRootPath;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? kPathPrefix + QString::number(QAccessible::uniqueId(face)) : QString();
}

QDBusMessage AtSpiBus::callApp(const QString& path, const QString& interface, const QString& method,
                               const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(m_app, path, interface, method);
    call.setArguments(arguments);
    // The app answers from this very thread: the loop runs while it waits.
    return QDBusConnection(m_connectionName).call(call, QDBus::BlockWithGui, 15000);
}

QString AtSpiBus::pathOf(QObject* object, int child) {
    QAccessibleInterface* face = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    QAccessibleInterface* row = face ? face->child(child) : nullptr;
    return row ? kPathPrefix + QString::number(QAccessible::uniqueId(row)) : QString();
}

AtSpiRead AtSpiBus::read(QObject* object) {
    return readAt(pathOf(object));
}

AtSpiRead AtSpiBus::readAt(const QString& path) {
    AtSpiRead r;
    if (path.isEmpty() || m_app.isEmpty()) {
        r.error = QStringLiteral("not on the bus");
        return r;
    }
    const auto value = [&](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage && r.error.isEmpty()) r.error = reply.errorMessage();
        return reply.arguments().value(0);
    };
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    r.role = value(callApp(path, kAccessible, QStringLiteral("GetRoleName"))).toString();
    r.name = textIn(
        value(callApp(path, properties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")})));
    r.description = textIn(value(
        callApp(path, properties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Description")})));
    r.states = stateNames(value(callApp(path, kAccessible, QStringLiteral("GetState"))));
    return r;
}

bool AtSpiBus::grabFocus(QObject* object) {
    return grabFocusAt(pathOf(object));
}

bool AtSpiBus::grabFocusAt(const QString& path) {
    const QDBusMessage reply =
        callApp(path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

QStringList AtSpiBus::actions(QObject* object) {
    const QString path = pathOf(object);
    const QString action = QStringLiteral("org.a11y.atspi.Action");
    const QDBusMessage count = callApp(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {action, QStringLiteral("NActions")});
    const int n = count.arguments().value(0).value<QDBusVariant>().variant().toInt();
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << callApp(path, action, QStringLiteral("GetName"), {i}).arguments().value(0).toString();
    return out;
}

bool AtSpiBus::doAction(QObject* object, const QString& name) {
    const qsizetype index = actions(object).indexOf(name);
    if (index < 0) return false;
    const QDBusMessage reply = callApp(pathOf(object), QStringLiteral("org.a11y.atspi.Action"),
                                       QStringLiteral("DoAction"), {int(index)});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

namespace atspi {

namespace {

// The display number an X server started with -displayfd writes once it
// takes clients; empty when none came within ten seconds.
QByteArray readDisplay(int fd) {
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        out += c;
    }
    return out;
}

} // namespace

OwnDisplay::OwnDisplay() {
    if (!qEnvironmentVariableIsSet("VITREL_ON_THE_BUS")) return;
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    ::fcntl(pipe[0], F_SETFD, FD_CLOEXEC);
    const pid_t parent = ::getpid();
    const std::string fd = std::to_string(pipe[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        // The server goes with this program, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (child < 0) {
        ::close(pipe[0]);
        return;
    }
    const QByteArray number = readDisplay(pipe[0]);
    ::close(pipe[0]);
    if (number.isEmpty()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return;
    }
    m_server = child;
    qputenv("DISPLAY", ":" + number);
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The bridge is on from the start, as with a reader running.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

OwnDisplay::~OwnDisplay() {
    if (m_server <= 0) return;
    ::kill(m_server, SIGTERM);
    ::waitpid(m_server, nullptr, 0);
}

std::unique_ptr<QKeyEvent> keyPassedOn(const QEvent* event) {
    static const bool onTheBus = qEnvironmentVariableIsSet("VITREL_ON_THE_BUS");
    if (!onTheBus || keysThroughTheRegistry() || !event->spontaneous() ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return nullptr;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                       key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                       key->isAutoRepeat(), key->count(), key->device());
}

} // namespace atspi

} // namespace vitrel::test
