/*
 * Compares nights with little caffeine left at sleep onset against nights with more, and turns the
 * differences into facts, a scatter series and candidates for one report input. caffeineBedtime
 * first has periodOf pair doses with nights for this period and the one before, and divide both at
 * a fixed level. Counts and the scatter are then added from the current nights. Each measure the
 * routine asks for gets its own comparison, with the earlier period used only to judge whether a
 * difference repeats. Too few nights on a side produce a note in place of a comparison.
 */
#include "common/Dates.h"
#include "common/Days.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeMore.h"
#include "report/compute/ReportComputeParts.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute {
namespace {

const QString kCaffeineSource = QStringLiteral("iPhone caffeine log and nights");
const QString kCategory = QStringLiteral("nutrition,sleep");

// One paired night. The measures are optional because a night can have caffeine and sleep data yet
// lack any of them; such a night still counts as paired.
struct Night {
    QString date;
    double onBoard = 0; // mg at sleep onset
    double last = 0;    // minute of the latest dose, past 1440 after midnight
    std::optional<double> awake;
    std::optional<double> hrv;
    std::optional<double> rhr;
    std::optional<double> hours;
    bool weekend = false;
};

// One row of the comparison table. The id is the stem of the fact ids, key goes into the candidate
// key, floorKey finds the smallest gap that matters, and data is the routine option that switches
// the row on. The scale turns the stored value into the unit of the gap.
struct Measure {
    QString id;
    QString label;
    QString unit;
    QString key;
    // Pointing at a member lets the same code read whichever measure the row stands for, in both
    // periods.
    std::optional<double> Night::*get;
    double scale;
    QString floorKey;
    // True when a higher value is the bad direction, as for time awake; false for HRV and sleep
    // length.
    bool worseUp;
    QString data;
};

// Both overnight rows share one data word, so that option brings in HRV and resting heart rate
// together. Sleep is stored in hours but compared in minutes, hence its scale of 60.
const std::array<Measure, 4>& measures() {
    static const std::array<Measure, 4> rows{{
        {QStringLiteral("awake"), QStringLiteral("Time awake after falling asleep"), QStringLiteral("min"),
         QStringLiteral("awake"), &Night::awake, 1, QStringLiteral("awake"), true, QStringLiteral("awake")},
        {QStringLiteral("night_hrv"), QStringLiteral("Overnight HRV"), QStringLiteral("ms"),
         QStringLiteral("hrv"), &Night::hrv, 1, QStringLiteral("hrv"), false, QStringLiteral("overnight")},
        {QStringLiteral("night_rhr"), QStringLiteral("Overnight resting heart rate"), QStringLiteral("bpm"),
         QStringLiteral("rhr"), &Night::rhr, 1, QStringLiteral("resting"), true, QStringLiteral("overnight")},
        {QStringLiteral("sleep"), QStringLiteral("Sleep length"), QStringLiteral("min"),
         QStringLiteral("sleep"), &Night::hours, 60, QStringLiteral("caffeine_sleep"), false,
         QStringLiteral("sleep_length")},
    }};
    return rows;
}

using parts::whole;

// Fixes the source and category for the facts made here, so callers give only what differs. The
// sample count is set afterwards and stays absent where a fact has no count of its own.
ReportFact fact(QString id, QString label, QString display, double value, QString unit, QString calc,
                std::optional<QString> from, std::optional<QString> to, std::optional<qint64> samples) {
    ReportFact f = parts::fact(std::move(id), std::move(label), std::move(display), value, std::move(unit), 0,
                               kCaffeineSource, std::move(calc), std::move(from), std::move(to), kCategory);
    f.samples = samples;
    return f;
}

QString count(qint64 n, const char* unit) {
    return QString::number(n) + u' ' + QLatin1String(unit);
}

// Skips nights without the measure, so the result can be shorter than the side it came from.
// Callers must test the size of the result, not of the side.
std::vector<double> valuesOf(const std::vector<const Night*>& nights, std::optional<double> Night::*get) {
    std::vector<double> out;
    for (const Night* n : nights)
        if (n->*get) out.push_back(*(n->*get));
    return out;
}

// ---- Paired nights: the caffeine still on board at sleep onset, with the night's measures
std::vector<Night> nightsOf(const ReportSources& sources, const std::map<QString, const SleepNight*>& byDate,
                            const QString& first, const QString& last, bool weekends) {
    const double halfLife = ReportThresholds::floor(QStringLiteral("caffeine_half_life"));
    std::vector<Night> out;
    for (const QString& d : dates(first, last)) {
        // A day needs a night with a known start and at least one dose. A day without logged
        // caffeine is therefore left out, not treated as a night with 0 mg.
        const auto night = byDate.find(d);
        const auto doses = sources.caffeineDoses.find(d);
        if (night == byDate.end() || !night->second->start || doses == sources.caffeineDoses.end() ||
            doses->second.empty())
            continue;
        const SleepNight& s = *night->second;
        const double h = Days::hour(*s.start);
        // Minutes are counted from midnight of the day, and a start before noon is taken as past
        // midnight, so it stays later than the evening's doses. A start at hour 23 gives 1380 + 30
        // = 1410; hour 1 gives 60 + 30 + 1440 = 1530.
        const double onset = h * 60 + 30 + (h < 12 ? 1440 : 0);
        Night n;
        n.date = d;
        // Starts from a real dose, which the check for an empty list above makes possible. The
        // loop then finds the latest one, so the doses need not be sorted.
        n.last = doses->second.front().minute;
        for (const CaffeineDose& dose : doses->second) {
            const double t = (onset - dose.minute) / 60.0;
            // Each dose decays on its own and the remainders add up. A 100 mg dose taken one
            // half-life before onset adds 50 mg, and two half-lives before adds 25 mg. A dose at
            // or after onset counts in full, as a negative time would otherwise make it grow.
            n.onBoard += t > 0 ? dose.mg * std::exp2(-t / halfLife) : dose.mg;
            n.last = std::max(n.last, dose.minute);
        }
        if (s.awake) n.awake = double(*s.awake);
        n.hrv = s.hrv;
        n.rhr = s.resting;
        n.hours = s.hours;
        // A date that cannot be read leaves the night marked as a weekday, so it is kept either
        // way.
        if (const auto date = Days::date(d)) {
            const int weekday = calendarWeekday(date->date());
            n.weekend = weekday == 6 || weekday == 7;
        }
        // Weekend nights are left out unless the routine asks for them; when they are kept, the
        // mark still labels their points in the scatter.
        if (weekends || !n.weekend) out.push_back(n);
    }
    return out;
}

// The nights under the split and those at or over it.
using Sides = std::pair<std::vector<const Night*>, std::vector<const Night*>>;

// The level itself belongs to the upper side: with a split of 50, a night at 49.9 goes first and
// one at 50 goes second.
Sides splitAt(const std::vector<Night>& nights, double split) {
    Sides sides;
    for (const Night& night : nights)
        (night.onBoard < split ? sides.first : sides.second).push_back(&night);
    return sides;
}

// The period and its nights, split at the fixed level, with the period before.
struct Period {
    qint64 p = 0;
    parts::Periods w;
    QString today;
    bool weekends = false;
    double split = 0;
    qint64 perSide = 0;
    std::vector<Night> current;
    std::vector<Night> before;
    Sides now;
    Sides earlier;
};

Period periodOf(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    Period d;
    // Shorter routines are widened to 14 days to give both sides a chance to fill: a 7-day routine
    // looks at 14 days and compares with the period before.
    d.p = std::max<qint64>(routine.periodDays, 14);
    d.w = parts::periods(today, d.p);
    d.today = today;
    d.weekends = routine.data.contains(QStringLiteral("weekends"));
    d.split = ReportThresholds::floor(QStringLiteral("caffeine_split"));
    d.perSide = whole(ReportThresholds::floor(QStringLiteral("link_per_side")));
    // When several nights carry the same date, the first in the source order is kept, since
    // try_emplace does not replace an entry. The pointers refer to the caller's nights and are
    // used only while the lists below are built.
    std::map<QString, const SleepNight*> byDate;
    for (const SleepNight& n : sources.nights)
        byDate.try_emplace(n.date, &n);
    d.current = nightsOf(sources, byDate, d.w.from, today, d.weekends);
    d.before = nightsOf(sources, byDate, d.w.compareFrom, d.w.compareTo, d.weekends);
    // Both lists must be complete before this point, because the sides store addresses of their
    // elements.
    d.now = splitAt(d.current, d.split);
    d.earlier = splitAt(d.before, d.split);
    return d;
}

// ---- Counts, the split and the usual caffeine at bedtime
void countFacts(const Period& d, std::vector<ReportFact>& facts) {
    const QString& from = d.w.from;
    const auto n = qint64(d.current.size());
    facts.push_back(fact(QStringLiteral("fact_paired_days"),
                         d.weekends ? QStringLiteral("Nights with caffeine and sleep data")
                                    : QStringLiteral("Weekday nights with caffeine and sleep data"),
                         count(n, "nights"), double(n), QStringLiteral("nights"),
                         QStringLiteral("nights with both v1"), from, d.today, n));
    ReportFact splitFact = fact(
        QStringLiteral("fact_cob_split"), QStringLiteral("Split between low and some caffeine at bedtime"),
        QString::number(whole(d.split)) + QStringLiteral(" mg"), d.split, QStringLiteral("mg"),
        QStringLiteral("fixed split v1"), std::nullopt, std::nullopt, std::nullopt);
    // The split is a fixed rule and not a reading from the log, so it gets its own source, no
    // category and no period.
    splitFact.source = QStringLiteral("Vitrel rule (the iPhone's 'late' level; verify)");
    splitFact.category.reset();
    facts.push_back(splitFact);
    facts.push_back(fact(QStringLiteral("fact_low_nights"), QStringLiteral("Nights under the split"),
                         count(qint64(d.now.first.size()), "nights"), double(d.now.first.size()),
                         QStringLiteral("nights"), QStringLiteral("count v1"), from, d.today, std::nullopt));
    facts.push_back(fact(QStringLiteral("fact_high_nights"), QStringLiteral("Nights at or over the split"),
                         count(qint64(d.now.second.size()), "nights"), double(d.now.second.size()),
                         QStringLiteral("nights"), QStringLiteral("count v1"), from, d.today, std::nullopt));
    // The medians below are read without a test, so an empty period has to leave here.
    if (n < 1) return;
    std::vector<double> onBoard;
    std::vector<double> last;
    for (const Night& night : d.current) {
        onBoard.push_back(night.onBoard);
        last.push_back(night.last);
    }
    const double cob = *median(onBoard);
    const double lastMedian = *median(last);
    facts.push_back(
        fact(QStringLiteral("fact_cob_median"), QStringLiteral("Usual caffeine on board at sleep onset"),
             ReportFormat::number(cob, 0) + QStringLiteral(" mg"), cob, QStringLiteral("mg"),
             QStringLiteral("median of the iPhone's half-life model (5.5 h) v1"), from, d.today, n));
    facts.push_back(fact(QStringLiteral("fact_caffeine_median"),
                         QStringLiteral("Usual last caffeine (context)"), ReportFormat::clock(lastMedian),
                         lastMedian, QStringLiteral("min"), QStringLiteral("median of last caffeine v1"),
                         from, d.today, n));
}

// ---- The scatter: time awake against caffeine on board, with its least-squares line from 5 nights
ReportSeries awakeSeries(const std::vector<Night>& current) {
    ReportSeries series;
    series.id = QStringLiteral("series_caffeine_awake");
    series.label = QStringLiteral("Time awake after falling asleep");
    series.unit = QStringLiteral("min");
    series.format = QStringLiteral("minutes");
    for (const Night& night : current)
        if (night.awake)
            series.points.push_back(
                ReportPoint{night.date, night.awake, night.onBoard,
                            night.weekend ? QStringLiteral("weekend") : QStringLiteral("weekday")});
    if (series.points.size() >= 5) {
        double sx = 0;
        double sy = 0;
        for (const auto& pt : series.points) {
            sx += *pt.x;
            sy += *pt.value;
        }
        // Example: caffeine of 0, 10, 20, 30, 40 with 10, 12, 14, 16, 18 minutes awake has means
        // 20 and 14. Then sxx is 1000 and sxy is 200, so the slope is 0.2 and the intercept 14 -
        // 20 * 0.2 = 10.
        const double xm = sx / double(series.points.size());
        const double ym = sy / double(series.points.size());
        double sxx = 0;
        double sxy = 0;
        for (const auto& pt : series.points) {
            sxx += (*pt.x - xm) * (*pt.x - xm);
            sxy += (*pt.x - xm) * (*pt.value - ym);
        }
        // When the nights all have the same caffeine there is no spread to fit a line through, and
        // the division would be by zero; the series then goes out without a trend.
        if (sxx > 0) {
            series.trendSlope = sxy / sxx;
            series.trendIntercept = ym - xm * *series.trendSlope;
        }
    }
    series.category = kCategory;
    series.xFormat = QStringLiteral("count");
    series.xLabel = QStringLiteral("Caffeine on board, mg");
    series.source = kCaffeineSource;
    series.aggregation = QStringLiteral("one point per night");
    return series;
}

// The link of one measure: it leads only when the period before pointed the same way.
ReportCandidate measureFinding(const Period& d, const Measure& m, double gap, qint64 nLow, qint64 nHigh,
                               const QString& gapUnit) {
    const QString stem = QStringLiteral("fact_") + m.id;
    const double floor = ReportThresholds::floor(m.floorKey);
    const auto lowPrev = valuesOf(d.earlier.first, m.get);
    const auto highPrev = valuesOf(d.earlier.second, m.get);
    bool held = false;
    // The earlier period must meet the same minimum on both sides. If it does not, the link counts
    // as not held, just as if it had pointed the other way.
    if (qint64(lowPrev.size()) >= d.perSide && qint64(highPrev.size()) >= d.perSide) {
        const auto l = median(lowPrev);
        const auto h = median(highPrev);
        if (l && h) {
            const double gapBefore = m.scale * (*h - *l);
            // Held needs a gap that reaches the floor and has the same sign as now. With a floor
            // of 10, gaps of 12 now and 15 before hold; 12 and -15 give a negative product and do
            // not.
            held = std::abs(gapBefore) >= floor && gapBefore * gap > 0;
        }
    }
    const bool worse = m.worseUp ? gap > 0 : gap < 0;
    // The smaller side sets the confidence, full from 10 nights on. With 7 and 12 nights it is
    // 0.7, and a link seen in one period only is cut further to 0.42.
    const double c = std::min(1.0, double(std::min(nLow, nHigh)) / 10.0);
    const QString labelLower = m.label.toLower();

    ReportCandidate cand;
    // The direction and the repeat are part of the key, so a link seen once and the same link
    // confirmed are different candidates, such as awake_worse_once and awake_worse.
    cand.key = QStringLiteral("caffeine.onboard.") + m.key + u'_' +
               (worse ? QStringLiteral("worse") : QStringLiteral("better")) +
               (held ? QString() : QStringLiteral("_once"));
    cand.area = QStringLiteral("Caffeine and ") + labelLower;
    cand.direction = gap > 0 ? ReportCandidate::Direction::up : ReportCandidate::Direction::down;
    cand.size = std::abs(gap);
    cand.threshold = floor;
    // Both day counts are 1, so duration does not hold a link back; the repeat is judged through
    // confidence and relevance instead.
    cand.lastedDays = 1;
    cand.neededDays = 1;
    cand.confidence = held ? c : c * 0.6;
    cand.goalRelevance = held ? 1.0 : 0.5;
    cand.actionability = 0.9;
    // These ids must match the facts that measure and countFacts add, and so must the names in
    // double braces in the summary, which stand in place of numbers.
    cand.factIDs = {stem + QStringLiteral("_high"), stem + QStringLiteral("_low"),
                    stem + QStringLiteral("_gap"), QStringLiteral("fact_high_nights")};
    cand.summary = QStringLiteral("On nights with some caffeine on board, ") + labelLower +
                   QStringLiteral(" was {{") + stem + QStringLiteral("_high}}, against {{") + stem +
                   QStringLiteral("_low}} on nights with little") +
                   (held ? QStringLiteral(", in this period and the one before.")
                         : QStringLiteral("; seen in one period only, so worth a proper Lab test."));
    cand.rule =
        QStringLiteral("Noted when the medians differ by more than ") + QString::number(whole(floor)) + u' ' +
        gapUnit + QStringLiteral(" with at least ") + QString::number(d.perSide) +
        QStringLiteral(" nights a side; it leads a report only if the same direction held in the period "
                       "before (verify).");
    return cand;
}

// ---- One measure: its median on nights under the split against nights at or over it
void measure(const Period& d, const Measure& m, ReportInput& input, QStringList& notes) {
    auto& facts = input.registry.facts;
    const QString& from = d.w.from;
    const auto lowValues = valuesOf(d.now.first, m.get);
    const auto highValues = valuesOf(d.now.second, m.get);
    const auto nLow = qint64(lowValues.size());
    const auto nHigh = qint64(highValues.size());
    // The tests for empty lists matter if the minimum per side is ever set to 0, since the medians
    // below are read without a check.
    if (nLow < d.perSide || nHigh < d.perSide || lowValues.empty() || highValues.empty()) {
        notes.append(m.label + QStringLiteral(": ") + QString::number(nLow) + QStringLiteral(" and ") +
                     QString::number(nHigh) + QStringLiteral(" nights a side, fewer than ") +
                     QString::number(d.perSide) + QStringLiteral(", so no comparison."));
        return;
    }
    const double lowMedian = *median(lowValues);
    const double highMedian = *median(highValues);
    // Upper side minus lower side, so a positive gap means the measure was higher with more
    // caffeine. Sleep medians of 7.0 h against 7.5 h give 60 * (7.0 - 7.5) = -30 minutes.
    const double gap = m.scale * (highMedian - lowMedian);
    // The scale doubles as the mark of the sleep row: its medians are shown in hours and its gap
    // in minutes, while the other rows use one unit for both.
    const bool hours = m.scale == 60;
    const QString factUnit = hours ? QStringLiteral("h") : m.unit;
    const QString gapUnit = hours ? QStringLiteral("min") : m.unit;
    const auto show = [&](double v) {
        return hours ? ReportFormat::hours(v) : ReportFormat::number(v, 0) + u' ' + m.unit;
    };
    const QString stem = QStringLiteral("fact_") + m.id;
    facts.push_back(fact(stem + QStringLiteral("_low"), m.label + QStringLiteral(", nights under the split"),
                         show(lowMedian), lowMedian, factUnit, QStringLiteral("median v1"), from, d.today,
                         nLow));
    facts.push_back(fact(stem + QStringLiteral("_high"),
                         m.label + QStringLiteral(", nights at or over the split"), show(highMedian),
                         highMedian, factUnit, QStringLiteral("median v1"), from, d.today, nHigh));
    // The display is formed from the two medians, while the stored value is the exact gap that the
    // candidate also uses.
    facts.push_back(
        fact(stem + QStringLiteral("_gap"), m.label + QStringLiteral(": some minus low caffeine"),
             hours ? ReportFormat::minutesChange(highMedian * 60, lowMedian * 60)
                   : ReportFormat::signedValue(ReportFormat::shownChange(highMedian, lowMedian, 0, m.unit), 0,
                                               m.unit),
             gap, gapUnit, QStringLiteral("difference of medians v1"), from, d.today, std::nullopt));
    // Ties the three facts just added together by id: low, high and their difference.
    input.registry.pairs.push_back(ReportPair{stem + QStringLiteral("_low"), stem + QStringLiteral("_high"),
                                              stem + QStringLiteral("_gap")});
    input.candidates.push_back(measureFinding(d, m, gap, nLow, nHigh, gapUnit));
}

} // namespace

