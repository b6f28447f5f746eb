// The waiting room at the real pace of one verdict a second, against the
// crowds a stranger on the network can raise: silent connections that hold
// the room, TLS hellos that stall, wrong codes, from few addresses or a new
// one every time. The owner's phone, trying every 2 seconds, pairs within 10
// seconds whatever the crowd: at once when its address has paired before, and
// against a silent or stalling crowd even when it never has. Over each run
// no more than about one handshake a second comes to the key.
#include "common/Json.h"
#include "common/Settings.h"
#include "link/SessionListener.h"
#include "support/TestPhone.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace vitrel;
using namespace std::chrono_literals;

namespace {

QByteArray helloLine(const QString& code) {
    return "{\"type\":\"hello\",\"schema\":1,\"code\":\"" + code.toUtf8() + "\"}";
}

QString otherCode(const QString& code) {
    return code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
}

// The first TLS record a phone sends, its ClientHello, caught on a server of
// our own: strangers send it and then nothing.
QByteArray phoneClientHello() {
    QTcpServer catcher;
    if (!catcher.listen(QHostAddress::LocalHost)) return {};
    test::TestPhone phone(QStringLiteral("123456"));
    phone.connectOnly(catcher.serverPort());
    if (!QTest::qWaitFor([&] { return catcher.hasPendingConnections(); }, 5000)) return {};
    std::unique_ptr<QTcpSocket> socket(catcher.nextPendingConnection());
    QByteArray bytes;
    QDeadlineTimer deadline(5000);
    const auto whole = [&] {
        return bytes.size() >= 5 && bytes.size() >= 5 + ((quint8(bytes[3]) << 8) | quint8(bytes[4]));
    };
    while (!whole() && !deadline.hasExpired()) {
        QTest::qWait(5);
        bytes += socket->readAll();
    }
    if (!whole()) return {};
    return bytes.left(5 + ((quint8(bytes[3]) << 8) | quint8(bytes[4])));
}

enum class Crowd {
    SilentHolders,       // 128 addresses each hold one silent connection
    StalledHellos,       // 128 addresses each send a ClientHello, then nothing
    StalledHellosMoving, // the same, every re-open from a new address
    WrongCodes,          // 32 addresses, 4 connections each, wrong codes
    WrongCodesMoving,    // wrong codes, a new address for every try
    Guessing,            // 64 addresses guessing over TLS
};

const char* nameOf(Crowd crowd) {
    switch (crowd) {
    case Crowd::SilentHolders:
        return "SilentHolders";
    case Crowd::StalledHellos:
        return "StalledHellos";
    case Crowd::StalledHellosMoving:
        return "StalledHellosMoving";
    case Crowd::WrongCodes:
        return "WrongCodes";
    case Crowd::WrongCodesMoving:
        return "WrongCodesMoving";
    case Crowd::Guessing:
        return "Guessing";
    }
    return "?";
}

// The strangers: each slot keeps one connection going, opening the next as
// soon as the last is closed (a guesser after a short pause), from the slot's
// own address or from a new one every time. Every handshake of theirs that
// comes to the key is counted.
class Strangers {
public:
    Strangers(SessionListener& listener, Crowd crowd, QByteArray clientHello, int& keyQuestions)
        : m_listener(listener), m_crowd(crowd), m_clientHello(std::move(clientHello)),
          m_keyQuestions(keyQuestions) {
        int addresses = 128;
        int perAddress = 1;
        if (crowd == Crowd::WrongCodes) {
            addresses = 32;
            perAddress = 4;
        } else if (crowd == Crowd::WrongCodesMoving) {
            addresses = 16;
        } else if (crowd == Crowd::Guessing) {
            addresses = 64;
        }
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < perAddress; ++i)
                m_slots.push_back(Slot{QStringLiteral("127.0.3.%1").arg(a + 1), nullptr, nullptr, 0});
        m_clock.start();
    }

