/*
 * Decides whether the boards are out of date and, if so, makes a full new set. A token is computed
 * from the inputs and compared with the last one; on a difference, plan gathers the data, build
 * computes and adopt swaps the results in. BoardCache::refresh runs these steps in a row on the
 * calling thread, while BoardRebuilder sends build to its worker and returns to its own thread for
 * adopt. Since plan and adopt use the cache's members without a lock, they belong on one thread;
 * build is static and touches none. The rebuild count, noted in the plan, shows whether the cache
 * has moved on meanwhile.
 */
#include "boards/BoardCache.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "health/HealthBoard.h"
#include "health/HealthRows.h"
#include "lab/LabEngine.h"
#include "lab/LabReceiptRecord.h"
#include "phone/PhoneData.h"

#include <QStringList>

#include <utility>

namespace vitrel {

namespace {

// Encodes the whole text just to count its bytes, which is why libraryParts keeps the results.
qint64 utf8Length(const QString& text) {
    return qint64(QStringView(text).toUtf8().size());
}

} // namespace

// Position i here is position i in the lengths of Token and LibraryParts, so a new key means
// widening all three arrays.
const std::array<QString, 7>& BoardCache::tokenKeys() {
    static const std::array<QString, 7> keys{
        QStringLiteral("@events/log_v1"),     QStringLiteral("@health/summaries_v8"),
        QStringLiteral("@workouts/derived_v1"), QStringLiteral("@nights/derived_v1"),
        HealthRows::historyKey,               QStringLiteral("@recovery/scores_v1"),
        favoritesKey,
    };
    return keys;
}

QString BoardCache::Token::text() const {
    QStringList parts{QString::number(mealsRevision), updatedAt, QString::number(days), QString::number(keys)};
    for (qint64 length : lengths)
        parts.append(QString::number(length));
    parts.append(QString::number(libraryRevision));
    return parts.join(QLatin1Char('#'));
}

BoardCache::BoardCache()
    : m_home(HomeBoard::empty()), m_rhythm(RhythmBoard::empty()), m_labCatalog(LabCatalog::empty()) {}

// Revision 12, three Mac favourites and the phone text "[]" give "12#3#2"; without a phone entry
// it is "12#3#-1", which differs from an empty entry's "12#3#0".
QString BoardCache::mergeKey(qint64 mealsRevision, size_t macCount, const std::optional<QString>& phone) {
    return QString::number(mealsRevision) + QLatin1Char('#') + QString::number(qulonglong(macCount)) +
           QLatin1Char('#') + QString::number(phone ? utf8Length(*phone) : qint64(-1));
}

// A Mac favourite edited without changing their count is noticed only through a new meals
// revision, since the contents are not compared.
PhoneLibrary BoardCache::boardLibrary(const Inputs& inputs) {
    PhoneLibrary library = inputs.library;
    std::optional<QString> phone;
    if (auto it = inputs.library.find(favoritesKey); it != inputs.library.end()) phone = it->second;
    const QString key = mergeKey(inputs.mealsRevision, inputs.macFavorites.size(), phone);
    // The key alone misses a new phone text of the same length: the text is compared too.
    if (!m_mergeMade || key != m_mergeKey || phone != m_mergeSource) {
        m_merge = MacFavorites::mergedJson(phone, inputs.macFavorites);
        m_mergeKey = key;
        m_mergeSource = phone;
        m_mergeMade = true;
    }
    // This can add a key the phone's library lacks, which then counts in the token's number of
    // keys. With no merge result the phone's entry stays as it was.
    if (m_merge) library.insert_or_assign(favoritesKey, *m_merge);
    return library;
}

// The reference points at m_parts, which a later call with other inputs overwrites, so callers
// copy what they need. The same library revision must mean the same library: its entries are not
// looked at again.
const BoardCache::LibraryParts& BoardCache::libraryParts(const Inputs& inputs) {
    if (m_parts && m_parts->revision == inputs.libraryRevision && m_parts->mealsRevision == inputs.mealsRevision &&
        m_parts->macCount == inputs.macFavorites.size())
        return *m_parts;
    // A new library or new favourites: measure the board library once.
    LibraryParts parts;
    parts.revision = inputs.libraryRevision;
    parts.mealsRevision = inputs.mealsRevision;
    parts.macCount = inputs.macFavorites.size();
    const PhoneLibrary library = boardLibrary(inputs);
    parts.keys = qsizetype(library.size());
    const auto& keys = tokenKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto it = library.find(keys[i]);
        parts.lengths[i] = it == library.end() ? 0 : utf8Length(it->second);
    }
    m_parts = std::move(parts);
    return *m_parts;
}

