#include "link/SessionListener.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Log.h"
#include "common/Settings.h"
#include "common/StoreFile.h"
#include "common/Text.h"
#include "link/LineReader.h"
#include "link/ServiceAdvertiser.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace vitrel {

namespace {

// Hands each accepted descriptor to the listener before any TLS happens, so a
// connection counts as active from the TCP accept.
class SessionServer : public QTcpServer {
public:
    explicit SessionServer(std::function<void(qintptr)> onAccept) : m_onAccept(std::move(onAccept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_onAccept(descriptor); }

private:
    std::function<void(qintptr)> m_onAccept;
};

QString drawCode() {
    return QString::asprintf("%06d", int(QRandomGenerator::system()->bounded(1'000'000)));
}

// The name as a JSON string literal; "Mac" when it cannot be written.
QByteArray jsonString(const QString& text) {
    const auto bytes = json::writeCompact(QJsonValue(text));
    if (!bytes || !decodeUtf8Strict(*bytes)) return QByteArrayLiteral("\"Mac\"");
    return *bytes;
}

QString pairingHelp(const QString& version) {
    return QStringLiteral("An iPhone could not pair. Check the code, and update Vitrel on the iPhone to ") +
           version + QStringLiteral(" or later.");
}

QString tooManyFailures(const QString& version) {
    return QStringLiteral(
               "Too many failed pairing attempts, so there is a new code. If it keeps failing, update "
               "Vitrel on the iPhone to ") +
           version + QStringLiteral(" or later.");
}

// Set on a connection once its peer has named the link's identity.
constexpr char kTriedToPair[] = "vitrelTriedToPair";
// The address a connection came from, as text.
constexpr char kPeer[] = "vitrelPeer";
// Set while a connection's TLS handshake runs, from its turn to its end.
constexpr char kHandshaking[] = "vitrelHandshaking";
// Set on a connection whose handshake failed: it closes on its own.
constexpr char kTurnEnded[] = "vitrelTurnEnded";
// Set on a connection this computer closed itself.
constexpr char kCancelled[] = "vitrelCancelled";

// Whether the first bytes of a connection can open a TLS handshake record:
// content type 22, protocol version 3.x.
bool opensTlsRecord(const QByteArray& head) {
    if (!head.isEmpty() && quint8(head[0]) != 0x16) return false;
    if (head.size() > 1 && quint8(head[1]) != 0x03) return false;
    if (head.size() > 2 && quint8(head[2]) > 0x04) return false;
    return true;
}

// The peer of an accepted descriptor; an IPv4 peer on an IPv6 socket is
// written as plain IPv4, so both ways in share one hold.
QString peerOf(qintptr descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return {};
    QHostAddress address(reinterpret_cast<const sockaddr*>(&storage));
    bool v4 = false;
    const quint32 ipv4 = address.toIPv4Address(&v4);
    if (v4) address = QHostAddress(ipv4);
    return address.toString();
}

// Runs `action` once after `delay` unless `owner` is gone by then. The timer
// is the owner's child and goes with it: a connection that closes early leaves
// nothing waiting behind it, however many come and go.
template <typename Action> void afterOwned(QObject* owner, std::chrono::milliseconds delay, Action action) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, action = std::move(action)]() mutable {
        timer->deleteLater();
        action();
    });
    timer->start(delay);
}

const QByteArray kSaveFailedLine =
    QByteArrayLiteral("{\"type\":\"error\",\"message\":\"The Mac could not save this send.\"}\n");

} // namespace

SessionListener::SessionListener(CorpusStore store, Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_store(std::move(store)),
      m_libraryPath(QFileInfo(m_store.filePath()).dir().filePath(QStringLiteral("library.json"))),
      m_archiveStore(QFileInfo(m_store.filePath()).dir().filePath(Archive::fileName()), m_env.clock),
      m_libraryFile(m_libraryPath, m_env.clock,
                    [](const QByteArray& bytes) { return decodeStringMap(bytes); }),
      m_favoritesToSend([] { return std::vector<MacFavorite>{}; }) {
    Q_ASSERT(m_env.settings);
    Q_ASSERT(m_env.clock);
    m_turnTimer.setSingleShot(true);
    connect(&m_turnTimer, &QTimer::timeout, this, &SessionListener::scheduleTurn);
    loadPairingCode();
    if (!m_env.loadLater) load();
}

SessionListener::~SessionListener() {
    // Sockets are children of this object and go after its members: nothing
    // they report on their way out reaches a listener half gone.
    for (QSslSocket* socket : findChildren<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly))
        socket->disconnect(this);
    m_turnTimer.stop();
    m_server.reset();
}

