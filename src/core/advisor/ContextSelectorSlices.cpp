/*
 * Builds the context for the two narrower roads. The ranged road keeps the days inside a given
 * span and puts a test's receipt first when there is one. The measure road turns the decision's
 * window into days, then writes fact lines and as many point lines as the model's budget leaves
 * room for. Facts come first in that budget, points take what remains, and library data is dropped
 * whole if it no longer fits. Both roads expect gated days and records, and both end by placing
 * their sections below the profile line.
 */
#include "advisor/ContextSelector.h"

#include "advisor/CompanionLibrary.h"
#include "advisor/ContextLines.h"
#include "advisor/ContextSections.h"
#include "common/Keywords.h"
#include "advisor/MetricSlices.h"
#include "common/Text.h"
#include "health/PersonProfile.h"
#include "home/FindingsPrompt.h"

#include <algorithm>
#include <limits>

namespace vitrel::ContextSelector {

namespace {

// The data group a measure's related library records belong to.
FieldGroup groupOf(MetricID m) {
    switch (m) {
    case MetricID::vo2max:
    case MetricID::steps:
    case MetricID::activeEnergy:
        return FieldGroup::activity;
    case MetricID::hrv:
        return FieldGroup::hrv;
    case MetricID::restingHeartRate:
    case MetricID::heartRate:
        return FieldGroup::heartRate;
    case MetricID::sleep:
    case MetricID::deep:
    case MetricID::rem:
        return FieldGroup::sleep;
    case MetricID::weight:
    case MetricID::bmi:
    case MetricID::bodyFat:
        return FieldGroup::body;
    case MetricID::spo2:
        return FieldGroup::oxygen;
    case MetricID::temperature:
        return FieldGroup::temperature;
    case MetricID::foodKcal:
    case MetricID::protein:
        return FieldGroup::nutrition;
    }
    // The switch has no default, so a compiler can warn when a new measure is given no group. This
    // return serves a value outside the listed cases.
    return FieldGroup::activity;
}

// Both ends count as inside. The comparison is on text, which follows the calendar for dates
// written year first with padded months and days.
bool within(const QString& day, const QString& start, const QString& end) {
    return !textLess(day, start) && !textLess(end, day);
}

// The user payload's fixed frame around the health data: "Health data:\n"
// before it and "\n\nQuestion: " before the question.
constexpr qint64 kPayloadFrame = 13 + 12;
constexpr qint64 kQuestionCounted = 500;
constexpr qint64 kMinimumBudget = 80;
// "QUESTION DATA" and its line break.
constexpr qint64 kHeading = 13 + 1;

} // namespace

// With 1000 characters, a question of 100 and a profile line of 50, the base is 1000 - 125 = 875
// and the room is 875 - 52 - 14 = 809. Lengths are counted in graphemes, so a combined character
// costs one.
qint64 sliceRoom(qint64 maxChars, const QString& question, const QString& profileLine) {
    const qint64 base =
        maxChars - (kPayloadFrame + std::min(qint64(graphemeCount(question)), kQuestionCounted));
    // The floor applies before the profile and heading are taken off, so the result can still be
    // small: a budget of 80 without a profile leaves 66, and a profile line of 70 brings it to
    // zero.
    const qint64 budget = base > kMinimumBudget ? base : kMinimumBudget;
    // The two extra characters are the line breaks around the empty line that follows the profile.
    const qint64 profileCost = profileLine.isEmpty() ? 0 : qint64(graphemeCount(profileLine)) + 2;
    return std::max<qint64>(budget - profileCost - kHeading, 0);
}

SelectedContext rangedSliceOf(const QString& question, const QString& profile,
                              const std::vector<AdvisorDay>& days, ContextPack pack, const PhoneData& records,
                              const DaySpan& span, const QString& receipt, const QDateTime& now,
                              const QDateTime& clock) {
    const PhoneLibrary& library = records.library;
    std::vector<AdvisorDay> range;
    for (const AdvisorDay& d : sortedDays(days))
        if (within(d.date, span.start, span.end)) range.push_back(d);
    const std::vector<FieldGroup> groups = matchCategories(question);
    GroupFilter filter;
    if (!groups.empty()) filter = std::set<FieldGroup>(groups.begin(), groups.end());

    auto from = range.begin();
    // The compact pack sends only the last three days of the span, without the line of averages
    // that the plain road adds.
    if (pack == ContextPack::Compact && range.size() > 3) from = range.end() - 3;
    QStringList dayLines;
    for (auto it = from; it != range.end(); ++it)
        if (auto line = dayLine(*it, filter)) dayLines << *line;
    const QString dayText = dayLines.join(u'\n');

    // Counted before the compact cut matters: ten days in the span give 10 although three are
    // listed. An empty range counts as 1, both in the chip and in the record lookup.
    const qint64 count = std::max<qint64>(qint64(range.size()), 1);
    SelectedContext result;
    result.chip = QStringLiteral("Lab \u00B7 ") + QString::number(count) + QStringLiteral(" days");

    QStringList lines;
    if (!profile.isEmpty()) lines << ContextSections::profileLine(profile) << QString();
    if (dayText.isEmpty()) lines << ContextSections::noMatchingDays;

    if (!library.empty() || !dayText.isEmpty() || !receipt.isEmpty()) {
        QString findings, data;
        if (!library.empty()) {
            findings = Findings::block(records, question, pack == ContextPack::Compact, now);
            data = CompanionLibrary::questionData(question, groups, count, records, true, span, clock);
        }
        // A receipt puts the test and its days ahead of the findings; without one the findings
        // lead. Empty parts drop out when the sections are joined.
        const QStringList block = receipt.isEmpty() ? QStringList{findings, dayText, data}
                                                    : QStringList{receipt, dayText, findings, data};
        ContextSections::append(
            lines, ContextSections::extra(block, CompanionLibrary::standingOf(question, records, pack)));
    }
    result.text = lines.join(u'\n');
    return result;
}

SelectedContext metricSliceOf(const QString& question, const QString& profile,
                              const std::vector<AdvisorDay>& days, ContextPack pack, const PhoneData& records,
                              const QuestionRouter::Decision& decision, const QDateTime& now,
                              std::optional<qint64> maxChars, const QDateTime& clock) {
    const PhoneLibrary& library = records.library;
    using Kind = QuestionRouter::Window::Kind;
    const std::vector<AdvisorDay> all = sortedDays(days);
    const QuestionRouter::Window& window = decision.window;

    std::vector<AdvisorDay> selected;
    std::optional<DaySpan> span;
    qint64 count = 0;
    // The count means different things by window. A "last" window reports the days asked for, so
    // 30 stays 30 with 12 stored, while the others report the days found, at least 1.
    switch (window.kind) {
    case Kind::last: {
        const size_t keep = size_t(std::clamp<qint64>(window.days, 0, qint64(all.size())));
        selected.assign(all.end() - std::ptrdiff_t(keep), all.end());
        count = window.days;
        break;
    }
    case Kind::since:
        for (const AdvisorDay& d : all)
            if (!textLess(d.date, window.start)) selected.push_back(d);
        count = std::max<qint64>(qint64(selected.size()), 1);
        break;
    case Kind::between:
        for (const AdvisorDay& d : all)
            if (within(d.date, window.start, window.end)) selected.push_back(d);
        count = std::max<qint64>(qint64(selected.size()), 1);
        // Only a window with two ends hands a span to the record lookup; the other kinds leave it
        // empty and pass just the count.
        span = DaySpan{window.start, window.end};
        break;
    case Kind::full:
        selected = all;
        count = std::max<qint64>(qint64(all.size()), 1);
        break;
    }

    // An empty list would pass this test too, but the dispatcher takes this road only when the
    // decision has measures.
    const bool nights = std::all_of(decision.metrics.begin(), decision.metrics.end(), [](MetricID m) {
        return m == MetricID::sleep || m == MetricID::deep || m == MetricID::rem;
    });
    QStringList names;
    for (MetricID m : decision.metrics)
        names << chipName(m);
    SelectedContext result;
    result.chip = names.join(QStringLiteral(", ")) + QStringLiteral(" \u00B7 ") + QString::number(count) +
                  u' ' + (nights ? QStringLiteral("nights") : QStringLiteral("days"));

    const QString profileLine = ContextSections::profileLine(profile);
    std::optional<qint64> room;
    // Without a character limit the room stays absent, which lifts the limit on points and keeps
    // the library data whatever its length.
    if (maxChars) room = sliceRoom(*maxChars, question, profileLine);

    const PersonProfile person = PersonProfile::from(library, now);
    const QString normalized = normalizedQuestion(question);
    const bool explain = KeywordMatch::any(normalized, QuestionRouter::trendWords()) ||
                         KeywordMatch::contains(normalized, QStringLiteral("explain"));
    QStringList facts;
    for (MetricID m : decision.metrics)
        if (auto line = MetricSlice::factLine(m, selected, now)) facts << *line;
    const bool vo2 = std::find(decision.metrics.begin(), decision.metrics.end(), MetricID::vo2max) !=
                     decision.metrics.end();
    // The peer line needs both a question that asks for a trend or an explanation and VO2 max
    // among its measures.
    if (explain && vo2)
        if (auto peer = MetricSlice::peerLine(selected, person)) facts << *peer;

    QString numbers;
    if (!facts.isEmpty()) {
        const QString factText = facts.join(u'\n');
        // The 1 is the line break between facts and points: a room of 809 with 300 characters of
        // facts leaves 508. Facts longer than the room are still sent whole, with a point budget
        // of zero.
        const qint64 pointBudget = room ? std::max<qint64>(*room - qint64(graphemeCount(factText)) - 1, 0)
                                        : std::numeric_limits<qint64>::max();
        const QStringList points = MetricSlice::pointLines(decision.metrics, selected, pointBudget);
        numbers = points.isEmpty() ? factText : factText + u'\n' + points.join(u'\n');
    }

    QStringList lines;
    if (!profileLine.isEmpty()) lines << profileLine << QString();
    if (auto coverage = coverageLine(all, selected)) lines << *coverage << QString();
    if (numbers.isEmpty()) lines << ContextSections::noMatchingDays;

    // Kept as a list so the groups follow the order of the measures, each once: HRV, deep and REM
    // give HRV, then sleep.
    std::vector<FieldGroup> groups;
    for (MetricID m : decision.metrics)
        if (std::find(groups.begin(), groups.end(), groupOf(m)) == groups.end()) groups.push_back(groupOf(m));

    if (!library.empty() || !numbers.isEmpty()) {
        QString findings, data;
        if (!library.empty()) {
            findings = Findings::block(records, question, pack == ContextPack::Compact, now);
            data = CompanionLibrary::questionData(question, groups, count, records, false, span, clock);
        }
        // The data goes entirely or stays entirely. In a room of 809 with 600 characters of
        // numbers, 208 of data just fit with the line break, and 209 are dropped. When there are
        // no numbers the data stays.
        if (room && !numbers.isEmpty() &&
            *room < qint64(graphemeCount(numbers)) + qint64(graphemeCount(data)) + 1)
            data.clear();
        ContextSections::append(
            lines, ContextSections::extra({findings, numbers, data},
                                          CompanionLibrary::standingOf(question, records, pack)));
    }
    result.text = lines.join(u'\n');
    // The raw names go back to the caller, where the chip carries display names; a later request
    // can pass such names as its topic for routing a follow-up.
    for (MetricID m : decision.metrics)
        result.topic << rawValue(m);
    return result;
}

} // namespace vitrel::ContextSelector
