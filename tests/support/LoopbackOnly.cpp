#include "support/LoopbackOnly.h"

#include "support/TestSupport.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>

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

} // namespace

void keepTestsOnThisMachine() {
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyFactory(refusingPort()));
}

} // namespace vitrel::test