BoardCache::Token BoardCache::tokenOf(const Inputs& inputs) {
    const LibraryParts& parts = libraryParts(inputs);
    Token token;
    token.mealsRevision = inputs.mealsRevision;
    // The corpus parts are read afresh each time, so a new corpus changes the token even when the
    // library parts come from the cache.
    token.updatedAt = inputs.corpus.updatedAt;
    token.days = qsizetype(inputs.corpus.days.size());
    token.keys = parts.keys;
    token.lengths = parts.lengths;
    token.libraryRevision = inputs.libraryRevision;
    return token;
}

bool BoardCache::refresh(const Inputs& inputs, const QDateTime& now, const QTimeZone& zone) {
    Token token = tokenOf(inputs);
    // Before the first build and after invalidate there is no token, so the rebuild goes ahead.
    if (m_token && *m_token == token) return false;
    adopt(build(plan(inputs, std::move(token), now, zone), inputs.corpus));
    return true;
}

BoardCache::Plan BoardCache::plan(const Inputs& inputs, Token token, const QDateTime& now, const QTimeZone& zone) {
    Plan p;
    p.parts = libraryParts(inputs);
    p.token = std::move(token);
    p.now = now;
    p.zone = zone;
    // If this is 4 and a refresh adopts boards during the build, the count becomes 5 and
    // BoardRebuilder::finished drops the older result.
    p.adoptedBefore = m_rebuilds;
    // Only the corpus changed: the records are reused and build makes just the boards. invalidate
    // clears m_dataParts, which closes this shortcut.
    if (m_data && m_dataParts && m_dataParts->sameLibrary(p.parts)) {
        p.current = m_data;
        p.library = m_library;
        return p;
    }
    p.library = boardLibrary(inputs);
    const auto theirs = inputs.library.find(favoritesKey);
    const auto ours = p.library.find(favoritesKey);
    // If the phone has no entry, the libraries differ when the merge added one; otherwise they
    // differ when the entry is gone or its text has changed.
    p.favoritesMerged = theirs == inputs.library.end() ? ours != p.library.end()
                                                       : ours == p.library.end() || ours->second != theirs->second;
    p.shared = inputs.data;
    // Records read from the inputs' library serve its other readers too; with
    // the favourites merged in, the board library is read directly instead.
    if (!p.shared && !p.favoritesMerged) p.phoneLibrary = inputs.library;
    return p;
}

BoardCache::Built BoardCache::build(Plan plan, const AdvisorCorpus& corpus) {
    Built b;
    // Chooses the cheapest source of records that fits the board library. b.shared is set only to
    // records of the inputs' own library, so it stays null when the cache's records are reused or
    // the merged library is read directly.
    if (plan.current) {
        b.data = plan.current;
    } else if (plan.shared) {
        b.shared = plan.shared;
        b.data = plan.favoritesMerged ? PhoneData::narrowed(*plan.shared, plan.library, {}) : plan.shared;
    } else if (!plan.favoritesMerged) {
        b.shared = PhoneData::make(plan.phoneLibrary);
        b.data = b.shared;
    } else {
        b.data = PhoneData::make(plan.library);
    }
    // The plan travels on inside Built, so this copy would otherwise take up memory until adopt
    // ends.
    plan.phoneLibrary = {};
    const PhoneData& data = *b.data;
    const QDateTime& now = plan.now;
    const std::vector<DayRow>& rows = data.dayRows();

    // Health comes first because the home and rhythm boards take its sessions, nights, VO2 and
    // profile.
    b.health = HealthBoard::make(corpus, data, rows, now);
    // The pages show the same days whichever board they read.
    const Days::Shown shown = HealthBoard::shownAt(now, LocalZone());
    b.home = HomeBoard::make(corpus, data, rows, b.health.sessions, b.health.vo2, b.health.profile, shown);
    b.rhythm = RhythmBoard::make(data, rows, b.health.nights, b.health.sessions, shown);
    b.findings = Findings::fromData(data, now, plan.zone);

    b.labDays = HealthBoard::mergedDays(corpus, data);
    b.labLog = LabLog::make(LabLogInput::of(data));
    // Needs both the log and the merged days made just above.
    b.labCatalog = LabCatalog::make(b.labLog, b.labDays, LabEngine::dayKey(now));
    b.labNightSources = LabSource::nightSources(data);
    // Moved last, because now is a reference into plan and was still read for the catalogue.
    b.plan = std::move(plan);
    return b;
}