// ---- observable fields ----------------------------------------------------

QString SessionListener::lastError() const {
    if (m_errors.empty()) return {};
    const auto isStore = [](Source s) {
        return s == Source::Corpus || s == Source::Library || s == Source::Archive;
    };
    if (!isStore(m_errors.back().first)) return m_errors.back().second;
    // Several stores can be unreadable at once (at start, say); each text names
    // its file, and none may hide another.
    QStringList texts;
    for (const auto& [source, text] : m_errors)
        if (isStore(source)) texts << text;
    return texts.join(u' ');
}

void SessionListener::setStatus(const QString& text) {
    if (m_statusLine == text) return;
    m_statusLine = text;
    Q_EMIT statusLineChanged();
}

void SessionListener::setError(Source source, const QString& text) {
    const QString before = lastError();
    std::erase_if(m_errors, [source](const auto& e) { return e.first == source; });
    m_errors.emplace_back(source, text);
    if (lastError() != before) Q_EMIT lastErrorChanged();
}

void SessionListener::clearError(Source source) {
    const QString before = lastError();
    std::erase_if(m_errors, [source](const auto& e) { return e.first == source; });
    if (lastError() != before) Q_EMIT lastErrorChanged();
}

void SessionListener::setMinimumIosVersion(const QString& version) {
    if (m_minimumIosVersion == version) return;
    m_minimumIosVersion = version;
    Q_EMIT minimumIosVersionChanged();
}

void SessionListener::setFavoritesToSend(std::function<std::vector<MacFavorite>()> source) {
    m_favoritesToSend = source ? std::move(source) : [] { return std::vector<MacFavorite>{}; };
}

quint16 SessionListener::port() const {
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

// ---- the listener -----------------------------------------------------------

void SessionListener::start() {
    if (m_server) return;
    // A send is folded into the stored history: never listen before it is read.
    loadStores();
    auto server = std::make_unique<SessionServer>([this](qintptr d) { accept(d); });
    if (!server->listen(m_env.address, m_env.port)) {
        setStatus(QStringLiteral("Could not listen"));
        setError(Source::Link, server->errorString());
        return;
    }
    connect(server.get(), &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        setStatus(QStringLiteral("Not listening"));
        if (m_server) setError(Source::Link, m_server->errorString());
    });
    m_server = std::move(server);
    setStatus(QStringLiteral("Waiting for iPhone"));

    if (!m_env.advertiser) {
        return;
    }
    ServiceAdvertiser* advertiser = m_env.advertiser;
    disconnect(advertiser, nullptr, this, nullptr);
    connect(advertiser, &ServiceAdvertiser::unavailable, this, [this](const QString& reason) {
        qCDebug(logLink) << "advertising unavailable:" << reason;
        setError(Source::Advertising, reason);
    });
    connect(advertiser, &ServiceAdvertiser::established, this,
            [this](const QString&) { clearError(Source::Advertising); });
    advertiser->advertise(serviceName(), kServiceType, m_server->serverPort());
}

// A new code is always a different code. The listener restarts quietly: the
// status changes only when the restart leaves it different.
void SessionListener::regenerateCode() {
    QString code = drawCode();
    while (code == m_pairingCode)
        code = drawCode();
    m_pairingCode = code;
    m_env.settings->setString(kPairingCodeKey, m_pairingCode);
    Q_EMIT pairingCodeChanged();
    m_failures = 0;
    if (m_active) cancel(m_active);
    m_active = nullptr;
    m_authed = nullptr;
    // Every connection that has not completed TLS goes with the old code: one
    // still waiting would be judged against a code its phone never had.
    for (QSslSocket* socket : findChildren<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (socket->isEncrypted() || socket->state() == QAbstractSocket::UnconnectedState ||
            socket->property(kTurnEnded).toBool())
            continue;
        socket->setProperty(kCancelled, true);
        leaveQueue(socket);
        socket->abort();
    }
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    start();
}

