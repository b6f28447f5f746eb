/*
 * Reads an optional number strictly: a missing or null key is simply absent, while a text or a
 * non-finite value also marks the record as failed.
 */
#include "report/records/ReportJson.h"

#include <cmath>

namespace vitrel::reportjson {

std::optional<double> optionalNumber(const QJsonObject& o, const QString& key, recordjson::Fields& f) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        f.fail();
        return std::nullopt;
    }
    return v.toDouble();
}

} // namespace vitrel::reportjson
