/*
 * Turns a log of which items were taken on which day into the facts, series and candidate findings
 * of a report on two periods, the current one and the one before. stackCheck drives it: stackOf
 * fixes the periods and the item list, a pass over the current days yields the counts and the mean
 * share, and the helpers then append to one ReportInput. The list is settled once for both
 * periods, so the shares compared have the same denominator. Candidates name facts by id and their
 * summaries hold {{id}} placeholders, so an id changed in one place must change in the other. The
 * sleep comparison picks one item and sets its nights with against its nights without.
 */
#include "common/Days.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeMore.h"
#include "report/compute/ReportComputeParts.h"
#include "report/compute/StackPairs.h"
#include "report/records/ReportFormat.h"
#include "report/rules/PersonalBaseline.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute {
namespace {

const QString kStackSource = QStringLiteral("iPhone Stack log");

using parts::whole;

// Fixes the source to the Stack log and takes the dates before calc, while parts::fact takes calc
// before the dates. Callers fill in samples, category or series on the returned value before they
// push it.
ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                std::optional<QString> from, std::optional<QString> to, QString calc) {
    return parts::fact(std::move(id), std::move(label), std::move(display), value, std::move(unit), 0,
                       kStackSource, std::move(calc), std::move(from), std::move(to));
}

// Outcome values of one item's nights, split by whether the item was logged that day. The two
// lists are independent samples and may differ in length.
struct Side {
    std::vector<double> with;
    std::vector<double> without;
};

// Needs a non-empty vector, because the optional from mean is dereferenced unchecked. sleepLink
// tests both sides for emptiness before it calls this.
double meanOf(const std::vector<double>& v) {
    return *mean(v);
}

// Takes a zero-based index, so 0 gives "one" and 11 gives "twelve". From 12 on the result is
// "more" for every index, so those aliases are no longer distinct.
QString numberWord(qsizetype i) {
    static const char* const words[] = {"one",   "two",   "three", "four", "five",   "six",
                                        "seven", "eight", "nine",  "ten",  "eleven", "twelve"};
    return i < 12 ? QString::fromLatin1(words[i]) : QStringLiteral("more");
}

// ---- The plan: the items logged in either period, by name, and each day's share of them
struct Stack {
    // Held by reference, so the sources must outlive the Stack. Nothing in this code writes to
    // them.
    const ReportSources& sources;
    QString today;
    // Period length in days, at least 14 as set in stackOf. It is the denominator in the "of"
    // displays and the number that a full period has to reach.
    qint64 p = 0;
    parts::Periods w;
    // Ids, not names, sorted by shown name in stackOf. The order decides which items get their own
    // fact, which one wins a tie in chooseLink and which alias number each gets.
    QStringList items;

    std::optional<QString> nameOf(const QString& id) const {
        const auto it = sources.stackNames.find(id);
        return it == sources.stackNames.end() ? std::nullopt : std::optional(it->second);
    }
    // at() throws for an unknown id. Ids from items are fine, since stackOf takes them from the
    // keys of this same map.
    bool takenOn(const QString& id, const QString& d) const { return sources.stackTaken.at(id).contains(d); }
    // Fraction from 0 to 1 of the listed items logged on the day; 3 of 4 items give 0.75. A day
    // with nothing logged gives 0, while nullopt means that the list itself is empty.
    std::optional<double> share(const QString& d) const {
        if (items.isEmpty()) return std::nullopt;
        qsizetype count = 0;
        for (const QString& id : items)
            if (takenOn(id, d)) ++count;
        return double(count) / double(items.size());
    }
};

