/*
 * Runs a report request on the on-device model and returns either JSON text or an error. Both
 * calls check availability before they await the model. The narrow call turns the request's format
 * into a generation schema and returns the reply as it came, while the full call decodes the reply
 * into a typed report and writes it out again as a draft.
 */
#include "report/writer/OnDeviceReport.h"

#include "advisor/AppleIntelligence.h"
#include "report/writer/GenReport.h"
#include "report/writer/GenerationSchema.h"

namespace vitrel::OnDeviceReport {

QCoro::Task<AdvisorResult<QString>> completeNarrow(AdvisorRequest request, std::shared_ptr<OnDeviceModel> model) {
    if (const std::optional<QString> reason = AppleIntelligence::unavailableReason(*model))
        co_return AdvisorError(*reason);
    const std::optional<GenerationSchema> schema =
        request.format ? narrowReportSchema(*request.format) : std::nullopt;
    // Reached when the request has no format and also when the format gives no schema, so the
    // model is not asked without one.
    if (!schema) co_return AdvisorError(QStringLiteral("No narrow schema."));
    co_return co_await model->respondNarrow(request.system, request.user, schema->root.name, schema->toJson());
}

QCoro::Task<AdvisorResult<QString>> completeReport(AdvisorRequest request, std::shared_ptr<OnDeviceModel> model) {
    if (const std::optional<QString> reason = AppleIntelligence::unavailableReason(*model))
        co_return AdvisorError(*reason);
    const AdvisorResult<QString> reply = co_await model->respondReport(request.system, request.user);
    if (!reply) co_return reply.error();
    const Result<GeneratedContent> content = GeneratedContent::fromJson(reply.value());
    // A parse error is carried along as a failed report, so bad JSON and a bad report shape end in
    // the same branch below.
    const Result<GenReport> report =
        content ? GenReport::read(*content) : Result<GenReport>::failure(content.error());
    // The generation failed to decode: the platform's failure, with the reader's text.
    if (!report)
        co_return AdvisorError::platform(QStringLiteral("Apple Intelligence could not generate the report."),
                                         report.error());
    co_return report->draft().json();
}

} // namespace vitrel::OnDeviceReport
