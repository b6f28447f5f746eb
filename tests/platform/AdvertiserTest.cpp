#include "platform/AvahiAdvertiser.h"
#include "platform/ComputerName.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace vitrel;

namespace {

// Only the daemon build.sh started, confined to loopback in its own network
// namespace: a daemon the machine runs anyway is never advertised on.
bool ownDaemon() {
    return qgetenv("VITREL_TEST_MDNS") == "1";
}

// Browses until a resolved service with this port shows up, or time runs out.
// (Parsable output escapes blanks in names as \\032, so test names have none.)
bool browseFinds(quint16 port, const QString& name) {
    return QTest::qWaitFor(
        [&] {
            QProcess p;
            p.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rtp"), QStringLiteral("_vitrel-advisor._tcp")});
            p.waitForFinished(5000);
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            for (const QString& line : out.split(u'\n'))
                if (line.startsWith(u'=') && line.contains(u';' + QString::number(port) + u';') &&
                    line.contains(name))
                    return true;
            return false;
        },
        15000);
}

} // namespace

TEST(ComputerName, ReadsThePrettyNameInItsQuoting) {
    EXPECT_EQ(prettyHostName("PRETTY_HOSTNAME=\"Ada's Laptop\"\nCHASSIS=laptop\n"),
              QStringLiteral("Ada's Laptop"));
    EXPECT_EQ(prettyHostName("PRETTY_HOSTNAME='Kuchnia \xC5\x82'\n"), QStringLiteral("Kuchnia \u0142"));
    EXPECT_EQ(prettyHostName("PRETTY_HOSTNAME=plain\n"), QStringLiteral("plain"));
    EXPECT_EQ(prettyHostName("PRETTY_HOSTNAME=\"a \\\"q\\\" b\"\n"), QStringLiteral("a \"q\" b"));
    EXPECT_EQ(prettyHostName("CHASSIS=laptop\n"), QString());
    EXPECT_FALSE(computerName().isEmpty());
}

TEST(AvahiAdvertiser, WithoutADaemonItSaysTheComputerIsNotAdvertised) {
    const QByteArray previous = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vitrel-test-bus");
    AvahiAdvertiser advertiser;
    QSignalSpy spy(&advertiser, &ServiceAdvertiser::unavailable);
    advertiser.advertise(QStringLiteral("Vitrel test"), QStringLiteral("_vitrel-advisor._tcp"), 4242);
    const bool got = spy.count() > 0 || spy.wait(3000);
    if (previous.isEmpty())
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", previous);
    ASSERT_TRUE(got);
    const QString reason = spy.first().first().toString();
    EXPECT_TRUE(reason.startsWith(AvahiAdvertiser::notAdvertisedText()));
    // The warning says what to do, not only the library's error.
    EXPECT_TRUE(reason.endsWith(QStringLiteral("Start the avahi-daemon service to let the phone find this computer.")))
        << reason.toStdString();
}

TEST(AvahiAdvertiser, PublishesTheServiceOnLoopback) {
    if (!ownDaemon())
        GTEST_SKIP() << "runs only against the loopback-only avahi-daemon that build.sh test starts";
    const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(20000));
    const QString name = QStringLiteral("VitrelProbe") + QString::number(port);
    AvahiAdvertiser advertiser;
    QSignalSpy established(&advertiser, &ServiceAdvertiser::established);
    advertiser.advertise(name, QStringLiteral("_vitrel-advisor._tcp"), port);
    ASSERT_TRUE(established.count() > 0 || established.wait(5000));
    EXPECT_TRUE(browseFinds(port, name));
}
