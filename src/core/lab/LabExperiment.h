#pragma once

#include "common/Result.h"
#include "lab/LabChange.h"
#include "lab/LabMetric.h"
#include "lab/LabReceiptRecord.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace vitrel {

// The person's note on one day of a test.
struct LabNote {
    QString id;
    QString date; // the day key it is about
    QString text;

    QJsonObject toJson() const;
    static Result<LabNote> fromJson(const QJsonValue& value);
    bool operator==(const LabNote&) const = default;
};

// One Lab test as the person defined it.
struct LabExperiment {
    enum class Mode { fresh, lookBack };
    enum class Status { draft, running, paused, ended };

    QString id;
    QString name;
    LabChange change;
    LabMetric metric = LabMetric::hrv;
    std::vector<LabMetric> alsoWatch;
    Mode mode = Mode::fresh;
    QString start; // first day of the plan
    qint64 withoutDays = 0;
    qint64 withDays = 0;
    qint64 gapDays = 0;
    Status status = Status::draft;
    std::vector<LabNote> notes;
    std::vector<LabChange> exclude;
    QStringList excludeDates;
    std::optional<QString> basedOn;         // the test this one follows up
    std::vector<LabReceiptRecord> receipts; // oldest first
    std::vector<LabReply> replies;
    QString createdAt; // ISO 8601
    QString updatedAt; // ISO 8601; read as createdAt when missing
    std::optional<QString> baseUpdatedAt;
    bool deleted = false; // a tombstone; never handed out by the store
    std::optional<QString> endedAt;
    std::optional<qint64> expectedWindow; // 1 to 3

    // "Does caffeine after 14:00 go with a different deep sleep?"
    QString question() const;
    static QString question(const LabChange& change, LabMetric metric);
    // "Caffeine after 14:00 and HRV".
    static QString defaultName(const LabChange& change, LabMetric metric);

    QJsonObject toJson() const;
    static Result<LabExperiment> fromJson(const QJsonValue& value);
    bool operator==(const LabExperiment&) const = default;
};

QString rawValue(LabExperiment::Mode m);
std::optional<LabExperiment::Mode> labMode(QStringView raw);
QString rawValue(LabExperiment::Status s);
std::optional<LabExperiment::Status> labStatus(QStringView raw);

} // namespace vitrel
