/*
 * Writes a look's four texts as JSON and counts the fields in which two looks differ.
 */
#include "report/records/ReportLook.h"

namespace vitrel::ReportShell {

QJsonObject Look::toJson() const {
    return QJsonObject{{QStringLiteral("hero"), hero},
                       {QStringLiteral("chart"), chart},
                       {QStringLiteral("framing"), framing},
                       {QStringLiteral("illustration"), illustration}};
}

int Look::changes(const Look& from) const {
    // Each unequal field adds 1, so looks that differ in hero and chart alone give 2.
    return int(hero != from.hero) + int(chart != from.chart) + int(framing != from.framing) +
           int(illustration != from.illustration);
}

} // namespace vitrel::ReportShell
