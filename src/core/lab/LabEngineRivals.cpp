/*
 * Looks for other logged things that were spread unevenly over the two sides and so might explain
 * a difference as well as the tested change. Each stack item, tag, session and workout goes
 * through the same consider step, which scores it by how far its share of days differs between the
 * sides. The highest scores are kept, strongest first.
 */
#include "lab/LabEngine.h"

#include "common/Text.h"

#include <algorithm>

namespace vitrel::LabEngine {

namespace {

constexpr double rivalScore = 0.15;
constexpr size_t maxRivals = 5;

struct Scored {
    LabRival rival;
    double score;
};

qint64 countIn(const LabDaySet& set, const std::vector<QString>& days) {
    qint64 n = 0;
    for (const QString& d : days)
        if (set.contains(d)) ++n;
    return n;
}

QString labelOf(const std::map<QString, QString, TextLess>& labels, const QString& key,
                const QString& fallback) {
    const auto it = labels.find(key);
    return it == labels.end() ? fallback : it->second;
}

} // namespace

std::vector<LabRival> rivals(const LabExperiment& test, const LabLog& log,
                             const std::vector<QString>& without, const std::vector<QString>& with) {
    // Besides having nothing to compare, an empty side would mean a division by zero in the score.
    if (without.empty() || with.empty()) return {};
    std::vector<Scored> found;
    const auto consider = [&](LabChange change, const LabDaySet& days) {
        // Only kind and key decide whether this is the tested change; a different label does not
        // make it a rival.
        if (change.kind == test.change.kind && textEqual(change.key, test.change.key)) return;
        if (change.kind == LabChange::Kind::tag && LabLog::excludedTags().contains(change.key)) return;
        const qint64 w = countIn(days, without);
        const qint64 v = countIn(days, with);
        if (w + v == 0) return;
        // Shares are compared, not counts, since the sides can differ in length. On 3 of 10
        // without days and 8 of 10 with days the score is 0.5; 3 and 4 of 10 give about 0.1 and
        // are dropped.
        const double score = std::fabs(double(v) / double(with.size()) - double(w) / double(without.size()));
        if (score < rivalScore) return;
        found.push_back(
            {{std::move(change), w, v, qint64(without.size()) - w, qint64(with.size()) - v}, score});
    };

    for (const auto& [key, days] : log.stack) {
        const QString name = labelOf(log.stackNames, key, QString());
        consider({LabChange::Kind::stack, key, name.isEmpty() ? QStringLiteral("Stack item") : name}, days);
    }
    // Both caffeine tags are considered as soon as their days differ by one.
    const auto late = log.tags.find(LabChange::lateCaffeineKey);
    for (const auto& [key, days] : log.tags) {
        // Late caffeine on exactly the caffeine days says the same thing twice.
        if (key == QStringLiteral("caffeine") && late != log.tags.end() && late->second == days) continue;
        consider({LabChange::Kind::tag, key, labelOf(log.tagLabels, key, LabLog::readable(key))}, days);
    }
    for (const auto& [key, days] : log.sessions)
        consider({LabChange::Kind::session, key, LabLog::readable(key)}, days);
    for (const auto& [key, days] : log.workouts)
        consider({LabChange::Kind::workout, key,
                  key == LabChange::anyWorkoutKey ? QStringLiteral("Any workout") : LabLog::readable(key)},
                 days);
    if (!log.lateWorkoutDays.empty())
        consider({LabChange::Kind::workout, LabChange::lateWorkoutKey,
                  QStringLiteral("Workout after ") + QString::number(LabChange::lateWorkoutHour) +
                      QStringLiteral(":00")},
                 log.lateWorkoutDays);

    // Equal scores and labels keep the order of gathering: stack, tags, sessions, workouts, late workouts.
    std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score) return a.score > b.score;
        return scalarLess(a.rival.change.label, b.rival.change.label);
    });
    // The cut comes after the sort, so the weakest rivals are the ones lost.
    std::vector<LabRival> out;
    for (size_t i = 0; i < found.size() && i < maxRivals; ++i)
        out.push_back(std::move(found[i].rival));
    return out;
}

} // namespace vitrel::LabEngine
