#pragma once

#include <QObject>
#include <QString>

namespace vitrel {

// Announces the listener on the local network (DNS-SD over mDNS). The phone
// finds the computer through it; when advertising is impossible the listener
// still accepts connections, and `unavailable` says why.
class ServiceAdvertiser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ServiceAdvertiser() override = default;

    // Starts (or replaces) the one advertised service.
    virtual void advertise(const QString& name, const QString& type, quint16 port) = 0;
    virtual void withdraw() = 0;

Q_SIGNALS:
    // The service is published under `name` (which may differ after a collision).
    void established(const QString& name);
    // The service is not on the network; `reason` is a sentence for the person.
    void unavailable(const QString& reason);
};

} // namespace vitrel
