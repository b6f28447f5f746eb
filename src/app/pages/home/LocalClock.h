#pragma once

#include <QDateTime>
#include <QString>

// The Home page's local day key and clock hour of an instant, in the current
// time zone.
namespace vitrel::LocalClock {

// "%04d-%02d-%02d" of the instant's local date.
QString dayKey(const QDateTime& date);
// Local hour + minute / 60; seconds do not count.
double hour(const QDateTime& date);

} // namespace vitrel::LocalClock
