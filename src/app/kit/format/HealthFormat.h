#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// The display texts and fixed colours of days, months, numbers, durations,
// workouts, heart-rate zones and sleep stages that every page shares. Month
// names come from one fixed English table, never from the locale. Every
// number goes through here: a value that is not finite or does not fit shows
// `missing` instead of being converted.
namespace vitrel::kit::HealthFormat {

// "–" (U+2013): the text of a number that cannot be shown.
const QString& missing();

// Noon local time of the day the first ten characters name, or none.
std::optional<QDateTime> date(const QString& key);
// "yyyy-MM-dd" of the date in local time.
QString key(const QDateTime& date);

// "5 Mar" for "2026-03-05"; any other text comes back unchanged.
QString day(const QString& key);
// "Mar 2026" for "2026-03"; any other text comes back unchanged.
QString month(const QString& key);

// "8" for 7.96, "7.9" for 7.94: whole when within 0.05 of an integer.
QString number(double x);

// "45 min" under an hour either way, "2h", "2h 15m".
QString duration(qint64 minutes);

// The symbol image name of a workout type, case-insensitive.
QString symbol(const QString& workoutType);

// Heart-rate zone colour, 0 for the lowest zone; any unknown index is red.
QColor zone(int index);

// Sleep stage colours.
QColor deep();
QColor core();
QColor rem();
QColor awake();
// The colour of a stage name, case-insensitive; an unknown name gets awake at 0.45.
QColor stage(const QString& name);

} // namespace vitrel::kit::HealthFormat
