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

const QByteArray kSaveFailedLine =
    QByteArrayLiteral("{\"type\":\"error\",\"message\":\"The Mac could not save this send.\"}\n");

} // namespace

SessionListener::SessionListener(CorpusStore store, Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_store(std::move(store)),
      m_libraryPath(QFileInfo(m_store.filePath()).dir().filePath(QStringLiteral("library.json"))),
      m_archiveStore(QFileInfo(m_store.filePath()).dir().filePath(Archive::fileName())),
      m_libraryFile(m_libraryPath, qint64(1) << 30, m_env.clock), m_favoritesToSend([] { return std::vector<MacFavorite>{}; }) {
    Q_ASSERT(m_env.settings);
    Q_ASSERT(m_env.clock);
    load();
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
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    SessionTLS::setKeepAlive(descriptor);
    const SessionTLS::Parameters params = SessionTLS::parameters(m_pairingCode);
    socket->setSslConfiguration(params.tls);
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, socket,
            [params](QSslPreSharedKeyAuthenticator* a) { SessionTLS::answer(params, a); });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    if (m_active) {
        refuseBusy(socket);
        return;
    }
    startSession(socket);
    socket->startServerEncryption();
}

// A second phone while a session runs: it hears that this computer is busy,
// then the connection closes. The running session is not touched.
void SessionListener::refuseBusy(QSslSocket* socket) {
    connect(socket, &QSslSocket::encrypted, socket, [socket] {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::Busy));
        socket->disconnectFromHost();
    });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] { socket->abort(); });
    QTimer::singleShot(m_env.pairingDeadline, socket, [socket] { socket->abort(); });
    socket->startServerEncryption();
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
        if (conn->property("vitrelCancelled").toBool()) return;
        // The socket's reason only: never the code or what was sent.
        qCDebug(logLink) << "connection failed before pairing:" << error << conn->errorString();
        noteFailure();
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

void SessionListener::noteFailure() {
    ++m_failures;
    if (m_failures < kFailureLimit) {
        setError(Source::Link, pairingHelp(m_minimumIosVersion));
        return;
    }
    regenerateCode();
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
        return Outcome::Paired;
    }
    if (decision.is<SessionCodec::Decision::Refused>()) {
        socket->write(SessionCodec::errorLine(SessionCodec::Refusal::PairingRefused));
        cancel(socket);
        noteFailure();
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
    StoreFile file(QDir(m_env.dataFolder).filePath(kDiagnosticFile));
    if (auto written = file.write(text.toUtf8()); !written)
        setError(Source::Diagnostic, written.error());
    else
        clearError(Source::Diagnostic);
}

} // namespace vitrel
