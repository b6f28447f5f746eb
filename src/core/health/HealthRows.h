#pragma once

#include "phone/PhoneLibrary.h"

#include "phone/PhoneDayRows.h"

#include <QString>

#include <vector>

namespace vitrel {

namespace HealthRows {

inline const QString& historyKey = PhoneDayRows::historyKey;
inline const QString& summariesKey = PhoneDayRows::summariesKey;

// The rows of "@history/daily_v1" then "@health/summaries_v8" merged by date
// (later objects win member by member, summaries over history), sorted by date.
// A key whose text is missing, not JSON, or not an array holding only objects
// contributes nothing; an object without a text "date" is skipped. A
// snapshot's merged rows are PhoneData::dayRows().
std::vector<DayRow> daily(const PhoneLibrary& library);

} // namespace HealthRows

} // namespace vitrel
