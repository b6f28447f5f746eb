#include "health/J.h"
#include "report/rules/PersonalBaseline.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeParts.h"
#include "report/compute/ReportComputeMore.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"
#include "report/compute/StackPairs.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute {
namespace {

const QString kSource = QStringLiteral("iPhone Stack log");

using parts::whole;

ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                std::optional<QString> from, std::optional<QString> to, QString calc) {
    return parts::fact(std::move(id), std::move(label), std::move(display), value, std::move(unit), 0,
                       kSource, std::move(calc), std::move(from), std::move(to));
}

struct Side {
    std::vector<double> with;
    std::vector<double> without;
};

double meanOf(const std::vector<double>& v) { return *mean(v); }

QString numberWord(qsizetype i) {
    static const char* const words[] = {"one", "two",   "three", "four",   "five",  "six",
                                        "seven", "eight", "nine", "ten", "eleven", "twelve"};
    return i < 12 ? QString::fromLatin1(words[i]) : QStringLiteral("more");
}

} // namespace

ReportInput stackCheck(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    const qint64 p = std::max<qint64>(routine.periodDays, 14);
    const auto [from, compareFrom, compareTo, current, previous] = parts::periods(today, p);

    const auto nameOf = [&](const QString& id) -> std::optional<QString> {
        const auto it = sources.stackNames.find(id);
        return it == sources.stackNames.end() ? std::nullopt : std::optional(it->second);
    };
    QStringList items;
    for (const auto& [id, taken] : sources.stackTaken) {
        const auto first = taken.lower_bound(compareFrom);
        if (first != taken.end() && *first <= today) items.append(id);
    }
    std::stable_sort(items.begin(), items.end(),
                     [&](const QString& a, const QString& b) { return nameOf(a).value_or(a) < nameOf(b).value_or(b); });
    const auto n = items.size();
    const auto takenOn = [&](const QString& id, const QString& d) { return sources.stackTaken.at(id).contains(d); };
    const auto share = [&](const QString& d) -> std::optional<double> {
        if (n == 0) return std::nullopt;
        qsizetype count = 0;
        for (const QString& id : items)
            if (takenOn(id, d)) ++count;
        return double(count) / double(n);
    };

    ReportInput input;
    input.registry.actions = routine.allowedActions();
    input.from = from;
    input.to = today;
    input.compareFrom = compareFrom;
    input.compareTo = compareTo;
    input.source = kSource;
    input.notes = QStringList{};
    input.aliases = std::map<QString, QString>{};

    qint64 anyDays = 0;
    qint64 fullDays = 0;
    QStringList missing;
    double sum = 0;
    for (const QString& d : current) {
        const auto s = share(d);
        if (s && *s > 0)
            ++anyDays;
        else
            missing.append(d);
        if (s && *s == 1) ++fullDays;
        sum += s.value_or(0);
    }
    input.coverage = ReportCoverage{anyDays, std::min(p, routine.gate.minimumDays), QStringLiteral("days"), missing};
    if (n == 0) return input;

    const double c = current.isEmpty() ? 0 : sum / double(current.size());
    double prevSum = 0;
    bool anyBefore = false;
    for (const QString& d : previous) {
        const double s = share(d).value_or(0);
        prevSum += s;
        anyBefore = anyBefore || s > 0;
    }
    const double prev = previous.isEmpty() ? 0 : prevSum / double(previous.size());

    auto& facts = input.registry.facts;
    const QString pText = QString::number(p);
    facts.push_back(fact(QStringLiteral("fact_stack_items"), QStringLiteral("Items in your Stack"),
                         QString::number(n) + QStringLiteral(" items"), double(n), QStringLiteral("items"), compareFrom,
                         today, QStringLiteral("items logged in the two periods v1")));
    facts.push_back(fact(QStringLiteral("fact_any_days"), QStringLiteral("Days with any item logged"),
                         QString::number(anyDays) + QStringLiteral(" of ") + pText, double(anyDays),
                         QStringLiteral("days"), from, today, QStringLiteral("count v1")));
    facts.push_back(fact(QStringLiteral("fact_full_days"), QStringLiteral("Days with every item logged"),
                         QString::number(fullDays) + QStringLiteral(" of ") + pText, double(fullDays),
                         QStringLiteral("days"), from, today, QStringLiteral("count v1")));
    facts.push_back(fact(QStringLiteral("fact_full_days_count"), QStringLiteral("Days with every item logged"),
                         QString::number(fullDays) + QStringLiteral(" days"), double(fullDays), QStringLiteral("days"),
                         from, today, QStringLiteral("count v1")));
    ReportFact period = fact(QStringLiteral("fact_period_days"), QStringLiteral("Days in the period"),
                             pText + QStringLiteral(" days"), double(p), QStringLiteral("days"), std::nullopt,
                             std::nullopt, QStringLiteral("period length v1"));
    period.source = QStringLiteral("Routine period");
    facts.push_back(period);

    if (routine.data.contains(QStringLiteral("taking"))) {
        ReportFact cons = fact(QStringLiteral("fact_consistency"), QStringLiteral("Items taken, share of the plan, this period"),
                               ReportFormat::number(100 * c, 0) + QStringLiteral(" %"), 100 * c, QStringLiteral("%"),
                               from, today, QStringLiteral("mean daily share of items v1"));
        cons.samples = p;
        cons.series = QStringLiteral("series_stack_calendar");
        cons.date = from;
        facts.push_back(cons);
        for (qsizetype k = 0; k < std::min<qsizetype>(3, n); ++k) {
            const QString& id = items[k];
            qint64 t = 0;
            for (const QString& d : current)
                if (takenOn(id, d)) ++t;
            facts.push_back(fact(QStringLiteral("fact_item_") + QString::number(k + 1),
                                 nameOf(id).value_or(QStringLiteral("Item")) + QStringLiteral(", days taken"),
                                 QString::number(t) + QStringLiteral(" of ") + pText, double(t), QStringLiteral("days"),
                                 from, today, QStringLiteral("count v1")));
        }
        if (anyBefore) {
            const double delta = 100 * (c - prev);
            ReportFact before = fact(QStringLiteral("fact_consistency_previous"), QStringLiteral("Items taken, the period before"),
                                     ReportFormat::number(100 * prev, 0) + QStringLiteral(" %"), 100 * prev,
                                     QStringLiteral("%"), compareFrom, compareTo,
                                     QStringLiteral("mean daily share of items v1"));
            before.samples = p;
            facts.push_back(before);
            facts.push_back(fact(QStringLiteral("fact_consistency_change"), QStringLiteral("Change"),
                                 ReportFormat::signedValue(delta, 0, QStringLiteral("points")), delta,
                                 QStringLiteral("points"), compareFrom, today,
                                 QStringLiteral("this period minus the one before v1")));
            input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_consistency_previous"),
                                                      QStringLiteral("fact_consistency"),
                                                      QStringLiteral("fact_consistency_change")});
            std::map<QString, double> history;
            for (const QString& d : dates(J::shift(compareFrom, -60), J::shift(compareFrom, -1)))
                if (const auto s = share(d)) history[d] = *s;
            const auto baseline = PersonalBaseline::make(history, compareFrom, 60);
            const double floor = ReportThresholds::floor(QStringLiteral("consistency"));
            const double threshold = baseline ? std::max(floor, 100 * baseline->spread) : floor;
            const QString ruleText =
                ReportRules::text(QStringLiteral("consistency"), threshold, baseline, 100, std::nullopt);
            ReportCandidate cand;
            if (baseline && 100 * std::abs(prev - baseline->mean) > threshold &&
                100 * std::abs(c - baseline->mean) <= threshold) {
                cand.key = QStringLiteral("stack.consistency.back_to_usual");
                cand.summary =
                    QStringLiteral("You logged {{fact_consistency}} of your Stack this period, back in your usual range.");
                cand.rule = ruleText +
                            QStringLiteral(" The week before was outside your usual range; this one is back inside.");
            } else {
                cand.key = delta > 0 ? QStringLiteral("stack.consistency.up") : QStringLiteral("stack.consistency.down");
                cand.summary = QStringLiteral("You logged {{fact_consistency}} of your Stack this period, against "
                                              "{{fact_consistency_previous}} the period before.");
                cand.rule = ruleText;
            }
            cand.area = QStringLiteral("Stack taking");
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
            input.candidates.push_back(cand);
        }
        if (fullDays == p) {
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
            input.candidates.push_back(full);
        }
    }

    ReportSeries calendar;
    calendar.id = QStringLiteral("series_stack_calendar");
    calendar.label = QStringLiteral("Share of your Stack logged each day");
    calendar.unit = QStringLiteral("%");
    calendar.format = QStringLiteral("share");
    for (const QString& d : current) calendar.points.push_back(ReportPoint{d, share(d), std::nullopt, std::nullopt});
    calendar.currentFrom = from;
    calendar.source = kSource;
    calendar.aggregation = QStringLiteral("share of items logged");
    input.registry.series.push_back(calendar);

    if (routine.data.contains(QStringLiteral("sleep_link"))) {
        std::map<QString, const SleepNight*> nights;
        for (const SleepNight& night : sources.nights) nights.try_emplace(night.date, &night);
        const qint64 perSide = whole(ReportThresholds::floor(QStringLiteral("link_per_side")));
        const auto split = [&](const QString& id, StackPairs::Tag tag, const QStringList& days) {
            Side side;
            for (const QString& d : days) {
                const auto it = nights.find(d);
                if (it == nights.end()) continue;
                std::optional<double> v;
                if (tag == StackPairs::Tag::sleep && it->second->awake) v = double(*it->second->awake);
                if (tag == StackPairs::Tag::recovery) v = it->second->hrv;
                if (!v) continue;
                (takenOn(id, d) ? side.with : side.without).push_back(*v);
            }
            return side;
        };
        QStringList notCompared;
        struct Link {
            QString id;
            StackPairs::Tag tag;
            Side side;
        };
        std::optional<Link> link;
        for (const QString& id : items) {
            const QString name = nameOf(id).value_or(id);
            const auto compound = sources.stackCompound.find(id);
            const auto tag = StackPairs::tag(
                name, compound == sources.stackCompound.end() ? std::nullopt : std::optional(compound->second));
            if (tag == StackPairs::Tag::none) {
                notCompared.append(name);
                continue;
            }
            Side side = split(id, tag, current);
            const auto smaller = qint64(std::min(side.with.size(), side.without.size()));
            if (smaller < perSide) continue;
            if (!link || smaller > qint64(std::min(link->side.with.size(), link->side.without.size())))
                link = Link{id, tag, std::move(side)};
        }
        if (!notCompared.isEmpty()) {
            notCompared.sort();
            input.notes = QStringList{QStringLiteral("Not compared, no expected next-night link: ") +
                                      notCompared.join(QStringLiteral(", ")) + u'.'};
        }
        if (link && !link->side.with.empty() && !link->side.without.empty()) {
            const bool sleep = link->tag == StackPairs::Tag::sleep;
            const QString label = sleep ? QStringLiteral("Time awake after falling asleep") : QStringLiteral("Overnight HRV");
            const QString unit = sleep ? QStringLiteral("min") : QStringLiteral("ms");
            const double floor = ReportThresholds::floor(sleep ? QStringLiteral("stack_link") : QStringLiteral("hrv"));
            const QString word = sleep ? QStringLiteral("awake") : QStringLiteral("hrv");
            const auto w = qint64(link->side.with.size());
            const auto wo = qint64(link->side.without.size());
            const double mw = meanOf(link->side.with);
            const double mwo = meanOf(link->side.without);
            const double gap = mw - mwo;
            const QString shown = nameOf(link->id).value_or(QStringLiteral("this item"));
            const Side before = split(link->id, link->tag, previous);
            bool held = false;
            if (qint64(before.with.size()) >= perSide && qint64(before.without.size()) >= perSide &&
                !before.with.empty() && !before.without.empty()) {
                const double prevGap = meanOf(before.with) - meanOf(before.without);
                held = std::abs(prevGap) >= floor && gap * prevGap > 0;
            }
            const auto show = [&](double v) { return ReportFormat::number(v, 0) + u' ' + unit; };
            const QString sleepCat = QStringLiteral("sleep");
            facts.push_back(fact(QStringLiteral("fact_link_item"), QStringLiteral("Item compared"), shown, std::nullopt,
                                 QString(), std::nullopt, std::nullopt,
                                 QStringLiteral("plausible pair (") +
                                     (sleep ? QStringLiteral("sleep") : QStringLiteral("recovery")) +
                                     QStringLiteral("), most balanced counts v1")));
            ReportFact with = fact(QStringLiteral("fact_link_with"), label + QStringLiteral(", nights with ") + shown,
                                   show(mw), mw, unit, from, today, QStringLiteral("mean the night of v1"));
            with.samples = w;
            with.category = sleepCat;
            facts.push_back(with);
            ReportFact without = fact(QStringLiteral("fact_link_without"), label + QStringLiteral(", nights without"),
                                      show(mwo), mwo, unit, from, today, QStringLiteral("mean the night of v1"));
            without.samples = wo;
            without.category = sleepCat;
            facts.push_back(without);
            ReportFact gapFact = fact(QStringLiteral("fact_link_gap"), QStringLiteral("With minus without"),
                                      ReportFormat::signedValue(gap, 0, unit), gap, unit, from, today,
                                      QStringLiteral("difference of means v1"));
            gapFact.category = sleepCat;
            facts.push_back(gapFact);
            ReportFact counts = fact(QStringLiteral("fact_link_counts"), QStringLiteral("Nights counted, with and without"),
                                     QString::number(w) + QStringLiteral(" and ") + QString::number(wo), std::nullopt,
                                     QString(), from, today, QStringLiteral("count v1"));
            counts.samples = w + wo;
            facts.push_back(counts);
            input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_link_without"),
                                                      QStringLiteral("fact_link_with"), QStringLiteral("fact_link_gap")});

            const bool worse = sleep ? gap > 0 : gap < 0;
            ReportCandidate cand;
            cand.key = QStringLiteral("stack.link.") + link->id + u'.' + word + u'_' +
                       (worse ? QStringLiteral("worse") : QStringLiteral("better")) +
                       (held ? QString() : QStringLiteral("_once"));
            cand.area = QStringLiteral("Stack and ") + label.toLower();
            cand.direction = gap < 0 ? ReportCandidate::Direction::down : ReportCandidate::Direction::up;
            cand.size = std::abs(gap);
            cand.threshold = floor;
            cand.lastedDays = 1;
            cand.neededDays = 1;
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
            input.candidates.push_back(cand);
        }
    }

    auto& aliases = *input.aliases;
    for (qsizetype i = 0; i < n; ++i)
        if (const auto name = nameOf(items[i]); name && !name->isEmpty())
            aliases[*name] = QStringLiteral("Stack item ") + numberWord(i);
    return input;
}

} // namespace vitrel::ReportCompute
