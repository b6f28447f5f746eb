/*
 * Turns a phone library of stored JSON texts into a list of Finding values. make wraps the library
 * in a callable that looks up and parses one key, and makeOf works out today and yesterday, then
 * runs the builders in the order that the returned list keeps. The builders share no state: each
 * takes optional parsed values, checks their shape itself and gives nothing when the data is
 * absent, misshapen or too thin. Where a builder writes numbers through a Writer, it asks ok()
 * before it assembles the finding, so a number that cannot be written drops that finding.
 */
#pragma once
// The findings as the text path built them: each key's JSON parsed with
// QJsonDocument and read with the Qt JSON rules. The reference the builders
// over the snapshot's records must match, finding for finding.

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "home/Findings.h"
#include "home/FindingsRead.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <utility>

namespace vitrel::test::findingsText {

using Findings::atOrBefore;
using Findings::day;
using Findings::inSentence;
using Findings::keyLess;
using Findings::median;
using Findings::shift;
using Findings::SleptNights;
using Findings::Writer;

// Folds a missing text and a text that does not parse into the same empty result. Builders need
// one test for absence, but must still check the type of the value they get.
inline std::optional<QJsonValue> parseJson(const std::optional<QString>& json) {
    if (!json) return std::nullopt;
    auto parsed = json::parse(json->toUtf8());
    if (!parsed) return std::nullopt;
    return parsed.value();
}

// Only a JSON string counts. QJsonValue::toString would turn a number, a null or a missing key
// into an empty string, so the type is tested first. An empty string in the data is still returned
// as a value.
inline std::optional<QString> text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}


// Shared by two different shapes: hrvNights reads an array under this key, sleptNightsOf an object
// keyed by date.
inline const QString kNights = QStringLiteral("nights");

// The recovery components the phone scores, in the order ties are settled:
// of two parts with the same lowest value, the earlier one here is named.
inline const std::array<std::pair<const char*, const char*>, 6> kRecoveryPart{{
    {"hrv", "HRV"},
    {"rhr", "resting heart rate"},
    {"sleep", "sleep"},
    {"sleepQuality", "sleep quality"},
    {"hrvTrend", "HRV trend"},
    {"spo2", "blood oxygen"},
}};

// Needs at least one value, since an empty list would divide 0 by 0 and give NaN. recoveryOf calls
// it with seven or more.
inline double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

// The name is the display name from kRecoveryPart, not the JSON key.
struct Part {
    QString name;
    double value = 0;
};

// Walks kRecoveryPart instead of the object's own keys, so a component that is not in the table
// can never be named.
inline std::optional<Part> weakestPart(const QJsonValue& components) {
    if (!components.isObject()) return std::nullopt;
    const QJsonObject parts = components.toObject();
    std::optional<Part> weakest;
    for (const auto& [key, name] : kRecoveryPart) {
        const auto v = json::numberOrText(parts.value(QLatin1String(key)));
        // The strict comparison settles ties: with rhr 40 and sleep 40, sleep does not replace
        // resting heart rate. Parts without a readable number are passed over.
        if (v && (!weakest || *v < weakest->value)) weakest = Part{QString::fromLatin1(name), *v};
    }
    return weakest;
}

