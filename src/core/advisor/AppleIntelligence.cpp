/*
 * Checks that the on-device model can run, sends it the request's system and user text, and
 * returns either the trimmed reply or an error.
 */
#include "advisor/AppleIntelligence.h"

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
    return notAvailable();
}

QString notAvailable() {
    return QStringLiteral("Apple Intelligence is not available on this computer.");
}

// Both arguments are held by value, so the request and the model stay alive while the coroutine is
// suspended. An unavailable model ends the call before respond, a failed reply passes on its own
// error, and a reply of white space alone counts as empty.
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, std::shared_ptr<OnDeviceModel> model) {
    if (const std::optional<QString> reason = unavailableReason(*model)) co_return AdvisorError(*reason);
    const AdvisorResult<QString> reply = co_await model->respond(request.system, request.user);
    if (!reply) co_return reply.error();
    const QString text = reply.value().trimmed();
    if (text.isEmpty()) co_return AdvisorError(QStringLiteral("Apple Intelligence returned an empty reply."));
    co_return text;
}

} // namespace vitrel::AppleIntelligence
