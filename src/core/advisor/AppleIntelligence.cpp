#include "advisor/AppleIntelligence.h"

#include "common/Json.h"

namespace vitrel::AppleIntelligence {

std::optional<QString> unavailableReason(const OnDeviceModel& model) {
    switch (model.availability()) {
    case OnDeviceModel::Availability::Available:
        return std::nullopt;
    case OnDeviceModel::Availability::NotEnabled:
        return QStringLiteral("Turn on Apple Intelligence in System Settings.");
    case OnDeviceModel::Availability::NotReady:
        return QStringLiteral("Apple Intelligence is still downloading.");
    case OnDeviceModel::Availability::DeviceNotEligible:
    case OnDeviceModel::Availability::Other:
        break;
    }
    return QStringLiteral("Apple Intelligence is not available on this Mac.");
}

QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, std::shared_ptr<OnDeviceModel> model) {
    if (const std::optional<QString> reason = unavailableReason(*model)) co_return AdvisorError(*reason);
    const AdvisorResult<QString> reply = co_await model->respond(request.system, request.user);
    if (!reply) co_return reply.error();
    const QString text = reply.value().trimmed();
    if (text.isEmpty()) co_return AdvisorError(QStringLiteral("Apple Intelligence returned an empty reply."));
    co_return text;
}

QCoro::Task<AdvisorResult<QString>> completeNarrow(AdvisorRequest request,
                                                   std::shared_ptr<OnDeviceModel> model) {
    if (const std::optional<QString> reason = unavailableReason(*model)) co_return AdvisorError(*reason);
    // The schema must be a JSON object whose "properties" is an object.
    std::optional<QJsonObject> schema;
    if (request.format) {
        const Result<QJsonValue> parsed = json::parse(request.format->toUtf8());
        if (parsed && parsed->isObject() && parsed->toObject().value(QLatin1String("properties")).isObject())
            schema = parsed->toObject();
    }
    if (!schema) co_return AdvisorError(QStringLiteral("No narrow schema."));
    co_return co_await model->respondNarrow(request.system, request.user, QStringLiteral("NarrowReport"),
                                            *schema);
}

QCoro::Task<AdvisorResult<QString>> completeReport(AdvisorRequest request,
                                                   std::shared_ptr<OnDeviceModel> model) {
    if (const std::optional<QString> reason = unavailableReason(*model)) co_return AdvisorError(*reason);
    co_return co_await model->respondReport(request.system, request.user);
}

} // namespace vitrel::AppleIntelligence
