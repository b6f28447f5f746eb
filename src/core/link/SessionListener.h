#pragma once

#include "common/Clock.h"
#include "common/JsonFileStore.h"
#include "common/Result.h"
#include "link/AddressBook.h"
#include "link/LineBuffer.h"
#include "link/SessionTLS.h"
#include "phone/Corpus.h"
#include "phone/PhoneLibrary.h"
#include "stores/Archive.h"
#include "stores/CorpusStore.h"
#include "stores/MacFavorites.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSslSocket;
class QTcpServer;

namespace vitrel {

class ServiceAdvertiser;
class Settings;

// The computer's end of the phone link, and the owner of the phone's data.
//
// One TLS listener (advertised over DNS-SD), one session at a time: the phone
// pairs with the six-digit code within the pairing deadline, then sends lines
// that are stored and answered. Nothing is read from a connection before TLS
// is up; one that never gets there is closed having been answered nothing.
// Every connection is cut at the session cap.
// The corpus, the last send's phone library and the archive live here and in
// corpus.json, library.json and archive.json beside each other.
// Lives on the GUI thread.
class SessionListener : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY pairingCodeChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString minimumIosVersion READ minimumIosVersion WRITE setMinimumIosVersion NOTIFY
                   minimumIosVersionChanged)

public:
    static constexpr std::chrono::milliseconds kPairingDeadline{10'000};
    static constexpr std::chrono::milliseconds kSessionCap{120'000};
    static constexpr int kFailureLimit = 5;
    // Guessing is slowed without locking the owner out. Nothing is read from
    // a connection before its TLS handshake, and handshakes take turns: at
    // most one starts per interval, whoever asks. The next turn goes to a
    // connection from an address that has paired before, ahead of every
    // other; then to the one whose address has missed least (the owner's
    // phone, which knows the code, misses nothing), the longest waiting first
    // among equals. A handshake that fails or stalls, and a connection that
    // waits its whole time unanswered or sends no TLS, count as a miss; a
    // connection that closes before its turn costs nothing.
    // An address whose failures drew a new code is not heard for a while,
    // twice as long after each such draw.
    static constexpr std::chrono::milliseconds kVerdictInterval{1'000};
    static constexpr std::chrono::milliseconds kFirstHold{4'000};
    static constexpr std::chrono::milliseconds kLongestHold{600'000};
    // A connection waits at most this long for its turn, leaving time to pair
    // before the pairing deadline; then it is closed, answered nothing.
    static constexpr std::chrono::milliseconds kLongestWait{8'000};
    // A handshake that has not ended this long after its turn is cut and the
    // turn goes on: a phone's is a few round trips on the local network.
    static constexpr std::chrono::milliseconds kHandshakeLimit{1'000};
    // Connections waiting for a turn: at most this many in all, and per
    // address. A full room makes room for a newcomer: the address holding the
    // most places gives up its longest-waiting one, never an address that has
    // paired before.
    static constexpr int kWaitingLimit = 128;
    static constexpr int kWaitingPerAddress = 4;
    // How many addresses are remembered, the ones that paired and, apart, the
    // ones heard from: past this the one heard from least recently is
    // forgotten, so no number of addresses grows the listener's memory.
    static constexpr int kAddressesKept = 4096;
    // What a waiting connection may have sent before its turn: a handshake's
    // first flight is far smaller; more waits in the network.
    static constexpr qint64 kWaitingBytes = 32 * 1024;
    static constexpr int kServiceNameLength = 60;
    static inline const QString kServiceType = QStringLiteral("_vitrel-advisor._tcp");
    static inline const QString kPairingCodeKey = QStringLiteral("vitrel.mac.pairingCode");
    static inline const QString kDiagnosticFile = QStringLiteral("last-send-error.txt");

    struct Environment {
        Settings* settings = nullptr;             // required
        ServiceAdvertiser* advertiser = nullptr;  // none: not advertised
        std::function<QString()> computerName;    // none or empty: "Vitrel"
        QString dataFolder;                       // for last-send-error.txt
        QHostAddress address = QHostAddress::Any; // tests listen on 127.0.0.1
        quint16 port = 0;                         // 0: any free port
        std::chrono::milliseconds pairingDeadline = kPairingDeadline;
        std::chrono::milliseconds sessionCap = kSessionCap;
        std::chrono::milliseconds verdictInterval = kVerdictInterval;
        std::chrono::milliseconds firstHold = kFirstHold;
        std::chrono::milliseconds longestHold = kLongestHold;
        std::chrono::milliseconds longestWait = kLongestWait;
        Clock clock; // required: stamps the corpus and the diagnostic
        // The stores (corpus, library, archive) are read by loadStores(), not
        // by the constructor, so a window can show before they are read.
        bool loadLater = false;
    };

    SessionListener(CorpusStore store, Environment environment, QObject* parent = nullptr);
    ~SessionListener() override;

    const QString& pairingCode() const { return m_pairingCode; }
    const QString& statusLine() const { return m_statusLine; }
    // The newest problem of the link or its stores; empty when there is none.
    QString lastError() const;
    const QString& minimumIosVersion() const { return m_minimumIosVersion; }
    void setMinimumIosVersion(const QString& version);

    const AdvisorCorpus& corpus() const { return m_corpus; }
    // What the app reads: the last send with the archive's text for archived keys.
    const PhoneLibrary& library() const { return m_library; }
    const PhoneLibrary& archive() const { return m_archive; }
    // Raised by one whenever the library changes (a send, an import, a
    // forget), so a reader can tell a new library from an old one without
    // comparing texts.
    quint64 libraryRevision() const { return m_libraryRevision; }

    // Reads the stores when the constructor left them unread (see
    // Environment::loadLater) and tells their readers, once. Listening, and
    // every command below that reads or changes the stores, reads them first:
    // no phone is answered and no file written from stores not yet read.
    void loadStores();
    bool storesLoaded() const { return m_storesLoaded; }

    void setOnCorpusChange(std::function<void()> hook) { m_onCorpusChange = std::move(hook); }
    void setFavoritesToSend(std::function<std::vector<MacFavorite>()> source);

    void start();
    void regenerateCode();
    // The port listened on, 0 when not listening.
    quint16 port() const;

    // The person's own commands on the stored data.
    Result<void> importFile(const QByteArray& bytes);
    Result<QByteArray> exportArchive();
    // The exported archive written where the person chose, owner-only like every store.
    Result<void> exportArchiveTo(const QString& path);
    Result<void> importArchive(const QByteArray& bytes);
    Result<void> forgetEverything();
    qint64 archiveBytes() const;
    std::optional<QString> archiveOldestDay() const;

Q_SIGNALS:
    void pairingCodeChanged();
    void statusLineChanged();
    void lastErrorChanged();
    void minimumIosVersionChanged();
    void corpusChanged();
    void libraryChanged();
    void archiveChanged();

private:
    // Where an error text came from: a store clears only its own text.
    enum class Source { Link, Advertising, Corpus, Library, Archive, Diagnostic };
    enum class Outcome { Proceed, Paired, Close };

    void setStatus(const QString& text);
    void setError(Source source, const QString& text);
    void clearError(Source source);

    void load();
    void loadPairingCode();
    void dropArchivedPhoneTexts();
    void setCorpus(AdvisorCorpus corpus);
    void setPhoneLibrary(PhoneLibrary library);
    void setArchive(PhoneLibrary archive);
    void setLibrary(PhoneLibrary library);
    bool storeSend(std::optional<AdvisorCorpus> corpus, const std::optional<PhoneLibrary>& entries);

    // One connection waiting for its handshake turn, in order of arrival.
    struct Waiting {
        QPointer<QSslSocket> socket;
        QString peer;
        // Its first bytes open a TLS handshake: it may take a turn.
        bool ready = false;
        QMetaObject::Connection screening;
    };
    // What the listener remembers of an address.
    struct Peer {
        // Handshake turns that ended without a pairing, connections that
        // spoke no TLS or waited their whole time unanswered: the address
        // with fewer is served first, and gives up its places last.
        int misses = 0;
        // New codes its failures drew, and until when it is not heard.
        int draws = 0;
        std::chrono::steady_clock::time_point until{};
        std::chrono::steady_clock::time_point lastSeen{};
    };

    void accept(qintptr descriptor);
    bool makeRoomFor(const QString& peer);
    void closeOldestWaiting(const QString& address);
    void waitedTooLong(QSslSocket* socket);
    bool paired(const QString& address) const;
    void screen(QSslSocket* socket);
    std::vector<Waiting>::iterator waitingEntry(const QSslSocket* socket);
    void leaveQueue(const QSslSocket* socket);
    void dropClosedWaiting();
    void scheduleTurn();
    void startHandshake(QSslSocket* socket);
    void handshakeEnded(QSslSocket* socket, std::optional<QAbstractSocket::SocketError> error);
    void encrypted(QSslSocket* socket);
    void miss(const QString& address);
    int missesOf(const QString& address) const;
    static bool triedToPair(const QSslSocket* socket);
    void startSession(QSslSocket* socket);
    Outcome consume(const LineEvent& event, bool authenticated, QSslSocket* socket);
    Outcome consumeMessage(const SessionCodec::Incoming& incoming, bool authenticated, QSslSocket* socket);
    void endSession(QSslSocket* socket);
    void cancel(QSslSocket* socket);
    void drainThenClose(QSslSocket* socket);
    void noteFailure(const QString& from);
    bool held(const QString& address);
    void hold(const QString& address);
    QByteArray okReply(const SessionCodec::Incoming& incoming) const;
    QString serviceName() const;
    void saveDiagnostic(const QString& failure);

    Environment m_env;
    CorpusStore m_store;
    QString m_libraryPath;
    ArchiveStore m_archiveStore;
    JsonFileStore<PhoneLibrary> m_libraryFile;

    QString m_pairingCode;
    QString m_statusLine = QStringLiteral("Starting\u2026");
    QString m_minimumIosVersion = QStringLiteral("2.11.21");
    std::vector<std::pair<Source, QString>> m_errors; // oldest first

    AdvisorCorpus m_corpus;
    PhoneLibrary m_library;
    quint64 m_libraryRevision = 0;
    bool m_storesLoaded = false;
    PhoneLibrary m_phoneLibrary; // the last send, less the keys the archive holds
    PhoneLibrary m_archive;
    Archive::ParsedTexts m_archiveParsed; // spares each send a reading of the archive
    QByteArray m_libraryBytes;            // library.json's bytes, kept between sends

    std::function<void()> m_onCorpusChange;
    std::function<std::vector<MacFavorite>()> m_favoritesToSend;

    std::unique_ptr<QTcpServer> m_server;
    QPointer<QSslSocket> m_active;
    QPointer<QSslSocket> m_authed;
    int m_failures = 0;
    // The connections waiting for a handshake turn, in order of arrival.
    std::vector<Waiting> m_waiting;
    QTimer m_turnTimer;
    bool m_granting = false;
    // The earliest moment the next handshake may start, and the connection
    // whose handshake started last.
    std::chrono::steady_clock::time_point m_nextTurn{};
    QPointer<QSslSocket> m_lastTurn;
    AddressBook<Peer> m_peers{kAddressesKept};
    // The addresses phones paired from: theirs go first.
    AddressBook<bool> m_paired{kAddressesKept};
    std::chrono::steady_clock::time_point m_peersPruned{};
};

} // namespace vitrel
