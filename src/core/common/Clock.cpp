/*
 * Makes the callables that supply the time: the machine's, or a captured instant.
 */
#include "common/Clock.h"

namespace vitrel {

Clock systemClock() {
    return [] { return QDateTime::currentDateTimeUtc(); };
}

Clock fixedClock(QDateTime at) {
    return [at = std::move(at)] { return at; };
}

} // namespace vitrel
