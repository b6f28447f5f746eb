#include "stores/CorpusStore.h"

#include "common/Json.h"

#include <QDir>

namespace vitrel {

CorpusStore::CorpusStore(QString filePath) : m_file(std::move(filePath)) {}

CorpusStore CorpusStore::inFolder(const QString& folder) {
    return CorpusStore(QDir(folder).filePath(QString::fromLatin1(kFileName)));
}

CorpusStore::Loaded CorpusStore::load() {
    const StoreFile::Read read = m_file.read();
    switch (read.state) {
    case StoreFile::ReadState::Missing:
        return {AdvisorCorpus::empty(), {}};
    case StoreFile::ReadState::Unreadable:
        return {AdvisorCorpus::empty(), read.error};
    case StoreFile::ReadState::Ok:
        break;
    }
    auto parsed = json::parse(read.bytes);
    if (parsed) {
        auto corpus = AdvisorCorpus::fromJson(*parsed);
        if (corpus) return {std::move(corpus).value(), {}};
    }
    return {AdvisorCorpus::empty(), m_file.setAside()};
}

Result<void> CorpusStore::save(const AdvisorCorpus& corpus) {
    auto staged = stage(corpus);
    if (!staged) return Result<void>::failure(staged.error());
    return staged->commit();
}

Result<StoreFile::Staged> CorpusStore::stage(const AdvisorCorpus& corpus) {
    const auto bytes = corpus.compactJson();
    if (!bytes)
        return Result<StoreFile::Staged>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                                  QStringLiteral(": a number is not finite."));
    return m_file.stage(*bytes);
}

} // namespace vitrel
