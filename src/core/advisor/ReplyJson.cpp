/*
 * Puts the shared JSON helpers behind the advisor's error type, pairing a fixed readable message
 * with a technical detail, and unpacks arrays of objects.
 */
#include "advisor/ReplyJson.h"

#include "common/Json.h"

#include <QJsonArray>

namespace vitrel::ReplyJson {

AdvisorResult<QJsonValue> parse(const QByteArray& body) {
    Result<QJsonValue> parsed = json::parse(body);
    if (!parsed)
        return AdvisorError::platform(
            QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format."),
            parsed.error());
    return *parsed;
}

AdvisorResult<QByteArray> write(const QJsonObject& body) {
    std::optional<QByteArray> bytes = json::writeCompact(body);
    // The writer gives no reason of its own, so the detail text is supplied here.
    if (!bytes)
        return AdvisorError::platform(
            QStringLiteral("The data couldn\u2019t be written because it isn\u2019t in the correct format."),
            QStringLiteral("invalid number (not finite) in the JSON body"));
    return *bytes;
}

std::optional<QList<QJsonObject>> objects(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QList<QJsonObject> out;
    for (const QJsonValue& e : value.toArray()) {
        // One element of another type rejects the whole array: [{}, 1] gives nothing, while []
        // gives an empty list.
        if (!e.isObject()) return std::nullopt;
        out << e.toObject();
    }
    return out;
}

} // namespace vitrel::ReplyJson
