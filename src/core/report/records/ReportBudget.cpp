/*
 * Turns a pair of block limits into a JSON object and back, and looks up in a fixed table how many
 * blocks of one type a page may keep.
 */
#include "report/records/ReportBudget.h"

#include "common/JsonRecord.h"

namespace vitrel {

QJsonObject ReportBudget::toJson() const {
    return QJsonObject{{QStringLiteral("minBlocks"), minBlocks}, {QStringLiteral("maxBlocks"), maxBlocks}};
}

std::optional<ReportBudget> ReportBudget::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    jsonrecord::Reader f(value.toObject());
    ReportBudget b;
    b.minBlocks = f.integer("minBlocks");
    b.maxBlocks = f.integer("maxBlocks");
    // Asked once, after both reads, so a fault in either key yields no budget rather than a
    // half-filled one.
    if (!f.ok()) return std::nullopt;
    return b;
}

const std::map<QString, qint64>& ReportBudget::perType() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::map<QString, qint64> table{
        {QStringLiteral("headline"), 1},
        {QStringLiteral("checklist"), 1},
        {QStringLiteral("follow_up_question"), 1},
        {QStringLiteral("disclosure"), 1},
        {QStringLiteral("chart"), 2},
        {QStringLiteral("takeaway"), 2},
        {QStringLiteral("metric_tiles"), 2},
        {QStringLiteral("comparison"), 2},
        {QStringLiteral("cover"), 1},
        {QStringLiteral("then_vs_now"), 1},
        {QStringLiteral("week_timeline"), 1},
        {QStringLiteral("small_table"), 1},
        {QStringLiteral("record_badge"), 1},
        {QStringLiteral("progress_ring"), 1},
        {QStringLiteral("one_picture"), 1},
    };
    return table;
}

qint64 ReportBudget::cap(const QString& type) {
    const auto it = perType().find(type);
    // Matching is exact and case-sensitive: "chart" gives 2, while "Chart" is not found and gives
    // 1.
    return it == perType().end() ? 1 : it->second;
}

} // namespace vitrel