QString SessionListener::serviceName() const {
    QString name = m_env.computerName ? m_env.computerName() : QString();
    if (name.isEmpty()) name = QStringLiteral("Vitrel");
    return graphemePrefix(name, kServiceNameLength);
}

// ---- connections and their handshake turns ----------------------------------

void SessionListener::accept(qintptr descriptor) {
    // An address whose guesses drew a new code is not heard until its hold
    // ends. Past the waiting room's bounds a connection is closed unread, so a
    // flood of connections neither runs the process out of descriptors nor
    // crowds the owner's phone out.
    const QString peer = peerOf(descriptor);
    if (held(peer) || !makeRoomFor(peer)) {
        ::close(int(descriptor));
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setProperty(kPeer, peer);
    SessionTLS::setKeepAlive(descriptor);
    // Nothing is read before the handshake: what the peer sends stays in the
    // socket, a bounded amount of it, for the handshake to take in at its turn.
    socket->setReadBufferSize(kWaitingBytes);

    const QPointer<QSslSocket> conn(socket);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::stateChanged, this, [this, conn](QAbstractSocket::SocketState state) {
        if (!conn || state != QAbstractSocket::UnconnectedState) return;
        leaveQueue(conn); // gone before its turn: it cost no turn
        handshakeEnded(conn, std::nullopt);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, conn](QAbstractSocket::SocketError error) {
        if (conn) handshakeEnded(conn, error);
    });
    connect(socket, &QSslSocket::encrypted, this, [this, conn] {
        if (conn) encrypted(conn);
    });

    // Not paired by the deadline: closed. A connection that never completed
    // TLS has then been answered nothing.
    afterOwned(socket, m_env.pairingDeadline, [this, conn] {
        if (!conn || conn == m_authed) return;
        if (conn == m_active)
            cancel(conn);
        else
            conn->abort();
    });
    afterOwned(socket, m_env.sessionCap, [this, conn] {
        if (conn && conn == m_active) cancel(conn);
    });
    afterOwned(socket, std::min(m_env.longestWait, m_env.pairingDeadline), [this, conn] {
        if (conn) waitedTooLong(conn);
    });

    m_waiting.push_back(Waiting{conn, peer, false, {}});
    m_waiting.back().screening = connect(socket, &QIODevice::readyRead, this, [this, conn] {
        if (conn) screen(conn);
    });
}

// Room for one more waiting connection from `peer`. An address keeps its
// newest connections: a phone that tries again replaces its own stale try.
// A full room refuses no newcomer while it holds other addresses' connections:
// the address holding the most places gives up its longest-waiting one, so a
// crowd of silent connections cannot fill the door. Between addresses holding
// as many, the one that missed more gives way first: otherwise a crowd that
// re-opens every closed connection would turn the whole room over, and none of
// its connections would ever wait out its time and count as a miss. An
// address that has paired before never gives up a place to another.
bool SessionListener::makeRoomFor(const QString& peer) {
    dropClosedWaiting();
    std::map<QString, int> places;
    for (const Waiting& w : m_waiting)
        ++places[w.peer];
    if (places[peer] >= kWaitingPerAddress) {
        closeOldestWaiting(peer);
        return true;
    }
    if (qsizetype(m_waiting.size()) < kWaitingLimit) return true;
    // The oldest connection first: the first of the best key is the longest waiting.
    const Waiting* yielding = nullptr;
    std::pair<int, int> most{0, 0};
    for (const Waiting& w : m_waiting) {
        if (paired(w.peer)) continue;
        const std::pair<int, int> key{places[w.peer], missesOf(w.peer)};
        if (!yielding || key > most) {
            yielding = &w;
            most = key;
        }
    }
    if (!yielding) return false;
    const QPointer<QSslSocket> socket = yielding->socket;
    leaveQueue(socket);
    if (socket) socket->abort();
    return true;
}

