#pragma once

#include "advisor/OnDeviceModel.h"

namespace vitrel {

// The system's on-device language model. This platform has none: it reports the
// device as not eligible, and every call fails with the reason the person sees.
class SystemOnDeviceModel final : public OnDeviceModel {
public:
    Availability availability() const override;
    QCoro::Task<AdvisorResult<QString>> respond(QString instructions, QString prompt) override;
    QCoro::Task<AdvisorResult<QString>> respondNarrow(QString instructions, QString prompt,
                                                      QString schemaName, QJsonObject schema) override;
    QCoro::Task<AdvisorResult<QString>> respondReport(QString instructions, QString prompt) override;
};

} // namespace vitrel
