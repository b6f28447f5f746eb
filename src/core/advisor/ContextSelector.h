#pragma once

#include "advisor/AdvisorModelKind.h"
#include "advisor/FieldGroups.h"
#include "advisor/QuestionRouter.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The health data that goes with one chat question: never the whole history,
// only what the question is about, and nothing the person switched off. Three
// roads: a Lab question over a fixed day range (with the test's receipt), a
// question tied to measures (fitted to the model's character budget), and the
// plain context of day lines for every other question.
namespace vitrel::ContextSelector {

using DaySpan = QuestionRouter::Span;

// Everything one question needs to choose its data.
struct Request {
    QString question;
    ContextPack pack = ContextPack::Window;
    // The measure names kept with the chat's earlier turn, for follow-ups.
    std::optional<QStringList> topic;
    // The current instant: date wording, findings and windows read it.
    QDateTime now;
    // The chosen model's character budget; only the measure road is fitted to it.
    std::optional<qint64> maxChars;
    // A Lab test's period and receipt: present, the question takes the ranged road.
    std::optional<DaySpan> span;
    QString receipt;
};

// The chip, the health-data text and, for measures, their names. `clock` is the
// moment of the call: the data gate and the activity log's day window read it.
SelectedContext select(const Request& request, const AdvisorCorpus& corpus, const PhoneLibrary& library,
                       const QDateTime& clock);
// The same from the phone's snapshot: the library as it passed the gate is
// kept with the snapshot for the day and read once, so a question parses no
// library text that an earlier question of the day parsed already.
SelectedContext selectFromSnapshot(const Request& request, const AdvisorCorpus& corpus, const PhoneData& data,
                                   const QDateTime& clock);

// The number of days a question is about: a named count, a year (365), a month
// (30), a week or today (7), else 14 when it named a data group and 7 when not.
qint64 windowLength(const QString& question, bool matched);

// The three roads, over days and a snapshot whose library has passed the data
// gate, reading the snapshot's records.
SelectedContext plainContextOf(const QString& question, const QString& profile,
                               const std::vector<AdvisorDay>& days, ContextPack pack, const PhoneData& data,
                               const QDateTime& now, const QDateTime& clock);
SelectedContext rangedSliceOf(const QString& question, const QString& profile,
                              const std::vector<AdvisorDay>& days, ContextPack pack, const PhoneData& data,
                              const DaySpan& span, const QString& receipt, const QDateTime& now,
                              const QDateTime& clock);
SelectedContext metricSliceOf(const QString& question, const QString& profile,
                              const std::vector<AdvisorDay>& days, ContextPack pack, const PhoneData& data,
                              const QuestionRouter::Decision& decision, const QDateTime& now,
                              std::optional<qint64> maxChars, const QDateTime& clock);

// The characters the measure slice's number lines and question data may use
// within a model's budget, after the payload's frame, the question (counted up
// to 500 characters), the profile line and the "QUESTION DATA" heading. The
// budget never counts as less than 80 characters.
qint64 sliceRoom(qint64 maxChars, const QString& question, const QString& profileLine);

// Days by date text, oldest first; equal dates keep their order.
std::vector<AdvisorDay> sortedDays(std::vector<AdvisorDay> days);

} // namespace vitrel::ContextSelector
