#include "app/pages/home/HomeText.h"

#include "app/kit/format/HealthFormat.h"

namespace vitrel::HomeText {

QString score(const std::optional<qint64>& value) {
    if (!value) return HealthFormat::missing();
    return HealthFormat::number(double(*value));
}

} // namespace vitrel::HomeText
