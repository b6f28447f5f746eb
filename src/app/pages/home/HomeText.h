#pragma once

#include <QString>

#include <optional>

// The whole-number texts of the Home page: a score, a usual or a balance,
// "–" when there is none.
namespace vitrel::HomeText {

QString score(const std::optional<qint64>& value);

} // namespace vitrel::HomeText