void SessionListener::closeOldestWaiting(const QString& address) {
    const auto oldest = std::find_if(m_waiting.begin(), m_waiting.end(),
                                     [&address](const Waiting& w) { return w.peer == address; });
    if (oldest == m_waiting.end()) return;
    const QPointer<QSslSocket> socket = oldest->socket;
    leaveQueue(socket);
    if (socket) socket->abort();
}

// Looks at the first bytes a waiting connection sent, without reading them: a
// TLS handshake may take a turn; anything else is closed at once, answered
// nothing and at no turn's cost.
void SessionListener::screen(QSslSocket* socket) {
    const auto it = waitingEntry(socket);
    if (it == m_waiting.end() || it->ready) return;
    const QByteArray head = socket->peek(3);
    if (!opensTlsRecord(head)) {
        const QString peer = it->peer;
        leaveQueue(socket);
        miss(peer);
        socket->abort();
        return;
    }
    if (head.size() < 3) return;
    it->ready = true;
    scheduleTurn();
}

// A connection that waited its whole time without a turn was answered nothing;
// it counts against its address as a miss, so a crowd holding the room with
// connections that never finish a handshake falls behind the owner's phone.
void SessionListener::waitedTooLong(QSslSocket* socket) {
    const auto it = waitingEntry(socket);
    if (it == m_waiting.end()) return;
    const QString peer = it->peer;
    leaveQueue(socket);
    miss(peer);
    socket->abort();
}

std::vector<SessionListener::Waiting>::iterator SessionListener::waitingEntry(const QSslSocket* socket) {
    return std::find_if(m_waiting.begin(), m_waiting.end(),
                        [socket](const Waiting& w) { return socket && w.socket == socket; });
}

void SessionListener::leaveQueue(const QSslSocket* socket) {
    const auto it = waitingEntry(socket);
    if (it == m_waiting.end()) return;
    disconnect(it->screening);
    m_waiting.erase(it);
}

void SessionListener::dropClosedWaiting() {
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->socket && it->socket->state() == QAbstractSocket::ConnectedState) {
            ++it;
            continue;
        }
        disconnect(it->screening);
        it = m_waiting.erase(it);
    }
}

// Every handshake is a verdict on a guessed code: they start at most once per
// interval, so no number of connections or addresses buys more guesses. The
// turn goes to a waiting connection from an address that paired before, then
// to the one whose address has missed least, the longest waiting first among
// equals.
void SessionListener::scheduleTurn() {
    if (m_granting) return; // the loop below looks again after each turn
    m_granting = true;
    for (;;) {
        dropClosedWaiting();
        const Waiting* next = nullptr;
        std::pair<bool, int> best{false, 0};
        for (const Waiting& w : m_waiting) {
            if (!w.ready) continue;
            const std::pair<bool, int> key{!paired(w.peer), missesOf(w.peer)};
            if (!next || key < best) {
                next = &w;
                best = key;
            }
        }
        if (!next) {
            m_turnTimer.stop();
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextTurn) {
            m_turnTimer.start(std::chrono::ceil<std::chrono::milliseconds>(m_nextTurn - now));
            break;
        }
        QSslSocket* socket = next->socket;
        leaveQueue(socket);
        startHandshake(socket);
    }
    m_granting = false;
}

void SessionListener::startHandshake(QSslSocket* socket) {
    m_nextTurn = std::chrono::steady_clock::now() + m_env.verdictInterval;
    m_lastTurn = socket;
    socket->setProperty(kHandshaking, true);
    socket->setReadBufferSize(0);
    // The key of the code as it is now: a new code since the connection came
    // closed every connection that was waiting.
    const SessionTLS::Parameters params = SessionTLS::parameters(m_pairingCode);
    socket->setSslConfiguration(params.tls);
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, socket,
            [params, socket](QSslPreSharedKeyAuthenticator* a) {
                if (SessionTLS::answer(params, a)) socket->setProperty(kTriedToPair, true);
            });
    const QPointer<QSslSocket> conn(socket);
    afterOwned(socket, kHandshakeLimit, [conn] {
        if (conn && conn->property(kHandshaking).toBool()) conn->abort();
    });
    socket->startServerEncryption();
}

