// The person's own commands on the stored phone data: open a corpus file,
// export, import and forget the archive, and two read-outs about it.
#include "link/SessionListener.h"

#include "common/Dates.h"
#include "common/StoreFile.h"
#include "link/SessionCodec.h"

namespace vitrel {

Result<void> SessionListener::importFile(const QByteArray& bytes) {
    loadStores(); // the file joins what is stored
    auto loaded = CorpusFile::load(bytes);
    if (!loaded) return Result<void>::failure(loaded.error());
    AdvisorCorpus next = m_corpus;
    if (loaded->replace) {
        if (loaded->profile) next.profile = *loaded->profile;
        next.days = SessionCodec::merging(std::move(loaded->days), {});
    } else {
        if (loaded->profile && !loaded->profile->isEmpty()) next.profile = *loaded->profile;
        next.days = SessionCodec::merging(std::move(loaded->days), m_corpus.days);
    }
    next.schema = 1;
    next.updatedAt = utcStamp(m_env.clock());
    // Shown only once written, so what the app shows is what is on disk.
    if (auto saved = m_store.save(next); !saved) return saved;
    setCorpus(std::move(next));
    setStatus(QStringLiteral("Corpus opened from a file"));
    if (m_onCorpusChange) m_onCorpusChange();
    return {};
}

Result<QByteArray> SessionListener::exportArchive() {
    loadStores(); // an archive not yet read would export as empty
    if (auto bytes = encodeStringMap(m_archive)) return *bytes;
    return Result<QByteArray>::failure(QStringLiteral("Could not encode the archive."));
}

Result<void> SessionListener::exportArchiveTo(const QString& path) {
    auto bytes = exportArchive();
    if (!bytes) return Result<void>::failure(bytes.error());
    return StoreFile(path, m_env.clock).write(*bytes);
}

Result<void> SessionListener::importArchive(const QByteArray& bytes) {
    loadStores(); // the import joins what is stored
    const auto file = decodeStringMap(bytes);
    if (!file)
        return Result<void>::failure(
            QStringLiteral("That file is not an archive of storage keys and texts."));
    PhoneLibrary next = Archive::importing(*file, m_archive);
    if (auto saved = m_archiveStore.save(next); !saved) return saved;
    setArchive(std::move(next));
    clearError(Source::Archive);
    setLibrary(Archive::overlay(m_phoneLibrary, m_archive));
    dropArchivedPhoneTexts();
    if (m_onCorpusChange) m_onCorpusChange();
    return {};
}

Result<void> SessionListener::forgetEverything() {
    m_storesLoaded = true; // what is forgotten is never read back
    setCorpus(AdvisorCorpus::empty());
    setPhoneLibrary({});
    setArchive({});
    setLibrary({});
    // A file that is already gone is fine; one that stays is reported, and the
    // status does not claim that nothing is left.
    QStringList failed;
    StoreFile corpusFile(m_store.filePath(), m_env.clock);
    StoreFile archiveFile(m_archiveStore.fileUrl(), m_env.clock);
    for (StoreFile* file : {&corpusFile, &m_libraryFile.file(), &archiveFile})
        if (!file->remove()) failed << file->fileName();
    if (!failed.isEmpty()) {
        const QString text = QStringLiteral("Could not delete ") + failed.join(QStringLiteral(", ")) +
                             QStringLiteral(" from this computer.");
        setError(Source::Corpus, text);
        if (m_onCorpusChange) m_onCorpusChange();
        return Result<void>::failure(text);
    }
    setStatus(QStringLiteral("Nothing on this computer"));
    if (m_onCorpusChange) m_onCorpusChange();
    return {};
}

qint64 SessionListener::archiveBytes() const {
    return m_archiveStore.sizeOnDisk();
}

std::optional<QString> SessionListener::archiveOldestDay() const {
    return Archive::oldestDay(m_archive);
}

} // namespace vitrel
