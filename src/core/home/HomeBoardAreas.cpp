/*
 * Assembles one Area of the board: its score, its usual, the day values, the week's marks, the
 * facts and the note. seen() cuts the window into the ranges that the areas share, and area()
 * reads them in turn. The score and usual come from score(), while the marks and the note compare
 * plain day values, so the two views of a week can differ. The note is written last because it
 * needs the area's score.
 */
#include "common/Numbers.h"
#include "home/Fmt.h"
#include "home/HomeScorer.h"
#include "home/HomeValues.h"

#include <algorithm>
#include <cmath>

namespace vitrel {

using Kind = HomeBoard::Kind;
using namespace HomeValues;

namespace {

// Rounded and kept within 0 to 100; a raw score that is not at least 0 is 0.
std::optional<qint64> finalScore(std::optional<double> raw) {
    if (!raw) return std::nullopt;
    // Written as a negated test so that NaN, which fails every comparison, also ends as 0. A raw
    // -3 gives 0, 104.2 gives 100 and 71.6 gives 72.
    if (!(*raw >= 0)) return 0;
    return roundedInt(std::min(*raw, 100.0));
}

QString unit(Kind kind) {
    switch (kind) {
    case Kind::Sleep:
        return QStringLiteral("hours a night");
    case Kind::Recovery:
        return QStringLiteral("recovery score");
    case Kind::Nutrition:
        return QStringLiteral("kcal a day");
    case Kind::Mind:
        return QStringLiteral("mood, 1\u201310");
    case Kind::Activity:
        return QStringLiteral("steps");
    case Kind::Training:
        return QStringLiteral("exercise minutes");
    case Kind::Body:
        return QStringLiteral("kg");
    case Kind::Light:
        return QStringLiteral("minutes in daylight");
    }
    return {};
}

std::vector<double> dayValues(Kind kind, const std::vector<HomeDay>& days) {
    std::vector<double> out;
    // Days without a value are left out, not counted as 0, so the means taken from this list cover
    // only days that have one.
    for (const HomeDay& d : days)
        if (const auto v = Scorer::dayValue(kind, d)) out.push_back(*v);
    return out;
}

QString lead(Kind kind) {
    switch (kind) {
    case Kind::Recovery:
        return QStringLiteral("Mornings average");
    case Kind::Mind:
        return QStringLiteral("Mood averages");
    case Kind::Body:
        return QStringLiteral("Weight averages");
    default:
        return QStringLiteral("Average");
    }
}

QString valueText(Kind kind, double w) {
    switch (kind) {
    case Kind::Sleep:
        // Sleep values are in hours and the formatter takes minutes: 7.25 becomes 435 and reads "7
        // h 15 m a night".
        return Fmt::minutes(w * 60) + QStringLiteral(" a night");
    case Kind::Recovery:
        return QStringLiteral("a score of ") + Fmt::integer(w);
    case Kind::Nutrition:
        return Fmt::integer(w) + QStringLiteral(" kcal a day");
    case Kind::Mind:
        return fixed(w, 1) + QStringLiteral(" of 10");
    case Kind::Activity:
        return Fmt::integer(w) + QStringLiteral(" steps a day");
    case Kind::Training:
        return Fmt::minutes(w) + QStringLiteral(" a day");
    case Kind::Body:
        return fixed(w, 1) + QStringLiteral(" kg");
    case Kind::Light:
        break; // light has its own sentence
    }
    return {};
}

} // namespace

Scorer::Seen Scorer::seen() const {
    Seen s;
    s.week = window.range(0, 6);
    s.usual = window.range(7, 36);
    s.fortnight = window.last(14);
    s.person = person();
    // The earlier weight that the body facts set against the latest one for their change over 30
    // days.
    s.weightBefore = window.first(28, 36, &HomeDay::weight);
    return s;
}

HomeBoard::Area Scorer::area(Kind kind) const {
    return area(kind, seen());
}

HomeBoard::Area Scorer::area(Kind kind, const Seen& seen) const {
    const std::vector<HomeDay>& week = seen.week;
    const std::vector<HomeDay>& usualDays = seen.usual;
    const Person& who = seen.person;

    HomeBoard::Area a;
    a.kind = kind;
    a.score = finalScore(score(kind, week, who));
    // With fewer than 7 usual days there is no usual score, so below() and above() are both false
    // and the area cannot be a weak side. The marks and the note have no such minimum.
    if (usualDays.size() >= 7) a.usual = finalScore(score(kind, usualDays, who));
    // A day without a value keeps its slot as none, so that positions still match days.
    for (const auto& day : seen.fortnight)
        a.days.push_back(day ? dayValue(kind, *day) : std::nullopt);

    const auto usualMean = mean(dayValues(kind, usualDays));
    // The last seven of the fortnight, oldest first.
    const size_t lastWeek = seen.fortnight.size() < 7 ? 0 : seen.fortnight.size() - 7;
    for (size_t i = lastWeek; i < seen.fortnight.size(); ++i) {
        const auto& day = seen.fortnight[i];
        const auto v = day ? dayValue(kind, *day) : std::nullopt;
        if (!v || !usualMean)
            a.week.push_back(std::nullopt);
        else if (kind == Kind::Body)
            a.week.push_back(*v <= *usualMean + 0.3);
        else
            a.week.push_back(*v >= *usualMean);
    }
    a.facts = facts(kind, week, usualDays, seen);
    a.unit = unit(kind);
    a.lowerIsBetter = kind == Kind::Body;
    a.note = note(kind, week, usualDays, a);
    return a;
}

QString Scorer::note(Kind kind, const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual,
                     const HomeBoard::Area& area) {
    if (!area.score)
        return QStringLiteral("No ") + HomeBoard::title(kind).toLower() +
               QStringLiteral(" data in the last 7 days.");
    if (kind == Kind::Light)
        return lightNote(week, usual) +
               QStringLiteral(
                   " This is a watch estimate: a sleeve or jacket over the watch reads as indoors. "
                   "Light is not part of Balance.");
    const auto w = mean(dayValues(kind, week));
    // A score can exist although no day has the plain value that the sentence needs.
    if (!w) return QStringLiteral("Scored from the last 7 days.");
    const QString head = lead(kind) + u' ' + valueText(kind, *w);
    const auto u = mean(dayValues(kind, usual));
    if (!u || *u <= 0) return head + u'.';
    // The usual mean is above 0 here, so the division holds. 7.5 hours against 8 gives 0.0625,
    // written as "6% below your usual"; anything under 0.03 reads as about the same.
    const double r = std::fabs((*w - *u) / *u);
    if (r < 0.03) return head + QStringLiteral(", about the same as usual.");
    return head + QStringLiteral(", ") + Fmt::whole(r * 100) + QStringLiteral("% ") +
           (*w > *u ? QStringLiteral("above") : QStringLiteral("below")) + QStringLiteral(" your usual.");
}

// Gives both means as durations, not as a percentage: "About 45 min in daylight a day, usual 1 h
// 10 m."
QString Scorer::lightNote(const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual) {
    const auto w = mean(values(week, &HomeDay::daylight));
    if (!w) return {};
    const QString head = QStringLiteral("About ") + Fmt::minutes(*w) + QStringLiteral(" in daylight a day");
    const auto u = mean(values(usual, &HomeDay::daylight));
    if (!u || *u <= 0) return head + u'.';
    return head + QStringLiteral(", usual ") + Fmt::minutes(*u) + u'.';
}

} // namespace vitrel