// A handshake that ended without encryption, once per connection. Only a peer
// that named the link's identity was trying a code, and so counts as a failed
// pairing; every ended handshake counts against its address's place in line.
void SessionListener::handshakeEnded(QSslSocket* socket, std::optional<QAbstractSocket::SocketError> error) {
    if (!socket->property(kHandshaking).toBool()) return;
    socket->setProperty(kHandshaking, false);
    const QString from = socket->property(kPeer).toString();
    const bool judged = triedToPair(socket);
    // A handshake that never came to the code gave no verdict: its turn goes
    // on to the next in line.
    if (!judged && socket == m_lastTurn) m_nextTurn = std::chrono::steady_clock::now();
    const bool ours = socket->property(kCancelled).toBool();
    const bool failed = !ours && judged && error && *error != QAbstractSocket::RemoteHostClosedError;
    if (!ours) miss(from);
    if (failed) qCDebug(logLink) << "handshake failed:" << *error << socket->errorString();
    // Not closed here: a failed handshake is reported before its alert goes
    // out, and the socket closes itself once it has. Whatever is left open
    // is closed once this has run.
    socket->setProperty(kTurnEnded, true);
    const QPointer<QSslSocket> conn(socket);
    QTimer::singleShot(0, socket, [conn] {
        if (conn) conn->abort();
    });
    if (failed) noteFailure(from);
    scheduleTurn();
}

// TLS is up: the connection knew the code. It starts the session, or hears
// that this computer is busy while another session runs, which goes on
// untouched.
void SessionListener::encrypted(QSslSocket* socket) {
    socket->setProperty(kHandshaking, false);
    scheduleTurn();
    if (m_active) {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::Busy));
        socket->disconnectFromHost();
        return;
    }
    startSession(socket);
}

void SessionListener::miss(const QString& address) {
    if (address.isEmpty()) return;
    Peer& p = m_peers.touch(address);
    ++p.misses;
    p.lastSeen = std::chrono::steady_clock::now();
}

int SessionListener::missesOf(const QString& address) const {
    const Peer* p = m_peers.find(address);
    return p ? p->misses : 0;
}

bool SessionListener::paired(const QString& address) const {
    return m_paired.contains(address);
}

bool SessionListener::held(const QString& address) {
    const auto now = std::chrono::steady_clock::now();
    // What an address did long ago is forgotten: its misses, its holds and with
    // them the doubling. The list is looked over at most once a second.
    if (now - m_peersPruned >= std::chrono::seconds(1)) {
        m_peersPruned = now;
        m_peers.eraseIf(
            [&](const Peer& p) { return std::max(p.until, p.lastSeen) + m_env.longestHold < now; });
    }
    const Peer* p = m_peers.find(address);
    return p && now < p->until;
}

void SessionListener::hold(const QString& address) {
    if (address.isEmpty()) return;
    Peer& h = m_peers.touch(address);
    ++h.draws;
    std::chrono::milliseconds delay = m_env.firstHold;
    for (int i = 1; i < h.draws && delay < m_env.longestHold; ++i)
        delay *= 2;
    delay = std::min(delay, m_env.longestHold);
    h.lastSeen = std::chrono::steady_clock::now();
    h.until = h.lastSeen + delay;
    qCDebug(logLink) << "pairing held for" << delay.count() << "ms after" << h.draws << "new codes";
}

// Only a peer that named the link's identity in a TLS handshake was trying a
// code. A port scan, a plain HTTP request or random bytes never get that far,
// and must not redraw the code while the person types it.
bool SessionListener::triedToPair(const QSslSocket* socket) {
    return socket->property(kTriedToPair).toBool();
}

