/*
 * Writes the rows of label, value and hint listed under each area of the board. facts() picks a
 * builder by kind; most builders average a field over the week and put the usual mean in the hint,
 * and a row whose data is missing is mostly left out instead of shown as zero. Training also goes
 * through the session list and the VO2max readings, and body looks for the latest reading across
 * week and usual together. The rows only inform: scores are not computed here.
 */
#include "common/Days.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/MetricPoint.h"
#include "health/TrainingSessions.h"
#include "home/Fmt.h"
#include "home/HomeScorer.h"
#include "home/HomeValues.h"

#include <cmath>
#include <functional>
#include <set>

namespace vitrel {

using Kind = HomeBoard::Kind;
using Fact = HomeBoard::Fact;
using namespace HomeValues;

namespace {

using Format = std::function<QString(double)>;

// Takes the row's own formatter, so that the value and its usual carry the same unit and rounding.
// Without a usual the hint stays empty.
QString usualHint(std::optional<double> usual, const Format& format) {
    if (!usual) return {};
    return QStringLiteral("usual ") + format(*usual);
}

QString count(size_t n) {
    return QString::number(qulonglong(n));
}

QString hoursAsMinutes(double hours) {
    return Fmt::minutes(hours * 60);
}

QString withSuffix(double v, const QString& suffix) {
    return Fmt::integer(v) + suffix;
}

std::vector<Fact> sleepFacts(const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual) {
    std::vector<Fact> out;
    // One list feeds both the average and the short nights below, so the two rows speak of the
    // same nights.
    const auto nights = positive(week, &HomeDay::sleepHours);
    if (const auto m = mean(nights))
        out.push_back({QStringLiteral("Average sleep"), hoursAsMinutes(*m),
                       usualHint(mean(positive(usual, &HomeDay::sleepHours)), hoursAsMinutes)});
    const auto deep = mean(values(week, &HomeDay::deep));
    const auto rem = mean(values(week, &HomeDay::rem));
    const auto core = mean(values(week, &HomeDay::core));
    if (deep)
        out.push_back({QStringLiteral("Deep sleep"), Fmt::minutes(*deep),
                       usualHint(mean(values(usual, &HomeDay::deep)), Fmt::minutes)});
    if (rem)
        out.push_back({QStringLiteral("REM sleep"), Fmt::minutes(*rem),
                       usualHint(mean(values(usual, &HomeDay::rem)), Fmt::minutes)});
    // The sum is tested because it is the divisor. Deep 60, REM 90 and core 270 minutes give 150 /
    // 420 = 0.357, shown as "36%". All three means are needed, since a missing stage would distort
    // the share.
    if (deep && rem && core && *deep + *rem + *core > 0)
        out.push_back({QStringLiteral("Deep + REM"),
                       Fmt::whole((*deep + *rem) / (*deep + *rem + *core) * 100) + u'%',
                       QStringLiteral("watch estimate \u00B7 shown, not scored")});
    if (!nights.empty()) {
        size_t shortNights = 0;
        // Strictly under 6.5 hours: a night of exactly 6 h 30 m is not short, as the hint says.
        for (double h : nights)
            if (h < 6.5) ++shortNights;
        out.push_back({QStringLiteral("Short nights"), count(shortNights),
                       QStringLiteral("under 6 h 30 m, of ") + count(nights.size())});
    }
    return out;
}

std::vector<Fact> recoveryFacts(const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual) {
    std::vector<Fact> out;
    const auto ms = [](double v) { return withSuffix(v, QStringLiteral(" ms")); };
    const auto bpm = [](double v) { return withSuffix(v, QStringLiteral(" bpm")); };
    if (const auto m = mean(values(week, &HomeDay::recovery)))
        out.push_back({QStringLiteral("Recovery score"), Fmt::integer(*m),
                       usualHint(mean(values(usual, &HomeDay::recovery)), Fmt::integer)});
    if (const auto m = mean(values(week, &HomeDay::hrv)))
        out.push_back({QStringLiteral("HRV"), ms(*m), usualHint(mean(values(usual, &HomeDay::hrv)), ms)});
    if (const auto m = mean(values(week, &HomeDay::resting)))
        out.push_back({QStringLiteral("Resting heart rate"), bpm(*m),
                       usualHint(mean(values(usual, &HomeDay::resting)), bpm)});
    return out;
}

std::vector<Fact> nutritionFacts(const std::vector<HomeDay>& week, std::optional<double> latestWeight) {
    std::vector<Fact> out;
    std::vector<double> kcal;
    std::vector<double> protein;
    for (const HomeDay& d : week) {
        // A day counts as logged only if it has calories. Protein on a day without them is
        // ignored, so both averages rest on logged days, though a logged day without protein
        // lowers neither.
        if (!d.kcal) continue;
        kcal.push_back(*d.kcal);
        if (d.protein) protein.push_back(*d.protein);
    }
    if (const auto m = mean(kcal))
        out.push_back({QStringLiteral("Calories"), withSuffix(*m, QStringLiteral(" kcal")),
                       QStringLiteral("a day, on logged days")});
    if (const auto m = mean(protein)) {
        // With a known weight the hint is grams per kilogram: 112 g at 70 kg gives 1.6. Otherwise
        // it falls back on the same target at 75 kg, 1.6 * 75 = 120 g.
        const QString hint =
            latestWeight ? fixed(*m / *latestWeight, 1) + QStringLiteral(" g per kg \u00B7 target 1.6")
                         : QStringLiteral("target 120 g, for 75 kg \u00B7 add your weight to fit it to you");
        out.push_back({QStringLiteral("Protein"), withSuffix(*m, QStringLiteral(" g")), hint});
    }
    // Added without a condition, so a week with nothing logged still gets a row, "0 of 7".
    out.push_back({QStringLiteral("Days logged"), count(kcal.size()) + QStringLiteral(" of 7"),
                   QStringLiteral("shown, not scored")});
    if (const auto m = mean(positive(week, &HomeDay::caffeine)))
        out.push_back(
            {QStringLiteral("Caffeine"), withSuffix(*m, QStringLiteral(" mg")), QStringLiteral("a day")});
    return out;
}

std::vector<Fact> mindFacts(const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual) {
    std::vector<Fact> out;
    const auto tenths = [](double v) { return fixed(v, 1); };
    // The pooled list gives both the average and the number of check-ins, so the count in the hint
    // belongs to the very entries averaged.
    const auto moods = pooled(week, &HomeDay::moods);
    if (const auto m = mean(moods))
        out.push_back({QStringLiteral("Mood"), fixed(*m, 1) + QStringLiteral(" of 10"),
                       count(moods.size()) + QStringLiteral(" check-ins")});
    if (const auto m = mean(pooled(week, &HomeDay::stress)))
        out.push_back({QStringLiteral("Stress"), fixed(*m, 1) + QStringLiteral(" of 10"),
                       usualHint(mean(pooled(usual, &HomeDay::stress)), tenths)});
    if (const auto m = mean(values(week, &HomeDay::mindful)))
        out.push_back({QStringLiteral("Mindful minutes"), withSuffix(*m, QStringLiteral(" min")),
                       QStringLiteral("a day")});
    // A plain count per day, not an optional one, so it is summed directly; a total of 0 adds no
    // row.
    qint64 calm = 0;
    for (const HomeDay& d : week)
        calm += d.calmSessions;
    if (calm >= 1)
        out.push_back({QStringLiteral("Calm sessions"), QString::number(calm),
                       QStringLiteral("sauna, breathwork, meditation")});
    return out;
}

std::vector<Fact> activityFacts(const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual,
                                const Scorer::Person& person) {
    std::vector<Fact> out;
    if (const auto m = mean(positive(week, &HomeDay::steps))) {
        // The lower goal starts at 60 years inclusive. An unknown age gets 7000, the same as a
        // younger person.
        const double goal = person.age && *person.age >= 60 ? 6000 : 7000;
        QString hint = QStringLiteral("target ") + Fmt::integer(goal);
        // Appended by hand because the hint already holds the target; usualHint() would give only
        // the usual part.
        if (const auto u = mean(positive(usual, &HomeDay::steps)))
            hint += QStringLiteral(" \u00B7 usual ") + Fmt::integer(*u);
        out.push_back({QStringLiteral("Steps"), Fmt::integer(*m), hint});
    }
    if (const auto m = mean(values(week, &HomeDay::activeEnergy)))
        out.push_back({QStringLiteral("Active energy"), withSuffix(*m, QStringLiteral(" kcal")),
                       QStringLiteral("a day")});
    if (const auto m = mean(values(week, &HomeDay::standHours)))
        out.push_back({QStringLiteral("Stand hours"), Fmt::integer(*m),
                       usualHint(mean(values(usual, &HomeDay::standHours)), Fmt::integer)});
    if (const auto m = mean(values(week, &HomeDay::distanceKm)))
        out.push_back(
            {QStringLiteral("Distance"), fixed(*m, 1) + QStringLiteral(" km"), QStringLiteral("a day")});
    return out;
}

std::vector<Fact> lightFacts(const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual) {
    std::vector<Fact> out;
    const auto daylight = values(week, &HomeDay::daylight);
    const auto m = mean(daylight);
    // Without a daylight reading in the week there are no rows at all, not even the count of
    // bright days.
    if (!m) return out;
    QString hint;
    if (const auto u = mean(values(usual, &HomeDay::daylight)))
        hint = QStringLiteral("usual ") + Fmt::minutes(*u) + QStringLiteral(" \u00B7 ");
    hint += QStringLiteral("target 1 h");
    out.push_back({QStringLiteral("Daylight"), Fmt::minutes(*m), hint});
    size_t bright = 0;
    // 30 minutes itself counts. The total is the number of days with a reading, not 7: 20, 45 and
    // 30 minutes give "2 of 3".
    for (double v : daylight)
        if (v >= 30) ++bright;
    out.push_back({QStringLiteral("Days with 30+ min"),
                   count(bright) + QStringLiteral(" of ") + count(daylight.size()), QString()});
    return out;
}

// Each limit belongs to the band above it: 24.9 is "Healthy" and 25 is "Overweight". The caller
// lowers the case to fit the word into its hint.
QString bmiBand(double bmi) {
    if (bmi < 18.5) return QStringLiteral("Underweight");
    if (bmi < 25) return QStringLiteral("Healthy");
    if (bmi < 30) return QStringLiteral("Overweight");
    return QStringLiteral("Obese");
}

} // namespace

// For callers without a Seen; it cuts the ranges afresh. The body rows come from that Seen and not
// from the two lists passed in.
std::vector<Fact> Scorer::facts(Kind kind, const std::vector<HomeDay>& week,
                                const std::vector<HomeDay>& usual) const {
    return facts(kind, week, usual, seen());
}

std::vector<Fact> Scorer::facts(Kind kind, const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual,
                                const Seen& seen) const {
    switch (kind) {
    case Kind::Sleep:
        return sleepFacts(week, usual);
    case Kind::Recovery:
        return recoveryFacts(week, usual);
    case Kind::Nutrition:
        return nutritionFacts(week, seen.person.weight);
    case Kind::Mind:
        return mindFacts(week, usual);
    case Kind::Activity:
        return activityFacts(week, usual, seen.person);
    case Kind::Training:
        return trainingFacts(week);
    case Kind::Body:
        return bodyFacts(seen);
    case Kind::Light:
        return lightFacts(week, usual);
    }
    return {};
}

std::vector<Fact> Scorer::trainingFacts(const std::vector<HomeDay>& week) const {
    std::vector<Fact> out;
    const double vigorous = sum(values(week, &HomeDay::vigorous));
    // Vigorous minutes are added on top of the exercise minutes, which is how they come to count
    // twice: 100 exercise minutes and 30 vigorous ones make 130, still short of the 150 of the
    // goal.
    const double total = sum(values(week, &HomeDay::exercise)) + vigorous;
    out.push_back({QStringLiteral("Exercise"), Fmt::minutes(total),
                   total >= 150 ? QStringLiteral("WHO goal met (150\u2013300 min)")
                                : QStringLiteral("in 7 days \u00B7 WHO goal 150 min")});
    if (vigorous > 0)
        out.push_back({QStringLiteral("Vigorous"), Fmt::minutes(vigorous),
                       QStringLiteral("zones 4\u20135, count twice")});

    // Six days back plus asOf itself makes seven. The test below keeps both ends: if asOf is the
    // 10th, sessions from the 4th to the 10th count.
    const QString from = Days::shift(window.asOf, -6);
    // A set of days, so two strength sessions on one day count once towards the 2 a week.
    std::set<QString, TextLess> strengthDays;
    size_t workouts = 0;
    double minutes = 0;
    double load = 0;
    for (const TrainingSession& s : sessions) {
        if (textLess(s.date, from) || textLess(window.asOf, s.date)) continue;
        ++workouts;
        minutes += double(s.minutes);
        // Sessions without a load still count as workouts and add their minutes; they just leave
        // the sum alone.
        if (s.load) load += *s.load;
        // Matches the word anywhere in the name and in either case, so a session is recognised by
        // its name alone.
        if (s.name.toLower().contains(QLatin1String("strength"))) strengthDays.insert(s.date);
    }
    out.push_back({QStringLiteral("Strength days"), count(strengthDays.size()) + QStringLiteral(" of 2"),
                   QStringLiteral("WHO: 2 a week")});
    if (workouts > 0) out.push_back({QStringLiteral("Workouts"), count(workouts), Fmt::minutes(minutes)});
    if (load > 0)
        out.push_back({QStringLiteral("Training load"), Fmt::integer(load), QStringLiteral("sum of 7 days")});
    // The readings come oldest first, so the last one is the latest. It is not limited to the
    // week, and may be older than the other rows.
    if (!vo2.empty())
        out.push_back(
            {QStringLiteral("VO\u2082max"), fixed(vo2.back().value, 1), QStringLiteral("latest reading")});
    return out;
}

std::vector<Fact> Scorer::bodyFacts(const Seen& seen) const {
    std::vector<Fact> out;
    // The last 37 days, newest first.
    std::vector<HomeDay> recent = seen.week;
    // Week first, then usual: this order makes front() the latest reading in the lists below.
    // Reversing it would show the oldest weight as the current one.
    recent.insert(recent.end(), seen.usual.begin(), seen.usual.end());
    const auto height = seen.person.height;
    const auto waist = values(recent, &HomeDay::waist);
    if (!waist.empty() && height && *height > 0) {
        // Waist and height must share a unit for the ratio to mean anything: 84 over 175 gives
        // 0.48, under the limit. The height was tested to be above 0, as it is the divisor.
        const double r = waist.front() / *height;
        out.push_back({QStringLiteral("Waist-to-height"), fixed(r, 2),
                       r >= 0.5 ? QStringLiteral("keep your waist below half your height")
                                : QStringLiteral("below 0.5, the healthy band")});
    }
    const auto weight = values(recent, &HomeDay::weight);
    if (!weight.empty()) {
        QString hint = QStringLiteral("latest");
        // Without an earlier weight there is no change to give, and the hint stays "latest".
        if (const auto before = seen.weightBefore) {
            const double change = weight.front() - *before;
            hint = (change >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
                   fixed(std::fabs(change), 1) + QStringLiteral(" kg in 30 days");
        }
        out.push_back({QStringLiteral("Weight"), fixed(weight.front(), 1) + QStringLiteral(" kg"), hint});
    }
    const auto bmi = values(recent, &HomeDay::bmi);
    if (!bmi.empty())
        out.push_back({QStringLiteral("BMI"), fixed(bmi.front(), 1),
                       QStringLiteral("weight range: ") + bmiBand(bmi.front()).toLower()});
    const auto fat = values(recent, &HomeDay::bodyFat);
    if (!fat.empty()) {
        // Accepts a fraction or a percentage: 0.22 becomes 22, while 22 stays as it is. A value of
        // exactly 1 is taken as a fraction and gives 100.
        const double pct = fat.front() > 1 ? fat.front() : fat.front() * 100;
        out.push_back({QStringLiteral("Body fat"), fixed(pct, 1) + u'%', QStringLiteral("latest")});
    }
    return out;
}

} // namespace vitrel
