#pragma once

#include "common/Result.h"
#include "lab/LabResult.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>

namespace vitrel {

// Which devices recorded the nights of a result's counted days.
struct LabSource {
    std::map<QString, qint64> devices; // normalised device name -> counted days, both sides
    std::optional<QString> withoutMain;
    std::optional<QString> withMain;

    // The device with most days; among equals the name that sorts first.
    std::optional<QString> main() const;
    // Both sides have a main device and they differ.
    bool switched() const { return withoutMain && withMain && *withoutMain != *withMain; }

    // Night key -> recording device, from the phone's night summaries.
    static std::map<QString, QString> nightSources(const PhoneLibrary& library);
    // The same of a snapshot, read once for every build of it.
    static const std::map<QString, QString>& nightSources(const PhoneData& data);
    // The same of the nights' records.
    static std::map<QString, QString> nightSources(const PhoneNights& nights);
    // The devices of the nights behind a result's counted days; only for the
    // sleep metrics, and nothing when no counted night has a known device.
    static std::optional<LabSource> make(LabMetric metric, const LabResult& result,
                                         const std::map<QString, QString>& nightSources);
    // A device name as the phone wrote it, without an owner's possessive
    // ("Anna’s Ring" reads "Ring") or the blanks around it.
    static QString device(const QString& name);
    // "Deep sleep from Ring on 12 of 20 nights, Watch on 8." and the caveats.
    QString line(LabMetric metric, qint64 counted) const;

    QJsonObject toJson() const;
    static Result<LabSource> fromJson(const QJsonValue& value);
    bool operator==(const LabSource&) const = default;
};

// A result frozen with what it was computed from.
struct LabReceiptRecord {
    static constexpr qint64 currentSchema = 2;

    QString id; // upper-case UUID text
    qint64 schema = currentSchema;
    QString computedAt; // ISO 8601
    std::optional<QString> dataUpTo;
    QString planKey;
    LabResult result;
    std::optional<LabSource> source;
    QString rule;

    QJsonObject toJson() const;
    // "schema" is read without a check of its value.
    static Result<LabReceiptRecord> fromJson(const QJsonValue& value);
    bool operator==(const LabReceiptRecord&) const = default;
};

// A model's reply about a test, kept with the hash of what it was given.
struct LabReply {
    enum class Kind { explain, compare, days, context };

    QString id;
    Kind kind = Kind::explain;
    QString model; // display name
    bool cloud = false;
    QString prompt; // version tag of the instructions
    QString receiptHash;
    QString reply;
    bool shown = false;
    QString at; // ISO 8601

    QJsonObject toJson() const;
    static Result<LabReply> fromJson(const QJsonValue& value);
    bool operator==(const LabReply&) const = default;
};

QString rawValue(LabReply::Kind k);
std::optional<LabReply::Kind> labReplyKind(QStringView raw);

} // namespace vitrel
