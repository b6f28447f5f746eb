#pragma once

#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace vitrel {

// The phone's event log, "@events/log_v1", as the home and rhythm boards read it.
namespace EventLog {

inline const QString key = QStringLiteral("@events/log_v1");

// One logged event with the instant of its "timestamp".
struct Timed {
    QDateTime at;
    PhoneEvent event;
    bool operator==(const Timed&) const = default;
};

// The events, in log order, whose "timestamp" is an internet date-time. A log
// that is missing, not JSON, or not an array holding only objects has none.
std::vector<Timed> timed(const PhoneEventLog& log);
std::vector<Timed> timed(const PhoneLibrary& library);

} // namespace EventLog

} // namespace vitrel
