/*
 * Keeps network traffic from leaving the machine by pointing it at a local port that refuses
 * connections. Qt's own sockets and requests are steered by an application-wide proxy factory,
 * which lets loopback peers and listening sockets through directly; the web engine gets the same
 * barrier through its command-line flags.
 */
#include "support/LoopbackOnly.h"

#include "support/TestSupport.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkProxyFactory>

namespace vitrel::test {

namespace {

bool isLoopback(const QString& host) {
    if (host.isEmpty()) return true; // a listening socket, not a peer
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    // Only a literal address parses here; another host name gives a null address and counts as
    // remote, without a DNS lookup.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

class LoopbackOnlyFactory : public QNetworkProxyFactory {
public:
    explicit LoopbackOnlyFactory(quint16 deadPort) : m_deadPort(deadPort) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (query.queryType() == QNetworkProxyQuery::TcpServer || isLoopback(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const auto type = query.queryType() == QNetworkProxyQuery::UrlRequest ? QNetworkProxy::HttpProxy
                                                                              : QNetworkProxy::Socks5Proxy;
        return {QNetworkProxy(type, QStringLiteral("127.0.0.1"), m_deadPort)};
    }

private:
    quint16 m_deadPort;
};

} // namespace

void keepTestsOnThisMachine() {
    // Qt takes ownership of the factory, so it is not deleted here.
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyFactory(refusingPort()));
}

void fenceWebEngine() {
    // The engine bypasses a proxy for loopback by itself. Its parser keeps the
    // spaces of a double-quoted argument.
    const QByteArray fence = "--proxy-server=127.0.0.1:" + QByteArray::number(refusingPort()) +
                             " \"--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"";
    // Flags already in the environment are kept, with the fence added after them.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? fence : flags + ' ' + fence);
}

} // namespace vitrel::test
