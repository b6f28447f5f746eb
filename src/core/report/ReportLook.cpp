/*
 * Writes the four parts of a page's look as a JSON object, each under its own name.
 */
#include "report/ReportLook.h"

namespace vitrel::ReportShell {

QJsonObject Look::toJson() const {
    return QJsonObject{{QStringLiteral("hero"), hero},
                       {QStringLiteral("chart"), chart},
                       {QStringLiteral("framing"), framing},
                       {QStringLiteral("illustration"), illustration}};
}

} // namespace vitrel::ReportShell
