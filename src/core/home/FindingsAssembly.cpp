/*
 * Turns the phone's stored results into findings: body signals, anomalies, patterns and weekly
 * commitments are worded here, and fromData joins them with the recovery, HRV and last-night
 * findings in one fixed order. Each builder here comes in three forms that end in one worker: a
 * parsed value is written back to JSON text, the text is read into records, and the form taking
 * records does the work. make reads a library into such records and hands them to fromData. A
 * builder with nothing to say returns an empty result, which fromData skips.
 */
#include "home/Findings.h"

#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "home/FindingsRead.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace vitrel::Findings {

namespace {

// Names are written for the middle of a sentence; sentinelOf raises the first letter where a name
// opens one.
const std::array<std::pair<const char*, const char*>, 5> kSignalName{{
    {"wristTemp", "wrist temperature"},
    {"rhr", "resting heart rate"},
    {"hrv", "HRV"},
    {"resp", "breathing rate"},
    {"spo2", "blood oxygen"},
}};

QString signalName(const QString& id) {
    for (const auto& [key, name] : kSignalName)
        if (id == QLatin1String(key)) return QString::fromLatin1(name);
    // An id outside the table is shown as it came, so the signal still appears in the finding.
    return id;
}

// What sentinelOf needs of one signal: z sets its rank and the printed number, while the sign of
// deviation chooses between up and down.
struct Signal {
    QString name;
    double z = 0;
    double deviation = 0;
};

// Picks the two strongest signals by distance from zero: z values of 1.2, -2.5 and 2.0 give -2.5,
// then 2.0. The sort is stable, so signals of equal strength keep their order in the result.
std::vector<Signal> signalsOf(const SentinelResult& result) {
    std::vector<Signal> out;
    for (const SentinelSignal& s : result.signalList) {
        // Only an explicit false rules a signal out; one without the flag counts as available.
        if (s.available && !*s.available) continue;
        if (!s.id || !s.z) continue;
        // Without a deviation, the sign of z decides the direction.
        out.push_back({signalName(*s.id), *s.z, s.deviation.value_or(*s.z)});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Signal& a, const Signal& b) { return std::fabs(a.z) > std::fabs(b.z); });
    if (out.size() > 2) out.resize(2);
    return out;
}

} // namespace

std::optional<Finding> sentinel(const std::optional<QString>& json, const QString& today) {
    return sentinelOf(json ? PhoneSentinel::read(*json) : PhoneSentinel(), today);
}

// Going back through text lets this form share PhoneSentinel::read with the text form, so one
// reader decides what is valid.
std::optional<Finding> sentinelOf(const std::optional<QJsonValue>& top, const QString& today) {
    return sentinel(jsonText(top), today);
}

