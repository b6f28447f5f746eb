#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

class QSslPreSharedKeyAuthenticator;
class QSslServer;

// The phone link's TLS: version 1.2 only, the one suite PSK-AES128-GCM-SHA256
// (0x00A8), no certificates; the key comes from the six-digit pairing code.
namespace vitrel::SessionTLS {

// The fixed text both ends share: the HMAC message and the PSK identity.
inline constexpr char kLinkLabel[] = "vitrel-advisor-1";
static_assert(sizeof(kLinkLabel) - 1 == 16, "the link label is 16 ASCII characters");

inline constexpr int kKeepAliveIdleSeconds = 10;
inline constexpr char kCipherName[] = "PSK-AES128-GCM-SHA256";

QByteArray linkLabel();

// HMAC-SHA256 of the link label under the code's UTF-8 bytes: 32 bytes.
QByteArray pskData(const QString& code);

// TLS 1.2 only, the one PSK suite, no certificate, no peer verification (the
// key is the authentication).
QSslConfiguration configuration();

struct Parameters {
    QSslConfiguration tls;
    QByteArray identity;
    QByteArray psk;
    int keepAliveIdleSeconds = kKeepAliveIdleSeconds;
};

// Everything a listener needs for one pairing code.
Parameters parameters(const QString& code);

// Answers a client's PSK request: the key only for the link's identity, so a
// peer naming another identity fails the handshake. True when the peer named the
// link's identity: it spoke TLS far enough to try a pairing code.
bool answer(const Parameters& parameters, QSslPreSharedKeyAuthenticator* authenticator);

// Applies the parameters to a server: its TLS configuration, the PSK answer, and
// TCP keepalive on each connection as its handshake starts.
void configure(QSslServer& server, const Parameters& parameters);

// SO_KEEPALIVE on, TCP_KEEPIDLE as given; false when the descriptor refused.
bool setKeepAlive(qintptr descriptor, int idleSeconds = kKeepAliveIdleSeconds);

} // namespace vitrel::SessionTLS
