/*
 * Keeps all pages as one JSON array: the constructor hands the file store its decoder, while save
 * builds the array itself. The two directions must stay in step, because what toJson writes is
 * what the decoder has to read on the next load.
 */
#include "artifacts/ArtifactStore.h"

#include "common/Json.h"

#include <QDir>
#include <QJsonArray>

namespace vitrel {

ArtifactStore::ArtifactStore(const QString& dataFolder, Clock clock)
    : m_file(QDir(dataFolder).filePath(QStringLiteral("artifacts.json")), std::move(clock),
             [](const QByteArray& bytes) {
                 return json::decodeRecords<QList<AdvisorArtifact>>(bytes, &artifact_json::artifact);
             }) {}

ArtifactStore::Loaded ArtifactStore::load() {
    auto loaded = m_file.load();
    return {std::move(loaded.value), std::move(loaded.error)};
}

Result<void> ArtifactStore::save(const QList<AdvisorArtifact>& pages) {
    QJsonArray list;
    for (const AdvisorArtifact& a : pages)
        list.append(artifact_json::toJson(a));
    // Encoding finishes before the file is touched, so a failure returns here without writing.
    const auto bytes = json::writeCompact(list);
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                     QStringLiteral(": a page holds a number that cannot be written."));
    return m_file.file().write(*bytes);
}

} // namespace vitrel
