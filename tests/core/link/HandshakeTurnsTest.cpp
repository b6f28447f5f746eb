// The link speaks only TLS, and handshakes take turns at the real pace of one
// a second: nothing a peer sends before its handshake is read, a phone that
// arrives while another handshake waits pairs at its turn, and the owner's
// phone pairs while strangers on many addresses guess, speak plain text or
// open connections and drop them.
#include "common/Json.h"
#include "common/Settings.h"
#include "link/SessionListener.h"
#include "support/TestPhone.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

using namespace vitrel;
using namespace std::chrono_literals;

namespace {

QByteArray helloLine(const QString& code) {
    return "{\"type\":\"hello\",\"schema\":1,\"code\":\"" + code.toUtf8() + "\"}";
}

QString typeOf(const QByteArray& line) {
    const auto value = json::parse(line);
    return value && value->isObject() ? value->toObject().value(QStringLiteral("type")).toString()
                                      : QString();
}

QString otherCode(const QString& code) {
    return code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
}

class HandshakeTurns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = Settings::inMemory();
    }

    // The listener with the real verdict interval and holds.
    void start(std::chrono::milliseconds pairing = SessionListener::kPairingDeadline) {
        SessionListener::Environment env;
        env.settings = settings.get();
        env.dataFolder = dir.path();
        env.address = QHostAddress::LocalHost;
        env.pairingDeadline = pairing;
        env.clock = systemClock();
        ASSERT_EQ(env.verdictInterval, 1000ms);
        listener = std::make_unique<SessionListener>(CorpusStore::inFolder(dir.path(), systemClock()), env);
        listener->start();
        ASSERT_NE(listener->port(), 0);
    }

    // A phone from `from` that sends the current code once TLS is up; true
    // when it paired within the time.
    bool pairFrom(const char* from, std::chrono::milliseconds within) {
        test::TestPhone phone(listener->pairingCode());
        if (!phone.socket().bind(QHostAddress(QString::fromLatin1(from)), 0)) return false;
        if (!phone.connectTo(listener->port(), within)) return false;
        phone.send(helloLine(listener->pairingCode()));
        return typeOf(phone.readLine(2s)) == QStringLiteral("hello");
    }

    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SessionListener> listener;
};

} // namespace

// Phones that arrive within a second of each other (a retry, a second send
// right after a session) each wait for a turn, and each pairs and sends.
TEST_F(HandshakeTurns, PhonesArrivingCloseTogetherAllPairInTurn) {
    start();
    std::vector<std::unique_ptr<test::TestPhone>> phones;
    std::vector<int> stage(3, 0); // 0 connecting, 1 hello sent, 2 send sent, 3 done
    QElapsedTimer clock;
    clock.start();
    QDeadlineTimer deadline(8000);
    while (!deadline.hasExpired() && std::count(stage.begin(), stage.end(), 3) < 3) {
        if (phones.size() < 3 && clock.elapsed() >= qint64(phones.size()) * 200) {
            phones.push_back(std::make_unique<test::TestPhone>(listener->pairingCode()));
            phones.back()->connectOnly(listener->port());
        }
        for (size_t i = 0; i < phones.size(); ++i) {
            test::TestPhone& phone = *phones[i];
            if (stage[i] == 0 && phone.socket().isEncrypted()) {
                phone.send(helloLine(listener->pairingCode()));
                stage[i] = 1;
            } else if (stage[i] == 1 && phone.socket().canReadLine()) {
                EXPECT_EQ(typeOf(phone.readLine()), QStringLiteral("hello")) << i;
                phone.send(R"({"type":"days","days":[{"date":"2026-03-0)" + QByteArray::number(int(i) + 1) +
                           R"(","steps":100}]})");
                stage[i] = 2;
            } else if (stage[i] == 2 && phone.socket().canReadLine()) {
                EXPECT_EQ(phone.readLine(), QByteArray(R"({"type":"ok"})")) << i;
                phone.socket().disconnectFromHost();
                stage[i] = 3;
            }
        }
        QTest::qWait(5);
    }
    EXPECT_EQ(stage, std::vector<int>(3, 3));
    EXPECT_EQ(listener->corpus().days.size(), 3u);
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();
}

// A refusal, then the person tries again at once with the right code: the
// retry waits for its turn and pairs, whether the refusal came from the
// handshake (another code's key) or from the hello line.
TEST_F(HandshakeTurns, ARetryRightAfterARefusalPairs) {
    start();
    {
        test::TestPhone wrongKey(otherCode(listener->pairingCode()));
        EXPECT_FALSE(wrongKey.connectTo(listener->port()));
        EXPECT_TRUE(wrongKey.handshakeFailed());
    }
    EXPECT_TRUE(pairFrom("127.0.0.1", 3s));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return listener->statusLine() == QStringLiteral("Waiting for iPhone"); }, 5000));
    {
        test::TestPhone wrongHello(listener->pairingCode());
        ASSERT_TRUE(wrongHello.connectTo(listener->port(), 3s));
        wrongHello.send(helloLine(otherCode(listener->pairingCode())));
        EXPECT_EQ(wrongHello.readLine(), QByteArray(R"({"type":"error","message":"Pairing code refused."})"));
    }
    EXPECT_TRUE(pairFrom("127.0.0.1", 3s));
}

