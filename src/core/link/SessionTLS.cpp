/*
 * Turns a pairing code into TLS settings and installs them on a server. The label and the key
 * derived from the code travel together in one Parameters value, which configure() hands to the
 * server's signal handlers, so both must be settled before it is called. No state is kept here
 * between calls.
 */
#include "link/SessionTLS.h"

#include <QMessageAuthenticationCode>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace vitrel::SessionTLS {

QByteArray linkLabel() {
    // The array's size counts its closing NUL; less one, the 16 characters alone go on the wire
    // and into the HMAC.
    return QByteArray(kLinkLabel, sizeof(kLinkLabel) - 1);
}

QByteArray pskData(const QString& code) {
    // Qt takes the message first and the key second: swapping them would give a different key and
    // no handshake would succeed.
    return QMessageAuthenticationCode::hash(linkLabel(), code.toUtf8(), QCryptographicHash::Sha256);
}

QSslConfiguration configuration() {
    QSslConfiguration c;
    c.setProtocol(QSsl::TlsV1_2);
    c.setCiphers({QSslCipher(QString::fromLatin1(kCipherName))});
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    return c;
}

Parameters parameters(const QString& code) {
    return Parameters{configuration(), linkLabel(), pskData(code), kKeepAliveIdleSeconds};
}

bool answer(const Parameters& parameters, QSslPreSharedKeyAuthenticator* authenticator) {
    if (authenticator->identity() != parameters.identity) return false;
    authenticator->setPreSharedKey(parameters.psk);
    return true;
}

void configure(QSslServer& server, const Parameters& parameters) {
    server.setSslConfiguration(parameters.tls);
    // The handler holds its own copy, so changing the caller's Parameters afterwards does not
    // change the key it answers with.
    QObject::connect(&server, &QSslServer::preSharedKeyAuthenticationRequired, &server,
                     [parameters](QSslSocket*, QSslPreSharedKeyAuthenticator* a) { answer(parameters, a); });
    const int idle = parameters.keepAliveIdleSeconds;
    QObject::connect(&server, &QSslServer::startedEncryptionHandshake, &server,
                     [idle](QSslSocket* socket) { setKeepAlive(socket->socketDescriptor(), idle); });
}

bool setKeepAlive(qintptr descriptor, int idleSeconds) {
    // Qt reports -1 for a socket without a descriptor.
    if (descriptor < 0) return false;
    const int fd = int(descriptor);
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return false;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0;
}

} // namespace vitrel::SessionTLS
