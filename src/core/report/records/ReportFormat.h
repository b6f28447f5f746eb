#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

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

// Whether a written figure reads as zero: it has digits and all are zeros
// ("±0 min", "0.0 km/h"); a text without digits does not.
bool readsZero(QStringView text);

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

// A value as its text reads once written with `precision` decimals: rounded
// half away from zero when whole, else as C's fixed-point text rounds it. A
// value no text can hold comes back unchanged.
double asShown(double value, int precision);

// Whether a change counts as none whatever its text: zero, or under half a
// unit where the unit is minutes, points, load or none at all.
bool countsAsNone(double change, const QString& unit);

// The change a delta fact in `unit` tells between two values written with
// `precision` decimals: the difference of the values as their texts read, so
// a change beside "59 bpm" and "59 bpm" is none and one beside "140 min" and
// "109 min" is 31, whatever the unrounded means were; none at all when the
// change itself counts as none. Rounding is monotonic, so its sign never
// opposes the change of the values themselves.
double shownChange(double now, double before, int precision, const QString& unit);

// signedMinutes of the shown change between two values written in whole minutes.
QString minutesChange(double now, double before);

// "3–9 Mar", or "28 Feb – 6 Mar" across months; unreadable keys as "from to to".
QString period(const QString& from, const QString& to);

// "4 Mar"; an unreadable key comes back unchanged.
QString day(const QString& key);

// The day of month alone ("4") and "d MMM" of a date, British English.
QString dayOfMonth(const QDate& date);
QString dayMonth(const QDate& date);

} // namespace vitrel::ReportFormat
