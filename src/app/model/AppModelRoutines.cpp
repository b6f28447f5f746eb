// Routine and report edits: storing, copying and deleting routines, the seen,
// hidden and feedback marks of a report, and the reports' share of the archive.
// Every change ends with the same save of the book and the memory.
#include "app/model/AppModel.h"

#include "app/model/ArchiveFile.h"
#include "common/Dates.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace vitrel {

namespace {

// Gives back only a top-level object or array, wrapped as the QJsonValue that the `fromJson`
// readers below take; text that does not parse gives nullopt.
std::optional<QJsonValue> parsedJson(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    if (doc.isObject()) return QJsonValue(doc.object());
    if (doc.isArray()) return QJsonValue(doc.array());
    return std::nullopt;
}

} // namespace

void AppModel::saveReports() {
    // Written together, book first; a failed write keeps the change in memory
    // and says so until a later save goes through.
    const Result<void> book = m_reportBook.save(m_reportsPath, m_clock);
    // Runs even when the book failed, so one bad write does not hold back the other. When both
    // fail, the message names the book's error.
    const Result<void> memory = m_reportMemoryStore->save(m_reportMemory);
    if (!book)
        setSaveMessage(QStringLiteral("Your reports could not be saved: ") + book.error());
    else if (!memory)
        setSaveMessage(QStringLiteral("Your report history could not be saved: ") + memory.error());
    else
        setSaveMessage(std::nullopt);
}

// Matches by id: a known routine is replaced where it stands and keeps its place in the list, an
// unknown one goes to the end. The edit is made on a copy, which then replaces the book whole.
void AppModel::saveRoutine(const ReportRoutine& routine) {
    ReportBook book = m_reportBook;
    const auto it = std::find_if(book.routines.begin(), book.routines.end(),
                                 [&](const ReportRoutine& r) { return r.id == routine.id; });
    if (it != book.routines.end())
        *it = routine;
    else
        book.routines.push_back(routine);
    setReportBook(std::move(book));
    saveReports();
    // A routine marked deleted takes down the consent sheet of its run.
    dropFallenConsent();
}

void AppModel::duplicateRoutine(const QString& id) {
    const std::optional<ReportRoutine> original = routine(id);
    if (!original) return;
    const ReportRoutine copy = original->duplicate();
    ReportBook book = m_reportBook;
    book.routines.push_back(copy);
    setReportBook(std::move(book));
    // Selected only after the book holds the copy, so the selection never names a routine that is
    // not there yet.
    setSelectedRoutineID(copy.id);
    saveReports();
}

// Built-in routines and unknown ids are left alone, without a save. Otherwise the routine's runs
// go with it, so no run keeps the id of a deleted routine.
void AppModel::deleteRoutine(const QString& id) {
    const auto it = std::find_if(m_reportBook.routines.begin(), m_reportBook.routines.end(),
                                 [&](const ReportRoutine& r) { return r.id == id; });
    if (it == m_reportBook.routines.end() || it->builtIn) return;
    ReportBook book = m_reportBook;
    // `it` points into `m_reportBook`, not into the copy, so its offset is carried over: the third
    // routine gives 2 and erases `book.routines.begin() + 2`.
    book.routines.erase(book.routines.begin() + (it - m_reportBook.routines.begin()));
    std::erase_if(book.runs, [&](const ReportRun& r) { return r.routineID == id; });
    setReportBook(std::move(book));
    // Read after the book was replaced, so the deleted routine cannot be picked; the first one
    // left is selected, or none.
    const std::vector<ReportRoutine> left = routines();
    setSelectedRoutineID(left.empty() ? std::nullopt : std::optional<QString>(left.front().id));
    saveReports();
    // Its run waiting on the consent sheet goes with it, unasked.
    dropFallenConsent();
}

// Edits a copy of the run's book and puts it in place only when `change` returns true; an unknown
// id or a false drops the copy. It does not save, so callers do that themselves.
bool AppModel::changeRun(const QString& id, const std::function<bool(ReportRun&)>& change) {
    ReportBook book = m_reportBook;
    const auto it =
        std::find_if(book.runs.begin(), book.runs.end(), [&](const ReportRun& r) { return r.id == id; });
    if (it == book.runs.end()) return false;
    if (!change(*it)) return false;
    setReportBook(std::move(book));
    return true;
}

void AppModel::markReportSeen(const QString& id) {
    // `std::exchange` returns the old mark: an unseen run yields true and is saved, one already
    // seen yields false and costs no write.
    if (changeRun(id, [](ReportRun& r) { return !std::exchange(r.seen, true); })) saveReports();
}

void AppModel::hideReport(const QString& id) {
    bool found = false;
    changeRun(id, [&](ReportRun& r) {
        found = true;
        r.hidden = true;
        return true;
    });
    if (found) saveReports();
}

void AppModel::setReportFeedback(const QString& id, bool useful, const std::optional<QString>& reason) {
    const QString at = utcStamp(m_clock());
    bool found = false;
    changeRun(id, [&](ReportRun& r) {
        found = true;
        // Replaces earlier feedback whole. A reason is kept only with a "not useful" answer:
        // `useful` true with a reason given stores nullopt for it.
        r.feedback = ReportRun::Feedback{useful, useful ? std::nullopt : reason, at};
        return true;
    });
    if (found) saveReports();
}

std::map<QString, QString> AppModel::reportArchiveEntries() const {
    std::map<QString, QString> entries;
    // A book that cannot be encoded is left out, while the memory entry is written regardless.
    if (const std::optional<QByteArray> book = m_reportBook.encoded())
        entries[ArchiveFile::reportBookKey] = QString::fromUtf8(*book);
    entries[ArchiveFile::reportMemoryKey] = QString::fromUtf8(m_reportMemory.encoded());
    return entries;
}

// Book and memory are read independently: a missing or unreadable entry leaves that part as it was
// and does not stop the other. What reads is merged into the present data, then both are saved
// once.
void AppModel::importReportArchive(const std::map<QString, QString>& entries) {
    if (entries.empty()) return;
    if (const auto it = entries.find(ArchiveFile::reportBookKey); it != entries.end())
        if (const std::optional<QJsonValue> json = parsedJson(it->second))
            if (const std::optional<ReportBook> book = ReportBook::fromJson(*json))
                setReportBook(m_reportBook.merged(*book));
    if (const auto it = entries.find(ArchiveFile::reportMemoryKey); it != entries.end())
        if (const std::optional<QJsonValue> json = parsedJson(it->second))
            if (const std::optional<ReportMemory> memory = ReportMemory::fromJson(*json))
                m_reportMemory = m_reportMemory.merged(*memory);
    saveReports();
}

} // namespace vitrel
