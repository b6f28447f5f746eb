// The storage half of the phone listener: what is loaded at start, and how
// each accepted send is written.
#include "link/SessionListener.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Settings.h"
#include "common/Text.h"
#include "link/SessionCodec.h"
#include <QRandomGenerator>

namespace vitrel {

void SessionListener::load() {
    CorpusStore::Loaded corpus = m_store.load();
    m_corpus = std::move(corpus.corpus);
    if (!corpus.error.isEmpty()) setError(Source::Corpus, corpus.error);

    auto library = m_libraryFile.load();
    PhoneLibrary phone = std::move(library.value);
    if (!library.error.isEmpty()) setError(Source::Library, library.error);

    PhoneLibrary archive;
    if (auto stored = m_archiveStore.load(); stored && !stored->empty()) {
        archive = std::move(*stored);
    } else {
        if (!m_archiveStore.loadError().isEmpty()) setError(Source::Archive, m_archiveStore.loadError());
        if (!phone.empty()) {
            // First run with an archive: seed it from the last send. An
            // unreadable archive was moved aside first, so nothing is lost.
            archive = Archive::fold(phone, {});
            if (auto saved = m_archiveStore.save(archive); !saved) setError(Source::Archive, saved.error());
        }
    }
    m_phoneLibrary = std::move(phone);
    m_archive = std::move(archive);
    m_library = Archive::overlay(m_phoneLibrary, m_archive);
    dropArchivedPhoneTexts();
    m_storesLoaded = true;
}

void SessionListener::loadStores() {
    if (m_storesLoaded) return;
    load();
    Q_EMIT corpusChanged();
    Q_EMIT archiveChanged();
    // Readers of revision 0 saw no library at all: the stored one is new to them.
    ++m_libraryRevision;
    Q_EMIT libraryChanged();
}

// What the app reads of an archived key is the archive's text, and a send
// replaces every key it brings: the phone's own text of a key the archive
// holds is never read again, and kept it would hold that key's records twice.
void SessionListener::dropArchivedPhoneTexts() {
    for (const Archive::Store& s : Archive::stores())
        if (m_archive.contains(s.key)) m_phoneLibrary.erase(s.key);
}

void SessionListener::loadPairingCode() {
    const QString stored = m_env.settings->string(kPairingCodeKey);
    if (graphemeCount(stored) == 6) {
        m_pairingCode = stored;
    } else {
        m_pairingCode = QString::asprintf("%06d", int(QRandomGenerator::system()->bounded(1'000'000)));
        m_env.settings->setString(kPairingCodeKey, m_pairingCode);
    }
}

void SessionListener::setCorpus(AdvisorCorpus corpus) {
    if (corpus == m_corpus) return;
    m_corpus = std::move(corpus);
    Q_EMIT corpusChanged();
}

void SessionListener::setPhoneLibrary(PhoneLibrary library) {
    m_phoneLibrary = std::move(library);
}

void SessionListener::setArchive(PhoneLibrary archive) {
    if (archive == m_archive) return;
    m_archive = std::move(archive);
    Q_EMIT archiveChanged();
}

void SessionListener::setLibrary(PhoneLibrary library) {
    if (library == m_library) return;
    m_library = std::move(library);
    ++m_libraryRevision;
    Q_EMIT libraryChanged();
}

// Writes what a send brings (the stamped corpus, the phone library folded into
// the archive) and only then shows it. Every file is written to its temporary
// file before any is put in place, so a failure leaves the files and what the
// app shows as they were. True when everything was written.
bool SessionListener::storeSend(std::optional<AdvisorCorpus> corpus, const std::optional<PhoneLibrary>& entries) {
    std::optional<StoreFile::Staged> corpusFile;
    if (corpus) {
        corpus->schema = 1;
        corpus->updatedAt = utcStamp(m_env.clock());
        auto staged = m_store.stage(*corpus);
        if (!staged) {
            setError(Source::Corpus, QStringLiteral("Could not save the corpus."));
            return false;
        }
        corpusFile.emplace(std::move(staged).value());
    }

    const QString libraryFailed = QStringLiteral("Could not save the phone library.");
    PhoneLibrary phone;
    PhoneLibrary archive;
    std::optional<StoreFile::Staged> libraryFile;
    std::optional<StoreFile::Staged> archiveFile;
    if (entries) {
        phone = SessionCodec::keepingHistory(*entries, m_phoneLibrary);
        // The parsed texts are checked against the archive's own text when
        // read, so what a failed save leaves in them is never used wrongly.
        archive = Archive::fold(phone, m_archive, m_archiveParsed);
        m_libraryBytes.resize(0);
        encodeStringMap(phone, m_libraryBytes);
        auto stagedLibrary = m_libraryFile.file().stage(m_libraryBytes);
        auto stagedArchive = stagedLibrary ? m_archiveStore.stage(archive)
                                           : Result<StoreFile::Staged>::failure(libraryFailed);
        if (!stagedLibrary || !stagedArchive) {
            setError(Source::Library, libraryFailed);
            return false;
        }
        libraryFile.emplace(std::move(stagedLibrary).value());
        archiveFile.emplace(std::move(stagedArchive).value());
    }

    // All three files go in place together: a rename that fails puts the
    // earlier ones back, so what the app shows stays what the disk holds.
    std::vector<StoreFile::Staged> files;
    if (corpusFile) files.push_back(std::move(*corpusFile));
    if (libraryFile) files.push_back(std::move(*libraryFile));
    if (archiveFile) files.push_back(std::move(*archiveFile));
    std::size_t failedAt = 0;
    if (!StoreFile::commitAll(files, &failedAt)) {
        if (corpusFile && failedAt == 0)
            setError(Source::Corpus, QStringLiteral("Could not save the corpus."));
        else
            setError(Source::Library, libraryFailed);
        return false;
    }
    if (corpus) {
        setCorpus(std::move(*corpus));
        clearError(Source::Corpus);
    }
    if (entries) {
        setPhoneLibrary(std::move(phone));
        setArchive(std::move(archive));
        setLibrary(Archive::overlay(m_phoneLibrary, m_archive));
        dropArchivedPhoneTexts();
        clearError(Source::Library);
        clearError(Source::Archive);
    }
    clearError(Source::Link);
    if (corpusFile && m_onCorpusChange) m_onCorpusChange();
    return true;
}

} // namespace vitrel
