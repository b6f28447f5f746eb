#pragma once

#include "health/HealthBoard.h"
#include "home/Findings.h"
#include "home/HomeBoard.h"
#include "home/RhythmBoard.h"
#include "lab/LabCatalog.h"
#include "lab/LabLog.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"
#include "stores/MacFavorites.h"

#include <QDateTime>
#include <QObject>
#include <QThreadPool>
#include <QString>
#include <QTimeZone>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vitrel {

// The computed boards of the app, kept until the data they were made from
// changes: the health, home and rhythm boards, the findings, and the Lab's day
// rows, log, catalogue and night sources. They are rebuilt together, in one
// fixed order, whenever the board token changes, and only then.
//
// It lives with the Lab because it is the highest layer it reads; the app
// model owns one and is the only writer.
class BoardCache {
public:
    // What the boards are made from. The library revision is raised by the
    // listener on every rebuild of its library, so a change that keeps every
    // entry's length (an archive import rewriting a record) still rebuilds.
    struct Inputs {
        const AdvisorCorpus& corpus;
        const PhoneLibrary& library;
        quint64 libraryRevision = 0;
        qint64 mealsRevision = 0;
        const std::vector<MacFavorite>& macFavorites;
        // The records of `library` when the caller already holds them (the
        // snapshot it shares with its other readers); the cache reads its own
        // when null. Only the favourites merge is read anew.
        PhoneDataPtr data = nullptr;
    };

    // The keys whose stored length is part of the token, in token order.
    static const std::array<QString, 7>& tokenKeys();
    static inline const QString favoritesKey = QStringLiteral("@nutrition/favorites");

    // The token of the data the boards were built from: the meals revision, the
    // corpus's `updatedAt`, its day count, the number of board-library keys, the
    // UTF-8 length of each token key's entry (0 when absent) and the library
    // revision. It holds no date: a new day alone rebuilds nothing.
    struct Token {
        qint64 mealsRevision = 0;
        QString updatedAt;
        qsizetype days = 0;
        qsizetype keys = 0;
        std::array<qint64, 7> lengths{};
        quint64 libraryRevision = 0;

        bool operator==(const Token&) const = default;
        // The parts joined by "#".
        QString text() const;
    };

    BoardCache();

