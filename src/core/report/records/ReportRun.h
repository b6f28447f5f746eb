#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportInput.h"
#include "report/records/ReportIssue.h"
#include "report/records/ReportRoutine.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrel {

// One stored report: the outcome of running one routine once, whoever wrote
// its words. Self-contained: the document, the input it was made from, the
// gate's outcome and the versions in force, so it can be shown and explained
// again without recomputing anything. The person's later marks live on it too.
struct ReportRun {
    enum class Status { ready, fromTemplate, generationFailed, stable, insufficientData, silent };

    struct Feedback {
        bool useful = false;
        std::optional<QString> reason; // one of notUsefulReasons, when not useful
        QString at;                    // ISO 8601 instant, like ranAt

        bool operator==(const Feedback&) const = default;
        QJsonObject toJson() const;
        // "useful" and "at" required; "reason" may be missing or null.
        static std::optional<Feedback> fromJson(const QJsonValue& value);
    };

    QString id;
    qint64 schema = 1;
    QString routineID;
    QString routineName;
    QString question;
    QString ranAt; // "2026-03-05T07:30:00Z"
    ReportTrigger trigger = ReportTrigger::onDemand;
    Status status = Status::silent;
    GateOutcome gate;
    QString from;
    QString to;
    std::optional<QString> compareFrom;
    std::optional<QString> compareTo;
    QString source;
    QString reportJSON; // the ReportDraft's JSON text
    QString reportVersion;
    QString promptVersion;
    QString rulesVersion;
    ReportInput input;
    QString inputHash;
    std::optional<QString> model; // set only on ready runs
    bool cloud = false;
    QStringList replies; // raw model replies, in the order received
    QList<ReportIssue> issues;
    QString checks; // "5 of 5", or "–" when nothing was checked
    std::optional<QString> note;
    std::optional<Feedback> feedback;
    bool seen = false;
    bool hidden = false;

    static constexpr qint64 currentSchema = 1;
    static const QStringList& notUsefulReasons();

    // A new run: routine and input fields copied, the current versions, the
    // input's hash, no feedback, not seen, not hidden.
    static ReportRun make(QString id, qint64 schema, const ReportRoutine& routine, QString ranAt,
                          ReportTrigger trigger, Status status, GateOutcome gate, ReportInput input,
                          QString reportJSON, std::optional<QString> model, bool cloud, QStringList replies,
                          QList<ReportIssue> issues, QString checks, std::optional<QString> note);

    // Read from reportJSON on every call; absent when it does not decode.
    std::optional<ReportDraft> draft() const;
    std::optional<QList<ReportBlock>> blocks() const;
    // Shown in lists: not silent and not hidden.
    bool surfaces() const;
    // The first headline or cover line, its tokens filled from the run's own
    // registry; the routine's name when the page has neither.
    QString headline() const;
    // Who wrote the words, for the report's receipt line.
    QString wordsBy() const;

    bool operator==(const ReportRun&) const = default;

    // Absent optionals are left out, never written as null.
    QJsonObject toJson() const;
    // Strict: every key but the five optional ones is required; an unknown
    // trigger or status text fails.
    static std::optional<ReportRun> fromJson(const QJsonValue& value);

    static QString rawValue(Status s);
    static std::optional<Status> statusFromRaw(const QString& raw);
};

} // namespace vitrel
