/*
 * Turns an optional whole number into display text, with the shared missing text for none.
 */
#include "app/pages/home/HomeText.h"

#include "app/kit/format/HealthFormat.h"

namespace vitrel::HomeText {

QString score(const std::optional<qint64>& value) {
    if (!value) return kit::HealthFormat::missing();
    return kit::HealthFormat::number(double(*value));
}

} // namespace vitrel::HomeText
