#pragma once

#include "common/JsonFileStore.h"
#include "common/Result.h"
#include "phone/Corpus.h"

#include <QString>

namespace vitrel {

// The corpus file, corpus.json in the data folder.
class CorpusStore {
public:
    static constexpr char kFileName[] = "corpus.json";

    CorpusStore(QString filePath, Clock clock);

    // corpus.json in the given folder.
    static CorpusStore inFolder(const QString& folder, Clock clock);

    const QString& filePath() const { return m_file.path(); }

    struct Loaded {
        AdvisorCorpus corpus;
        // Set when a file was there but could not be used: it was moved aside
        // (the text names both files) and the corpus is empty.
        QString error;
    };

    // The stored corpus; the empty corpus when the file is missing or unusable.
    // An unusable file is never left where the next save would overwrite it.
    Loaded load();

    // Writes the corpus whole and atomically; on failure the previous file stays.
    Result<void> save(const AdvisorCorpus& corpus);
    // The same bytes, written beside the file but not yet in place.
    Result<StoreFile::Staged> stage(const AdvisorCorpus& corpus);

private:
    JsonFileStore<AdvisorCorpus> m_file;
};

} // namespace vitrel