Stack stackOf(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    // A routine with a shorter period is widened to 14 days, so 7 becomes 14 and 30 stays 30.
    // Later code reads s.p and not routine.periodDays, to stay in step with this.
    const qint64 p = std::max<qint64>(routine.periodDays, 14);
    Stack s{sources, today, p, parts::periods(today, p), {}};
    for (const auto& [id, taken] : sources.stackTaken) {
        // Finds the first logged day at or after the start of the earlier period, then checks that
        // it is not past today. With compareFrom on day 10 and today on day 37, an item logged on
        // days 9 and 40 lands on 40 and is left out. The days compare as strings, so their text
        // order has to match calendar order.
        const auto first = taken.lower_bound(s.w.compareFrom);
        if (first != taken.end() && *first <= today) s.items.append(id);
    }
    // Items without a name sort by their id. The sort is stable, so items with equal names keep
    // the order of the source map and the report comes out the same on each run.
    std::stable_sort(s.items.begin(), s.items.end(), [&](const QString& a, const QString& b) {
        return s.nameOf(a).value_or(a) < s.nameOf(b).value_or(b);
    });
    return s;
}

// ---- Counts of the period
void countFacts(const Stack& s, qint64 anyDays, qint64 fullDays, std::vector<ReportFact>& facts) {
    const auto& [from, compareFrom, compareTo, current, previous] = s.w;
    const QString pText = QString::number(s.p);
    const auto n = s.items.size();
    facts.push_back(fact(QStringLiteral("fact_stack_items"), QStringLiteral("Items in your Stack"),
                         QString::number(n) + QStringLiteral(" items"), double(n), QStringLiteral("items"),
                         compareFrom, s.today, QStringLiteral("items logged in the two periods v1")));
    facts.push_back(fact(QStringLiteral("fact_any_days"), QStringLiteral("Days with any item logged"),
                         QString::number(anyDays) + QStringLiteral(" of ") + pText, double(anyDays),
                         QStringLiteral("days"), from, s.today, QStringLiteral("count v1")));
    facts.push_back(fact(QStringLiteral("fact_full_days"), QStringLiteral("Days with every item logged"),
                         QString::number(fullDays) + QStringLiteral(" of ") + pText, double(fullDays),
                         QStringLiteral("days"), from, s.today, QStringLiteral("count v1")));
    facts.push_back(fact(QStringLiteral("fact_full_days_count"),
                         QStringLiteral("Days with every item logged"),
                         QString::number(fullDays) + QStringLiteral(" days"), double(fullDays),
                         QStringLiteral("days"), from, s.today, QStringLiteral("count v1")));
    // Comes from the routine's settings and not from the log, hence no date range and a source of
    // its own in place of the default.
    ReportFact period = fact(QStringLiteral("fact_period_days"), QStringLiteral("Days in the period"),
                             pText + QStringLiteral(" days"), double(s.p), QStringLiteral("days"),
                             std::nullopt, std::nullopt, QStringLiteral("period length v1"));
    period.source = QStringLiteral("Routine period");
    facts.push_back(period);
}