void SessionListener::startSession(QSslSocket* socket) {
    m_active = socket;
    m_authed = nullptr;
    setStatus(QStringLiteral("iPhone connected"));

    // A connection that fails before pairing counts as a failed pairing; one we
    // cancel ourselves, or that the phone closes, does not.
    const QPointer<QSslSocket> conn(socket);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, conn](QAbstractSocket::SocketError error) {
        if (!conn || conn != m_active || conn == m_authed || error == QAbstractSocket::RemoteHostClosedError)
            return;
        if (!triedToPair(conn)) return;
        if (conn->property(kCancelled).toBool()) return;
        // The socket's reason only: never the code or what was sent.
        qCDebug(logLink) << "connection failed before pairing:" << error << conn->errorString();
        miss(conn->property(kPeer).toString());
        noteFailure(conn->property(kPeer).toString());
    });

    // The reader starts now that the connection is encrypted: before, its
    // bytes were the handshake's.
    auto* reader = new LineReader(socket, socket);
    auto authenticated = std::make_shared<bool>(false);
    auto closed = std::make_shared<bool>(false);
    connect(reader, &LineReader::lineEvent, this,
            [this, conn, authenticated, closed](const LineEvent& event) {
                if (*closed || !conn || conn != m_active) return;
                switch (consume(event, *authenticated, conn)) {
                case Outcome::Paired:
                    m_authed = conn;
                    *authenticated = true;
                    break;
                case Outcome::Close:
                    *closed = true;
                    endSession(conn);
                    break;
                case Outcome::Proceed:
                    break;
                }
            });
    connect(reader, &LineReader::finished, this, [this, conn] { endSession(conn); });
    reader->start();
}

void SessionListener::endSession(QSslSocket* socket) {
    if (!socket || socket != m_active) return;
    m_active = nullptr;
    m_authed = nullptr;
    setStatus(QStringLiteral("Waiting for iPhone"));
}

// Closes after what was queued has been written; a deadline's cut is abrupt.
// A socket already closing after its last line is left to finish (a new code
// drawn right after a refusal must not cut the refusal off), with the pairing
// deadline as a backstop against a phone that never reads.
void SessionListener::cancel(QSslSocket* socket) {
    if (!socket) return;
    if (socket->property(kCancelled).toBool() && socket->state() == QAbstractSocket::ClosingState) return;
    socket->setProperty(kCancelled, true);
    if (socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted() &&
        socket->bytesToWrite() > 0) {
        socket->disconnectFromHost();
        QTimer::singleShot(m_env.pairingDeadline, socket, [socket] { socket->abort(); });
    } else {
        socket->abort();
    }
}

// A send that is too large is usually still arriving. Closing with its bytes
// unread would answer them with a reset, which can take the error line with it
// before the phone has read it: what still comes is read and dropped until the
// phone has been quiet for a moment, and then the connection closes after its
// last line. The pairing deadline bounds the whole.
void SessionListener::drainThenClose(QSslSocket* socket) {
    if (!socket) return;
    socket->setProperty(kCancelled, true);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        return;
    }
    constexpr int kQuietMs = 500;
    auto* quiet = new QTimer(socket);
    quiet->setSingleShot(true);
    connect(quiet, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
    const auto drop = [socket, quiet] {
        socket->skip(socket->bytesAvailable());
        quiet->start(kQuietMs);
    };
    connect(socket, &QIODevice::readyRead, quiet, drop);
    drop();
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    deadline->start(m_env.pairingDeadline);
}

void SessionListener::noteFailure(const QString& from) {
    ++m_failures;
    if (m_failures < kFailureLimit) {
        setError(Source::Link, pairingHelp(m_minimumIosVersion));
        return;
    }
    // The address whose failure drew the new code is not heard for a while.
    hold(from);
    // Failures while the phone is paired came from busy connections, a
    // stranger's: the phone's session goes on under the new code instead of
    // being cut mid-send.
    const QPointer<QSslSocket> paired = m_active && m_active == m_authed ? m_active : nullptr;
    const QString status = m_statusLine;
    if (paired) m_active = nullptr;
    regenerateCode();
    if (paired) {
        m_active = paired;
        m_authed = paired;
        setStatus(status);
    }
    setError(Source::Link, tooManyFailures(m_minimumIosVersion));
}