std::optional<Finding> sentinelOf(const PhoneSentinel& results, const QString& today) {
    const Reported reported(today);
    std::vector<QString> keys;
    for (const auto& [key, result] : results.days)
        if (reported(key)) keys.push_back(key);
    if (keys.empty()) return std::nullopt;
    sortKeys(keys);
    const QString latest = keys.back();
    // The key was taken from this same map, so at() finds it. A latest day without a result or a
    // state ends the search: an older day is not reported in its place.
    const std::optional<SentinelResult>& result = results.days.at(latest);
    if (!result) return std::nullopt;
    const auto& state = result->state;
    if (!state) return std::nullopt;

    Finding f;
    f.id = QStringLiteral("sentinel");
    f.area = QStringLiteral("Body signals");
    // Only this exact word counts as clear; any other state goes on to the watch wording below.
    if (*state == QLatin1String("clear")) {
        f.line = QStringLiteral("Body signals ") + latest + QStringLiteral(": clear.");
        f.text = QStringLiteral("Body signals are clear.");
        f.question = QStringLiteral("Are my body signals normal this week?");
        f.severity = Finding::Severity::info;
        f.signature = latest + QStringLiteral(":clear");
        return f;
    }

    Writer w;
    // The fraction is cut off and a run is mentioned only from 2 days: 2.9 gives ", 2 days", while
    // 1.9 or a missing value gives nothing.
    const double persistence = std::trunc(result->persistence.value_or(0));
    const QString persist = persistence >= 2
                                ? QStringLiteral(", ") + w.truncated(persistence) + QStringLiteral(" days")
                                : QString();
    const std::vector<Signal> named = signalsOf(*result);
    QStringList forLine, forText;
    for (const Signal& s : named) {
        // A deviation of exactly 0 reads as up in both texts.
        forLine.append(s.name + u' ' + (s.deviation >= 0 ? QStringLiteral("up") : QStringLiteral("down")) +
                       QStringLiteral(" (z ") + fixed(s.z, 1) + u')');
        forText.append(s.name + QStringLiteral(" is ") +
                       (s.deviation < 0 ? QStringLiteral("down") : QStringLiteral("up")));
    }
    // A day count that cannot be written has left a gap in persist by now, so this check comes
    // before the texts are put together.
    if (!w.ok()) return std::nullopt;

    f.line = QStringLiteral("Body signals ") + latest + QStringLiteral(": ") + *state + persist;
    if (!forLine.isEmpty()) f.line += QStringLiteral(". Strongest: ") + forLine.join(QStringLiteral(", "));
    f.line += u'.';
    f.text = firstUpper(*state) + persist + u'.';
    if (!forText.isEmpty()) f.text += u' ' + firstUpper(forText.join(QStringLiteral(", "))) + u'.';
    f.question = QStringLiteral("Is my body fighting something?");
    f.severity = Finding::Severity::watch;
    f.signature = latest + u':' + *state;
    return f;
}

namespace {

// Words one flagged metric. The caller has already matched the date and found an observed value;
// `today` only chooses between the words today and yesterday, so the days given to anomaliesOf
// have to be those two.
std::optional<Finding> anomaly(const PhoneAnomaly& item, const QString& date, const QString& metric,
                               double observed, bool today) {
    const QString label = item.label.value_or(metric);
    const QString unit = item.unit.value_or(QString());
    const QString direction = item.direction.value_or(QString());
    const auto& baseline = item.baselineMean;

    Writer w;
    const QString unitSuffix = unit.isEmpty()               ? QString()
                               : unit == QLatin1String("%") ? QStringLiteral("%")
                                                            : u' ' + unit;
    const QString observedText = w.format(observed);
    const QString baselineText = baseline ? w.format(*baseline) : QString();
    if (!w.ok()) return std::nullopt;
    const QString value = observedText + unitSuffix;
    const QString usual = baseline ? QStringLiteral(", usual ") + baselineText + unitSuffix : QString();
    // Anything but "low" is worded as high, a missing direction included. The prompt line carries
    // the direction as it came.
    const QString word = direction == QLatin1String("low") ? QStringLiteral("low") : QStringLiteral("high");
    const QString when = today ? QStringLiteral("today") : QStringLiteral("yesterday");
    // Compares the written numbers, not the measured ones: 52.31 against a usual of 52.28 reads
    // 52.3 on both sides, and "was high: 52.3, usual 52.3" would contradict itself. In that case
    // the home text leaves the usual out.
    const bool same = baseline && baselineText == observedText;
    const bool atAlertLine = item.absoluteThresholdTriggered.value_or(false);

    Finding f;
    f.id = QStringLiteral("anomaly.") + metric;
    f.area = label;
    if (!same)
        f.text = label + QStringLiteral(" was ") + word + u' ' + when + QStringLiteral(": ") + value + usual +
                 u'.';
    else if (atAlertLine)
        f.text = label + QStringLiteral(" was ") + value + u' ' + when + QStringLiteral(", at the ") + word +
                 QStringLiteral(" alert line.");
    else
        f.text = label + QStringLiteral(" was slightly ") + word + u' ' + when + QStringLiteral(": ") +
                 value + u'.';
    f.line = QStringLiteral("Anomaly ") + date + QStringLiteral(": ") + label + u' ' + direction +
             QStringLiteral(" at ") + value + usual + u'.';
    f.question = QStringLiteral("Why was my ") + inSentence(label) + u' ' + word + u'?';
    // The observed number enters as written, so a change too small to show leaves the signature as
    // it was.
    f.signature = date + u':' + metric + u':' + observedText;
    f.severity = Finding::Severity::notice;
    return f;
}

} // namespace

