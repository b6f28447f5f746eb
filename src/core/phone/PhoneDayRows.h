#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <vector>

namespace vitrel {

// One day of the phone's day history: every object sent for that "date" under
// the two day-history keys, merged member by member. Untyped on purpose: each
// reader takes the members it knows.
using DayRow = QJsonObject;

namespace PhoneDayRows {

inline const QString historyKey = QStringLiteral("@history/daily_v1");
inline const QString summariesKey = QStringLiteral("@health/summaries_v8");

// The rows of the history then the summaries merged by date (later objects win
// member by member, summaries over history), sorted by date. A value that is
// not an array holding only objects contributes nothing; an object without a
// text "date" is skipped.
std::vector<DayRow> merge(const QJsonValue& history, const QJsonValue& summaries);

} // namespace PhoneDayRows

} // namespace vitrel
