#pragma once

#include "common/Clock.h"
#include "common/Result.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vitrel {

// The person's report routines and the runs made from them, kept as
// reports.json in the data folder. Loading brings a file from an older version
// up to date; at most 26 runs stay per routine, newest first.
struct ReportBook {
    std::vector<ReportRoutine> routines; // built-in and the person's, in stored order
    std::vector<ReportRun> runs;         // newest first

    static inline const QString fileName = QStringLiteral("reports.json");
    static constexpr qint64 keepPerRoutine = 26;

    struct Loaded;
    // Never fails. A missing file gives the built-in routines and no runs; so
    // does a file that does not read, which is first moved aside (never
    // overwritten) and named in `error`.
    static Loaded load(const QString& file, const Clock& clock);
    // Atomic whole-file write; on failure the previous file stays and the
    // error says so.
    Result<void> save(const QString& file, const Clock& clock) const;

    // The new run goes first; its routine keeps its 26 newest runs.
    void add(ReportRun run);
    // The routine's newest run, whatever its status.
    std::optional<ReportRun> lastRun(const QString& routineID) const;
    // The look of the routine's newest run whose document carries one.
    std::optional<ReportShell::Look> lastLook(const QString& routineID) const;
    // At most three: per routine its newest run that is neither silent nor
    // hidden, when the routine exists, is not deleted and the run is under 35
    // days old.
    std::vector<ReportRun> homeCards(const QDateTime& now) const;
    // An imported book joined to this one: this one wins every clash of ids;
    // runs sorted newest first. Nothing trimmed or migrated.
    ReportBook merged(const ReportBook& other) const;

    // Missing built-ins added and stored routines brought up to date; doing it
    // twice changes nothing.
    static ReportBook migrated(ReportBook book);

    // The bytes each run was last written as, shared by copies of the book:
    // a run that is unchanged since then is not written out again, which
    // keeps the save after every run and every mark quick.
    struct Written;
    mutable std::shared_ptr<Written> written; // made at the first save

    // The routines and the runs; what was written before takes no part.
    bool operator==(const ReportBook& o) const { return routines == o.routines && runs == o.runs; }

    QJsonObject toJson() const;
    // Strict: one routine or run that does not read fails the whole book.
    static std::optional<ReportBook> fromJson(const QJsonValue& value);
    // The file's bytes: compact, keys sorted, "/" written as "\/"; absent
    // when a number is not finite.
    std::optional<QByteArray> encoded() const;
};

struct ReportBook::Loaded {
    ReportBook book;
    QString error; // set when an unreadable file was moved aside
};

} // namespace vitrel
