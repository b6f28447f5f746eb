#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

// The shared test main sends every host but this machine's loopback to a
// closed local port: no test can reach the network, whatever the code does.
TEST(TestsStayOnThisMachine, AConnectionToAnotherHostIsRefusedLocally) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("192.0.2.1"), 443); // a documentation address
    EXPECT_FALSE(socket.waitForConnected(10000));
    EXPECT_EQ(socket.error(), QAbstractSocket::ProxyConnectionRefusedError) << socket.errorString().toStdString();

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket local;
    local.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    EXPECT_TRUE(local.waitForConnected(10000)) << local.errorString().toStdString();
}
