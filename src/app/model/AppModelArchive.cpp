// The archive commands and the app model's local data: export to a file,
// import such a file (phone records, then Lab tests, then reports), forget
// everything on this computer, and the short summary the save panel shows.
#include "app/model/AppModel.h"

#include "app/model/ArchiveDialogs.h"
#include "app/model/ArchiveFile.h"
#include "app/model/HomeModel.h"
#include "common/Settings.h"
#include "common/Log.h"
#include "common/RegularFile.h"
#include "common/StoreFile.h"
#include "report/runs/ReportBook.h"
#include "stores/Archive.h"
#include "stores/MacFavorites.h"

#include <QDir>
#include <QFile>

namespace vitrel {

namespace {

// An exported archive of years of records stays far below this; anything
// larger is not one.
constexpr qint64 maxImportBytes = qint64(1) << 30;

const QString exportFailed = QStringLiteral("Could not export the archive.");
const QString importFailed = QStringLiteral("Could not import that file.");
const QString notAnArchive = QStringLiteral("It is not a Vitrel archive.");

// Why a chosen file could not be read, for the alert.
QString readProblem(FileReadProblem problem) {
    switch (problem) {
    case FileReadProblem::NotAFile:
        return QStringLiteral("It is not a file that can be read whole (a folder, a pipe or a device).");
    case FileReadProblem::TooLarge:
        return QStringLiteral("It is larger than any Vitrel archive.");
    case FileReadProblem::Unreadable:
        break;
    }
    return notAnArchive;
}

// The alert, and the same reason in the log.
void logArchiveFailure(const QString& failed, const QString& reason) {
    qCWarning(logAppModel).noquote() << failed << reason;
}

} // namespace

void AppModel::setArchiveDialogs(std::shared_ptr<ArchiveDialogs> dialogs) {
    m_archiveDialogs = std::move(dialogs);
}

QStringList AppModel::localFileNames() {
    return {kChatsFile,         kArtifactsFile,       MacFavorites::fileName(), kBriefBaselineFile,
            LabStore::fileName, ReportBook::fileName, ReportMemory::fileName};
}

QStringList AppModel::healthSettingKeys() {
    return {HomeModel::kHiddenBriefKey};
}

QString AppModel::archiveSummary() const {
    return ArchiveFile::summary(m_listener->archiveBytes(), m_listener->archiveOldestDay());
}

void AppModel::exportArchive() {
    finishLoading();
    if (!m_archiveDialogs) return;
    const std::optional<QString> path = m_archiveDialogs->savePath(
        ArchiveFile::defaultName, archiveSummary() + QLatin1Char(' ') + ArchiveFile::privacyNote);
    if (!path || path->isEmpty()) return;

    const Result<QByteArray> phone = m_listener->exportArchive();
    if (!phone) {
        logArchiveFailure(exportFailed, phone.error());
        m_archiveDialogs->alert(exportFailed, phone.error());
        return;
    }
    const Result<QByteArray> bytes = ArchiveFile::compose(*phone, m_labExperiments, reportArchiveEntries());
    if (!bytes) {
        logArchiveFailure(exportFailed, bytes.error());
        m_archiveDialogs->alert(exportFailed, bytes.error());
        return;
    }
    // The file holds health records: the store helper writes it atomically
    // and readable by its owner only, wherever the person put it. It logs a
    // failure with the system's reason, which the alert shows too.
    StoreFile file(*path, m_clock);
    if (const Result<void> written = file.write(*bytes); !written)
        m_archiveDialogs->alert(exportFailed, file.detail().isEmpty() ? written.error() : file.detail());
}

void AppModel::importArchive() {
    finishLoading();
    if (!m_archiveDialogs) return;
    const std::optional<QString> path = m_archiveDialogs->openPath(ArchiveFile::importNote);
    if (!path || path->isEmpty()) return;

    const Result<QByteArray, FileReadProblem> bytes = readRegularFile(*path, maxImportBytes);
    if (!bytes) {
        logArchiveFailure(importFailed, readProblem(bytes.error()));
        m_archiveDialogs->alert(importFailed, readProblem(bytes.error()));
        return;
    }
    const std::optional<PhoneLibrary> entries = decodeStringMap(*bytes);
    if (!entries) {
        logArchiveFailure(importFailed, notAnArchive);
        m_archiveDialogs->alert(importFailed, notAnArchive);
        return;
    }
    // The phone records first, then the Lab tests, then the reports. An
    // archive that could not be stored says why, not that it is none.
    if (const Result<void> imported = m_listener->importArchive(*bytes); !imported) {
        logArchiveFailure(importFailed, imported.error());
        m_archiveDialogs->alert(importFailed, imported.error());
        return;
    }
    if (const std::optional<std::vector<LabExperiment>> tests = ArchiveFile::labTests(*entries))
        mergeLab(*tests);
    importReportArchive(*entries);
}

void AppModel::forgetEverything() {
    if (!m_archiveDialogs) return;
    const bool confirmed = m_archiveDialogs->confirm(
        QStringLiteral("Forget everything on this computer?"),
        QStringLiteral(
            "This deletes the data from your iPhone, the archive, your chats, pages, Lab tests, routines "
            "and reports, and the meals saved on this computer. Your iPhone is not changed. This cannot "
            "be undone."),
        QStringLiteral("Forget Everything"));
    if (!confirmed) return;
    // Nothing that is waiting or on its way may bring the data back: every
    // run, freeze or page still working sees the new generation and stores
    // nothing, and a send waiting for consent is cancelled (after the raise,
    // so the run it resumes is already one of those).
    ++m_dataGeneration;
    cancelPending();
    (void)m_listener->forgetEverything();
    forgetLocalFiles();
}

void AppModel::forgetLocalFiles() {
    const QDir folder(m_dataFolder);
    for (const QString& name : m_dataFolder.isEmpty() ? QStringList() : localFileNames()) {
        QFile::remove(folder.filePath(name));
        // Copies of a file that could not be read were kept beside it; they
        // hold the same data and go with it.
        const QStringList aside =
            folder.entryList({name + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Hidden);
        for (const QString& copy : aside)
            QFile::remove(folder.filePath(copy));
    }

    setSessions({});
    setActiveID(std::nullopt);
    // The question being typed, and the picks that name forgotten records.
    setDraft(QString());
    setSelectedSessionID(std::nullopt);
    setSelectedNightDate(std::nullopt);
    setArtifacts({});
    setMacFavorites({});
    setLabExperiments({});
    bumpMealsRevision();
    setBriefBaseline(BriefBaseline{});
    setReportBook(ReportBook{ReportRoutine::builtIns(), {}});
    // A routine of the person's own is gone with the book: the first built-in
    // one is picked, as at a first start.
    if (const std::optional<QString> picked = m_selectedRoutineID; picked && !routine(*picked)) {
        const std::vector<ReportRoutine>& builtIns = ReportRoutine::builtIns();
        setSelectedRoutineID(builtIns.empty() ? std::nullopt : std::optional<QString>(builtIns.front().id));
    }
    m_reportMemory = ReportMemory{};
    m_labResultCache.clear();
    m_labPreviewCache.clear();
    // The settings that hold text made from the data (the hidden brief's lines
    // are its findings) go too, on disk at once; the look and the picks of the
    // pages say nothing of the person and stay.
    for (const QString& key : healthSettingKeys())
        m_settings->remove(key);
    if (!m_settings->sync())
        qCWarning(logAppModel) << "The settings file could not be written after forgetting the data";
    setPlace(Place::home());
    Q_EMIT pagesRemoved();
    Q_EMIT everythingForgotten();
}

} // namespace vitrel