void BoardCache::adopt(Built built) {
    m_health = std::move(built.health);
    m_home = std::move(built.home);
    m_rhythm = std::move(built.rhythm);
    m_findings = std::move(built.findings);
    m_labDays = std::move(built.labDays);
    m_labLog = std::move(built.labLog);
    m_labCatalog = std::move(built.labCatalog);
    m_labNightSources = std::move(built.labNightSources);
    // The same pointer means the records were reused, and m_library already belongs to them.
    // Otherwise the library and the records change together.
    if (built.data != m_data) {
        m_library = std::move(built.plan.library);
        // The exchange installs the new records before the old ones are handed over, so m_data
        // does not point at records being released.
        PhoneData::releaseElsewhere(std::exchange(m_data, std::move(built.data)));
    }
    m_dataParts = built.plan.parts;
    m_token = std::move(built.plan.token);
    ++m_rebuilds;
}

BoardRebuilder::BoardRebuilder(BoardCache& cache, QObject* parent) : QObject(parent), m_cache(cache) {
    m_pool.setMaxThreadCount(1);
}

BoardRebuilder::~BoardRebuilder() {
    // The task uses this object, so it has to end before the members go. A call to finished still
    // queued by then is discarded with the QObject.
    m_pool.waitForDone();
}

void BoardRebuilder::request(const BoardCache::Inputs& inputs, const QDateTime& now, const QTimeZone& zone) {
    BoardCache::Token token = m_cache.tokenOf(inputs);
    // While a rebuild runs, its token counts and not the cache's: if A is running and B waits,
    // asking for A again just drops B.
    const std::optional<BoardCache::Token>& latest = m_running ? m_running : m_cache.token();
    if (latest && *latest == token) {
        m_waiting.reset(); // a change undone before its turn
        return;
    }
    // Inputs holds references, so the job needs its own corpus: the worker may read it after the
    // caller has returned.
    Job job{m_cache.plan(inputs, std::move(token), now, zone), inputs.corpus};
    if (m_running) {
        m_waiting = std::move(job); // the last one asked for wins
        return;
    }
    start(std::move(job));
}

void BoardRebuilder::start(Job job) {
    // Copied before the job is moved into the task, which would leave the token empty.
    m_running = job.plan.token;
    // The shared pointer keeps copies of the task from copying the corpus, and lets the
    // non-mutable lambda move the plan out.
    m_pool.start([this, job = std::make_shared<Job>(std::move(job))] {
        auto built = std::make_shared<BoardCache::Built>(BoardCache::build(std::move(job->plan), job->corpus));
        // Delivered on this object's thread; the destructor waits for this task first.
        QMetaObject::invokeMethod(this, [this, built] { finished(built); }, Qt::QueuedConnection);
    });
}

void BoardRebuilder::finished(std::shared_ptr<BoardCache::Built> built) {
    m_running.reset();
    // A waiting job means newer data, so the finished boards are dropped without being shown and
    // the next build starts.
    if (m_waiting) {
        Job next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next));
        return;
    }
    // The cache took boards of its own since this was planned: they are newer.
    if (m_cache.rebuilds() != built->plan.adoptedBefore) return;
    // Both values are taken before adopt, which moves the contents out of built.
    const quint64 revision = built->plan.parts.revision;
    const PhoneDataPtr shared = built->plan.shared ? nullptr : built->shared;
    m_cache.adopt(std::move(*built));
    // Emitted after adopt, so receivers that read the cache find the new boards.
    Q_EMIT adopted(revision, shared);
}

} // namespace vitrel
