#pragma once

#include "phone/PhoneLibrary.h"

class QJsonValue;

#include <QJsonObject>
#include <QString>

#include <vector>

namespace vitrel {

// One day of the phone's day history: every object sent for that "date" under
// the two day-history keys, merged member by member. Untyped on purpose: each
// reader takes the members it knows.
using DayRow = QJsonObject;

namespace HealthRows {

inline const QString historyKey = QStringLiteral("@history/daily_v1");
inline const QString summariesKey = QStringLiteral("@health/summaries_v8");

// The rows of "@history/daily_v1" then "@health/summaries_v8" merged by date
// (later objects win member by member, summaries over history), sorted by date.
// A key whose text is missing, not JSON, or not an array holding only objects
// contributes nothing; an object without a text "date" is skipped.
std::vector<DayRow> daily(const PhoneLibrary& library);
// The same from the two keys' parsed JSON (undefined when a key is missing or unreadable).
std::vector<DayRow> daily(const QJsonValue& history, const QJsonValue& summaries);

} // namespace HealthRows

} // namespace vitrel
