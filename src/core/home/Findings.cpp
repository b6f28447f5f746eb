/*
 * Derives three findings from the phone's data: morning recovery, HRV status and last night's
 * sleep. The overloads taking text or a JSON value only read their input and pass it on to the one
 * that does the work. Each of those keeps the days reported as of today, takes the newest,
 * compares it with a usual value from other days and builds the texts, severity and signature.
 * Numbers are turned into text first, and the finding is withheld if the writer reports a failure.
 * The signature decides whether the home brief sees a change.
 */
#include "home/Findings.h"

#include "common/Numbers.h"
#include "common/Text.h"
#include "home/FindingsRead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace vitrel::Findings {

namespace {

// The recovery components the phone scores, in the order ties are settled:
// of two parts with the same lowest value, the earlier one here is named.
const std::array<std::pair<const char*, const char*>, 6> kRecoveryPart{{
    {"hrv", "HRV"},
    {"rhr", "resting heart rate"},
    {"sleep", "sleep"},
    {"sleepQuality", "sleep quality"},
    {"hrvTrend", "HRV trend"},
    {"spo2", "blood oxygen"},
}};

struct Part {
    QString name;
    double value = 0;
};

// Components are matched by name rather than position, so the table above is free to set the tie
// order. The strict comparison keeps the earlier of two equal parts; with no component scored
// there is no weakest part.
std::optional<Part> weakestPart(const PhoneRecovery& morning) {
    std::optional<Part> weakest;
    for (const auto& [key, name] : kRecoveryPart) {
        std::optional<double> v;
        for (size_t i = 0; i < PhoneRecovery::componentNames.size(); ++i)
            if (std::string_view(PhoneRecovery::componentNames[i]) == key) v = morning.componentsOrText[i];
        if (v && (!weakest || *v < weakest->value)) weakest = Part{QString::fromLatin1(name), *v};
    }
    return weakest;
}

} // namespace

std::optional<Finding> recovery(const std::optional<QString>& json, const QString& today) {
    return recoveryOf(json ? PhoneRecoveries::read(*json) : PhoneRecoveries(), today);
}

std::optional<Finding> recoveryOf(const std::optional<QJsonValue>& top, const QString& today) {
    return recovery(jsonText(top), today);
}

std::optional<Finding> recoveryOf(const PhoneRecoveries& mornings, const QString& today) {
    // Members that are no objects still stand among the days.
    const Reported reported(today);
    std::vector<QString> keys;
    for (const auto& [key, morning] : mornings.mornings)
        if (reported(key)) keys.push_back(key);
    for (const QString& key : mornings.others)
        if (reported(key)) keys.push_back(key);
    if (keys.empty()) return std::nullopt;
    sortKeys(keys);
    const QString latest = keys.back();
    const auto entry = mornings.mornings.find(latest);
    // When the newest day holds no object, or no score, there is no finding at all; an older
    // morning is not passed off as the latest.
    if (entry == mornings.mornings.end()) return std::nullopt;
    const auto score = entry->second.scoreOrText;
    if (!score) return std::nullopt;
    const QString label = entry->second.label.value_or(QString());

    std::vector<double> earlier;
    const size_t before = keys.size() - 1;
    // The window is the 30 entries before the latest, not 30 calendar days, and entries without a
    // score use up places in it. With 41 keys, before is 40 and the loop runs from 10 to 39.
    // Testing the size first keeps the unsigned subtraction from wrapping.
    for (size_t i = before > 30 ? before - 30 : 0; i < before; ++i) {
        const auto e = mornings.mornings.find(keys[i]);
        if (e == mornings.mornings.end()) continue;
        if (auto s = e->second.scoreOrText) earlier.push_back(*s);
    }
    const std::optional<double> usual = earlier.size() >= 7 ? mean(earlier) : std::nullopt;
    const std::optional<Part> weakest = weakestPart(entry->second);
    // Without a usual value nothing counts as below. Against a usual of 70, a score of 62 is not
    // below but 61 is.
    const bool below = usual && *score < *usual - 8;

    Writer w;
    const QString scoreText = w.whole(*score);
    const QString usualText = usual ? w.whole(*usual) : QString();
    const QString partText = weakest ? w.whole(weakest->value) : QString();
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
    if (below && weakest) f.text += u' ' + firstUpper(weakest->name) + QStringLiteral(" is the low part.");

    // The limit of 40 is absolute, so a low score is a watch finding even without enough history
    // for a usual value.
    f.severity = *score < 40 ? Finding::Severity::watch
                 : below     ? Finding::Severity::notice
                             : Finding::Severity::info;
    f.question = below ? QStringLiteral("What pulled my Recovery down?")
                       : QStringLiteral("What is helping my Recovery?");
    // The shown score is used, so a change lost in rounding, or a new label alone, does not make
    // the finding new.
    f.signature = latest + u':' + scoreText;
    return f;
}

