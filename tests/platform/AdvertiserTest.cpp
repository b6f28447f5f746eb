#include "platform/AvahiAdvertiser.h"
#include "platform/ComputerName.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace vitrel;

namespace {

bool avahiAnswers() {
    QProcess p;
    p.start(QStringLiteral("avahi-browse"), {QStringLiteral("-at")});
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Browses until a resolved service with this port shows up, or time runs out.
// (Parsable output escapes blanks in names as \\032, so test names have none.)
bool browseFinds(quint16 port, const QString& name) {
    QDeadlineTimer deadline(8000);
    while (!deadline.hasExpired()) {
        QProcess p;
        p.start(QStringLiteral("avahi-browse"),
                {QStringLiteral("-rtp"), QStringLiteral("_vitrel-advisor._tcp")});
        p.waitForFinished(5000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& line : out.split(u'\n'))
            if (line.startsWith(u'=') && line.contains(u';' + QString::number(port) + u';') &&
                line.contains(name))
                return true;
        QThread::msleep(200);
    }
    return false;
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
    EXPECT_TRUE(spy.first().first().toString().startsWith(AvahiAdvertiser::notAdvertisedText()));
}

TEST(AvahiAdvertiser, PublishesTheServiceOnLoopback) {
    if (!avahiAnswers())
        GTEST_SKIP() << "no avahi-daemon (it runs only in a loopback-only namespace under build.sh test)";
    const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(20000));
    const QString name = QStringLiteral("VitrelProbe") + QString::number(port);
    AvahiAdvertiser advertiser;
    QSignalSpy established(&advertiser, &ServiceAdvertiser::established);
    advertiser.advertise(name, QStringLiteral("_vitrel-advisor._tcp"), port);
    ASSERT_TRUE(established.count() > 0 || established.wait(5000));
    EXPECT_TRUE(browseFinds(port, name));
}
