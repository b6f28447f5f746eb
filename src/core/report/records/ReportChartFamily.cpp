/*
 * Maps a block's payload to the name of the picture it draws; a chart answers with its own stored
 * kind, the other drawing blocks with a fixed word.
 */
#include "report/records/ReportChartFamily.h"

#include "common/Overloaded.h"

namespace vitrel::ReportShell {

std::optional<QString> chartFamily(const ReportBlock& block) {
    using B = ReportBlock;
    using Family = std::optional<QString>;
    // The exact overloads win over the generic last one, so a payload type added without its own
    // line here still compiles and gives no family.
    return std::visit(Overloaded{
                          [](const B::Chart& b) -> Family { return b.chartKind; },
                          [](const B::Comparison&) -> Family { return QStringLiteral("pair"); },
                          [](const B::ThenVsNow&) -> Family { return QStringLiteral("split"); },
                          [](const B::RecordBadge&) -> Family { return QStringLiteral("badge"); },
                          [](const B::OnePicture&) -> Family { return QStringLiteral("picture"); },
                          [](const auto&) -> Family { return std::nullopt; },
                      },
                      block.payload);
}

} // namespace vitrel::ReportShell
