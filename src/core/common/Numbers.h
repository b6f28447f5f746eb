#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace vitrel {

// "%.nf" of C: the exact binary value, ties to even, always a point.
QString fixed(double x, int decimals);

// Rounds half away from zero; absent for NaN, infinities and values outside int64.
std::optional<qint64> roundedInt(double x);

// Shortest text that reads back to the same double, with ".0" on whole numbers
// (120 -> "120.0"); exponent form outside 1e-4 .. 2^53.
QString shortestText(double x);

// Whole text in the POSIX "C" number syntax; no blanks, no comma, finite only.
std::optional<double> parseDouble(QStringView text);
std::optional<qint64> parseInt64(QStringView text);

// The arithmetic mean, summed in order; absent for an empty list.
std::optional<double> mean(const std::vector<double>& values);

// Digit groups of three joined by U+202F, whatever the locale.
QString narrowGrouped(qint64 n);

// The numbers written in a text, in order and with repeats: runs of digits with
// at most one "." or "," and more digits; "7,5" reads "7.5" and "7.0" reads "7".
// Absent when the pattern cannot be built, so that a check relying on it can
// refuse rather than see no numbers.
std::optional<QStringList> numberTokens(const QString& text);

} // namespace vitrel