    // A few connections a step at most, so that they come no faster than the
    // listener's backlog takes them, and every one of them reaches the room.
    void step() {
        const qint64 now = m_clock.elapsed();
        int opened = 0;
        for (Slot& slot : m_slots) {
            if (slot.socket && slot.socket->state() != QAbstractSocket::UnconnectedState) continue;
            if (now < slot.nextTry) continue;
            if (++opened > 8) break;
            if (moving()) slot.address = nextMovingAddress();
            slot.holder.reset();
            if (guessing()) {
                slot.nextTry = now + 100;
                openGuess(slot);
            } else {
                openRaw(slot);
            }
        }
    }

    // How many of the crowd's connections are open.
    int open() const {
        int n = 0;
        for (const Slot& slot : m_slots)
            n += slot.socket && slot.socket->state() == QAbstractSocket::ConnectedState;
        return n;
    }

private:
    struct Slot {
        QString address;
        std::unique_ptr<QObject> holder;
        QAbstractSocket* socket;
        qint64 nextTry;
    };

    struct PhoneHolder : QObject {
        explicit PhoneHolder(const QString& code) : phone(code) {}
        test::TestPhone phone;
    };

    bool moving() const {
        return m_crowd == Crowd::StalledHellosMoving || m_crowd == Crowd::WrongCodesMoving;
    }
    bool guessing() const {
        return m_crowd == Crowd::WrongCodes || m_crowd == Crowd::WrongCodesMoving ||
               m_crowd == Crowd::Guessing;
    }

    QString nextMovingAddress() {
        ++m_moved;
        return QStringLiteral("127.3.%1.%2").arg(m_moved / 250).arg(m_moved % 250 + 1);
    }

    void openRaw(Slot& slot) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* s = socket.get();
        s->bind(QHostAddress(slot.address), 0);
        if (m_crowd != Crowd::SilentHolders) {
            const QByteArray hello = m_clientHello;
            QObject::connect(s, &QTcpSocket::connected, s, [s, hello] { s->write(hello); });
        }
        s->connectToHost(QHostAddress::LocalHost, m_listener.port());
        slot.socket = s;
        slot.holder = std::move(socket);
    }

    void openGuess(Slot& slot) {
        auto phone = std::make_unique<PhoneHolder>(otherCode(m_listener.pairingCode()));
        QSslSocket& s = phone->phone.socket();
        QObject::connect(&s, &QSslSocket::preSharedKeyAuthenticationRequired, &s,
                         [this](QSslPreSharedKeyAuthenticator*) { ++m_keyQuestions; });
        s.bind(QHostAddress(slot.address), 0);
        phone->phone.connectOnly(m_listener.port());
        slot.socket = &s;
        slot.holder = std::move(phone);
    }

    SessionListener& m_listener;
    Crowd m_crowd;
    QByteArray m_clientHello;
    int& m_keyQuestions;
    std::vector<Slot> m_slots;
    int m_moved = 0;
    QElapsedTimer m_clock;
};

struct Row {
    Crowd crowd;
    // The owner's phone has paired from its address before.
    bool remembered;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << nameOf(row.crowd) << (row.remembered ? ", remembered" : ", never paired");
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return std::string(nameOf(info.param.crowd)) + (info.param.remembered ? "_Remembered" : "_NeverPaired");
}

class WaitingRoom : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = Settings::inMemory();
        SessionListener::Environment env;
        env.settings = settings.get();
        env.dataFolder = dir.path();
        env.address = QHostAddress::LocalHost;
        env.clock = systemClock();
        ASSERT_EQ(env.verdictInterval, 1000ms);
        ASSERT_EQ(env.longestWait, 8000ms);
        listener = std::make_unique<SessionListener>(CorpusStore::inFolder(dir.path(), systemClock()), env);
        listener->start();
        ASSERT_NE(listener->port(), 0);
    }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SessionListener> listener;
};

} // namespace

