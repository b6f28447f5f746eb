/*
 * Turns training load, heart-rate zone minutes, HRV and resting heart rate into facts, candidates
 * and notes for a report. The strain function at the end runs the steps in a fixed order over one
 * frame of days, and each step writes straight into the shared ReportInput. Beside that, a small
 * Signals record collects whether load and body stood out, and the last step reads it to report
 * the two together. The order matters: monotony respects what ramp has set, resting heart rate
 * respects HRV, and the combined finding needs both halves settled.
 */
#include "common/Days.h"
#include "common/Numbers.h"
#include "report/compute/ReportComputeParts.h"
#include "report/compute/ReportComputeTraining.h"
#include "report/records/ReportFormat.h"
#include "report/rules/PersonalBaseline.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute::training {
namespace {

// Holds one load signal at a time. A ramp outranks monotony: monotony is stored only while no ramp
// has been noted.
enum class LoadSignal { none, ramp, monotony };
enum class BodySignal { none, hrv, rhr };

// Lives for one call of strain. Both fields start at none, so a step that returns early for lack
// of data counts as no signal, and mismatch then stays silent.
struct Signals {
    LoadSignal load = LoadSignal::none;
    BodySignal body = BodySignal::none;
};

// Shapes the shown text alone. The callers pass the unrounded number beside it as the fact's
// value, and comparisons with a floor use that full figure.
QString rounded(double x) {
    return ReportFormat::number(x, 0);
}

using parts::finding;
using parts::whole;

// The last seven days against the average week of the four weeks before them.
void ramp(const Frame& f, ReportInput& input, Signals& sig) {
    // Counts back from today, which is day 0, so the sum covers today and the six days before it,
    // the same span the fact below gives as its dates.
    double last7 = 0;
    for (qint64 back = 0; back <= 6; ++back)
        last7 += f.dayLoad(back);
    double weeks = 0;
    int nonZero = 0;
    // Week i covers days 7i+7 to 7i+13 back: week 0 is days 7 to 13 and week 3 is days 28 to 34.
    // The first starts right after the last seven days, so no day is counted twice, and the far
    // ends match weekAgo and monthAgo below.
    for (qint64 i = 0; i < 4; ++i) {
        double w = 0;
        for (qint64 back = 7 * i + 7; back <= 7 * i + 13; ++back)
            w += f.dayLoad(back);
        weeks += w;
        if (w > 0) ++nonZero;
    }
    const double m4 = weeks * 0.25;
    // A mean of zero would be a division by zero in the next line, and the negated form also turns
    // away a NaN. With fewer than three loaded weeks out of four there is no usual week to compare
    // with, so the step leaves no facts, no candidate and no signal.
    if (!(m4 > 0) || nonZero < 3) return;
    // Change in percent of the average week: 330 in the last seven days against an average of 300
    // gives 10, and 240 gives -20.
    const double r = (last7 - m4) / m4 * 100;
    const QString weekAgo = Days::shift(f.today, -7);
    const QString monthAgo = Days::shift(f.today, -34);

    auto& facts = input.registry.facts;
    facts.push_back(fact(QStringLiteral("fact_load_last7"), QStringLiteral("Training load, last 7 days"),
                         rounded(last7), last7, QStringLiteral("load"),
                         QStringLiteral("sum of session load v1"), Days::shift(f.today, -6), f.today,
                         kLoadCategory));
    facts.push_back(fact(QStringLiteral("fact_load_ramp"),
                         QStringLiteral("Last 7 days against your 4-week average"),
                         ReportFormat::signedValue(r, 0, QStringLiteral("%")), r, QStringLiteral("%"),
                         QStringLiteral("this week \u00f7 mean of the 4 weeks before \u2212 1 v1"), monthAgo,
                         f.today, kLoadCategory));
    facts.push_back(fact(QStringLiteral("fact_load_4w"), QStringLiteral("Your 4-week average week"),
                         rounded(m4), m4, QStringLiteral("load"), QStringLiteral("mean weekly load v1"),
                         monthAgo, weekAgo, kLoadCategory));

    const double floor = ReportThresholds::floor(QStringLiteral("ramp"));
    // A fall in load leaves its facts but no candidate. A rise becomes a candidate even when it is
    // under the floor, since size and floor travel with it.
    if (r > 0)
        input.candidates.push_back(finding(
            QStringLiteral("training.ramp.up"), QStringLiteral("Training ramp"),
            ReportCandidate::Direction::up, r, floor, 0.85, 1.0, 0.9,
            {QStringLiteral("fact_load_ramp"), QStringLiteral("fact_load_last7"),
             QStringLiteral("fact_load_4w")},
            QStringLiteral(
                "Your last seven days of load were {{fact_load_last7}}, {{fact_load_ramp}} against your "
                "four-week average of {{fact_load_4w}}."),
            QStringLiteral("Noted when a week's load is more than ") + QString::number(whole(floor)) +
                QStringLiteral(" % over your 4-week average (a change, never a risk score; verify).")));
    // The comparison is strict, so a rise exactly at the floor is no signal. This must be set
    // before monotony runs, which looks at it.
    if (r > floor) sig.load = LoadSignal::ramp;
}

// Foster monotony of the last seven days: mean daily load over its standard
// deviation, a day without a session counting as a load of 0.
void monotony(const Frame& f, ReportInput& input, Signals& sig) {
    // Sums the same seven days as ramp but does not depend on it: a week can have a monotony value
    // where ramp returned early for want of earlier weeks.
    double sum = 0;
    for (qint64 back = 0; back <= 6; ++back)
        sum += f.dayLoad(back);
    const double mean = sum / 7;
    // A week without load has no spread to measure and ends here, before any fact is made.
    if (!(mean > 0)) return;
    double squares = 0;
    for (qint64 back = 0; back <= 6; ++back)
        squares += (f.dayLoad(back) - mean) * (f.dayLoad(back) - mean);
    // Divides by 7, not 6, since the seven days are taken as the whole week and not as a sample.
    // One session of 70 and six rest days give a mean of 10, a variance of 600 and a monotony of
    // about 0.41.
    const double variance = squares / 7;
    // Equal loads on all seven days have no variance and would divide by zero, so 99 stands for
    // that case.
    const double m = variance > 0 ? mean / std::sqrt(variance) : 99;
    // Nearly equal loads can give a quotient above 99. The cap keeps the stored value and the
    // candidate's size at the same ceiling as equal loads.
    const double shown = std::min(m, 99.0);

    // From 99 up the text turns into words, because the number is then a ceiling and not a
    // measurement. The numeric value stays in the fact for comparisons.
    ReportFact fm = fact(QStringLiteral("fact_monotony"),
                         QStringLiteral("Training monotony (mean \u00f7 SD of daily load)"),
                         m >= 99 ? QStringLiteral("no easy days") : fixed(m, 1), shown, QString(),
                         QStringLiteral("Foster monotony v1"), Days::shift(f.today, -6), f.today, kLoadCategory);
    fm.precision = 1;
    input.registry.facts.push_back(fm);

    const double floor = ReportThresholds::floor(QStringLiteral("monotony"));
    input.candidates.push_back(finding(
        QStringLiteral("training.monotony.high"), QStringLiteral("Training monotony"),
        ReportCandidate::Direction::up, shown, floor, 0.8, 0.9, 0.9,
        {QStringLiteral("fact_monotony"), QStringLiteral("fact_load_last7")},
        QStringLiteral(
            "Your training days were much alike this week: monotony {{fact_monotony}}, with little "
            "difference between hard and easy days."),
        QStringLiteral("Noted when monotony (Foster: mean daily load \u00f7 its SD over 7 days) is over ") +
            shortestText(floor) + QStringLiteral(".")));
    // The candidate above is added for any week with load, but the signal needs a value strictly
    // over the floor. A ramp already noted is kept, so the combined finding speaks of the ramp.
    if (floor < shown && sig.load != LoadSignal::ramp) sig.load = LoadSignal::monotony;
}

// The share of easy heart-rate zone minutes in the period.
void intensity(const Frame& f, const ReportSources& sources, ReportInput& input, QStringList& notes) {
    // The middle zone, index 2, goes into the total but into neither easy nor hard. Minutes of 40,
    // 30, 20, 10 and 0 give a total of 100, 70 easy, 10 hard and an easy share of 70 %.
    double total = 0;
    double easy = 0;
    double hard = 0;
    for (const QString& d : f.periodDays) {
        const auto it = sources.zones.find(d);
        // A day without zone data adds nothing and does not stop the sum.
        if (it == sources.zones.end()) continue;
        const auto& z = it->second;
        for (double m : z)
            total += m;
        easy += z[0] + z[1];
        hard += z[3] + z[4];
    }
    // Under 60 minutes a single short session could swing the share, so smaller totals get a note
    // instead of facts. A total of zero gets neither.
    if (total >= 60) {
        const double share = easy / total * 100;
        auto& facts = input.registry.facts;
        facts.push_back(fact(QStringLiteral("fact_easy_minutes"),
                             QStringLiteral("Easy minutes (zones one and two), this week"),
                             rounded(easy) + QStringLiteral(" min"), easy, QStringLiteral("min"),
                             QStringLiteral("sum of zone minutes v1"), f.periodStart, f.today,
                             kLoadCategory));
        facts.push_back(fact(QStringLiteral("fact_hard_minutes"),
                             QStringLiteral("Hard minutes (zones four and five), this week"),
                             rounded(hard) + QStringLiteral(" min"), hard, QStringLiteral("min"),
                             QStringLiteral("sum of zone minutes v1"), f.periodStart, f.today,
                             kLoadCategory));
        facts.push_back(fact(QStringLiteral("fact_easy_share"), QStringLiteral("Easy share of zone minutes"),
                             rounded(share) + QStringLiteral(" %"), share, QStringLiteral("%"),
                             QStringLiteral("easy \u00f7 all zone minutes v1"), f.periodStart, f.today,
                             kLoadCategory));
        ReportFact guide =
            fact(QStringLiteral("fact_easy_guide"), QStringLiteral("A general guide for endurance training"),
                 QStringLiteral("about 80 % easy"), 80, QStringLiteral("%"), QStringLiteral("general guide"),
                 std::nullopt, std::nullopt, std::nullopt);
        guide.source = QStringLiteral("General guide (polarised / 80-20 endurance training)");
        facts.push_back(guide);

        const double floor = ReportThresholds::floor(QStringLiteral("easy_share"));
        // The size is the shortfall in percentage points, so a share 5 points under the floor
        // gives 5. At or over the floor it is 0, which lies below the tiny threshold of 0.0001, so
        // the threshold separates any real shortfall from none.
        input.candidates.push_back(finding(
            QStringLiteral("training.intensity.little_easy"), QStringLiteral("Intensity mix"),
            ReportCandidate::Direction::down, share < floor ? floor - share : 0, 0.0001, 0.75, 0.8, 0.8,
            {QStringLiteral("fact_easy_share"), QStringLiteral("fact_easy_guide"),
             QStringLiteral("fact_easy_minutes"), QStringLiteral("fact_hard_minutes")},
            QStringLiteral(
                "{{fact_easy_share}} of your zone minutes were easy this week; a general guide for "
                "endurance is {{fact_easy_guide}}."),
            QStringLiteral("Noted when under ") + QString::number(whole(floor)) +
                QStringLiteral(
                    " % of zone minutes were easy (zones one and two); the 80 % figure is a general "
                    "guide (verify).")));
    } else if (total > 0) {
        notes.append(QStringLiteral("Intensity mix: ") + QString::number(whole(total)) +
                     QStringLiteral(" zone minutes this week, too few to read."));
    }
}

// One value per day from the corpus days; the first row of a day wins.
std::map<QString, double> byDay(const std::vector<AdvisorDay>& days,
                                std::optional<double> AdvisorDay::*field) {
    // Rows without the wanted value are skipped before the insert, so a later row of the same day
    // can still supply it. Among rows that have one, try_emplace keeps the first.
    std::map<QString, double> out;
    for (const AdvisorDay& d : days)
        if (d.*field) out.try_emplace(d.date, *(d.*field));
    return out;
}

// Compares the seven-day HRV with the personal range that hrvRange works out. Without a range
// nothing is written. Inside or above the range the two facts still appear, but the candidate and
// the body signal need a value below the low end.
void hrv(const Frame& f, const ReportSources& sources, ReportInput& input, Signals& sig) {
    const auto r = ReportRules::hrvRange(byDay(sources.days, &AdvisorDay::hrv), f.today);
    if (!r) return;
    const QString k = shortestText(ReportThresholds::hrvBandK);
    auto& facts = input.registry.facts;
    facts.push_back(fact(QStringLiteral("fact_hrv_week"), QStringLiteral("HRV, average of the last 7 days"),
                         rounded(r->currentMs()) + QStringLiteral(" ms"), r->currentMs(),
                         QStringLiteral("ms"), QStringLiteral("mean of ln HRV over 7 days v1"),
                         Days::shift(f.today, -6), f.today, kHeartCategory));
    // The range has two ends, so the fact carries them as text and leaves its numeric value empty.
    facts.push_back(
        fact(QStringLiteral("fact_hrv_range"),
             QStringLiteral("Your normal range (60 days of 7-day averages, log scale)"),
             rounded(r->lowMs()) + QStringLiteral(" to ") + rounded(r->highMs()) + QStringLiteral(" ms"),
             std::nullopt, QStringLiteral("ms"),
             QStringLiteral("mean \u00b1 ") + k + QStringLiteral(" SD of ln HRV v1"), std::nullopt,
             std::nullopt, kHeartCategory));
    // Compares current with low, not the millisecond figures that the facts show. A value exactly
    // at the low end counts as within range.
    if (!(r->current < r->low)) return;
    // Size and threshold are both 1 because this is a yes or no finding: the check above has
    // already decided it.
    input.candidates.push_back(finding(
        QStringLiteral("training.hrv.below_range"), QStringLiteral("HRV"), ReportCandidate::Direction::down,
        1, 1, 0.8, 0.9, 0.8, {QStringLiteral("fact_hrv_week"), QStringLiteral("fact_hrv_range")},
        QStringLiteral(
            "Your seven-day HRV was {{fact_hrv_week}}, below your normal range of {{fact_hrv_range}}."),
        QStringLiteral(
            "HRV counts when the 7-day average (log scale) leaves your normal range: mean \u00b1 ") +
            k + QStringLiteral(" SD over the 60 days before.")));
    sig.body = BodySignal::hrv;
}

// Counts the days of the period on which resting heart rate reached the baseline mean plus the
// allowed rise. The baseline is anchored at the start of the period, not at today. Without a
// baseline there are no facts and no signal.
void restingHeartRate(const Frame& f, const ReportSources& sources, ReportInput& input, Signals& sig) {
    const auto rhr = byDay(sources.days, &AdvisorDay::restingHeartRate);
    const auto b = PersonalBaseline::make(rhr, f.periodStart, 60);
    if (!b) return;
    const double rise = ReportThresholds::floor(QStringLiteral("rhr_rise"));
    const qint64 need = whole(ReportThresholds::floor(QStringLiteral("rhr_days")));
    // The limit itself counts as raised: with a mean of 52 and a rise of 5, a day at 57 counts and
    // one at 56 does not. Days without a reading are never raised.
    qint64 raised = 0;
    for (const QString& d : f.periodDays)
        if (const auto it = rhr.find(d); it != rhr.end() && it->second >= b->mean + rise) ++raised;

    auto& facts = input.registry.facts;
    facts.push_back(fact(QStringLiteral("fact_rhr_baseline"),
                         QStringLiteral("Your usual resting heart rate (60 days)"),
                         rounded(b->mean) + QStringLiteral(" bpm"), b->mean, QStringLiteral("bpm"),
                         QStringLiteral("mean of weekly means v1"), b->from, b->to, kHeartCategory));
    const QString riseText = QString::number(whole(rise));
    facts.push_back(fact(QStringLiteral("fact_rhr_raised_days"),
                         QStringLiteral("Days with resting heart rate ") + riseText +
                             QStringLiteral(" bpm or more over usual"),
                         QString::number(raised) + QStringLiteral(" of ") + QString::number(f.n) +
                             QStringLiteral(" days"),
                         double(raised), QStringLiteral("days"), QStringLiteral("count v1"), f.periodStart,
                         f.today, kHeartCategory));
    // Added even when few or no days were raised. The count is the size and the needed days are
    // the threshold, so the candidate itself shows how far it got.
    input.candidates.push_back(finding(
        QStringLiteral("training.rhr.raised"), QStringLiteral("Resting heart rate"),
        ReportCandidate::Direction::up, double(raised), double(need), 0.8, 0.9, 0.8,
        {QStringLiteral("fact_rhr_raised_days"), QStringLiteral("fact_rhr_baseline")},
        QStringLiteral(
            "Your resting heart rate was at least a few beats over your usual of {{fact_rhr_baseline}} on "
            "{{fact_rhr_raised_days}}."),
        QStringLiteral("Noted when resting heart rate is ") + riseText +
            QStringLiteral(" bpm or more over your 60-day usual on ") + QString::number(need) +
            QStringLiteral(" or more days (verify).")));
    // Reaching the needed number of days is enough here. An HRV signal set earlier stays, since
    // mismatch picks its facts by the single body signal stored.
    if (raised >= need) sig.body = sig.body == BodySignal::hrv ? BodySignal::hrv : BodySignal::rhr;
}

// A load signal and a body signal in the same week.
void mismatch(ReportInput& input, const Signals& sig) {
    if (sig.load == LoadSignal::none || sig.body == BodySignal::none) return;
    const bool ramped = sig.load == LoadSignal::ramp;
    // Cites the load fact that matches the signal, because the summary below fills in either the
    // ramp or the monotony figure.
    QStringList wanted{QStringLiteral("fact_load_last7"),
                       ramped ? QStringLiteral("fact_load_ramp") : QStringLiteral("fact_monotony")};
    if (sig.body == BodySignal::hrv)
        wanted << QStringLiteral("fact_hrv_week") << QStringLiteral("fact_hrv_range");
    else
        wanted << QStringLiteral("fact_rhr_raised_days");
    // Keeps the ids that are in the registry. When ramp returned early but monotony gave a signal,
    // fact_load_last7 was not made and would otherwise be cited without a fact behind it.
    QStringList ids;
    for (const QString& id : wanted)
        if (input.registry.fact(id)) ids << id;
    // Size and threshold are both 2, for the two signals that the check at the top has already
    // required.
    input.candidates.push_back(finding(
        QStringLiteral("training.load_recovery.mismatch"), QStringLiteral("Load and recovery signals"),
        ReportCandidate::Direction::down, 2, 2, 0.85, 1.0, 1.0, ids,
        ramped ? QStringLiteral(
                     "Load rose {{fact_load_ramp}} against your four-week average while your body signals "
                     "sat outside their usual range.")
               : QStringLiteral(
                     "Your training days were much alike (monotony {{fact_monotony}}) while your body "
                     "signals sat outside their usual range."),
        QStringLiteral(
            "Two signals: a load signal (ramp or monotony) and a body signal (HRV below range, or resting "
            "HR raised on 3+ days).")));
}

} // namespace

// Without load data the first two steps are skipped and the load signal stays none, so mismatch
// adds nothing, while zones, HRV and resting heart rate are still read. mismatch has to come last
// because it reads what the others left in sig.
void strain(const Frame& frame, const ReportSources& sources, ReportInput& input, QStringList& notes) {
    Signals sig;
    if (frame.load) {
        ramp(frame, input, sig);
        monotony(frame, input, sig);
    }
    intensity(frame, sources, input, notes);
    hrv(frame, sources, input, sig);
    restingHeartRate(frame, sources, input, sig);
    mismatch(input, sig);
}

} // namespace vitrel::ReportCompute::training