// Takes both shares as fractions and compares them in percentage points. The candidate is built
// whatever the size of the change; size and threshold travel with it side by side.
ReportCandidate consistencyChange(const Stack& s, double c, double prev) {
    const QString& compareFrom = s.w.compareFrom;
    const double delta = 100 * (c - prev);
    std::map<QString, double> history;
    // The 60 days end the day before the earlier period starts, so neither compared period feeds
    // the baseline it is measured against. The shares use today's item list, and a day with
    // nothing logged enters as 0.
    for (const QString& d : dates(Days::shift(compareFrom, -60), Days::shift(compareFrom, -1)))
        if (const auto v = s.share(d)) history[d] = *v;
    const auto baseline = PersonalBaseline::make(history, compareFrom, 60);
    const double floor = ReportThresholds::floor(QStringLiteral("consistency"));
    // The baseline spread is a fraction and is scaled to points before it meets the floor. It can
    // raise the threshold for someone whose days vary a lot, but never lower it below the floor.
    // Without a baseline the floor stands alone.
    const double threshold = baseline ? std::max(floor, 100 * baseline->spread) : floor;
    const QString ruleText =
        ReportRules::text(QStringLiteral("consistency"), threshold, baseline, 100, std::nullopt);
    ReportCandidate cand;
    // Back to usual needs the earlier period outside the threshold and this one within it. With a
    // mean of 0.80 and a threshold of 10 points, 0.60 before is 20 off and 0.75 now is 5 off, so
    // it applies. With 0.65 now, 15 off, the plain up or down wording is used.
    if (baseline && 100 * std::abs(prev - baseline->mean) > threshold &&
        100 * std::abs(c - baseline->mean) <= threshold) {
        cand.key = QStringLiteral("stack.consistency.back_to_usual");
        cand.summary = QStringLiteral(
            "You logged {{fact_consistency}} of your Stack this period, back in your usual range.");
        cand.rule = ruleText +
                    QStringLiteral(" The week before was outside your usual range; this one is back inside.");
    } else {
        cand.key =
            delta > 0 ? QStringLiteral("stack.consistency.up") : QStringLiteral("stack.consistency.down");
        cand.summary = QStringLiteral("You logged {{fact_consistency}} of your Stack this period, against "
                                      "{{fact_consistency_previous}} the period before.");
        cand.rule = ruleText;
    }
    cand.area = QStringLiteral("Stack taking");
    // Follows the sign of the change in the back-to-usual case too. A change of exactly zero
    // counts as down, here and in the key.
    cand.direction = delta > 0 ? ReportCandidate::Direction::up : ReportCandidate::Direction::down;
    cand.size = std::abs(delta);
    cand.threshold = threshold;
    cand.lastedDays = 1;
    cand.neededDays = 1;
    cand.confidence = 0.9;
    cand.goalRelevance = 1.0;
    cand.actionability = 0.7;
    cand.factIDs = {QStringLiteral("fact_consistency"), QStringLiteral("fact_consistency_previous"),
                    QStringLiteral("fact_consistency_change")};
    return cand;
}

// Built when the number of full days equals the period length. It is a yes or no finding, so size
// and threshold are both 1, and it refers to facts that countFacts has already added.
ReportCandidate fullPeriod() {
    ReportCandidate full;
    full.key = QStringLiteral("stack.month.full");
    full.area = QStringLiteral("Stack taking");
    full.direction = ReportCandidate::Direction::steady;
    full.size = 1;
    full.threshold = 1;
    full.lastedDays = 1;
    full.neededDays = 1;
    full.record = true;
    full.confidence = 1.0;
    full.goalRelevance = 0.8;
    full.actionability = 0.5;
    full.factIDs = {QStringLiteral("fact_full_days"), QStringLiteral("fact_stack_items")};
    full.summary = QStringLiteral("Every item was logged on {{fact_full_days}} days.");
    full.cooldownDays = 90;
    return full;
}

