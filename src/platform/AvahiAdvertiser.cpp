/*
 * Publishes one service over DNS-SD through an Avahi client that runs on its own poll thread.
 * advertise() stores the name, type and port and marks them wanted; publishLocked() registers them
 * once the client is running, whether it is reached from advertise() or from a callback. The
 * stored values and the entry group are shared with Avahi's thread, so once that thread runs they
 * are touched under the poll lock. Results travel back as queued signals.
 */
#include "platform/AvahiAdvertiser.h"

#include "common/Log.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <QMetaObject>

namespace vitrel {

QString AvahiAdvertiser::notAdvertisedText() {
    return QStringLiteral("This computer is not advertised on the network");
}

QString AvahiAdvertiser::whatToDo() {
    return QStringLiteral("Start the avahi-daemon service to let the phone find this computer.");
}

AvahiAdvertiser::AvahiAdvertiser(QObject* parent) : ServiceAdvertiser(parent) {}

AvahiAdvertiser::~AvahiAdvertiser() {
    // Stopping the thread first means no callback can run while the client is being freed. The
    // poll goes last because the client is attached to it.
    if (m_poll) avahi_threaded_poll_stop(m_poll);
    if (m_client) avahi_client_free(m_client); // frees the entry group too
    if (m_poll) avahi_threaded_poll_free(m_poll);
}

void AvahiAdvertiser::advertise(const QString& name, const QString& type, quint16 port) {
    if (!m_poll) {
        m_poll = avahi_threaded_poll_new();
        if (!m_poll) {
            reportUnavailable(QStringLiteral("no event loop"));
            return;
        }
    }
    // Without a client the poll thread has not been started, so nothing else can touch the fields
    // yet.
    if (m_client) avahi_threaded_poll_lock(m_poll);
    m_name = name.toUtf8();
    m_type = type.toUtf8();
    m_port = port;
    m_wanted = true;
    if (m_client) {
        publishLocked();
        avahi_threaded_poll_unlock(m_poll);
        return;
    }
    int error = 0;
    // NO_FAIL: when the daemon starts later, the client connects and publishes then.
    m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AVAHI_CLIENT_NO_FAIL,
                                reinterpret_cast<AvahiClientCallback>(&AvahiAdvertiser::clientCallback), this,
                                &error);
    if (!m_client) {
        reportUnavailable(QString::fromUtf8(avahi_strerror(error)));
        return;
    }
    // Started only once the client exists, so the setup above never competes with callbacks from
    // the poll thread.
    avahi_threaded_poll_start(m_poll);
}

void AvahiAdvertiser::withdraw() {
    if (!m_poll || !m_client) return;
    avahi_threaded_poll_lock(m_poll);
    // Cleared under the lock so that a later return to the running state does not publish again.
    // The emptied group is kept for the next advertise().
    m_wanted = false;
    if (m_group) avahi_entry_group_reset(m_group);
    avahi_threaded_poll_unlock(m_poll);
}

// Runs with the poll's lock held (Avahi thread, or inside advertise()).
void AvahiAdvertiser::publishLocked() {
    if (!m_wanted || !m_client || avahi_client_get_state(m_client) != AVAHI_CLIENT_S_RUNNING) return;
    if (!m_group) {
        m_group = avahi_entry_group_new(
            m_client, reinterpret_cast<AvahiEntryGroupCallback>(&AvahiAdvertiser::groupCallback), this);
        if (!m_group) {
            reportUnavailable(QString::fromUtf8(avahi_strerror(avahi_client_errno(m_client))));
            return;
        }
    } else {
        // Empties the previous registration, so a new name or port replaces it instead of being
        // added beside it.
        avahi_entry_group_reset(m_group);
    }
    // Repeats only while the name is already taken on this computer: "Desk" is retried as "Desk
    // #2", then "Desk #3". A clash found on the network after the commit arrives in
    // groupCallback() instead.
    for (;;) {
        const int r = avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                    AvahiPublishFlags(0), m_name.constData(),
                                                    m_type.constData(), nullptr, nullptr, m_port, nullptr);
        if (r == AVAHI_ERR_COLLISION) {
            char* alt = avahi_alternative_service_name(m_name.constData());
            qCDebug(logPlatform) << "advertising collision:" << m_name << "becomes" << alt;
            m_name = QByteArray(alt);
            avahi_free(alt);
            continue;
        }
        // The commit is tried only when the add succeeded. A failed add carries its error in r, a
        // failed commit leaves it in the client.
        if (r < 0 || avahi_entry_group_commit(m_group) < 0) {
            reportUnavailable(QString::fromUtf8(avahi_strerror(r < 0 ? r : avahi_client_errno(m_client))));
        }
        return;
    }
}

void AvahiAdvertiser::clientCallback(AvahiClient* c, int state, void* p) {
    auto* self = static_cast<AvahiAdvertiser*>(p);
    if (!self->m_client) self->m_client = c; // the first call comes from inside avahi_client_new
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        self->publishLocked();
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host name is not settled in these states; the next running state publishes again.
        if (self->m_group) avahi_entry_group_reset(self->m_group);
        break;
    case AVAHI_CLIENT_CONNECTING:
        self->reportUnavailable(QString::fromUtf8(avahi_strerror(AVAHI_ERR_NO_DAEMON)));
        break;
    case AVAHI_CLIENT_FAILURE:
        self->reportUnavailable(QString::fromUtf8(avahi_strerror(avahi_client_errno(c))));
        break;
    default:
        break;
    }
}

void AvahiAdvertiser::groupCallback(AvahiEntryGroup* g, int state, void* p) {
    auto* self = static_cast<AvahiAdvertiser*>(p);
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        // After a collision this is the replacement name, not the one given to advertise().
        self->reportEstablished(QString::fromUtf8(self->m_name));
        break;
    case AVAHI_ENTRY_GROUP_COLLISION: {
        char* alt = avahi_alternative_service_name(self->m_name.constData());
        qCDebug(logPlatform) << "advertising collision:" << self->m_name << "becomes" << alt;
        self->m_name = QByteArray(alt);
        avahi_free(alt);
        self->publishLocked();
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        self->reportUnavailable(
            QString::fromUtf8(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g)))));
        break;
    default:
        break;
    }
}

void AvahiAdvertiser::reportUnavailable(const QString& detail) {
    const QString text = notAdvertisedText() + QStringLiteral(" (") + detail + QStringLiteral("). ") + whatToDo();
    // Queued even when called on the owning thread, so a slot never runs inside advertise() or
    // under the poll lock.
    QMetaObject::invokeMethod(
        this, [this, text] { Q_EMIT unavailable(text); }, Qt::QueuedConnection);
}

void AvahiAdvertiser::reportEstablished(const QString& name) {
    QMetaObject::invokeMethod(
        this, [this, name] { Q_EMIT established(name); }, Qt::QueuedConnection);
}

} // namespace vitrel