// ---- one line of a session ---------------------------------------------------

SessionListener::Outcome SessionListener::consume(const LineEvent& event, bool authenticated,
                                                  QSslSocket* socket) {
    if (const auto* message = event.get<LineEvent::Message>())
        return consumeMessage(message->incoming, authenticated, socket);
    if (const auto* invalid = event.get<LineEvent::Invalid>()) {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::Unreadable));
        cancel(socket);
        setError(Source::Link, QStringLiteral("A send from the iPhone could not be read (") +
                                   invalid->reason + QStringLiteral(")."));
        saveDiagnostic(invalid->reason);
        return Outcome::Close;
    }
    socket->write(SessionCodec::errorLine(SessionCodec::Refusal::TooLarge));
    drainThenClose(socket);
    setError(Source::Link, QStringLiteral("A send from the iPhone was too large."));
    return Outcome::Close;
}

SessionListener::Outcome SessionListener::consumeMessage(const SessionCodec::Incoming& incoming,
                                                         bool authenticated, QSslSocket* socket) {
    const SessionCodec::Decision decision = SessionCodec::decide(incoming, m_pairingCode, authenticated);
    if (decision.is<SessionCodec::Decision::HelloOk>()) {
        socket->write(SessionCodec::helloLine(jsonString(serviceName())));
        setStatus(QStringLiteral("Paired"));
        m_failures = 0;
        // The owner's own address starts afresh, and goes first from now on.
        const QString peer = socket->property(kPeer).toString();
        m_peers.erase(peer);
        if (!peer.isEmpty()) m_paired.touch(peer);
        return Outcome::Paired;
    }
    if (decision.is<SessionCodec::Decision::Refused>()) {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::PairingRefused));
        cancel(socket);
        miss(socket->property(kPeer).toString());
        noteFailure(socket->property(kPeer).toString());
        return Outcome::Close;
    }
    if (decision.is<SessionCodec::Decision::SchemaMismatch>()) {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::SchemaMismatch));
        cancel(socket);
        return Outcome::Close;
    }
    if (decision.is<SessionCodec::Decision::Ignore>()) return Outcome::Proceed;

    // Data: stored first, answered after. A send that could not be kept is not
    // acknowledged, so the phone does not drop what this computer never saved.
    bool saved = true;
    QString status;
    if (const auto* replace = decision.get<SessionCodec::Decision::Replace>()) {
        AdvisorCorpus next = m_corpus;
        next.profile = replace->profile;
        next.days = SessionCodec::merging(replace->days, {});
        saved = storeSend(std::move(next), replace->entries);
        status = QStringLiteral("Corpus received");
    } else if (const auto* merge = decision.get<SessionCodec::Decision::Merge>()) {
        AdvisorCorpus next = m_corpus;
        next.days = SessionCodec::merging(merge->days, m_corpus.days);
        saved = storeSend(std::move(next), merge->entries);
        status = QStringLiteral("Days updated");
    } else if (const auto* library = decision.get<SessionCodec::Decision::Library>()) {
        saved = storeSend(std::nullopt, library->entries);
        status = QStringLiteral("Phone library received");
    }
    if (!saved) {
        socket->write(kSaveFailedLine);
        cancel(socket);
        return Outcome::Close;
    }
    socket->write(okReply(incoming));
    setStatus(status);
    return Outcome::Proceed;
}

QByteArray SessionListener::okReply(const SessionCodec::Incoming& incoming) const {
    if (incoming.receive.value_or(false)) return MacFavorites::okLine(m_favoritesToSend());
    return SessionCodec::okLine();
}

void SessionListener::saveDiagnostic(const QString& failure) {
    if (m_env.dataFolder.isEmpty()) return;
    const QString text = utcStamp(m_env.clock()) + u'\n' + failure + u'\n';
    StoreFile file(QDir(m_env.dataFolder).filePath(kDiagnosticFile), m_env.clock);
    if (auto written = file.write(text.toUtf8()); !written)
        setError(Source::Diagnostic, written.error());
    else
        clearError(Source::Diagnostic);
}

} // namespace vitrel
