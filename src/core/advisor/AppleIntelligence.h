#pragma once

#include "advisor/AdvisorError.h"
#include "advisor/AdvisorRequest.h"
#include "advisor/OnDeviceModel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace vitrel::AppleIntelligence {

// Why the on-device model cannot run now; absent when it can.
std::optional<QString> unavailableReason(const OnDeviceModel& model);
// The reason of a computer without one: what a call to it returns. Shown
// nowhere where this computer has none: the menus do not offer it there.
QString notAvailable();

// A plain request: `system` as the session's instructions, `user` as the prompt;
// the reply trimmed. Nothing else of the request plays a part.
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, std::shared_ptr<OnDeviceModel> model);

} // namespace vitrel::AppleIntelligence
