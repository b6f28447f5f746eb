#pragma once

#include "advisor/AIGate.h"
#include "advisor/AdvisorModelKind.h"
#include "advisor/FieldGroups.h"
#include "advisor/QuestionRouter.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The parts of a chat question's context taken from the phone library rather
// than the day corpus. Every function reads a library that has already passed
// the data gate; none changes it.
namespace vitrel::CompanionLibrary {

using DaySpan = QuestionRouter::Span;

// What the phone remembers of the person (memory, insight findings), their
// goals, check-ins and commitments and, when the question refers back to
// earlier chats, the recent phone chats: at most 2200 characters (900 in the
// compact pack), from a snapshot's records. Empty when there is nothing.
QString standingOf(const QString& question, const PhoneData& data, ContextPack pack);

// The phone's event log for a question: gated by category, narrowed to the
// question's focus and days, with a summary of workouts when the focus is
// training. `now` is the current moment (the day window's end). Nothing when
// no event gives a line. Read from a snapshot's event records, sorted once for
// every question asked of the snapshot.
std::optional<QString> activityLogOf(const PhoneData& data, const QString& question, qint64 days,
                                     const AIGate& gate, const std::optional<DaySpan>& span,
                                     const QDateTime& now);

// The library records this question needs: the activity log, topic records,
// the medication block, sleep stages, bio-age, recovery and HRV records and,
// with `prose`, an excerpt of the person's own notes and chats. `nights` is the
// number of days the question covers; every part reads the snapshot's records.
// Empty when there is nothing.
QString questionData(const QString& question, const std::vector<FieldGroup>& groups, qint64 nights,
                     const PhoneData& data, bool prose, const std::optional<DaySpan>& span,
                     const QDateTime& now);

// A library text trimmed and cut to `limit` characters plus "…"; nothing for
// an absent, empty, "null" or "{}" text.
std::optional<QString> clip(const std::optional<QString>& text, qsizetype limit);

// The non-empty blocks joined with line breaks within `limit` characters: a
// block that does not fit is cut with "…" and ends the list; no block is
// started with less than 41 characters of room.
QString bounded(const QStringList& blocks, qsizetype limit);

} // namespace vitrel::CompanionLibrary
