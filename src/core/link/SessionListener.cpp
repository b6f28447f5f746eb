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
    loadPairingCode();
    if (!m_env.loadLater) load();
}

SessionListener::~SessionListener() {
    // Sockets are children of this object; the server goes with the unique_ptr.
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
    connect(advertiser, &ServiceAdvertiser::unavailable, this,
            [this](const QString& reason) {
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
    if (QSslSocket* busy = m_busy) {
        m_busy = nullptr;
        busy->abort();
    }
    m_active = nullptr;
    m_authed = nullptr;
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

void SessionListener::accept(qintptr descriptor) {
    // Before pairing, only the session's slot and one busy slot hold a
    // connection; the rest are closed unread and count for nothing, so a flood
    // of connections neither runs the process out of descriptors nor buys an
    // attacker parallel guesses at the code.
    const bool busy = m_active;
    if (busy && m_busy) {
        ::close(int(descriptor));
        return;
    }
    // An address whose guesses drew a new code is not heard until its hold ends.
    const QString peer = peerOf(descriptor);
    if (held(peer)) {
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
    const SessionTLS::Parameters params = SessionTLS::parameters(m_pairingCode);
    socket->setSslConfiguration(params.tls);
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, socket,
            [params, socket](QSslPreSharedKeyAuthenticator* a) {
                if (SessionTLS::answer(params, a)) socket->setProperty(kTriedToPair, true);
            });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    if (busy) {
        refuseBusy(socket);
        return;
    }
    startSession(socket);
    startHandshake(socket);
}

// Every handshake is a verdict on a guessed code: they start at most once per
// interval, so no number of connections or addresses buys more guesses. The
// owner's phone waits at most an interval or two.
void SessionListener::startHandshake(QSslSocket* socket) {
    const auto now = std::chrono::steady_clock::now();
    const auto at = std::max(now, m_nextHandshake);
    m_nextHandshake = at + m_env.verdictInterval;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - now);
    if (wait.count() <= 0) {
        socket->startServerEncryption();
        return;
    }
    QTimer::singleShot(wait, socket, [socket] {
        if (socket->state() == QAbstractSocket::ConnectedState) socket->startServerEncryption();
    });
}

bool SessionListener::held(const QString& address) {
    const auto now = std::chrono::steady_clock::now();
    // A hold long over is forgotten, and with it the doubling.
    std::erase_if(m_holds, [&](const auto& entry) { return entry.second.until + m_env.longestHold < now; });
    const auto it = m_holds.find(address);
    return it != m_holds.end() && now < it->second.until;
}

void SessionListener::hold(const QString& address) {
    if (address.isEmpty()) return;
    Hold& h = m_holds[address];
    ++h.draws;
    std::chrono::milliseconds delay = m_env.firstHold;
    for (int i = 1; i < h.draws && delay < m_env.longestHold; ++i)
        delay *= 2;
    delay = std::min(delay, m_env.longestHold);
    h.until = std::chrono::steady_clock::now() + delay;
    qCDebug(logLink) << "pairing held for" << delay.count() << "ms after" << h.draws << "new codes";
}

// Only a peer that named the link's identity in a TLS handshake was trying a
// code. A port scan, a plain HTTP request or random bytes never get that far,
// and must not redraw the code while the person types it.
bool SessionListener::triedToPair(const QSslSocket* socket) {
    return socket->property(kTriedToPair).toBool();
}

// A second phone while a session runs: it hears that this computer is busy,
// then the connection closes. The running session is not touched. Its
// handshake tests the current code like any pairing, so a failed one counts as
// a failed pairing: otherwise the busy line would confirm guesses for free.
void SessionListener::refuseBusy(QSslSocket* socket) {
    m_busy = socket;
    const QPointer<QSslSocket> conn(socket);
    connect(socket, &QSslSocket::encrypted, socket, [socket] {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::Busy));
        socket->disconnectFromHost();
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, conn](QAbstractSocket::SocketError error) {
        if (!conn || conn != m_busy) return;
        const bool failed = !conn->isEncrypted() && triedToPair(conn) &&
                            error != QAbstractSocket::RemoteHostClosedError;
        const QString from = conn->property(kPeer).toString();
        releaseBusy(conn);
        conn->abort();
        if (failed) noteFailure(from);
    });
    connect(socket, &QAbstractSocket::stateChanged, this, [this, conn](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) releaseBusy(conn);
    });
    QTimer::singleShot(m_env.pairingDeadline, socket, [socket] { socket->abort(); });
    startHandshake(socket);
}

void SessionListener::releaseBusy(QSslSocket* socket) {
    if (socket && socket == m_busy) m_busy = nullptr;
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
        if (conn->property("vitrelCancelled").toBool()) return;
        // The socket's reason only: never the code or what was sent.
        qCDebug(logLink) << "connection failed before pairing:" << error << conn->errorString();
        noteFailure(conn->property(kPeer).toString());
    });

    QTimer::singleShot(m_env.pairingDeadline, this, [this, conn] {
        if (conn && conn == m_active && conn != m_authed) cancel(conn);
    });
    QTimer::singleShot(m_env.sessionCap, this, [this, conn] {
        if (conn && conn == m_active) cancel(conn);
    });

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
    if (socket->property("vitrelCancelled").toBool() && socket->state() == QAbstractSocket::ClosingState)
        return;
    socket->setProperty("vitrelCancelled", true);
    if (socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted() &&
        socket->bytesToWrite() > 0) {
        socket->disconnectFromHost();
        QTimer::singleShot(m_env.pairingDeadline, socket, [socket] { socket->abort(); });
    } else {
        socket->abort();
    }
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
    cancel(socket);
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
        // The owner's own address starts afresh.
        m_holds.erase(socket->property(kPeer).toString());
        return Outcome::Paired;
    }
    if (decision.is<SessionCodec::Decision::Refused>()) {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::PairingRefused));
        cancel(socket);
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