// ---- Taking: the share of the plan against the period before, the first items, a full period
void taking(const Stack& s, double c, qint64 fullDays, ReportInput& input) {
    const auto& [from, compareFrom, compareTo, current, previous] = s.w;
    auto& facts = input.registry.facts;
    const QString pText = QString::number(s.p);
    // The value is a percentage from 0 to 100, while c is a fraction. The object is kept after it
    // is pushed because the comparison below needs it as its current side.
    ReportFact cons = fact(
        QStringLiteral("fact_consistency"), QStringLiteral("Items taken, share of the plan, this period"),
        ReportFormat::number(100 * c, 0) + QStringLiteral(" %"), 100 * c, QStringLiteral("%"), from, s.today,
        QStringLiteral("mean daily share of items v1"));
    cons.samples = s.p;
    cons.series = QStringLiteral("series_stack_calendar");
    cons.date = from;
    facts.push_back(cons);
    // The first three items in name order, not the three taken most. With fewer items there are
    // fewer facts, and the ids run from fact_item_1.
    for (qsizetype k = 0; k < std::min<qsizetype>(3, s.items.size()); ++k) {
        const QString& id = s.items[k];
        qint64 t = 0;
        for (const QString& d : current)
            if (s.takenOn(id, d)) ++t;
        facts.push_back(fact(QStringLiteral("fact_item_") + QString::number(k + 1),
                             s.nameOf(id).value_or(QStringLiteral("Item")) + QStringLiteral(", days taken"),
                             QString::number(t) + QStringLiteral(" of ") + pText, double(t),
                             QStringLiteral("days"), from, s.today, QStringLiteral("count v1")));
    }
    double prevSum = 0;
    bool anyBefore = false;
    for (const QString& d : previous) {
        const double v = s.share(d).value_or(0);
        prevSum += v;
        anyBefore = anyBefore || v > 0;
    }
    // With nothing logged in the earlier period there is no comparison and no change candidate, so
    // a first period is not reported as a rise from zero.
    if (anyBefore) {
        const double prev = previous.isEmpty() ? 0 : prevSum / double(previous.size());
        const double delta = 100 * (c - prev);
        parts::add(facts, input.registry.pairs,
                   parts::weekComparison(
                       cons, {compareFrom, compareTo, s.today},
                       {.id = QStringLiteral("fact_consistency_previous"),
                        .label = QStringLiteral("Items taken, the period before"),
                        .display = ReportFormat::number(100 * prev, 0) + QStringLiteral(" %"),
                        .value = 100 * prev,
                        .samples = s.p},
                       {.id = QStringLiteral("fact_consistency_change"),
                        .label = QStringLiteral("Change"),
                        .display = ReportFormat::signedValue(
                            ReportFormat::shownChange(100 * c, 100 * prev, 0, QStringLiteral("points")), 0,
                            QStringLiteral("points")),
                        .value = delta,
                        .unit = QStringLiteral("points")},
                       QStringLiteral("this period minus the one before v1")));
        // Comes after the comparison facts are added, since the candidate points at their ids.
        input.candidates.push_back(consistencyChange(s, c, prev));
    }
    if (fullDays == s.p) input.candidates.push_back(fullPeriod());
}

// The id must match the series named on fact_consistency in taking. The points are fractions from
// 0 to 1, unlike that fact's percentage, and days with nothing logged appear as 0.
ReportSeries calendar(const Stack& s) {
    ReportSeries calendar;
    calendar.id = QStringLiteral("series_stack_calendar");
    calendar.label = QStringLiteral("Share of your Stack logged each day");
    calendar.unit = QStringLiteral("%");
    calendar.format = QStringLiteral("share");
    for (const QString& d : s.w.current)
        calendar.points.push_back(ReportPoint{d, s.share(d), std::nullopt, std::nullopt});
    calendar.currentFrom = s.w.from;
    calendar.source = kStackSource;
    calendar.aggregation = QStringLiteral("share of items logged");
    return calendar;
}

// The chosen item with its nights in the current period. chooseLink does not return one with the
// tag none, so sleepLink can treat whatever is not sleep as recovery.
struct Link {
    QString id;
    StackPairs::Tag tag;
    Side side;
};

