#pragma once

#include <QDateTime>
#include <QString>

namespace vitrel::kit::SyncTime {

// A short time for a status line from an ISO 8601 instant (with or without
// fractional seconds): "HH:mm" when it falls on today's local calendar day,
// else "d MMM HH:mm", British English ("14:05", "3 Mar 09:30"). A text that
// is no instant comes back unchanged.
QString when(const QString& instant, const QDateTime& now);

} // namespace vitrel::kit::SyncTime
