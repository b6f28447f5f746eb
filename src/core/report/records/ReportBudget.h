#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>

namespace vitrel {

// A routine's block budget: the fewest and the most blocks of its report page.
struct ReportBudget {
    qint64 minBlocks = 0;
    qint64 maxBlocks = 0;

    // The most blocks of one type a page may keep, by type name.
    static const std::map<QString, qint64>& perType();
    // A type missing from the table may stand once.
    static qint64 cap(const QString& type);

    bool operator==(const ReportBudget&) const = default;
    QJsonObject toJson() const;
    // Both keys are required.
    static std::optional<ReportBudget> fromJson(const QJsonValue& value);
};

} // namespace vitrel
