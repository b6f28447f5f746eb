#pragma once

#include <QDate>
#include <QString>

// The short texts that report facts carry and report pages show: durations,
// clock times, signed changes, shares, counts and day ranges. Whole numbers are
// rounded half away from zero and written without grouping; days are written
// the British way ("4 Mar").
//
// Every whole number passes one guarded conversion: a value that is not finite,
// or does not fit a 64-bit integer once rounded, writes as the missing-value
// text "–" (U+2013) instead of crashing or printing garbage.
namespace vitrel::ReportFormat {

// The text a value gets when it cannot be shown as a number.
QString missing();

// Minutes after midnight as "HH:mm", wrapped into one day (1470 -> 00:30, -30 -> 23:30).
QString clock(double minutes);

// A duration in hours as "7 h 03 min".
QString hours(double hours);

// A change in minutes: "+45 min", "−1 h 15 min", "±0 min".
QString signedMinutes(double minutes);

// A series value by its format word: "hours", "clock", "share", "count", or
// any other word for the rounded value alone.
QString compact(double value, const QString& format);

// Rounded whole with precision 0, else C's fixed-point text with that many decimals.
QString number(double value, int precision);

// A change with "+", "−" (U+2212) or "±" when the written number is zero, and
// the unit after a blank when there is one.
QString signedValue(double value, int precision, const QString& unit);

// "3–9 Mar", or "28 Feb – 6 Mar" across months; unreadable keys as "from to to".
QString period(const QString& from, const QString& to);

// "4 Mar"; an unreadable key comes back unchanged.
QString day(const QString& key);

// The day of month alone ("4") and "d MMM" of a date, British English.
QString dayOfMonth(const QDate& date);
QString dayMonth(const QDate& date);

} // namespace vitrel::ReportFormat
