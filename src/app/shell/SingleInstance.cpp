/*
 * Lets one process per data folder hold a lock file and listen on a local socket, while later ones
 * ask it to show itself. The constructor takes the lock and, if it succeeds, starts listening. A
 * process without the lock can call askPrimaryToShow, which sends one request and waits for a
 * one-byte reply.
 */
#include "app/shell/SingleInstance.h"

#include "common/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace vitrel {

namespace {

constexpr int kAckByte = '1';

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath), m_lock(QDir(dataFolder).filePath(kLockName)) {
    // The lock file lives in this folder, so this comes before tryLock.
    makePrivateFolder(dataFolder);
    // A lock left by a process that is gone is taken over at once.
    m_lock.setStaleLockTime(0);
    m_primary = m_lock.tryLock(0);
    if (m_primary) listen();
}

SingleInstance::~SingleInstance() {
    // Null in a process that did not get the lock.
    if (m_server) m_server->close();
}

QString SingleInstance::defaultSocketPath() {
    // XDG_RUNTIME_DIR, or a 0700 folder Qt makes for this user.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("VitrelAdvisor.socket"));
}

void SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file still there is a crashed run's.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket = QPointer<QLocalSocket>(socket)] {
                // Data may arrive in pieces: an incomplete line stays buffered until the next
                // readyRead.
                if (!socket || !socket->canReadLine()) return;
                const QByteArray line = socket->readLine(64);
                if (line != kShowRequest) {
                    socket->disconnectFromServer();
                    return;
                }
                // Answered before the signal, so slow slots don't use up the asker's timeout.
                socket->putChar(char(kAckByte));
                socket->flush();
                Q_EMIT showRequested();
            });
        }
    });
}

bool SingleInstance::askPrimaryToShow(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // The first process may still be starting: try until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        // Each wait gets what is left of one deadline: after 300 of 1000 ms, at most 700. The
        // floor of 1 covers time running out since the loop's check.
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(kShowRequest);
            if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) return false;
            if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) return false;
            char ack = 0;
            return socket.getChar(&ack) && ack == char(kAckByte);
        }
        // A refused connection fails at once; without this pause the loop would spin.
        QThread::msleep(50);
    }
    return false;
}

} // namespace vitrel
