/*
 * Turns a block budget into a two-key JSON object and back, giving nothing when the value is not
 * an object or a field fails to read.
 */
#include "report/ReportBudget.h"

#include "report/RecordJson.h"

namespace vitrel {

QJsonObject ReportBudget::toJson() const {
    return QJsonObject{{QStringLiteral("minBlocks"), minBlocks}, {QStringLiteral("maxBlocks"), maxBlocks}};
}

std::optional<ReportBudget> ReportBudget::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    recordjson::Fields f(value.toObject());
    ReportBudget b;
    b.minBlocks = f.integer(QStringLiteral("minBlocks"));
    b.maxBlocks = f.integer(QStringLiteral("maxBlocks"));
    if (!f.ok()) return std::nullopt;
    return b;
}

} // namespace vitrel
