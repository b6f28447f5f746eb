#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace vitrel {

// What one keyring call came to.
struct KeyringReply {
    enum class Status {
        Ok,
        NotFound, // nothing stored for (service, account)
        Denied,   // the keyring or the person refused access
        TimedOut, // the keyring never answered
        Failed,   // no keyring is reachable, or it failed otherwise
    };
    Status status = Status::Failed;
    QByteArray secret; // the stored bytes, after a successful read
    QString detail;    // the keyring's own words on a failure; never holds a secret

    bool ok() const { return status == Status::Ok; }
};

// Secrets kept by (service, account) outside the app's files: the desktop's
// keyring in the app, a map in tests. A call may wait on the person (an unlock
// prompt), so it is awaited; every call finishes, TimedOut at worst.
// Arguments are taken by value: they must outlive the suspension.
class Keyring {
public:
    virtual ~Keyring() = default;

    virtual QCoro::Task<KeyringReply> read(QString service, QString account) = 0;
    // Replaces what is stored for (service, account) in one step: when the
    // write fails, the previous secret is still there.
    virtual QCoro::Task<KeyringReply> write(QString service, QString account, QString secret) = 0;
    // Removing what is not stored is no error (Ok or NotFound).
    virtual QCoro::Task<KeyringReply> remove(QString service, QString account) = 0;
};

} // namespace vitrel
