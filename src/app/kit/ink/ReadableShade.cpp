#include "app/kit/ink/ReadableShade.h"

#include "app/kit/ink/Theme.h"

#include <QHashFunctions>
#include <QRgba64>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

namespace vitrel::kit {

namespace {

// What a need asks, and how finely a shade for it is sought: a word's in a
// hundred steps, so that it lands just past its aim; a badge's, a hint's
// and a ring's in twenty.
struct Rule {
    // The contrast a reader measures.
    double ratio = 4.5;
    // What the colour must reach to be left as it is.
    double asIs = 4.5;
    // What a moved shade must reach: a little past the need where it lands
    // on the screen rounded to whole levels, which may take a hair off.
    double moved = 4.5;
    // The share of the grounds, by weight, it must reach it on.
    double share = 1;
    // How many steps the way to black or to white is walked in.
    int steps = 100;
};

// How far past its aim a moved word goes.
constexpr double kSpare = 0.1;
// Small body type (11 and 12 px) aims this much past its need, the captions
// (under 11 px) this much.
constexpr double kSmallWordLift = 1.05;
constexpr double kCaptionLift = 1.3;
// A badge's word on its fill, as it is and moved.
constexpr double kBadge = 4.6;
// The share of what a ring covers it must stand out on.
constexpr double kRingShare = 0.97;

Rule ruleOf(ShadeNeed need) {
    switch (need) {
    case ShadeNeed::word:
        return {4.5, 4.5, 4.5 + kSpare, 1, 100};
    case ShadeNeed::smallWord:
        return {4.5, 4.5 * kSmallWordLift, 4.5 * kSmallWordLift + kSpare, 1, 100};
    case ShadeNeed::caption:
        return {4.5, 4.5 * kCaptionLift, 4.5 * kCaptionLift + kSpare, 1, 100};
    case ShadeNeed::largeWord:
    case ShadeNeed::dimmedWord:
        return {3.0, 3.0, 3.0 + kSpare, 1, 100};
    case ShadeNeed::badge:
        return {4.5, kBadge, kBadge, 1, 20};
    case ShadeNeed::hint:
        return {4.5, 4.5, 4.5, 1, 20};
    case ShadeNeed::ring:
        return {3.0, 3.0, 3.0, kRingShare, 20};
    }
    return {};
}

// The grounds as the search reads them: each one's luminance, worked out once.
struct Ground {
    QColor colour;
    double luminance = 0;
    int weight = 1;
};

double contrastOf(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// How a shade stands on its grounds, given its contrast on each: the most
// it has on `share` of them by weight (its least contrast where the need
// asks every ground). It reads where that reaches the need's aim.
double standing(std::vector<std::pair<double, int>>& contrasts, double share) {
    if (share >= 1) {
        double least = 21;
        for (const auto& [c, weight] : contrasts)
            least = std::min(least, c);
        return least;
    }
    std::sort(contrasts.begin(), contrasts.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    long long all = 0;
    for (const auto& [c, weight] : contrasts)
        all += weight;
    long long reached = 0;
    for (const auto& [c, weight] : contrasts) {
        reached += weight;
        if (double(reached) / double(all) >= share) return c;
    }
    return contrasts.empty() ? 21 : contrasts.back().first;
}

// How the colour itself stands, its own alpha laid on each ground.
double standingAsIs(const QColor& colour, const std::vector<Ground>& grounds, double share) {
    std::vector<std::pair<double, int>> contrasts;
    contrasts.reserve(grounds.size());
    for (const Ground& g : grounds)
        contrasts.emplace_back(Design::contrast(colour, g.colour), g.weight);
    return standing(contrasts, share);
}

QColor towards(const QColor& from, const QColor& to, float t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

QColor search(const QColor& colour, const std::vector<Ground>& grounds, const Rule& rule) {
    if (standingAsIs(colour, grounds, rule.share) >= rule.asIs) return colour;
    std::vector<std::pair<double, int>> contrasts;
    contrasts.reserve(grounds.size());
    // How an opaque shade stands: its luminance against each ground's.
    const auto stands = [&](const QColor& c) {
        const double l = Design::luminance(c);
        contrasts.clear();
        for (const Ground& g : grounds)
            contrasts.emplace_back(contrastOf(l, g.luminance), g.weight);
        return standing(contrasts, rule.share);
    };
    // Away from the grounds first (towards black on light ones); the other
    // way where it reads sooner.
    long long weight = 0;
    double mean = 0;
    for (const Ground& g : grounds) {
        weight += g.weight;
        mean += g.luminance * g.weight;
    }
    mean /= double(std::max(1LL, weight));
    const QColor first = mean > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    const QColor second = mean > 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    const QColor start = Design::blended(colour, grounds.front().colour);
    QColor best;
    int bestStep = rule.steps + 1;
    // Where none reads: of the shades on the way, the one that stands best.
    QColor nearest = start;
    double nearestStands = stands(start);
    for (const QColor& end : {first, second}) {
        for (int step = 1; step <= rule.steps && step < bestStep; ++step) {
            const QColor c = towards(start, end, float(step) / float(rule.steps));
            const double s = stands(c);
            if (s >= rule.moved) {
                best = c;
                bestStep = step;
                break;
            }
            if (s > nearestStands) {
                nearest = c;
                nearestStands = s;
            }
        }
    }
    return best.isValid() ? best : nearest;
}

std::vector<Ground> groundsOf(const std::vector<ShadeGround>& grounds) {
    std::vector<Ground> out;
    out.reserve(grounds.size());
    for (const ShadeGround& g : grounds)
        out.push_back({g.colour, Design::luminance(g.colour), g.weight});
    return out;
}

// A shade worked out for its grounds, kept: a page's inks and grounds repeat,
// and every word asks again each time it is painted.
struct PickedKey {
    QRgba64 colour;
    int spec = 0; // a colour that reads is handed back as it came
    std::vector<QRgba64> grounds;
    ShadeNeed need = ShadeNeed::word;
    bool operator==(const PickedKey&) const = default;
};

struct PickedHash {
    std::size_t operator()(const PickedKey& key) const {
        std::size_t seed = qHash(quint64(key.colour)) ^ qHash(int(key.need)) ^ std::size_t(key.spec);
        for (const QRgba64& g : key.grounds)
            seed = seed * 31 + qHash(quint64(g));
        return seed;
    }
};

using Picked = std::unordered_map<PickedKey, QColor, PickedHash>;
// Enough for every ink and ground of a few pages; past it they are worked out afresh.
constexpr std::size_t kPickedMost = 4096;

Picked& picked() {
    thread_local Picked kept;
    return kept;
}

} // namespace

double shadeRatio(ShadeNeed need) {
    return ruleOf(need).ratio;
}

QColor readableShade(const QColor& colour, const QColor& ground, ShadeNeed need) {
    if (!ground.isValid()) return colour;
    return readableShade(colour, std::vector<QColor>{ground}, need);
}

QColor readableShade(const QColor& colour, const std::vector<QColor>& grounds, ShadeNeed need) {
    if (!colour.isValid() || grounds.empty()) return colour;
    PickedKey key{colour.rgba64(), int(colour.spec()), {}, need};
    key.grounds.reserve(grounds.size());
    for (const QColor& g : grounds)
        key.grounds.push_back(g.rgba64());
    Picked& kept = picked();
    if (const auto it = kept.find(key); it != kept.end()) return it->second;
    std::vector<Ground> read;
    read.reserve(grounds.size());
    for (const QColor& g : grounds)
        read.push_back({g, Design::luminance(g), 1});
    const QColor shown = search(colour, read, ruleOf(need));
    if (kept.size() >= kPickedMost) kept.clear();
    kept.emplace(std::move(key), shown);
    return shown;
}

QColor readableShade(const QColor& colour, const std::vector<ShadeGround>& grounds, ShadeNeed need) {
    if (!colour.isValid() || grounds.empty()) return colour;
    return search(colour, groundsOf(grounds), ruleOf(need));
}

} // namespace vitrel::kit
