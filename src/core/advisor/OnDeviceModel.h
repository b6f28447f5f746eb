#pragma once

#include "advisor/AdvisorError.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace vitrel {

// The platform's on-device language model. Each call opens a fresh session with
// the given instructions, no tools and default generation options, makes one
// model call and drops the session. Errors are the platform's own.
class OnDeviceModel {
public:
    enum class Availability { Available, DeviceNotEligible, NotEnabled, NotReady, Other };

    virtual ~OnDeviceModel() = default;

    virtual Availability availability() const = 0;

    // The response text to `prompt`.
    virtual QCoro::Task<AdvisorResult<QString>> respond(QString instructions, QString prompt) = 0;

    // Guided generation of content for the named schema (the description a
    // GenerationSchema writes); the generated content's JSON text.
    virtual QCoro::Task<AdvisorResult<QString>> respondNarrow(QString instructions, QString prompt,
                                                              QString schemaName, QJsonObject schema) = 0;

    // Guided generation of the typed report (GenReport's schema); the generated
    // content's JSON text, which the report layer reads and converts.
    virtual QCoro::Task<AdvisorResult<QString>> respondReport(QString instructions, QString prompt) = 0;
};

} // namespace vitrel
