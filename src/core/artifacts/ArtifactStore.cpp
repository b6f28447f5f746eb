#include "artifacts/ArtifactStore.h"

#include "common/Json.h"

#include <QDir>
#include <QJsonArray>

namespace vitrel {

ArtifactStore::ArtifactStore(const QString& dataFolder)
    : m_file(QDir(dataFolder).filePath(QStringLiteral("artifacts.json"))) {}

ArtifactStore::Loaded ArtifactStore::load() {
    StoreFile::Read read = m_file.read();
    if (read.state == StoreFile::ReadState::Missing) return {};
    if (read.state == StoreFile::ReadState::Unreadable) return {{}, read.error};

    const auto parsed = json::parse(read.bytes);
    if (!parsed || !parsed->isArray()) return {{}, m_file.setAside()};
    QList<AdvisorArtifact> pages;
    for (const QJsonValue& v : parsed->toArray()) {
        auto page = artifact_json::artifact(v);
        if (!page) return {{}, m_file.setAside()};
        pages.append(std::move(*page));
    }
    return {pages, {}};
}

Result<void> ArtifactStore::save(const QList<AdvisorArtifact>& pages) {
    QJsonArray list;
    for (const AdvisorArtifact& a : pages)
        list.append(artifact_json::toJson(a));
    const auto bytes = json::writeCompact(list);
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                     QStringLiteral(": a page holds a number that cannot be written."));
    return m_file.write(*bytes);
}

} // namespace vitrel