std::vector<Finding> anomalies(const std::optional<QString>& json, const QStringList& days) {
    return anomaliesOf(json ? PhoneAnomalies::read(*json) : PhoneAnomalies(), days);
}

std::vector<Finding> anomaliesOf(const std::optional<QJsonValue>& top, const QStringList& days) {
    return anomalies(jsonText(top), days);
}

// Gives at most one finding per metric, from the first usable entry in history order. The list of
// days filters the entries but does not sort them.
std::vector<Finding> anomaliesOf(const PhoneAnomalies& history, const QStringList& days) {
    std::vector<Finding> out;
    std::set<QString> reported;
    for (const PhoneAnomaly& item : history.items) {
        const auto& date = item.date;
        const auto& metric = item.metricId;
        if (!date || !metric || reported.count(textKey(*metric))) continue;
        const auto listed =
            std::find_if(days.begin(), days.end(), [&](const QString& d) { return textEqual(d, *date); });
        if (listed == days.end()) continue;
        const auto& observed = item.observedValue;
        if (!observed) continue;
        // Marked only once the entry has a listed day and a value, so an entry lacking either does
        // not block a later one. The mark comes before the wording: an entry whose numbers cannot
        // be written still uses up its metric.
        reported.insert(textKey(*metric));
        if (auto f = anomaly(item, *date, *metric, *observed, listed == days.begin()))
            out.push_back(std::move(*f));
    }
    return out;
}

std::optional<Finding> patterns(const std::optional<QString>& json, bool all) {
    return patternsOf(json ? PhoneCorrelations::read(*json) : PhoneCorrelations(), all);
}

std::optional<Finding> patternsOf(const std::optional<QJsonValue>& top, bool all) {
    return patterns(jsonText(top), all);
}

// Patterns without a label are skipped and do not count towards the three. With five labels and
// `all` unset, the prompt line names the first three; the home text names just the first in either
// form.
std::optional<Finding> patternsOf(const PhoneCorrelations& correlations, bool all) {
    QStringList labels;
    for (const PhonePattern& p : correlations.patterns)
        if (p.label) labels.append(*p.label);
    if (labels.isEmpty()) return std::nullopt;
    if (!all && labels.size() >= 4) labels = labels.mid(0, 3);

    Finding f;
    f.id = QStringLiteral("patterns");
    f.area = QStringLiteral("Patterns");
    f.line = QStringLiteral("Patterns the phone found: ") + labels.join(QStringLiteral("; ")) + u'.';
    f.text = QStringLiteral("A pattern the phone found: ") + labels.first() + u'.';
    f.question = QStringLiteral("What patterns has my data shown lately?");
    // Built from the labels kept, so the short and the full form differ once there are four or
    // more.
    f.signature = labels.join(u'|');
    f.severity = Finding::Severity::info;
    return f;
}

namespace {

struct Progress {
    double logged = 0;
    double target = 0;
};

// The year is the one the ISO week belongs to, which can differ from the calendar year: 30
// December 2024 gives "2025-W01". Compliance entries are matched against this text, so its form
// must stay the same as theirs.
QString isoWeekKey(const QDateTime& now) {
    int year = 0;
    const int week = now.toLocalTime().date().weekNumber(&year);
    return QString::asprintf("%04d-W%02d", year, week);
}

// This week's logged and target sums per commitment id. The entries are added
// in the order of their keys, so the sums never depend on hashing.
std::map<QString, Progress> weekProgress(const std::vector<PhoneCompliance>& compliance,
                                         const QString& weekKey) {
    std::map<QString, Progress> out;
    for (const PhoneCompliance& entry : compliance) {
        const auto& week = entry.week;
        const auto& id = entry.commitmentId;
        const auto& logged = entry.logged;
        const auto& target = entry.target;
        // An entry without a positive target is left out whole, its logged amount included. Two
        // entries of one commitment with 2 of 3 and 1 of 2 add up to 3 of 5.
        if (!week || !textEqual(*week, weekKey) || !id || !logged || !target || *target <= 0) continue;
        // A new id starts at 0 of 0. Ids are stored through textKey, so commitmentsOf has to look
        // them up the same way.
        Progress& p = out[textKey(*id)];
        p.logged += *logged;
        p.target += *target;
    }
    return out;
}

} // namespace

