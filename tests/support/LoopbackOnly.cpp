#include "support/LoopbackOnly.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QTcpServer>

namespace vitrel::test {

namespace {

bool isLoopback(const QString& host) {
    if (host.isEmpty()) return true; // a listening socket, not a peer
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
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

// A port nothing listens on: one the system just handed out and took back.
quint16 closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 9;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

void keepTestsOnThisMachine() {
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyFactory(closedPort()));
}

} // namespace vitrel::test