// Reports the latest entry up to today. If that entry has no readable score there is no finding at
// all; an earlier day is not used in its place.
inline std::optional<Finding> recoveryOf(const std::optional<QJsonValue>& top, const QString& today) {
    if (!top || !top->isObject()) return std::nullopt;
    const QJsonObject entries = top->toObject();
    std::vector<QString> keys;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (atOrBefore(it.key(), today)) keys.push_back(it.key());
    if (keys.empty()) return std::nullopt;
    // The object iterates in Qt's own key order. Sorting with keyLess makes both the latest key
    // and the window of earlier scores follow the date comparison used by the other builders.
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    const QString latest = keys.back();
    const QJsonValue entryValue = entries.value(latest);
    if (!entryValue.isObject()) return std::nullopt;
    const QJsonObject entry = entryValue.toObject();
    const auto score = json::numberOrText(entry.value(QStringLiteral("score")));
    if (!score) return std::nullopt;
    const QString label = text(entry, QStringLiteral("label")).value_or(QString());

    std::vector<double> earlier;
    const size_t before = keys.size() - 1;
    // Takes up to 30 entries before the latest, counted in entries and not in calendar days. With
    // 40 keys, before is 39 and the loop covers indexes 9 to 38. The test against 30 also keeps
    // the unsigned subtraction from wrapping when there are few keys.
    for (size_t i = before > 30 ? before - 30 : 0; i < before; ++i) {
        // An entry without a readable score still uses up its place in the window, so earlier may
        // hold fewer than 30 values.
        const QJsonValue e = entries.value(keys[i]);
        if (!e.isObject()) continue;
        if (auto s = json::numberOrText(e.toObject().value(QStringLiteral("score")))) earlier.push_back(*s);
    }
    // Fewer than seven earlier scores give no usual value, and then below is false and the texts
    // leave the comparison out.
    const std::optional<double> usual =
        earlier.size() >= 7 ? std::optional<double>(mean(earlier)) : std::nullopt;
    const std::optional<Part> weakest = weakestPart(entry.value(QStringLiteral("components")));
    // Compares the unrounded numbers: against a usual of 70, a score of 62 is not below, while
    // 61.9 is.
    const bool below = usual && *score < *usual - 8;

    Writer w;
    const QString scoreText = w.whole(*score);
    const QString usualText = usual ? w.whole(*usual) : QString();
    const QString partText = weakest ? w.whole(weakest->value) : QString();
    // Asked once, after the last number has been written, so that one test covers all three texts.
    // A new w call belongs above it.
    if (!w.ok()) return std::nullopt;

    Finding f;
    f.id = QStringLiteral("recovery");
    f.area = QStringLiteral("Recovery");
    f.line = QStringLiteral("Recovery ") + latest + QStringLiteral(": ") + scoreText;
    if (!label.isEmpty()) f.line += QStringLiteral(" (") + label + QStringLiteral(")");
    if (usual) f.line += QStringLiteral(", usual ") + usualText;
    if (weakest)
        f.line +=
            QStringLiteral(". Weakest part: ") + weakest->name + u' ' + partText + QStringLiteral("/100");
    f.line += u'.';

    f.text = scoreText;
    if (!label.isEmpty()) f.text += QStringLiteral(", ") + label.toLower();
    if (usual)
        f.text += (below ? QStringLiteral(", below your usual ") : QStringLiteral(", usual ")) + usualText;
    f.text += u'.';
    // The weakest part is always in the line when there is one, but the text names it only when
    // the score is below usual.
    if (below && weakest) f.text += u' ' + firstUpper(weakest->name) + QStringLiteral(" is the low part.");

    // The fixed limit is tested first, so a score of 38 is watch even if it is normal for this
    // person. A 55 against a usual of 70 is notice.
    f.severity = *score < 40 ? Finding::Severity::watch
                 : below     ? Finding::Severity::notice
                             : Finding::Severity::info;
    f.question = below ? QStringLiteral("What pulled my Recovery down?")
                       : QStringLiteral("What is helping my Recovery?");
    // Built from the day and the rounded score, so a changed label, usual value or weakest part
    // leaves the signature as it was.
    f.signature = latest + u':' + scoreText;
    return f;
}

// One night that had both a text date and a readable value; hrvNights drops the others before they
// get this far.
struct HrvNight {
    QString date;
    double ms = 0;
};

// Returns the nights oldest first, which hrvStatusOf relies on when it takes the last one as the
// latest. Two nights with the same date are both kept, in list order.
inline std::vector<HrvNight> hrvNights(const QJsonValue& top, const QString& today) {
    std::vector<HrvNight> out;
    if (!top.isObject()) return out;
    const auto nights = json::objectArray(top.toObject().value(kNights));
    if (!nights) return out;
    for (const QJsonValue& v : *nights) {
        const QJsonObject o = v.toObject();
        const auto date = text(o, QStringLiteral("date"));
        const auto ms = json::numberOrText(o.value(QStringLiteral("hrvMs")));
        // Nights after today are dropped here, so they can neither move the windows in hrvStatusOf
        // nor count in them.
        if (!date || !ms || !atOrBefore(*date, today)) continue;
        out.push_back({*date, *ms});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const HrvNight& a, const HrvNight& b) { return keyLess(a.date, b.date); });
    return out;
}

