#pragma once

#include "advisor/AdvisorError.h"
#include "advisor/AdvisorRequest.h"
#include "advisor/OnDeviceModel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

// The on-device model's two report calls. Each reads only the request's
// `system` (the instructions), `user` (the prompt) and, for the narrow form,
// `format`; the temperature and the rest are not passed on. An unavailable
// model fails first with its reason; the model's own errors pass on unchanged.
namespace vitrel::OnDeviceReport {

// The narrow reply form: the format's JSON Schema becomes the "NarrowReport"
// generation schema; the generated content's JSON text.
QCoro::Task<AdvisorResult<QString>> completeNarrow(AdvisorRequest request, std::shared_ptr<OnDeviceModel> model);

// A full report: the model fills the typed report, which becomes the report
// document's JSON text.
QCoro::Task<AdvisorResult<QString>> completeReport(AdvisorRequest request, std::shared_ptr<OnDeviceModel> model);

} // namespace vitrel::OnDeviceReport
