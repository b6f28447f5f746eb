#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// Which days of a chart's day axis get a labelled tick: a week shows its days,
// a month its Mondays, a quarter the 1st and 15th, a longer span the 1st of
// each month, never more labels than the chart has room for.
namespace vitrel::ReportAxis {

struct Tick {
    QString date;  // day key
    QString label; // what the axis shows there
    bool operator==(const Tick&) const = default;
};

// Ticks for the days `from` to `to`, both included; none when `to` comes first
// or a key does not read as a day. Fewer than two labels are never asked for.
std::vector<Tick> ticks(const QString& from, const QString& to, qint64 maxLabels);

// The day key of an instant that the chart hands to an axis label.
QString key(const QDateTime& date);

} // namespace vitrel::ReportAxis
