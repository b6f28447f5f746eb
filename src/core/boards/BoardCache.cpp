#include "boards/BoardCache.h"

#include "health/HealthRows.h"
#include "lab/LabEngine.h"
#include "lab/LabReceipts.h"
#include "phone/PhoneData.h"

#include <QStringList>

namespace vitrel {

namespace {

qint64 utf8Length(const QString& text) {
    return qint64(QStringView(text).toUtf8().size());
}

} // namespace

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

QString BoardCache::mergeKey(qint64 mealsRevision, size_t macCount, const std::optional<QString>& phone) {
    return QString::number(mealsRevision) + QLatin1Char('#') + QString::number(qulonglong(macCount)) +
           QLatin1Char('#') + QString::number(phone ? utf8Length(*phone) : qint64(-1));
}

PhoneLibrary BoardCache::boardLibrary(const Inputs& inputs) {
    PhoneLibrary library = inputs.library;
    std::optional<QString> phone;
    if (auto it = inputs.library.find(favoritesKey); it != inputs.library.end()) phone = it->second;
    const QString key = mergeKey(inputs.mealsRevision, inputs.macFavorites.size(), phone);
    if (!m_mergeMade || key != m_mergeKey) {
        m_merge = MacFavorites::mergedJson(phone, inputs.macFavorites);
        m_mergeKey = key;
        m_mergeMade = true;
    }
    if (m_merge) library.insert_or_assign(favoritesKey, *m_merge);
    return library;
}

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
    token.updatedAt = inputs.corpus.updatedAt;
    token.days = qsizetype(inputs.corpus.days.size());
    token.keys = parts.keys;
    token.lengths = parts.lengths;
    token.libraryRevision = inputs.libraryRevision;
    return token;
}

bool BoardCache::refresh(const Inputs& inputs, const QDateTime& now, const QTimeZone& zone) {
    Token token = tokenOf(inputs);
    if (m_token && *m_token == token) return false;
    rebuild(inputs, now, zone);
    m_token = std::move(token);
    return true;
}

void BoardCache::rebuild(const Inputs& inputs, const QDateTime& now, const QTimeZone& zone) {
    const LibraryParts& parts = libraryParts(inputs);
    if (!m_data || !m_dataParts || !m_dataParts->sameLibrary(parts)) {
        m_library = boardLibrary(inputs);
        m_data = PhoneData::make(m_library);
        m_dataParts = parts;
    }
    const PhoneData& data = *m_data;
    const std::vector<DayRow>& rows = data.dayRows();

    m_health = HealthBoard::make(inputs.corpus, data, rows, now);
    m_home = HomeBoard::make(inputs.corpus, data, rows, m_health.sessions, m_health.vo2, m_health.profile);
    m_rhythm = RhythmBoard::make(data, rows, m_health.nights, m_health.sessions);
    m_findings = Findings::fromData(data, now, zone);

    m_labDays = HealthBoard::mergedDays(inputs.corpus, data);
    m_labLog = LabLog::make(LabLogInput::of(data));
    m_labCatalog = LabCatalog::make(m_labLog, m_labDays, LabEngine::dayKey(now));
    m_labNightSources = LabSource::nightSources(data);
    ++m_rebuilds;
}

} // namespace vitrel