ReportInput caffeineBedtime(const ReportRoutine& routine, const ReportSources& sources,
                            const QString& today) {
    const Period d = periodOf(routine, sources, today);
    ReportInput input;
    countFacts(d, input.registry.facts);
    input.registry.series.push_back(awakeSeries(d.current));
    QStringList notes;
    // Rows the routine did not ask for are skipped without a note; a note is written only for a
    // requested measure with too few nights.
    for (const Measure& m : measures())
        if (routine.data.contains(m.data)) measure(d, m, input, notes);

    QStringList missing;
    // A day counts as missing when no night in the current list carries its date, so coverage
    // rests on the same nights as the facts above.
    for (const QString& day : d.w.current)
        if (std::none_of(d.current.begin(), d.current.end(),
                         [&](const Night& night) { return night.date == day; }))
            missing.append(day);
    // The input is handed over here for good; the other arguments are built from the period, the
    // missing days and the notes, none of which live inside it.
    return parts::finish(std::move(input), routine,
                         {.coverage = parts::coverage(routine, qint64(d.current.size()), d.p,
                                                      QStringLiteral("nights"), missing),
                          .from = d.w.from,
                          .to = today,
                          .compareFrom = d.w.compareFrom,
                          .compareTo = d.w.compareTo,
                          .source = kCaffeineSource,
                          .notes = notes});
}

} // namespace vitrel::ReportCompute
