#pragma once

#include "common/JsonFileStore.h"
#include "common/Result.h"
#include "report/records/GateRecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>

namespace vitrel {

// What the novelty gate remembers between runs: how each finding looked when
// it was last shown, how many cards each recent day produced, and how often
// each lint rule of the report checks fired.
struct ReportMemory {
    struct Entry {
        QString lastShown; // day key of the last run that showed it
        ReportCandidate::Direction direction = ReportCandidate::Direction::none;
        qint64 sizeTier = 0;
        QString confidenceClass;

        bool operator==(const Entry&) const = default;
    };

    std::map<QString, Entry> shown;  // candidate key -> entry
    std::map<QString, qint64> daily; // day key -> cards counted against the daily budget
    std::map<QString, qint64> lint;  // lint rule -> times it fired

    static inline const QString fileName = QStringLiteral("report-memory.json");

    bool operator==(const ReportMemory&) const = default;

    // The union of both: per finding the later shown entry (this one's on a tie),
    // per day and per rule the larger count.
    ReportMemory merged(const ReportMemory& other) const;

    QJsonObject toJson() const;
    // Lenient at the top only: "daily", "lint" and "shown" may each be absent.
    // Inside, every entry needs all four keys; any failure gives nothing.
    static std::optional<ReportMemory> fromJson(const QJsonValue& value);
    // The file's bytes: compact, keys sorted, "/" written as "\/".
    QByteArray encoded() const;
};

// report-memory.json in the data folder, replaced whole on every save.
class ReportMemoryStore {
public:
    ReportMemoryStore(const QString& dataFolder, Clock clock);

    const QString& filePath() const { return m_file.path(); }

    struct Loaded {
        ReportMemory memory;
        QString error; // set when an unreadable file was moved aside
    };
    // The stored memory; empty when the file is missing or does not read. A
    // file that does not read is moved aside (never overwritten) and named in
    // `error`.
    Loaded load();

    // Atomic whole-file write; on failure the previous file stays.
    Result<void> save(const ReportMemory& memory);

    // Deletes the file (forgetting the local files); a missing file is no error.
    Result<void> remove();

private:
    JsonFileStore<ReportMemory> m_file;
};

} // namespace vitrel