// gap is the mean with the item minus the mean without it, and held says whether the earlier
// period agreed. The item's name stays out of the summary text, which reaches it through
// fact_link_item.
ReportCandidate linkFinding(const Link& link, const QString& label, const QString& unit, double floor,
                            double gap, bool held, qint64 perSide) {
    const bool sleep = link.tag == StackPairs::Tag::sleep;
    const QString word = sleep ? QStringLiteral("awake") : QStringLiteral("hrv");
    const auto w = qint64(link.side.with.size());
    const auto wo = qint64(link.side.without.size());
    // The sign means opposite things for the two outcomes: more time awake is worse, but so is a
    // lower HRV. A gap of +12 min gives a key ending in awake_worse, and a gap of +12 ms one
    // ending in hrv_better.
    const bool worse = sleep ? gap > 0 : gap < 0;
    ReportCandidate cand;
    // The _once suffix gives a link seen in one period a different key from the same link seen in
    // both, so the two count as separate findings.
    cand.key = QStringLiteral("stack.link.") + link.id + u'.' + word + u'_' +
               (worse ? QStringLiteral("worse") : QStringLiteral("better")) +
               (held ? QString() : QStringLiteral("_once"));
    cand.area = QStringLiteral("Stack and ") + label.toLower();
    cand.direction = gap < 0 ? ReportCandidate::Direction::down : ReportCandidate::Direction::up;
    cand.size = std::abs(gap);
    cand.threshold = floor;
    cand.lastedDays = 1;
    cand.neededDays = 1;
    // Confidence grows with the smaller side and is full at 10 nights. With 6 nights with and 8
    // without it is 0.6; if the earlier period did not agree it drops to 0.36.
    const double conf = std::min(1.0, double(std::min(w, wo)) / 10.0);
    cand.confidence = held ? conf : conf * 0.6;
    cand.goalRelevance = held ? 0.6 : 0.3;
    cand.actionability = 0.5;
    cand.factIDs = {QStringLiteral("fact_link_item"), QStringLiteral("fact_link_with"),
                    QStringLiteral("fact_link_without"), QStringLiteral("fact_link_gap"),
                    QStringLiteral("fact_link_counts")};
    cand.summary = label +
                   QStringLiteral(" was {{fact_link_with}} on nights with {{fact_link_item}} and "
                                  "{{fact_link_without}} without") +
                   (held ? QStringLiteral(", in this period and the one before.")
                         : QStringLiteral("; seen in one period only, so worth a proper Lab test."));
    cand.rule = QStringLiteral("Only plausible item\u2013outcome pairs are compared (sleep items \u2192 time "
                               "awake, recovery items \u2192 overnight HRV), at least ") +
                QString::number(perSide) + QStringLiteral(" nights a side, a gap over ") +
                QString::number(whole(floor)) + u' ' + unit +
                QStringLiteral("; it leads only if the same direction held in the period before (verify).");
    return cand;
}

using Nights = std::map<QString, const SleepNight*>;

// The item's nights of `days` with the outcome its tag names, split by whether it was taken.
Side splitNights(const Stack& s, const Nights& nights, const QString& id, StackPairs::Tag tag,
                 const QStringList& days) {
    Side side;
    for (const QString& d : days) {
        const auto it = nights.find(d);
        // A night without a record, or without the outcome for this tag, is skipped on both sides
        // and not counted as zero. The item log and the night are matched on the same date.
        if (it == nights.end()) continue;
        std::optional<double> v;
        if (tag == StackPairs::Tag::sleep && it->second->awake) v = double(*it->second->awake);
        if (tag == StackPairs::Tag::recovery) v = it->second->hrv;
        if (!v) continue;
        (s.takenOn(id, d) ? side.with : side.without).push_back(*v);
    }
    return side;
}

// The item with a plausible pair and the most balanced counts this period, at
// least `perSide` nights a side; the names of the items with no pair go to `notCompared`.
std::optional<Link> chooseLink(const Stack& s, const Nights& nights, qint64 perSide,
                               QStringList& notCompared) {
    std::optional<Link> link;
    // Balance is judged by the smaller side alone, so 7 with and 20 without beats 6 and 6. An item
    // that has a pair but too few nights drops out without being listed in notCompared.
    for (const QString& id : s.items) {
        const QString name = s.nameOf(id).value_or(id);
        const auto compound = s.sources.stackCompound.find(id);
        const auto tag = StackPairs::tag(
            name, compound == s.sources.stackCompound.end() ? std::nullopt : std::optional(compound->second));
        if (tag == StackPairs::Tag::none) {
            notCompared.append(name);
            continue;
        }
        Side side = splitNights(s, nights, id, tag, s.w.current);
        const auto smaller = qint64(std::min(side.with.size(), side.without.size()));
        if (smaller < perSide) continue;
        // Strictly greater, so on a tie the item earlier in name order stays. The size has to be
        // read before side is moved into the link.
        if (!link || smaller > qint64(std::min(link->side.with.size(), link->side.without.size())))
            link = Link{id, tag, std::move(side)};
    }
    return link;
}

