#pragma once

#include "artifacts/Artifact.h"

#include <QString>

#include <optional>

namespace vitrel::PageBuilder {

// A value written for its series: hours as "7h 12m", otherwise the number with
// the series' decimals ("." always) and its unit. Whole numbers of 10000 or more
// take the current locale's grouping. A value that is not finite gives an en dash.
QString format(double value, const ArtifactSeries& series);

// "2025-03-07" -> "7 Mar"; any other text comes back unchanged.
QString shortDate(const QString& text);

// "1 Mar" and "14 Mar" joined by an en dash, one day alone when both are equal; absent when either is.
std::optional<QString> dateRange(const std::optional<QString>& first, const std::optional<QString>& last);

// The figure tile of a series: its mean, its latest value and its day count.
ArtifactStat stat(const ArtifactSeries& series);

// The mean of the series' values (NaN for none).
double mean(const ArtifactSeries& series);

} // namespace vitrel::PageBuilder
