/*
 * Loads and saves one corpus document through a JSON file store, with the empty corpus as the
 * fallback value for loading. Saving is staging followed at once by a commit, so both paths write
 * identical bytes.
 */
#include "stores/CorpusStore.h"

#include "common/Json.h"

#include <QDir>

namespace vitrel {

CorpusStore::CorpusStore(QString filePath, Clock clock)
    : m_file(std::move(filePath), std::move(clock), [](const QByteArray& bytes) {
          return json::decodeDocument<AdvisorCorpus>(bytes, &AdvisorCorpus::fromJson);
      }) {}

CorpusStore CorpusStore::inFolder(const QString& folder, Clock clock) {
    return CorpusStore(QDir(folder).filePath(QString::fromLatin1(kFileName)), std::move(clock));
}

CorpusStore::Loaded CorpusStore::load() {
    auto loaded = m_file.load(AdvisorCorpus::empty());
    return {std::move(loaded.value), std::move(loaded.error)};
}

Result<void> CorpusStore::save(const AdvisorCorpus& corpus) {
    auto staged = stage(corpus);
    if (!staged) return Result<void>::failure(staged.error());
    return staged->commit();
}

// Nothing is in place until the caller commits the returned value. A corpus that yields no JSON
// fails here, before the store file is touched.
Result<StoreFile::Staged> CorpusStore::stage(const AdvisorCorpus& corpus) {
    const auto bytes = corpus.compactJson();
    if (!bytes)
        return Result<StoreFile::Staged>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                                  QStringLiteral(": a number is not finite."));
    return m_file.file().stage(*bytes);
}

} // namespace vitrel
