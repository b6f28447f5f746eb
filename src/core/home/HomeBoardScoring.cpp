/*
 * Looks home days up by how many calendar days they lie before a reference day, and turns lists of
 * them into a daily value or a score for a board kind. The window's look-ups share one walk that
 * turns offsets into day keys, newest first, so they agree on what an offset means. A score
 * gathers the readings that are present, gives no value when too few remain, and otherwise maps
 * their mean, or for the body kind the first reading, onto a scale where 100 is the goal. Day
 * lists for scoring must come newest first, because the body score takes the front reading as the
 * current one.
 */
#include "common/Days.h"
#include "home/HomeScorer.h"
#include "home/HomeValues.h"

#include "common/Dates.h"

#include <algorithm>

namespace vitrel {

using Kind = HomeBoard::Kind;
using namespace HomeValues;

namespace {

// The day keys of the offsets a to b back, computed from one reading of `asOf`.
template <typename Visit> void walk(const QString& asOf, qint64 a, qint64 b, Visit visit) {
    const auto base = Days::date(asOf);
    for (qint64 i = a; i <= b; ++i) {
        // An unreadable day still gets one visit per offset, because last() relies on the number
        // of visits to return exactly n entries.
        if (!base) {
            visit(asOf);
            continue;
        }
        const QDate moved = base->date().addDays(-i);
        visit(moved.isValid() ? dayKey(moved) : asOf);
    }
}

} // namespace

QString HomeWindow::key(qint64 offset) const {
    QString out;
    walk(asOf, offset, offset, [&](const QString& k) { out = k; });
    return out;
}

std::vector<HomeDay> HomeWindow::range(qint64 a, qint64 b) const {
    std::vector<HomeDay> out;
    walk(asOf, a, b, [&](const QString& k) {
        if (const auto it = days.find(k); it != days.end()) out.push_back(it->second);
    });
    return out;
}

std::vector<std::optional<HomeDay>> HomeWindow::last(qint64 n) const {
    std::vector<std::optional<HomeDay>> out;
    if (n <= 0) return out;
    walk(asOf, 0, n - 1, [&](const QString& k) {
        const auto it = days.find(k);
        out.push_back(it == days.end() ? std::nullopt : std::optional<HomeDay>(it->second));
    });
    // The walk runs from the newest day back, so the list is turned round to put the oldest day
    // first.
    std::reverse(out.begin(), out.end());
    return out;
}

std::optional<double> HomeWindow::first(qint64 a, qint64 b, std::optional<double> HomeDay::*field) const {
    std::optional<double> out;
    walk(asOf, a, b, [&](const QString& k) {
        // The walk cannot be stopped early, so once a value is found the remaining visits do
        // nothing and the nearest day with a reading wins.
        if (out) return;
        if (const auto it = days.find(k); it != days.end()) out = it->second.*field;
    });
    return out;
}

std::optional<double> Scorer::latestWeight() const {
    return window.first(0, 36, &HomeDay::weight);
}

Scorer::Person Scorer::person() const {
    Person p;
    p.weight = latestWeight();
    p.age = profile.age;
    p.height = profile.heightCm ? profile.heightCm : window.first(0, 365, &HomeDay::height);
    return p;
}

std::optional<double> Scorer::dayValue(Kind kind, const HomeDay& day) {
    switch (kind) {
    case Kind::Sleep:
        if (day.sleepHours && *day.sleepHours > 0) return day.sleepHours;
        return std::nullopt;
    case Kind::Recovery:
        // A day without a recovery score shows its HRV reading as it is, not converted to a score.
        return day.recovery ? day.recovery : day.hrv;
    case Kind::Nutrition:
        return day.kcal;
    case Kind::Mind:
        if (!day.moods.empty()) return mean(day.moods);
        return day.mindful;
    case Kind::Activity:
        // As with sleep, zero steps count as no reading rather than as a value of 0.
        if (day.steps && *day.steps > 0) return day.steps;
        return std::nullopt;
    case Kind::Training:
        return day.exercise;
    case Kind::Body:
        return day.weight;
    case Kind::Light:
        return day.daylight;
    }
    return std::nullopt;
}

namespace {

// A share of a goal as 0 to 100: 0 when negative, capped at the goal.
double share(double ratio) {
    if (ratio < 0) return 0;
    return std::min(ratio, 1.0) * 100;
}

// A mean of 6 hours gives 42.5, 7 hours give 85, 7.25 hours give 92.5, and 7.5 hours or more give
// 100.
std::optional<double> sleepScore(const std::vector<HomeDay>& days) {
    const auto hours = positive(days, &HomeDay::sleepHours);
    if (hours.size() < 3) return std::nullopt;
    const double h = *mean(hours);
    if (h <= 5) return 0.0;
    if (h <= 7) return (h - 5) * 0.5 * 85;
    return 85 + std::min((h - 7) * 2, 1.0) * 15;
}

std::optional<double> nutritionScore(const std::vector<HomeDay>& days, const Scorer::Person& person) {
    std::vector<double> protein;
    for (const HomeDay& d : days)
        if (d.kcal && d.protein) protein.push_back(*d.protein);
    if (protein.size() < 3) return std::nullopt;
    // At 80 kg the target is 128 g, so a mean of 96 g scores 75. Without a weight the target is a
    // flat 120 g.
    const double target = person.weight ? *person.weight * 1.6 : 120;
    return share(*mean(protein) / target);
}

// The parts that have enough readings weigh the same: a mean mood of 7 gives 70, a mean stress of
// 3 gives 80, and together they give 75.
std::optional<double> mindScore(const std::vector<HomeDay>& days) {
    std::vector<double> parts;
    if (const auto moods = pooled(days, &HomeDay::moods); moods.size() >= 2)
        parts.push_back(*mean(moods) * 10);
    if (const auto stress = pooled(days, &HomeDay::stress); stress.size() >= 2)
        parts.push_back((11 - *mean(stress)) * 10);
    if (const auto mindful = values(days, &HomeDay::mindful); mindful.size() >= 3)
        parts.push_back(share(*mean(mindful) / 10));
    return mean(parts);
}

std::optional<double> trainingScore(const std::vector<HomeDay>& days) {
    std::vector<double> minutes;
    for (const HomeDay& d : days)
        if (d.exercise) minutes.push_back(*d.exercise + d.vigorous.value_or(0));
    if (minutes.size() < 3) return std::nullopt;
    // The sum is spread over the days given, including those without a reading. Three days of 40
    // minutes in a list of seven make 120 a week, which scores 68.
    const double w = sum(minutes) / double(days.size()) * 7;
    if (w <= 150) return w / 150 * 85;
    return 85 + std::min((w - 150) / 150, 1.0) * 15;
}

std::optional<double> bodyScore(const std::vector<HomeDay>& days, const Scorer::Person& person) {
    const auto waist = values(days, &HomeDay::waist);
    // Waist to height takes precedence, and BMI is used when either measure is missing. A ratio of
    // 0.55 scores 85 and one of 0.35 scores 90.
    if (!waist.empty() && person.height && *person.height > 0) {
        const double r = waist.front() / *person.height;
        if (r >= 0.4 && r < 0.5) return 100.0;
        if (r >= 0.5) return std::max(100 - (r - 0.5) * 300, 30.0);
        return std::max(100 - (0.4 - r) * 200, 40.0);
    }
    const auto bmi = values(days, &HomeDay::bmi);
    if (bmi.empty()) return std::nullopt;
    const double b = bmi.front();
    if (b >= 18.5 && b < 25) return 100.0;
    const double distance = b < 18.5 ? 18.5 - b : b - 25;
    // A BMI of 28 is 3 above the range and scores 82; the floor of 40 is reached 10 points outside
    // it.
    return std::max(100 - 6 * distance, 40.0);
}

} // namespace

std::optional<double> Scorer::score(Kind kind, const std::vector<HomeDay>& days, const Person& person) {
    switch (kind) {
    case Kind::Sleep:
        return sleepScore(days);
    case Kind::Recovery: {
        const auto scores = values(days, &HomeDay::recovery);
        if (scores.size() < 3) return std::nullopt;
        return mean(scores);
    }
    case Kind::Nutrition:
        return nutritionScore(days, person);
    case Kind::Mind:
        return mindScore(days);
    case Kind::Activity: {
        const auto steps = positive(days, &HomeDay::steps);
        if (steps.size() < 3) return std::nullopt;
        // An unknown age gets the higher goal of 7000 steps.
        const double goal = person.age && *person.age >= 60 ? 6000 : 7000;
        return share(*mean(steps) / goal);
    }
    case Kind::Training:
        return trainingScore(days);
    case Kind::Body:
        return bodyScore(days, person);
    case Kind::Light: {
        const auto daylight = values(days, &HomeDay::daylight);
        if (daylight.size() < 3) return std::nullopt;
        return share(*mean(daylight) / 60);
    }
    }
    return std::nullopt;
}

} // namespace vitrel
