#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace vitrel {

// One running app per user. The first process holds a lock file in the data
// folder and listens on a local socket that only this user can reach; a
// second process finds the lock held, asks the first one through the socket
// to show its window, and ends, so only one process ever writes the stores.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static inline const QString kLockName = QStringLiteral("instance.lock");
    static inline const QByteArray kShowRequest = QByteArrayLiteral("show\n");

    // `dataFolder`: where the lock file lives; `socketPath`: the socket's full
    // path (`defaultSocketPath()` in the app).
    SingleInstance(const QString& dataFolder, const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder (private to the user) + the socket's name.
    static QString defaultSocketPath();

    // Whether this process holds the lock (and listens for the others).
    bool isPrimary() const { return m_primary; }
    // For a second process: asks the first one to show itself; true when it
    // took the request. Blocks for at most `timeoutMs`.
    bool askPrimaryToShow(int timeoutMs = 3000) const;

Q_SIGNALS:
    // Another launch asked this one to show its window.
    void showRequested();

private:
    void listen();

    QString m_socketPath;
    QLockFile m_lock;
    bool m_primary = false;
    QLocalServer* m_server = nullptr;
};

} // namespace vitrel
