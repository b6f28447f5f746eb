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

    PhoneLibrary phone;
    const StoreFile::Read read = m_libraryFile.read();
    if (read.state == StoreFile::ReadState::Unreadable) {
        setError(Source::Library, read.error);
    } else if (read.state == StoreFile::ReadState::Ok) {
        if (auto decoded = decodeStringMap(read.bytes))
            phone = std::move(*decoded);
        else
            setError(Source::Library, m_libraryFile.setAside());
    }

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
    Q_EMIT libraryChanged();
}

// Stamps and writes the corpus. True when corpus.json now holds it.
bool SessionListener::persist() {
    m_corpus.schema = 1;
    m_corpus.updatedAt = utcStamp(QDateTime::currentDateTimeUtc());
    Q_EMIT corpusChanged();
    if (!m_store.save(m_corpus)) {
        setError(Source::Corpus, QStringLiteral("Could not save the corpus."));
        return false;
    }
    clearError(Source::Corpus);
    clearError(Source::Link);
    if (m_onCorpusChange) m_onCorpusChange();
    return true;
}

// Keeps a send's phone library, folds it into the archive and writes both.
// True when nothing was sent or both files were written.
bool SessionListener::storeLibrary(const std::optional<PhoneLibrary>& entries) {
    if (!entries) return true;
    setPhoneLibrary(SessionCodec::keepingHistory(*entries, m_phoneLibrary));
    setArchive(Archive::fold(m_phoneLibrary, m_archive, m_archiveParsed));
    setLibrary(Archive::overlay(m_phoneLibrary, m_archive));

    const auto libraryBytes = encodeStringMap(m_phoneLibrary);
    const bool libraryWritten = libraryBytes && m_libraryFile.write(*libraryBytes);
    const bool archiveWritten = libraryWritten && m_archiveStore.save(m_archive);
    if (!libraryWritten || !archiveWritten) {
        setError(Source::Library, QStringLiteral("Could not save the phone library."));
        return false;
    }
    clearError(Source::Library);
    clearError(Source::Archive);
    clearError(Source::Link);
    return true;
}

} // namespace vitrel
