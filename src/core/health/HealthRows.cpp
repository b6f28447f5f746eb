/*
 * Hands the library to `PhoneDayRows::read` and returns its rows unchanged.
 */
#include "health/HealthRows.h"

namespace vitrel::HealthRows {

std::vector<DayRow> daily(const PhoneLibrary& library) {
    return PhoneDayRows::read(library);
}

} // namespace vitrel::HealthRows