namespace {

struct HrvNight {
    QString date;
    double ms = 0;
};

std::vector<HrvNight> hrvNights(const PhoneHrvNights& all, const QString& today) {
    const Reported reported(today);
    std::vector<HrvNight> out;
    for (const PhoneHrvNight& n : all.nights) {
        if (!n.date || !n.hrvMs || !reported(*n.date)) continue;
        out.push_back({*n.date, *n.hrvMs});
    }
    // Nights with the same date all stay in and keep the order they were sent in.
    std::stable_sort(out.begin(), out.end(),
                     [](const HrvNight& a, const HrvNight& b) { return keyLess(a.date, b.date); });
    return out;
}

} // namespace

std::optional<Finding> hrvStatus(const std::optional<QString>& json, const QString& today) {
    return hrvStatusOf(json ? PhoneHrvNights::read(*json) : PhoneHrvNights(), today);
}

std::optional<Finding> hrvStatusOf(const std::optional<QJsonValue>& top, const QString& today) {
    return hrvStatus(jsonText(top), today);
}

std::optional<Finding> hrvStatusOf(const PhoneHrvNights& all, const QString& today) {
    const std::vector<HrvNight> nights = hrvNights(all, today);
    if (nights.empty()) return std::nullopt;
    const QString last = nights.back().date;
    // The two windows are calendar days and do not overlap. With a last night of 31 December the
    // week starts on 25 December, and the usual range covers the 60 days from 26 October to 24
    // December.
    const QString weekStart = shift(last, -6);
    const QString usualEnd = shift(weekStart, -1);
    const QString usualStart = shift(usualEnd, -59);
    std::vector<double> week, usual;
    for (const HrvNight& n : nights) {
        if (!keyLess(n.date, weekStart)) week.push_back(n.ms);
        if (!keyLess(n.date, usualStart) && !keyLess(usualEnd, n.date)) usual.push_back(n.ms);
    }
    // Besides asking for enough nights, this keeps the medians below from being taken of an empty
    // list.
    if (week.size() < 3 || usual.size() < 21) return std::nullopt;

    const double m = *median(usual);
    std::vector<double> deviations;
    deviations.reserve(usual.size());
    for (double v : usual)
        deviations.push_back(std::fabs(v - m));
    // The factor 1.4826 scales a median absolute deviation to a standard deviation for normally
    // distributed values. The floor of 5 % of the median keeps very even nights from giving a band
    // of almost no width: a median of 60 with a median deviation of 2 gives 2.97, so the floor of
    // 3 is used.
    const double s = std::max(0.05 * m, 1.4826 * *median(deviations));
    const double low = m - 3 * s;
    const double high = m + 3 * s;
    double sum = 0;
    // Each night is held within three spreads of the median, so one outlier cannot swing the week.
    // With 60 and 3, a night of 100 ms counts as 69.
    for (double v : week)
        sum += std::min(std::max(v, low), high);
    const double mean7 = sum / double(week.size());

    QString status;
    Finding::Severity severity = Finding::Severity::notice;
    // With a median of 60 and a spread of 3, a mean above 63 is high, below 54 low, from 54 to
    // under 57 mildly low, and 57 to 63 balanced. The test for low must come before the milder
    // one, which would also match it.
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
    const bool balanced = severity == Finding::Severity::info;
    // This is also true for a balanced mean, but it is only used when the status is not balanced,
    // where it means high.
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
    // The status stands here instead of the mean, so a new last night or another status counts as
    // a change but a small shift of the mean does not.
    f.signature = last + u':' + status;
    return f;
}