// ---- Sleep link: at most one plausible item-night pair, the most balanced. Returns the notes.
QStringList sleepLink(const Stack& s, ReportInput& input) {
    const auto& [from, compareFrom, compareTo, current, previous] = s.w;
    Nights nights;
    for (const SleepNight& night : s.sources.nights)
        nights.try_emplace(night.date, &night);
    const qint64 perSide = whole(ReportThresholds::floor(QStringLiteral("link_per_side")));
    QStringList notCompared;
    const std::optional<Link> link = chooseLink(s, nights, perSide, notCompared);
    QStringList notes;
    // Written before the early return, so the note appears even when no item qualifies for a
    // comparison.
    if (!notCompared.isEmpty()) {
        notCompared.sort();
        notes = QStringList{QStringLiteral("Not compared, no expected next-night link: ") +
                            notCompared.join(QStringLiteral(", ")) + u'.'};
    }
    // The per-side minimum comes from the thresholds; the explicit empty checks keep meanOf valid
    // even if that minimum were zero.
    if (!link || link->side.with.empty() || link->side.without.empty()) return notes;

    auto& facts = input.registry.facts;
    const bool sleep = link->tag == StackPairs::Tag::sleep;
    const QString label =
        sleep ? QStringLiteral("Time awake after falling asleep") : QStringLiteral("Overnight HRV");
    const QString unit = sleep ? QStringLiteral("min") : QStringLiteral("ms");
    const double floor =
        ReportThresholds::floor(sleep ? QStringLiteral("stack_link") : QStringLiteral("hrv"));
    const auto w = qint64(link->side.with.size());
    const auto wo = qint64(link->side.without.size());
    const double mw = meanOf(link->side.with);
    const double mwo = meanOf(link->side.without);
    const double gap = mw - mwo;
    const QString shown = s.nameOf(link->id).value_or(QStringLiteral("this item"));
    // Same item and tag over the earlier period. The item is chosen on the current period alone,
    // and the earlier one serves only to confirm it.
    const Side before = splitNights(s, nights, link->id, link->tag, previous);
    bool held = false;
    if (qint64(before.with.size()) >= perSide && qint64(before.without.size()) >= perSide &&
        !before.with.empty() && !before.without.empty()) {
        const double prevGap = meanOf(before.with) - meanOf(before.without);
        // The earlier gap must reach the floor and point the same way; the product is positive
        // only when the signs match. With a floor of 8, gaps of 12 now and 9 before hold, while 12
        // and -9 or 12 and 5 do not.
        held = std::abs(prevGap) >= floor && gap * prevGap > 0;
    }
    const auto show = [&](double v) { return ReportFormat::number(v, 0) + u' ' + unit; };
    const QString sleepCat = QStringLiteral("sleep");
    facts.push_back(fact(QStringLiteral("fact_link_item"), QStringLiteral("Item compared"), shown,
                         std::nullopt, QString(), std::nullopt, std::nullopt,
                         QStringLiteral("plausible pair (") +
                             (sleep ? QStringLiteral("sleep") : QStringLiteral("recovery")) +
                             QStringLiteral("), most balanced counts v1")));
    ReportFact with = fact(QStringLiteral("fact_link_with"), label + QStringLiteral(", nights with ") + shown,
                           show(mw), mw, unit, from, s.today, QStringLiteral("mean the night of v1"));
    with.samples = w;
    with.category = sleepCat;
    facts.push_back(with);
    ReportFact without = fact(QStringLiteral("fact_link_without"), label + QStringLiteral(", nights without"),
                              show(mwo), mwo, unit, from, s.today, QStringLiteral("mean the night of v1"));
    without.samples = wo;
    without.category = sleepCat;
    facts.push_back(without);
    ReportFact gapFact = fact(QStringLiteral("fact_link_gap"), QStringLiteral("With minus without"),
                              ReportFormat::signedValue(ReportFormat::shownChange(mw, mwo, 0, unit), 0, unit),
                              gap, unit, from, s.today, QStringLiteral("difference of means v1"));
    gapFact.category = sleepCat;
    facts.push_back(gapFact);
    ReportFact counts =
        fact(QStringLiteral("fact_link_counts"), QStringLiteral("Nights counted, with and without"),
             QString::number(w) + QStringLiteral(" and ") + QString::number(wo), std::nullopt, QString(),
             from, s.today, QStringLiteral("count v1"));
    counts.samples = w + wo;
    facts.push_back(counts);
    input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_link_without"),
                                              QStringLiteral("fact_link_with"),
                                              QStringLiteral("fact_link_gap")});
    // The current gap is not tested against the floor here. It goes into the candidate as its
    // size, next to the floor as its threshold.
    input.candidates.push_back(linkFinding(*link, label, unit, floor, gap, held, perSide));
    return notes;
}

} // namespace

