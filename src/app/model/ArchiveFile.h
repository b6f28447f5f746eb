#pragma once

#include "common/Result.h"
#include "lab/LabExperiment.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// The archive file one Mac exports and another imports: the phone archive's
// storage keys and texts, with the Lab tests and the reports under keys of
// their own.
namespace vitrel::ArchiveFile {

inline const QString labTestsKey = QStringLiteral("@lab/tests_v1");
inline const QString reportBookKey = QStringLiteral("@reports/book_v1");
inline const QString reportMemoryKey = QStringLiteral("@reports/memory_v1");

inline const QString defaultName = QStringLiteral("Vitrel archive.json");
inline const QString privacyNote = QStringLiteral("The file holds your health records. Keep it private.");
inline const QString importNote =
    QStringLiteral("Records this computer does not have are added. Records already here stay as they are.");

// A short decimal size with its unit: "512 bytes", "12 KB", "1.2 MB", "3.45 GB".
QString byteCount(qint64 bytes);

// "Kept on this computer since 3 Mar 2025 · 1.2 MB." or "Nothing kept yet (12 KB).".
QString summary(qint64 bytes, const std::optional<QString>& oldestDay);

// The Lab tests as the file carries them (the lab.json form); absent when
// they cannot be written as JSON text.
std::optional<QString> labTestsText(const std::vector<LabExperiment>& tests);

// The bytes of the file: the phone archive (a JSON object of texts) with the
// Lab tests when there are any, then the report entries, which win on equal
// keys. Fails when the archive is not such an object or the map cannot be written.
Result<QByteArray> compose(const QByteArray& phoneArchive, const std::vector<LabExperiment>& tests,
                           const std::map<QString, QString>& reportEntries);

// The Lab tests a file carries; absent when the key is missing or does not read.
std::optional<std::vector<LabExperiment>> labTests(const std::map<QString, QString>& entries);

} // namespace vitrel::ArchiveFile