std::vector<Finding> commitments(const std::optional<QString>& list, const std::optional<QString>& compliance,
                                 const QDateTime& now) {
    return commitmentsOf(PhoneCommitments::read(list, compliance), now);
}

std::vector<Finding> commitmentsOf(const std::optional<QJsonValue>& listTop,
                                   const std::optional<QJsonValue>& complianceTop, const QDateTime& now) {
    return commitments(jsonText(listTop), jsonText(complianceTop), now);
}

std::vector<Finding> commitmentsOf(const PhoneCommitments& commitments, const QDateTime& now) {
    std::vector<Finding> out;
    const QString weekKey = isoWeekKey(now);
    const std::map<QString, Progress> progress = weekProgress(commitments.compliance, weekKey);

    for (const PhoneCommitment& c : commitments.list) {
        // A commitment must say that it is active, while a missing pause flag counts as not
        // paused.
        if (!c.isActive.value_or(false) || c.isPaused.value_or(false)) continue;
        const auto& id = c.id;
        const auto& name = c.name;
        if (!id || !name) continue;
        const auto p = progress.find(textKey(*id));
        // No usable entry this week means no finding, since there is no target to measure against.
        // A target just reached counts as met.
        if (p == progress.end() || !(p->second.logged < p->second.target)) continue;

        Writer w;
        // Cutting the fraction shows 2.9 of 3 as "2 of 3"; rounding would show "3 of 3" for a
        // commitment still short.
        const QString counts = w.truncated(p->second.logged) + QStringLiteral(" of ") +
                               w.truncated(p->second.target) + QStringLiteral(" this week.");
        if (!w.ok()) continue;
        Finding f;
        f.id = QStringLiteral("commitment.") + *id;
        f.area = QStringLiteral("Commitment");
        f.line = QStringLiteral("Commitment \"") + *name + QStringLiteral("\": ") + counts;
        f.text = *name + QStringLiteral(": ") + counts;
        f.question = QStringLiteral("How am I doing with ") + *name + QStringLiteral(" this week?");
        // Needs no check of its own: w.ok() has already shown that this same number can be
        // written.
        f.signature = weekKey + u':' + *truncated(p->second.logged);
        f.severity = Finding::Severity::info;
        out.push_back(std::move(f));
    }
    return out;
}

// Reads the library on each call; a caller that already holds a snapshot avoids that with
// fromData.
std::vector<Finding> make(const PhoneLibrary& library, const QDateTime& now, const QTimeZone& calendar) {
    return fromData(PhoneData::read(library), now, calendar);
}

std::vector<Finding> fromData(const PhoneData& data, const QDateTime& now, const QTimeZone& calendar) {
    const QString today = day(now, calendar);
    const QDateTime local = now.toTimeZone(calendar);
    const QDate prior = local.date().addDays(-1);
    // Where no valid day before exists, today is listed twice. anomaliesOf takes the first match,
    // so such an entry still reads as today.
    const QString yesterday = prior.isValid() ? dayKey(prior) : today;

    std::vector<Finding> out;
    const auto add = [&out](std::optional<Finding> f) {
        if (f) out.push_back(std::move(*f));
    };
    const auto addAll = [&out](std::vector<Finding> list) {
        for (Finding& f : list)
            out.push_back(std::move(f));
    };
    add(recoveryOf(data.recoveries, today));
    add(sentinelOf(data.sentinel, today));
    // Today must come first: its place in the list is how anomaliesOf tells it from yesterday.
    addAll(anomaliesOf(data.anomalies, {today, yesterday}));
    add(hrvStatusOf(data.hrvNights, today));
    // The nights slept are the same every build of a snapshot: gathered once.
    add(lastNightOf(data.derived<SleptNights>([&data] { return sleptNightsOf(data.nights); }), today));
    add(patternsOf(data.correlations, false));
    addAll(commitmentsOf(data.commitments, now));
    return out;
}

} // namespace vitrel::Findings
