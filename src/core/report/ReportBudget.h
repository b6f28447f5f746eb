#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace vitrel {

// A routine's block budget: the fewest and the most blocks of its report page.
struct ReportBudget {
    qint64 minBlocks = 0;
    qint64 maxBlocks = 0;

    bool operator==(const ReportBudget&) const = default;
    QJsonObject toJson() const;
    // Both keys are required.
    static std::optional<ReportBudget> fromJson(const QJsonValue& value);
};

} // namespace vitrel
