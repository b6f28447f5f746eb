#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace vitrel::J {

// The day `J::date` gives noon of, as a calendar date, without a trip through
// the local clock: cheap enough for every night of a chart.
std::optional<QDate> day(const QString& text);

} // namespace vitrel::J