    // Rebuilds everything when the inputs' token differs from the last one;
    // true when it did. The unchanged path reads counts and cached lengths only.
    bool refresh(const Inputs& inputs, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The token the inputs give now (computed, the cache is left alone).
    Token tokenOf(const Inputs& inputs);
    // The token of the current boards; empty-text before the first build.
    const std::optional<Token>& token() const { return m_token; }

    // The phone library with "@nutrition/favorites" holding the phone's
    // favourites merged with the Mac's (the merge is redone only when its key
    // changes). Copied from the inputs; the listener's own library is untouched.
    PhoneLibrary boardLibrary(const Inputs& inputs);
    // The merge key: meals revision "#" Mac favourite count "#" UTF-8 length of
    // the phone's entry, -1 when the phone has none.
    static QString mergeKey(qint64 mealsRevision, size_t macCount, const std::optional<QString>& phone);
    const QString& favoritesMergeKey() const { return m_mergeKey; }
    const std::optional<QString>& favoritesMerge() const { return m_merge; }

    const HealthBoard& health() const { return m_health; }
    const HomeBoard& home() const { return m_home; }
    const RhythmBoard& rhythm() const { return m_rhythm; }
    const std::vector<Finding>& findings() const { return m_findings; }
    const std::vector<AdvisorDay>& labDays() const { return m_labDays; }
    const LabLog& labLog() const { return m_labLog; }
    const LabCatalog& labCatalog() const { return m_labCatalog; }
    const std::map<QString, QString>& labNightSources() const { return m_labNightSources; }
    // The board library's records of the last build (null before it).
    const PhoneDataPtr& data() const { return m_data; }
    // The board library of the last build.
    const PhoneLibrary& library() const { return m_library; }

    // How many rebuilds ran (tests and benchmarks read it).
    quint64 rebuilds() const { return m_rebuilds; }

    // Forgets the token and the records: the next refresh rebuilds all.
    void invalidate() {
        m_token.reset();
        m_dataParts.reset();
    }

    // The library-derived parts of the token, kept per library revision, meals
    // revision and Mac favourite count, so the unchanged path never measures a text.
    struct LibraryParts {
        quint64 revision = 0;
        qint64 mealsRevision = 0;
        size_t macCount = 0;
        qsizetype keys = 0;
        std::array<qint64, 7> lengths{};

        bool sameLibrary(const LibraryParts& o) const {
            return revision == o.revision && mealsRevision == o.mealsRevision && macCount == o.macCount;
        }
    };

    // A rebuild in three steps, so the costly middle one can run on a worker
    // thread while the cache keeps its boards: `plan` (on the cache's thread)
    // takes what the rebuild reads, `build` (on any thread) reads the records
    // when they are new and makes every board from the plan alone, and `adopt`
    // (on the cache's thread) puts them in place in one step.
    struct Plan {
        Token token;
        LibraryParts parts;
        PhoneLibrary library;       // the board library
        PhoneLibrary phoneLibrary;  // the inputs' library, for records not yet read
        bool favoritesMerged = false; // the board library's favourites differ from the inputs'
        PhoneDataPtr shared;        // the records of `phoneLibrary`, when the caller holds them
        PhoneDataPtr current;       // the cache's records, when the library is unchanged
        QDateTime now;
        QTimeZone zone;
        quint64 adoptedBefore = 0; // the cache's rebuild count when planned
    };
    struct Built {
        Plan plan;
        PhoneDataPtr data;   // the board library's records
        PhoneDataPtr shared; // the inputs' library's records, when the build read or was given them
        HealthBoard health;
        HomeBoard home = HomeBoard::empty();
        RhythmBoard rhythm = RhythmBoard::empty();
        std::vector<Finding> findings;
        std::vector<AdvisorDay> labDays;
        LabLog labLog;
        LabCatalog labCatalog = LabCatalog::empty();
        std::map<QString, QString> labNightSources;
    };
    Plan plan(const Inputs& inputs, Token token, const QDateTime& now, const QTimeZone& zone);
    static Built build(Plan plan, const AdvisorCorpus& corpus);
    void adopt(Built built);

private:
    const LibraryParts& libraryParts(const Inputs& inputs);

    std::optional<Token> m_token;
    std::optional<LibraryParts> m_parts;

    QString m_mergeKey;
    std::optional<QString> m_merge;
    std::optional<QString> m_mergeSource; // the phone's text the merge was made from
    bool m_mergeMade = false;

    HealthBoard m_health;
    HomeBoard m_home;
    RhythmBoard m_rhythm;
    std::vector<Finding> m_findings;
    std::vector<AdvisorDay> m_labDays;
    LabLog m_labLog;
    LabCatalog m_labCatalog;
    std::map<QString, QString> m_labNightSources;
    PhoneDataPtr m_data;
    PhoneLibrary m_library;
    // The library parts the records were read for: a rebuild for a new corpus
    // alone reuses them.
    std::optional<LibraryParts> m_dataParts;
    quint64 m_rebuilds = 0;
};

// Rebuilds a cache's boards on a worker thread of its own. The cache keeps
// showing its boards until the new ones are made, then takes them in one step
// on the rebuilder's (the main) thread. A change asked for while a rebuild
// runs waits for it, and of several only the last is built: the running one's
// boards are then dropped. Boards the cache took meanwhile by a refresh of its
// own are never replaced by older ones.
class BoardRebuilder : public QObject {
    Q_OBJECT

public:
    explicit BoardRebuilder(BoardCache& cache, QObject* parent = nullptr);
    // Waits for a running rebuild, whose boards are dropped.
    ~BoardRebuilder() override;

    // Asks for the boards of `inputs` (copied; the caller may change its own
    // at once). Nothing is built when the cache or the running rebuild already
    // holds their token.
    void request(const BoardCache::Inputs& inputs, const QDateTime& now,
                 const QTimeZone& zone = QTimeZone::systemTimeZone());
    // Whether a rebuild runs or waits.
    bool busy() const { return m_running || m_waiting.has_value(); }

Q_SIGNALS:
    // The cache took new boards, built for that library revision; `shared`
    // holds the records of the inputs' library when the build read them (null
    // when it had them already or read the board library alone).
    void adopted(quint64 libraryRevision, const vitrel::PhoneDataPtr& shared);

private:
    struct Job {
        BoardCache::Plan plan;
        AdvisorCorpus corpus;
    };
    void start(Job job);
    void finished(std::shared_ptr<BoardCache::Built> built);

    BoardCache& m_cache;
    QThreadPool m_pool;
    std::optional<BoardCache::Token> m_running;
    std::optional<Job> m_waiting;
};

} // namespace vitrel
