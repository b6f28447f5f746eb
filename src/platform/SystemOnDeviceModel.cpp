/*
 * Answers each request to the model with an error, since availability() is fixed at not eligible;
 * the arguments are ignored.
 */
#include "platform/SystemOnDeviceModel.h"

#include "advisor/AppleIntelligence.h"

namespace vitrel {

namespace {

AdvisorError unavailable(const OnDeviceModel& model) {
    // The reason is derived from the model's own availability, with a general text when there is
    // none.
    return AdvisorError(
        AppleIntelligence::unavailableReason(model).value_or(AppleIntelligence::notAvailable()));
}

} // namespace

OnDeviceModel::Availability SystemOnDeviceModel::availability() const {
    return Availability::DeviceNotEligible;
}

QCoro::Task<AdvisorResult<QString>> SystemOnDeviceModel::respond(QString, QString) {
    // Returned through the task, so callers handle it like any other failed result.
    co_return unavailable(*this);
}

QCoro::Task<AdvisorResult<QString>> SystemOnDeviceModel::respondNarrow(QString, QString, QString,
                                                                       QJsonObject) {
    co_return unavailable(*this);
}

QCoro::Task<AdvisorResult<QString>> SystemOnDeviceModel::respondReport(QString, QString) {
    co_return unavailable(*this);
}

} // namespace vitrel
