#pragma once

#include "artifacts/Artifact.h"
#include "common/JsonFileStore.h"
#include "common/Result.h"

#include <QList>
#include <QString>

namespace vitrel {

// artifacts.json in the data folder: every generated page, in the app's order,
// replaced whole on every save.
class ArtifactStore {
public:
    ArtifactStore(const QString& dataFolder, Clock clock);

    const QString& filePath() const { return m_file.path(); }

    struct Loaded {
        QList<AdvisorArtifact> pages;
        QString error; // set when an unreadable file was moved aside
    };
    // The stored pages; none when the file is missing or does not read. A file
    // that does not read (one bad page is enough) is moved aside before any save
    // could replace it, and named in `error`.
    Loaded load();

    // Writes the list atomically. A value JSON cannot hold fails the save and
    // the previous file stays.
    Result<void> save(const QList<AdvisorArtifact>& pages);

private:
    JsonFileStore<QList<AdvisorArtifact>> m_file;
};

} // namespace vitrel
