#pragma once

#include "link/ServiceAdvertiser.h"

struct AvahiThreadedPoll;
struct AvahiClient;
struct AvahiEntryGroup;

namespace vitrel {

// DNS-SD publishing through the Avahi daemon. Avahi calls back on its own
// thread; every signal is delivered on the thread that owns this object.
class AvahiAdvertiser : public ServiceAdvertiser {
    Q_OBJECT
public:
    explicit AvahiAdvertiser(QObject* parent = nullptr);
    ~AvahiAdvertiser() override;

    void advertise(const QString& name, const QString& type, quint16 port) override;
    void withdraw() override;

    static QString notAdvertisedText();
    // The sentence after the reason: how the person gets the computer found.
    static QString whatToDo();

private:
    static void clientCallback(AvahiClient* c, int state, void* self);
    static void groupCallback(AvahiEntryGroup* g, int state, void* self);
    void publishLocked();
    void reportUnavailable(const QString& detail);
    void reportEstablished(const QString& name);

    AvahiThreadedPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    QByteArray m_name;
    QByteArray m_type;
    quint16 m_port = 0;
    bool m_wanted = false;
};

} // namespace vitrel