// The item list, the counts and the mean share have to be ready before any fact is written. Taking
// and the sleep link run only if the routine's data asks for them; the counts and the calendar are
// added whenever there are items.
ReportInput stackCheck(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    const Stack s = stackOf(routine, sources, today);
    const auto& [from, compareFrom, compareTo, current, previous] = s.w;

    qint64 anyDays = 0;
    qint64 fullDays = 0;
    QStringList missing;
    double sum = 0;
    for (const QString& d : current) {
        const auto share = s.share(d);
        // A day without items or with a share of 0 is missing, so anyDays and the missing days
        // together make up the current period.
        if (share && *share > 0)
            ++anyDays;
        else
            missing.append(d);
        // The exact comparison works because the share is a whole count divided by the item count,
        // which gives precisely 1 when the two are equal.
        if (share && *share == 1) ++fullDays;
        sum += share.value_or(0);
    }
    ReportInput input;
    // Set to an empty map at once, so the optional holds a value on the early return too and can
    // be dereferenced further down.
    input.aliases = std::map<QString, QString>{};
    parts::Closing closing{.coverage =
                               parts::coverage(routine, anyDays, s.p, QStringLiteral("days"), missing),
                           .from = from,
                           .to = today,
                           .compareFrom = compareFrom,
                           .compareTo = compareTo,
                           .source = kStackSource,
                           .notes = {}};
    // With no items every day is missing and the report closes on its coverage alone. This also
    // protects the code below, which expects at least one item.
    if (s.items.isEmpty()) return parts::finish(std::move(input), routine, closing);

    // The mean of the daily shares, with empty days counted as 0. Over 14 days, 7 full days and 7
    // half days give (7 + 3.5) / 14 = 0.75.
    const double c = current.isEmpty() ? 0 : sum / double(current.size());
    countFacts(s, anyDays, fullDays, input.registry.facts);
    if (routine.data.contains(QStringLiteral("taking"))) taking(s, c, fullDays, input);
    input.registry.series.push_back(calendar(s));
    if (routine.data.contains(QStringLiteral("sleep_link"))) closing.notes = sleepLink(s, input);

    auto& aliases = *input.aliases;
    // Maps each real name to a neutral label such as "Stack item one", numbered by position in the
    // sorted list. Items with no name or an empty one are skipped but still use up their number.
    // If two items share a name, the later label replaces the earlier.
    for (qsizetype i = 0; i < s.items.size(); ++i)
        if (const auto name = s.nameOf(s.items[i]); name && !name->isEmpty())
            aliases[*name] = QStringLiteral("Stack item ") + numberWord(i);
    return parts::finish(std::move(input), routine, std::move(closing));
}

} // namespace vitrel::ReportCompute