// Bytes that are not TLS are never read: a plain client that sends a right
// hello and a send hears nothing and changes nothing, even right after a
// session, when the next handshake turn is still a while off. A connection
// that never completes TLS is closed at its deadline, answered nothing.
TEST_F(HandshakeTurns, NothingIsReadOrAnsweredBeforeTls) {
    start(1500ms);
    ASSERT_TRUE(pairFrom("127.0.0.1", 3s));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return listener->statusLine() == QStringLiteral("Waiting for iPhone"); }, 5000));
    const QByteArray corpusBefore = test::readAll(file("corpus.json"));
    const AdvisorCorpus shownBefore = listener->corpus();

    struct Case {
        const char* name;
        QByteArray bytes;
        std::chrono::milliseconds closedWithin;
    };
    const Case cases[] = {
        {"a plain hello and a send",
         helloLine(listener->pairingCode()) + "\n" +
             R"({"type":"days","days":[{"date":"2026-03-09","steps":1}]})"
             "\n",
         1s},
        {"nothing at all", {}, 3s},
        {"the start of a TLS record, no more", QByteArray("\x16\x03\x01", 3), 3s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, listener->port());
        ASSERT_TRUE(QTest::qWaitFor([&] { return plain.state() == QAbstractSocket::ConnectedState; }, 2000));
        if (!c.bytes.isEmpty()) plain.write(c.bytes);
        QByteArray heard;
        QElapsedTimer waited;
        waited.start();
        while (plain.state() != QAbstractSocket::UnconnectedState && waited.elapsed() < 5000) {
            QTest::qWait(5);
            heard += plain.readAll();
        }
        heard += plain.readAll();
        EXPECT_EQ(plain.state(), QAbstractSocket::UnconnectedState);
        EXPECT_LT(waited.elapsed(), qint64(c.closedWithin.count()));
        EXPECT_TRUE(heard.isEmpty()) << heard.toHex().toStdString();
    }
    EXPECT_EQ(test::readAll(file("corpus.json")), corpusBefore);
    EXPECT_EQ(listener->corpus(), shownBefore);
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Waiting for iPhone"));
}

namespace {

enum class Crowd { ConnectAndClose, PlainText, TlsGuesses };

// Strangers that keep at the listener while the owner's phone tries to pair.
// Every handshake that reached the point of asking for a key is counted: a
// verdict on a code can come of no other.
class Strangers {
public:
    Strangers(SessionListener& listener, Crowd crowd, int& keyQuestions)
        : m_listener(listener), m_crowd(crowd), m_keyQuestions(keyQuestions) {
        const int addresses = crowd == Crowd::ConnectAndClose ? 1 : 64;
        for (int i = 0; i < addresses; ++i)
            m_slots.push_back(Slot{QStringLiteral("127.0.2.%1").arg(i + 1), nullptr, 0});
        m_clock.start();
    }

    // One step of the crowd: every stranger whose connection is gone opens
    // the next one, no more often than its pace allows.
    void step() {
        const qint64 now = m_clock.elapsed();
        if (m_crowd == Crowd::ConnectAndClose) {
            // 60 a second from one address, each closed as soon as it is open.
            while (m_opened < (now * 60) / 1000) {
                ++m_opened;
                auto socket = std::make_shared<QTcpSocket>();
                socket->bind(QHostAddress(m_slots[0].address), 0);
                QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(),
                                 [s = socket.get()] { s->abort(); });
                socket->connectToHost(QHostAddress::LocalHost, m_listener.port());
                m_flashes.push_back(std::move(socket));
            }
            std::erase_if(m_flashes,
                          [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; });
            return;
        }
        for (Slot& slot : m_slots) {
            if (slot.socket && slot.socket->state() != QAbstractSocket::UnconnectedState) continue;
            if (now < slot.nextTry) continue;
            slot.nextTry = now + 100;
            slot.socket = m_crowd == Crowd::PlainText ? plainGuess(slot.address) : tlsGuess(slot.address);
        }
    }

private:
    struct Slot {
        QString address;
        std::unique_ptr<QObject> holder;
        qint64 nextTry;
        QAbstractSocket* socket = nullptr;
    };

