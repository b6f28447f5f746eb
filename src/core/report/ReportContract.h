#pragma once

#include <QJsonObject>

namespace vitrel::ReportContract {

// The report document's JSON schema; `strict` asks for the form that providers
// with strict structured output accept.
QJsonObject jsonSchema(bool strict);

} // namespace vitrel::ReportContract