TEST_P(WaitingRoom, TheOwnersPhonePairsWhileTheCrowdKeepsAtIt) {
    const Row row = GetParam();
    const QByteArray clientHello = phoneClientHello();
    ASSERT_FALSE(clientHello.isEmpty());
    const QString owner = row.remembered ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.77");
    int keyQuestions = 0;
    const auto tryOnce = [&](std::chrono::milliseconds within, const std::function<void()>& meanwhile) {
        test::TestPhone phone(listener->pairingCode());
        QObject::connect(&phone.socket(), &QSslSocket::preSharedKeyAuthenticationRequired, &phone.socket(),
                         [&keyQuestions](QSslPreSharedKeyAuthenticator*) { ++keyQuestions; });
        if (!phone.socket().bind(QHostAddress(owner), 0)) return false;
        phone.connectOnly(listener->port());
        QElapsedTimer thisTry;
        thisTry.start();
        bool helloSent = false;
        while (thisTry.elapsed() < within.count() &&
               phone.socket().state() != QAbstractSocket::UnconnectedState) {
            meanwhile();
            if (phone.socket().isEncrypted() && !helloSent) {
                phone.send(helloLine(listener->pairingCode()));
                helloSent = true;
            }
            if (helloSent && phone.socket().canReadLine()) {
                const auto reply = json::parse(phone.readLine(0ms));
                return reply && reply->toObject().value(QStringLiteral("type")) == QStringLiteral("hello");
            }
            QTest::qWait(5);
        }
        return false;
    };

    QElapsedTimer run;
    run.start();
    if (row.remembered) {
        ASSERT_TRUE(tryOnce(3s, [] {}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return listener->statusLine() == QStringLiteral("Waiting for iPhone"); }, 5000));
    }

    Strangers strangers(*listener, row.crowd, clientHello, keyQuestions);
    const auto keepAtIt = [&] { strangers.step(); };
    // The crowd gets going first. A phone that never paired stands level with
    // a stranger's address until that address has missed once, which every
    // one of them has once the crowd has been at it longer than a connection
    // may wait: that phone comes while the crowd is in full swing.
    const qint64 warmUp = row.remembered ? 1500 : SessionListener::kLongestWait.count() + 1000;
    QElapsedTimer phase;
    phase.start();
    while (phase.elapsed() < warmUp) {
        keepAtIt();
        QTest::qWait(5);
    }
    QElapsedTimer trying;
    trying.start();
    bool paired = false;
    int tries = 0;
    while (!paired && trying.elapsed() < 10'000) {
        ++tries;
        std::cout << "try " << tries << ": " << strangers.open() << " strangers connected\n";
        QElapsedTimer thisTry;
        thisTry.start();
        paired = tryOnce(2s, keepAtIt);
        while (!paired && thisTry.elapsed() < 2000) {
            keepAtIt();
            QTest::qWait(5);
        }
    }
    const qint64 took = trying.elapsed();
    std::cout << nameOf(row.crowd) << (row.remembered ? ", remembered" : ", never paired")
              << ": paired after " << took << " ms, " << tries << " tries\n";
    EXPECT_TRUE(paired) << "after " << tries << " tries";
    EXPECT_LE(took, 10'000);
    // The crowd keeps on a while, so that the pace of verdicts is seen under it.
    while (phase.elapsed() < warmUp + 6500) {
        keepAtIt();
        QTest::qWait(5);
    }
    const double seconds = double(run.elapsed()) / 1000.0;
    std::cout << keyQuestions << " handshakes came to the key in " << seconds << " s\n";
    EXPECT_LE(keyQuestions, int(seconds) + 2);
    EXPECT_EQ(listener->corpus(), AdvisorCorpus::empty());
}

INSTANTIATE_TEST_SUITE_P(Crowds, WaitingRoom,
                         ::testing::Values(Row{Crowd::SilentHolders, true}, Row{Crowd::SilentHolders, false},
                                           Row{Crowd::StalledHellos, true}, Row{Crowd::StalledHellos, false},
                                           Row{Crowd::StalledHellosMoving, true},
                                           Row{Crowd::WrongCodes, true}, Row{Crowd::WrongCodesMoving, true},
                                           Row{Crowd::Guessing, true}),
                         rowName);