    QAbstractSocket* plainGuess(const QString& from) {
        Slot& slot = slotOf(from);
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* s = socket.get();
        s->bind(QHostAddress(from), 0);
        const QByteArray hello = helloLine(m_listener.pairingCode()) + "\n";
        QObject::connect(s, &QTcpSocket::connected, s, [s, hello] { s->write(hello); });
        s->connectToHost(QHostAddress::LocalHost, m_listener.port());
        slot.holder = std::move(socket);
        return s;
    }

    QAbstractSocket* tlsGuess(const QString& from) {
        Slot& slot = slotOf(from);
        auto phone = std::make_unique<PhoneHolder>(otherCode(m_listener.pairingCode()));
        QSslSocket& s = phone->phone.socket();
        QObject::connect(&s, &QSslSocket::preSharedKeyAuthenticationRequired, &s,
                         [this](QSslPreSharedKeyAuthenticator*) { ++m_keyQuestions; });
        s.bind(QHostAddress(from), 0);
        phone->phone.connectOnly(m_listener.port());
        slot.holder = std::move(phone);
        return &s;
    }

    struct PhoneHolder : QObject {
        explicit PhoneHolder(const QString& code) : phone(code) {}
        test::TestPhone phone;
    };

    Slot& slotOf(const QString& address) {
        return *std::find_if(m_slots.begin(), m_slots.end(),
                             [&](const Slot& s) { return s.address == address; });
    }

    SessionListener& m_listener;
    Crowd m_crowd;
    int& m_keyQuestions;
    std::vector<Slot> m_slots;
    std::vector<std::shared_ptr<QTcpSocket>> m_flashes;
    qint64 m_opened = 0;
    QElapsedTimer m_clock;
};

} // namespace

// The owner's phone, trying every 2 seconds, pairs within 10 seconds while
// one address opens 60 connections a second and drops them, while 64
// addresses send plain-text hellos with the right code, and while the same 64
// addresses guess codes over TLS; and over the whole run about one verdict a
// second is reached, whatever the crowd. The crowds run one after the other
// on one listener, as one stranger changing tactics: the guessing addresses
// have been heard before, as a stranger's are once a guessing run is under
// way. (A fresh address stands level with the owner's until its first miss.)
TEST_F(HandshakeTurns, TheOwnerPairsWhileStrangersCrowdTheLink) {
    start();
    int keyQuestions = 0;
    QElapsedTimer run;
    run.start();
    for (const Crowd crowd : {Crowd::ConnectAndClose, Crowd::PlainText, Crowd::TlsGuesses}) {
        SCOPED_TRACE(int(crowd));
        Strangers strangers(*listener, crowd, keyQuestions);
        // The crowd gets going first.
        QElapsedTimer phase;
        phase.start();
        while (phase.elapsed() < 1500) {
            strangers.step();
            QTest::qWait(5);
        }
        QElapsedTimer trying;
        trying.start();
        bool paired = false;
        int tries = 0;
        while (!paired && trying.elapsed() < 10'000) {
            ++tries;
            QElapsedTimer thisTry;
            thisTry.start();
            test::TestPhone owner(listener->pairingCode());
            QObject::connect(&owner.socket(), &QSslSocket::preSharedKeyAuthenticationRequired,
                             &owner.socket(),
                             [&keyQuestions](QSslPreSharedKeyAuthenticator*) { ++keyQuestions; });
            owner.connectOnly(listener->port());
            bool helloSent = false;
            while (!paired && thisTry.elapsed() < 2000 &&
                   owner.socket().state() != QAbstractSocket::UnconnectedState) {
                strangers.step();
                if (owner.socket().isEncrypted() && !helloSent) {
                    owner.send(helloLine(listener->pairingCode()));
                    helloSent = true;
                }
                if (helloSent && owner.socket().canReadLine())
                    paired = typeOf(owner.readLine(0ms)) == QStringLiteral("hello");
                QTest::qWait(5);
            }
            while (!paired && thisTry.elapsed() < 2000) {
                strangers.step();
                QTest::qWait(5);
            }
        }
        EXPECT_TRUE(paired) << "after " << tries << " tries";
        EXPECT_LE(trying.elapsed(), 10'000);
        std::cout << "crowd " << int(crowd) << ": paired after " << trying.elapsed() << " ms, " << tries
                  << " tries\n";
        // The crowd keeps on a while, so that the pace of verdicts is seen
        // under each of them.
        while (phase.elapsed() < 6000) {
            strangers.step();
            QTest::qWait(5);
        }
    }
    const double seconds = double(run.elapsed()) / 1000.0;
    std::cout << keyQuestions << " handshakes came to the key in " << seconds << " s\n";
    EXPECT_LE(keyQuestions, int(seconds) + 2);
    // The plain hellos changed nothing.
    EXPECT_EQ(listener->corpus(), AdvisorCorpus::empty());
}