std::optional<Finding> lastNight(const std::optional<QString>& json, const QString& today) {
    return lastNightOf(sleptNightsOf(json ? PhoneNights::read(*json) : PhoneNights()), today);
}

SleptNights sleptNightsOf(const PhoneNights& nights) {
    SleptNights out;
    for (const auto& [key, night] : nights.asSent)
        if (night.asleepMinutes && *night.asleepMinutes > 0)
            out.hours.emplace_back(key, *night.asleepMinutes / 60);
    // The search for today's place in lastNightOf needs the hours in this order, so a list built
    // elsewhere must be sorted the same way.
    std::sort(out.hours.begin(), out.hours.end(),
              [](const auto& a, const auto& b) { return sentKeyLess(a.first, b.first); });
    return out;
}

SleptNights sleptNightsOf(const std::optional<QJsonValue>& top) {
    const auto json = jsonText(top);
    return sleptNightsOf(json ? PhoneNights::read(*json) : PhoneNights());
}

std::optional<Finding> lastNightOf(const std::optional<QJsonValue>& top, const QString& today) {
    return lastNightOf(sleptNightsOf(top), today);
}

std::optional<Finding> lastNightOf(const SleptNights& nights, const QString& today) {
    // In key order, the nights up to today come first; of those, the last
    // night and the 14 before it are the newest under real day keys.
    const auto upToToday =
        std::partition_point(nights.hours.begin(), nights.hours.end(),
                             [&today](const auto& n) { return atOrBefore(n.first, today); });
    const Reported reported(today);
    std::vector<std::pair<QString, double>> newest;
    // Walking back from the cut puts the newest night first. Keys that are not reported are passed
    // over without using up one of the 15 places.
    for (auto it = upToToday; it != nights.hours.begin() && newest.size() < 15;) {
        --it;
        if (reported(it->first)) newest.push_back(*it);
    }
    if (newest.empty()) return std::nullopt;
    const auto [date, h] = newest.front();

    std::vector<double> earlier;
    for (size_t i = 1; i < newest.size(); ++i)
        earlier.push_back(newest[i].second);
    std::sort(earlier.begin(), earlier.end());
    // Seven hours is both the need when history is short and the least it can be.
    double need = 7.0;
    if (earlier.size() >= 5) {
        // The index lies within the list: at most 10 of 14.
        const auto index = size_t(std::round(double(earlier.size() - 1) * 0.75));
        // This is the upper quartile by nearest index. Five earlier nights of 6.5, 6.8, 7.2, 7.6
        // and 8 hours give index 3, a need of 7.6.
        need = std::max(earlier[index], 7.0);
    }
    const double gap = need - h;

    Writer w;
    const QString asleepText = w.hours(h);
    const QString needText = w.hours(need);
    // The gap is written only when the text will show it, so an unused number cannot make the
    // writer fail.
    const QString gapText = gap > 0.25 ? w.minutes(gap) : QString();
    const QString minutesAsleep = w.whole(h * 60);
    if (!w.ok()) return std::nullopt;

    Finding f;
    f.id = QStringLiteral("night");
    f.area = QStringLiteral("Sleep");
    f.line = QStringLiteral("Last night (") + date + QStringLiteral("): ") + asleepText +
             QStringLiteral(" asleep, need ") + needText + u'.';
    if (gap <= 0)
        f.text = asleepText + QStringLiteral(" last night, at or above your need of ") + needText + u'.';
    else if (gap <= 0.25)
        f.text = asleepText + QStringLiteral(" last night, close to your need of ") + needText + u'.';
    else
        f.text = asleepText + QStringLiteral(" last night, ") + gapText +
                 QStringLiteral(" under your need of ") + needText + u'.';
    f.question = gap <= 0.25 ? QStringLiteral("What made last night good?")
                             : QStringLiteral("Why was last night short?");
    // The text calls a night short from a quarter of an hour, but the notice needs more than half
    // an hour: 7.2 hours against 7.6 reads as under the need and stays info.
    f.severity = gap > 0.5 ? Finding::Severity::notice : Finding::Severity::info;
    // Later data that changes the whole minutes of the same night makes the finding new again.
    f.signature = date + u':' + minutesAsleep;
    return f;
}

} // namespace vitrel::Findings
