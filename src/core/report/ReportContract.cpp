#include "report/ReportContract.h"

namespace vitrel::ReportContract {

QJsonObject jsonSchema(bool strict) {
    Q_UNUSED(strict);
    // The report schema is filled in with the report contract.
    return QJsonObject();
}

} // namespace vitrel::ReportContract
