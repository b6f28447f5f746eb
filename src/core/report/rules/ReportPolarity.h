#pragma once

#include <QString>

// Which way a metric is better: the rule-made page picks its tone from it and
// the linter words a change with it.
namespace vitrel::ReportPolarity {

enum class Polarity { higherIsBetter, lowerIsBetter, neutral };
QString rawValue(Polarity p);

// The polarity of the first metric named in a fact's id; neutral when none is.
Polarity polarity(const QString& factID);

} // namespace vitrel::ReportPolarity