// Compares the mean of the last seven days with a range taken from the 60 days before them. Both
// windows hang on the latest recorded night, not on today, so old data still gives a status for
// its own last week.
inline std::optional<Finding> hrvStatusOf(const std::optional<QJsonValue>& top, const QString& today) {
    if (!top) return std::nullopt;
    const std::vector<HrvNight> nights = hrvNights(*top, today);
    if (nights.empty()) return std::nullopt;
    const QString last = nights.back().date;
    // The windows touch but do not overlap. With a last night of 2026-03-31 the week starts on
    // 2026-03-25, and the usual period runs from 2026-01-24 to 2026-03-24, 60 days with both ends
    // counted.
    const QString weekStart = shift(last, -6);
    const QString usualEnd = shift(weekStart, -1);
    const QString usualStart = shift(usualEnd, -59);
    std::vector<double> week, usual;
    for (const HrvNight& n : nights) {
        // No upper limit is needed, because the nights are sorted and none is later than last.
        if (!keyLess(n.date, weekStart)) week.push_back(n.ms);
        if (!keyLess(n.date, usualStart) && !keyLess(usualEnd, n.date)) usual.push_back(n.ms);
    }
    // Nights may be missing, so each window has a minimum count. The minimum also keeps the
    // medians below from being taken over an empty list, where there would be nothing to
    // dereference.
    if (week.size() < 3 || usual.size() < 21) return std::nullopt;

    const double m = *median(usual);
    std::vector<double> deviations;
    deviations.reserve(usual.size());
    for (double v : usual)
        deviations.push_back(std::fabs(v - m));
    // The factor 1.4826 scales a median absolute deviation to a standard deviation for normally
    // distributed data. The floor of 5% of the median keeps very even nights from giving a tiny
    // range: with m 50 and a median deviation of 1, s is 2.5 and not 1.4826.
    const double s = std::max(0.05 * m, 1.4826 * *median(deviations));
    // Each night of the week is held within three s of the median before averaging, so one extreme
    // reading cannot decide the status. With m 50 and s 2.5 the limits are 42.5 and 57.5, and a
    // night of 90 counts as 57.5.
    const double low = m - 3 * s;
    const double high = m + 3 * s;
    double sum = 0;
    for (double v : week)
        sum += std::min(std::max(v, low), high);
    const double mean7 = sum / double(week.size());

    QString status;
    Finding::Severity severity = Finding::Severity::notice;
    // With m 50 and s 2.5, a mean above 52.5 is high, below 45 is low, from 45 up to 47.5 is
    // unbalanced low, and 47.5 to 52.5 is balanced. The test for two s must come before the test
    // for one, or low could not be reached.
    if (mean7 > m + s) {
        status = QStringLiteral("unbalanced, high");
    } else if (mean7 < m - 2 * s) {
        status = QStringLiteral("low");
        severity = Finding::Severity::watch;
    } else if (mean7 < m - s) {
        status = QStringLiteral("unbalanced, low");
    } else {
        status = QStringLiteral("balanced");
        severity = Finding::Severity::info;
    }
    // Only the balanced branch sets info, so severity doubles as the flag here. Another branch
    // with info severity would also get the balanced wording.
    const bool balanced = severity == Finding::Severity::info;
    // Also true for a balanced mean, but it is read only when the status is not balanced. There it
    // separates the high side from the two low ones.
    const bool above = mean7 >= m - s;

    Writer w;
    const QString meanText = w.whole(mean7);
    const QString range = w.whole(m - s) + u'\u2013' + w.whole(m + s);
    if (!w.ok()) return std::nullopt;

    Finding f;
    f.id = QStringLiteral("hrv");
    f.area = QStringLiteral("HRV");
    f.line = QStringLiteral("HRV status: ") + status + QStringLiteral(" (7-night ") + meanText +
             QStringLiteral(" ms, normal ") + range + QStringLiteral(").");
    f.text = balanced
                 ? QStringLiteral("HRV is inside your usual range (") + meanText +
                       QStringLiteral(" ms over 7 nights).")
                 : QStringLiteral("HRV is ") + (above ? QStringLiteral("above") : QStringLiteral("below")) +
                       QStringLiteral(" your usual range: ") + meanText +
                       QStringLiteral(" ms over 7 nights, usual ") + range + u'.';
    f.severity = severity;
    f.question = balanced ? QStringLiteral("How is my HRV trending?")
                          : QStringLiteral("Why is my HRV ") +
                                (above ? QStringLiteral("higher") : QStringLiteral("lower")) +
                                QStringLiteral(" than usual?");
    // Holds the status and not the mean, so a few milliseconds of change within one status give
    // the same signature.
    f.signature = last + u':' + status;
    return f;
}
// Collects the nights with sleep, oldest first. Dates are not filtered here; lastNightOf passes
// today on together with the result.
inline SleptNights sleptNightsOf(const std::optional<QJsonValue>& top) {
    SleptNights out;
    if (!top || !top->isObject()) return out;
    const QJsonValue nightsValue = top->toObject().value(kNights);
    if (!nightsValue.isObject()) return out;
    const QJsonObject nights = nightsValue.toObject();
    for (auto it = nights.begin(); it != nights.end(); ++it) {
        if (!it.value().isObject()) continue;
        const auto asleep = json::numberOrText(it.value().toObject().value(QStringLiteral("asleepMinutes")));
        // Zero or negative minutes do not count as a slept night. Minutes become hours, so 450 is
        // stored as 7.5.
        if (asleep && *asleep > 0) out.hours.emplace_back(it.key(), *asleep / 60);
    }
    std::stable_sort(out.hours.begin(), out.hours.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    return out;
}

// The choice of night and the wording come from the shared Findings::lastNightOf; only the reading
// of the JSON is done here.
inline std::optional<Finding> lastNightOf(const std::optional<QJsonValue>& top, const QString& today) {
    return Findings::lastNightOf(sleptNightsOf(top), today);
}


// The ids are distinct and looked up by exact match, so unlike kRecoveryPart the order has no
// effect.
inline const std::array<std::pair<const char*, const char*>, 5> kSignalName{{
    {"wristTemp", "wrist temperature"},
    {"rhr", "resting heart rate"},
    {"hrv", "HRV"},
    {"resp", "breathing rate"},
    {"spo2", "blood oxygen"},
}};

// An id that is not in the table is shown as it stands, so a new signal still appears.
inline QString signalName(const QString& id) {
    for (const auto& [key, name] : kSignalName)
        if (id == QLatin1String(key)) return QString::fromLatin1(name);
    return id;
}

// z ranks the signal and is printed; deviation only decides between up and down.
struct Signal {
    QString name;
    double z = 0;
    double deviation = 0;
};

// Gives at most two signals, strongest first. A missing list gives none, and sentinelOf then
// leaves the signal names out of its texts.
inline std::vector<Signal> signalsOf(const QJsonObject& result) {
    std::vector<Signal> out;
    const auto list = json::objectArray(result.value(QStringLiteral("signals")));
    if (!list) return out;
    for (const QJsonValue& v : *list) {
        const QJsonObject o = v.toObject();
        const QJsonValue available = o.value(QStringLiteral("available"));
        // Only an explicit false excludes a signal. A missing or non-boolean value counts as
        // available.
        if (available.isBool() && !available.toBool()) continue;
        const auto id = text(o, QStringLiteral("id"));
        const auto z = json::numberOrText(o.value(QStringLiteral("z")));
        if (!id || !z) continue;
        // Without a deviation of its own, a signal takes its direction from the sign of z: a z of
        // -2.1 reads as down.
        out.push_back({signalName(*id), *z, json::numberOrText(o.value(QStringLiteral("deviation"))).value_or(*z)});
    }
    // Ranks by size without the sign, so -3.0 comes before 2.5, and equal sizes keep their list
    // order. The cut to two must follow the sort.
    std::stable_sort(out.begin(), out.end(),
                     [](const Signal& a, const Signal& b) { return std::fabs(a.z) > std::fabs(b.z); });
    if (out.size() > 2) out.resize(2);
    return out;
}

// Reads the latest result up to today, and like recoveryOf does not go back to an earlier day when
// that result is unusable.
inline std::optional<Finding> sentinelOf(const std::optional<QJsonValue>& top, const QString& today) {
    if (!top || !top->isObject()) return std::nullopt;
    const QJsonObject results = top->toObject();
    std::vector<QString> keys;
    for (auto it = results.begin(); it != results.end(); ++it)
        if (atOrBefore(it.key(), today)) keys.push_back(it.key());
    if (keys.empty()) return std::nullopt;
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    const QString latest = keys.back();
    const QJsonValue resultValue = results.value(latest);
    if (!resultValue.isObject()) return std::nullopt;
    const QJsonObject result = resultValue.toObject();
    const auto state = text(result, QStringLiteral("state"));
    if (!state) return std::nullopt;

    Finding f;
    f.id = QStringLiteral("sentinel");
    f.area = QStringLiteral("Body signals");
    // The match is exact. Any other state text takes the path below and ends as watch.
    if (*state == QLatin1String("clear")) {
        f.line = QStringLiteral("Body signals ") + latest + QStringLiteral(": clear.");
        f.text = QStringLiteral("Body signals are clear.");
        f.question = QStringLiteral("Are my body signals normal this week?");
        f.severity = Finding::Severity::info;
        f.signature = latest + QStringLiteral(":clear");
        return f;
    }

    Writer w;
    // Fractions are cut before the comparison: 2.9 gives 2 days, while 1.9 becomes 1 and shows no
    // duration. A missing value counts as 0.
    const double persistence = std::trunc(json::numberOrText(result.value(QStringLiteral("persistence"))).value_or(0));
    const QString persist = persistence >= 2
                                ? QStringLiteral(", ") + w.truncated(persistence) + QStringLiteral(" days")
                                : QString();
    const std::vector<Signal> named = signalsOf(result);
    QStringList forLine, forText;
    for (const Signal& s : named) {
        // A deviation of exactly 0 reads as up in both texts, though the two conditions are
        // written the opposite way round.
        forLine.append(s.name + u' ' + (s.deviation >= 0 ? QStringLiteral("up") : QStringLiteral("down")) +
                       QStringLiteral(" (z ") + fixed(s.z, 1) + u')');
        forText.append(s.name + QStringLiteral(" is ") +
                       (s.deviation < 0 ? QStringLiteral("down") : QStringLiteral("up")));
    }
    if (!w.ok()) return std::nullopt;

    f.line = QStringLiteral("Body signals ") + latest + QStringLiteral(": ") + *state + persist;
    if (!forLine.isEmpty()) f.line += QStringLiteral(". Strongest: ") + forLine.join(QStringLiteral(", "));
    f.line += u'.';
    f.text = firstUpper(*state) + persist + u'.';
    if (!forText.isEmpty()) f.text += u' ' + firstUpper(forText.join(QStringLiteral(", "))) + u'.';
    f.question = QStringLiteral("Is my body fighting something?");
    f.severity = Finding::Severity::watch;
    // Day and state only, so a longer run of days or a different strongest signal does not change
    // it.
    f.signature = latest + u':' + *state;
    return f;
}

// Words one anomaly that anomaliesOf has already checked for a date, a metric and a readable
// value. Without a label, the metric id stands in for it.
inline std::optional<Finding> anomaly(const QJsonObject& item, const QString& date, const QString& metric,
                               double observed, bool today) {
    const QString label = text(item, QStringLiteral("label")).value_or(metric);
    const QString unit = text(item, QStringLiteral("unit")).value_or(QString());
    const QString direction = text(item, QStringLiteral("direction")).value_or(QString());
    const auto baseline = json::numberOrText(item.value(QStringLiteral("baselineMean")));

    Writer w;
    // The percent sign joins the number, as in 97%, while other units get a space, as in 52 ms.
    const QString unitSuffix = unit.isEmpty()               ? QString()
                               : unit == QLatin1String("%") ? QStringLiteral("%")
                                                            : u' ' + unit;
    const QString observedText = w.format(observed);
    const QString baselineText = baseline ? w.format(*baseline) : QString();
    if (!w.ok()) return std::nullopt;
    const QString value = observedText + unitSuffix;
    const QString usual = baseline ? QStringLiteral(", usual ") + baselineText + unitSuffix : QString();
    // Any direction other than low, a missing one included, is worded as high.
    const QString word = direction == QLatin1String("low") ? QStringLiteral("low") : QStringLiteral("high");
    const QString when = today ? QStringLiteral("today") : QStringLiteral("yesterday");
    // Compares the written texts and not the numbers, because two different values can print
    // alike. The text would then read as low at 97%, usual 97%, so those cases get a wording
    // without the usual value. The line keeps it in all cases.
    const bool same = baseline && baselineText == observedText;
    const QJsonValue flag = item.value(QStringLiteral("absoluteThresholdTriggered"));
    const bool atAlertLine = flag.isBool() && flag.toBool();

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
    f.signature = date + u':' + metric + u':' + observedText;
    f.severity = Finding::Severity::notice;
    return f;
}

// Goes through the items in list order and reports a metric at most once, from its first usable
// item. The first entry of days must be today, since the position decides the wording.
inline std::vector<Finding> anomaliesOf(const std::optional<QJsonValue>& top, const QStringList& days) {
    std::vector<Finding> out;
    if (!top) return out;
    const auto items = json::objectArray(*top);
    if (!items) return out;
    std::set<QString> reported;
    for (const QJsonValue& v : *items) {
        const QJsonObject item = v.toObject();
        const auto date = text(item, QStringLiteral("date"));
        const auto metric = text(item, QStringLiteral("metricId"));
        if (!date || !metric || reported.count(textKey(*metric))) continue;
        const auto listed =
            std::find_if(days.begin(), days.end(), [&](const QString& d) { return textEqual(d, *date); });
        // Anomalies from days outside the list are left out. They do not mark the metric, so a
        // later item for a listed day still counts.
        if (listed == days.end()) continue;
        const auto observed = json::numberOrText(item.value(QStringLiteral("observedValue")));
        if (!observed) continue;
        // Marked only after the value proved readable, so an item without one does not block the
        // next item of the same metric.
        reported.insert(textKey(*metric));
        if (auto f = anomaly(item, *date, *metric, *observed, listed == days.begin()))
            out.push_back(std::move(*f));
    }
    return out;
}
// Joins the labels in list order. Entries without a text label are skipped, and if none is left
// there is no finding.
inline std::optional<Finding> patternsOf(const std::optional<QJsonValue>& top, bool all) {
    if (!top || !top->isObject()) return std::nullopt;
    const auto list = json::objectArray(top->toObject().value(QStringLiteral("patterns")));
    if (!list) return std::nullopt;
    QStringList labels;
    for (const QJsonValue& v : *list)
        if (auto label = text(v.toObject(), QStringLiteral("label"))) labels.append(*label);
    if (labels.isEmpty()) return std::nullopt;
    // With all false, five labels become the first three. The signature is built from the
    // shortened list, so a change in the fourth label does not show in it.
    if (!all && labels.size() >= 4) labels = labels.mid(0, 3);

    Finding f;
    f.id = QStringLiteral("patterns");
    f.area = QStringLiteral("Patterns");
    f.line = QStringLiteral("Patterns the phone found: ") + labels.join(QStringLiteral("; ")) + u'.';
    f.text = QStringLiteral("A pattern the phone found: ") + labels.first() + u'.';
    f.question = QStringLiteral("What patterns has my data shown lately?");
    f.signature = labels.join(u'|');
    f.severity = Finding::Severity::info;
    return f;
}

// Sums over the matching entries of one commitment. weekProgress adds only positive targets, so
// the target of a stored entry is above zero.
struct Progress {
    double logged = 0;
    double target = 0;
};

// weekNumber also returns the year that the ISO week belongs to, which can differ from the
// calendar year around New Year: 1 January 2027 falls in 2026-W53. Using the date's own year would
// give a wrong key there.
inline QString isoWeekKey(const QDateTime& now) {
    int year = 0;
    const int week = now.toLocalTime().date().weekNumber(&year);
    return QString::asprintf("%04d-W%02d", year, week);
}

// This week's logged and target sums per commitment id. The entries are added
// in the order of their keys, so the sums never depend on hashing.
inline std::map<QString, Progress> weekProgress(const QJsonObject& compliance, const QString& weekKey) {
    std::map<QString, Progress> out;
    for (auto it = compliance.begin(); it != compliance.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonObject entry = it.value().toObject();
        const auto week = text(entry, QStringLiteral("week"));
        const auto id = text(entry, QStringLiteral("commitmentId"));
        const auto logged = json::numberOrText(entry.value(QStringLiteral("logged")));
        const auto target = json::numberOrText(entry.value(QStringLiteral("target")));
        // An entry must have all its fields, belong to this week and have a target above zero, or
        // it adds nothing to either sum.
        if (!week || !textEqual(*week, weekKey) || !id || !logged || !target || *target <= 0) continue;
        // A new id starts from zero, and further entries add up: 2 of 3 and 1 of 2 become 3 of 5.
        Progress& p = out[textKey(*id)];
        p.logged += *logged;
        p.target += *target;
    }
    return out;
}

// Only a real JSON true counts, not 1 or a text. In commitmentsOf a missing isActive therefore
// excludes a commitment, while a missing isPaused does not.
inline bool isTrue(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isBool() && v.toBool();
}

// Lists the active commitments still short of this week's target, in the order of the list. Both
// stored values must be present.
inline std::vector<Finding> commitmentsOf(const std::optional<QJsonValue>& listTop,
                                          const std::optional<QJsonValue>& complianceTop, const QDateTime& now) {
    std::vector<Finding> out;
    if (!listTop || !complianceTop || !complianceTop->isObject()) return out;
    const auto items = json::objectArray(*listTop);
    if (!items) return out;
    const QString weekKey = isoWeekKey(now);
    const std::map<QString, Progress> progress = weekProgress(complianceTop->toObject(), weekKey);

    for (const QJsonValue& v : *items) {
        const QJsonObject c = v.toObject();
        if (!isTrue(c, QStringLiteral("isActive")) || isTrue(c, QStringLiteral("isPaused"))) continue;
        const auto id = text(c, QStringLiteral("id"));
        const auto name = text(c, QStringLiteral("name"));
        if (!id || !name) continue;
        const auto p = progress.find(textKey(*id));
        // A commitment with no entry this week, or with its target reached, gives nothing: 3 of 3
        // is silent, 2 of 3 is reported.
        if (p == progress.end() || !(p->second.logged < p->second.target)) continue;

        Writer w;
        const QString counts = w.truncated(p->second.logged) + QStringLiteral(" of ") +
                               w.truncated(p->second.target) + QStringLiteral(" this week.");
        // Skips just this commitment; the ones after it are still reported.
        if (!w.ok()) continue;
        Finding f;
        f.id = QStringLiteral("commitment.") + *id;
        f.area = QStringLiteral("Commitment");
        f.line = QStringLiteral("Commitment \"") + *name + QStringLiteral("\": ") + counts;
        f.text = *name + QStringLiteral(": ") + counts;
        f.question = QStringLiteral("How am I doing with ") + *name + QStringLiteral(" this week?");
        // The dereference relies on the same number having passed w.truncated and ok() above. The
        // target is not part of the signature.
        f.signature = weekKey + u':' + *Findings::truncated(p->second.logged);
        f.severity = Finding::Severity::info;
        out.push_back(std::move(f));
    }
    return out;
}

// Every builder in its fixed order over each key's parsed JSON.
template <typename Entry>
std::vector<Finding> makeOf(const Entry& entry, const QDateTime& now, const QTimeZone& calendar) {
    // entry is any callable that takes a key and gives an optional QJsonValue, so the builders do
    // not depend on where the parsed JSON comes from.
    const QString today = day(now, calendar);
    const QDateTime local = now.toTimeZone(calendar);
    // Steps back one calendar date instead of 24 hours, so a day of 23 or 25 hours cannot make
    // yesterday come out wrong.
    const QDate prior = local.date().addDays(-1);
    const QString yesterday = prior.isValid() ? dayKey(prior) : today;

    std::vector<Finding> out;
    const auto add = [&out](std::optional<Finding> f) {
        if (f) out.push_back(std::move(*f));
    };
    const auto addAll = [&out](std::vector<Finding> list) {
        for (Finding& f : list)
            out.push_back(std::move(f));
    };
    add(recoveryOf(entry("@recovery/scores_v1"), today));
    add(sentinelOf(entry("@sentinel/results_v1"), today));
    // Today has to come first, because anomaliesOf words the first day as today and the other as
    // yesterday.
    addAll(anomaliesOf(entry("@anomaly/history_v1"), {today, yesterday}));
    add(hrvStatusOf(entry("@hrv/nights_v1"), today));
    add(lastNightOf(entry("@nights/derived_v1"), today));
    add(patternsOf(entry("@health/correlations_v1"), false));
    addAll(commitmentsOf(entry("@commitments/list_v1"), entry("@commitments/compliance_v1"), now));
    return out;
}

// The same with each key parsed from the library's text.
inline std::vector<Finding> make(const PhoneLibrary& library, const QDateTime& now, const QTimeZone& calendar) {
    // Holds the library by reference, which is enough because makeOf calls it only while make is
    // running. An absent key and an unreadable text look the same to the builders.
    const auto entry = [&library](const char* key) -> std::optional<QJsonValue> {
        const auto it = library.find(QString::fromLatin1(key));
        if (it == library.end()) return std::nullopt;
        return parseJson(it->second);
    };
    return makeOf(entry, now, calendar);
}

} // namespace vitrel::test::findingsText
