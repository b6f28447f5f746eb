#pragma once

#include <QDateTime>

#include <functional>

namespace vitrel {

// Where the core reads the time. The app passes systemClock(); tests pass a
// fixed or stepping clock, so every stamp and every "today" is reproducible.
using Clock = std::function<QDateTime()>;

// The machine's time, in UTC.
Clock systemClock();

// Always the given instant.
Clock fixedClock(QDateTime at);

} // namespace vitrel
