/*
 * Builds the finished home board from the phone's day records and the health records. make()
 * gathers the days, drops those not shown, gives the rest to a Scorer and asks it for one Area per
 * kind. The balance, headline and pair notes are then worked out from those areas alone, so the
 * areas must be filled first. One table of kinds supplies the ids, titles and trigrams and tells
 * which kinds are automatic.
 */
#include "home/HomeBoard.h"

#include "common/Days.h"
#include "common/Numbers.h"
#include "health/MetricPoint.h"
#include "health/PersonProfile.h"
#include "health/TrainingSessions.h"
#include "home/DayKeys.h"
#include "home/HomeScorer.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace vitrel {

using Kind = HomeBoard::Kind;
using Area = HomeBoard::Area;

namespace {

struct KindInfo {
    const char* id;
    const char* title;
    char16_t trigram;
    bool automatic;
};

// The rows follow the order of the Kind enum, because index() is the enum value. A kind added or
// moved there must move here and in allKinds too, or titles and trigrams shift to the wrong area.
const KindInfo& info(Kind kind) {
    static const KindInfo table[] = {
        {"sleep", "Sleep", u'\u2635', true},          {"recovery", "Recovery", u'\u2636', true},
        {"nutrition", "Nutrition", u'\u2633', false}, {"mind", "Mind", u'\u2634', false},
        {"activity", "Activity", u'\u2632', true},    {"training", "Training", u'\u2637', true},
        {"body", "Body", u'\u2631', false},           {"light", "Light", u'\u2630', false},
    };
    return table[HomeBoard::index(kind)];
}

// None for an empty list, which keeps an unscored week apart from one scored 0. Scores 70, 75 and
// 81 sum to 226, and 226 / 3 = 75.33 gives 75.
std::optional<qint64> roundedMean(const std::vector<qint64>& values) {
    if (values.empty()) return std::nullopt;
    qint64 sum = 0;
    for (qint64 v : values)
        sum += v; // scores are 0 to 100: no overflow
    return roundedInt(double(sum) / double(values.size()));
}

// The automatic areas clearly below their usual, the largest shortfall first
// (ties keep the kind order).
std::vector<const Area*> weakSides(const std::vector<Area>& areas) {
    // The pointers lead into the caller's vector and are valid only while it lives unchanged.
    std::vector<const Area*> weak;
    for (const Area& a : areas)
        if (HomeBoard::automatic(a.kind) && a.below()) weak.push_back(&a);
    // below() held for each entry, so score and usual are both set. The drop decides, not the
    // score: 60 against 75 (-15) comes before 50 against 60 (-10).
    std::stable_sort(weak.begin(), weak.end(), [](const Area* x, const Area* y) {
        return *x->score - *x->usual < *y->score - *y->usual;
    });
    return weak;
}

QString lowered(Kind kind) {
    return HomeBoard::title(kind).toLower();
}

} // namespace

QString HomeBoard::id(Kind kind) {
    return QLatin1String(info(kind).id);
}

std::optional<Kind> HomeBoard::kind(const QString& raw) {
    for (Kind k : allKinds)
        if (raw == id(k)) return k;
    return std::nullopt;
}

QString HomeBoard::title(Kind kind) {
    return QLatin1String(info(kind).title);
}

int HomeBoard::index(Kind kind) {
    return int(kind);
}

QString HomeBoard::trigram(Kind kind) {
    return QString(QChar(info(kind).trigram));
}

Kind HomeBoard::opposite(Kind kind) {
    // Sleep faces activity, recovery training, nutrition body, and mind light. The modulo leads
    // the last four back to the first: light is 7, and (7 + 4) % 8 = 3 is mind.
    return allKinds[size_t((index(kind) + 4) % 8)];
}

bool HomeBoard::automatic(Kind kind) {
    return info(kind).automatic;
}

bool HomeBoard::inBalance(Kind kind) {
    return kind != Kind::Light;
}

HomeBoard HomeBoard::make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                          std::span<const TrainingSession> sessions, std::span<const MetricPoint> vo2,
                          const PersonProfile& profile) {
    return make(corpus, PhoneData::read(library), HealthRows::daily(library), sessions, vo2, profile);
}

HomeBoard HomeBoard::make(const AdvisorCorpus& corpus, const PhoneData& data, const std::vector<DayRow>& rows,
                          std::span<const TrainingSession> sessions, std::span<const MetricPoint> vo2,
                          const PersonProfile& profile, const Days::Shown& shown) {
    HomeDayMap days = HomeDays::make(corpus, data, rows, sessions);
    // Filtered before the latest day is taken: the week is counted back from asOf, so a day that
    // is not shown must not set it.
    std::erase_if(days, [&shown](const auto& day) { return !shown(day.first); });
    if (days.empty()) return empty();

    HomeBoard board;
    board.asOf = DayKeys::latest(days);
    // The days are moved into the window here, so asOf has to be read from them beforehand.
    const Scorer scorer{HomeWindow{board.asOf, std::move(days)}, sessions, vo2, profile};
    // Cut once and shared by the eight areas; area(kind) without it would cut the ranges again for
    // each kind.
    const Scorer::Seen seen = scorer.seen();
    for (Kind k : allKinds)
        board.areas.push_back(scorer.area(k, seen));

    // Each mean takes the areas that have that number. An area with a score but no usual counts in
    // the balance alone, so the two means can cover different areas.
    std::vector<qint64> scores;
    std::vector<qint64> usuals;
    for (const Area& a : board.areas) {
        if (!inBalance(a.kind)) continue;
        if (a.score) scores.push_back(*a.score);
        if (a.usual) usuals.push_back(*a.usual);
    }
    board.balance = roundedMean(scores);
    board.usualBalance = roundedMean(usuals);
    board.headline = headlineFor(board.areas, board.balance);
    board.pairs = pairsFor(board.areas);
    return board;
}

const HomeBoard& HomeBoard::empty() {
    static const HomeBoard board;
    return board;
}

bool HomeBoard::isEmpty() const {
    return std::none_of(areas.begin(), areas.end(), [](const Area& a) { return a.score.has_value(); });
}

const Area* HomeBoard::area(Kind kind) const {
    for (const Area& a : areas)
        if (a.kind == kind) return &a;
    return nullptr;
}

const Area* HomeBoard::defaultArea() const {
    if (areas.empty()) return nullptr;
    // The largest shortfall wins, then sleep if scored, then the first scored automatic area, then
    // the first scored area of any kind. With no scores the first area is still returned, so the
    // page has something to select.
    if (const auto weak = weakSides(areas); !weak.empty()) return weak.front();
    for (const Area& a : areas)
        if (a.kind == Kind::Sleep && a.score) return &a;
    for (const Area& a : areas)
        if (automatic(a.kind) && a.score) return &a;
    for (const Area& a : areas)
        if (a.score) return &a;
    return &areas.front();
}

QString HomeBoard::headlineFor(const std::vector<Area>& areas, std::optional<qint64> balance) {
    if (!balance) return QStringLiteral("Nothing to show yet. Send your data from the iPhone.");
    QString out = *balance >= 70   ? QStringLiteral("A good week.")
                  : *balance >= 50 ? QStringLiteral("A mixed week.")
                                   : QStringLiteral("A hard week.");
    // With three or more weak areas only the two largest shortfalls are named.
    const auto weak = weakSides(areas);
    if (weak.empty())
        out += QStringLiteral(" Sleep, recovery, activity, and training are at or above your usual.");
    else if (weak.size() == 1)
        out += u' ' + title(weak[0]->kind) + QStringLiteral(" is the weak side.");
    else
        out += u' ' + title(weak[0]->kind) + QStringLiteral(" and ") + lowered(weak[1]->kind) +
               QStringLiteral(" are the weak sides.");
    return out + softNote(areas, !weak.empty());
}

QString HomeBoard::softNote(const std::vector<Area>& areas, bool after) {
    bool mind = false;
    bool nutrition = false;
    for (const Area& a : areas) {
        // The automatic areas are left to the headline. A low body score gets past this test but
        // sets no flag below, so it adds no sentence.
        if (automatic(a.kind) || !a.below()) continue;
        // Light ends the search: its sentence replaces the one on mind and nutrition, even if
        // these were found low earlier in the loop.
        if (a.kind == Kind::Light)
            return QStringLiteral(" Daylight reads low, which can mean a sleeve covered the watch.");
        mind = mind || a.kind == Kind::Mind;
        nutrition = nutrition || a.kind == Kind::Nutrition;
    }
    const QString too = after ? QStringLiteral(" too") : QString();
    if (mind && nutrition)
        return QStringLiteral(" Mind and nutrition are below usual") + too +
               QStringLiteral(", from what you logged.");
    if (mind || nutrition)
        return u' ' + title(mind ? Kind::Mind : Kind::Nutrition) + QStringLiteral(" is below usual") + too +
               QStringLiteral(", from what you logged.");
    return {};
}

std::vector<HomeBoard::Pair> HomeBoard::pairsFor(const std::vector<Area>& areas) {
    const auto find = [&](Kind k) -> const Area* {
        for (const Area& a : areas)
            if (a.kind == k) return &a;
        return nullptr;
    };
    const Kind lefts[] = {Kind::Sleep, Kind::Recovery, Kind::Nutrition, Kind::Mind};
    std::optional<qint64> gaps[4];
    std::optional<qint64> biggest;
    for (size_t i = 0; i < 4; ++i) {
        const Area* l = find(lefts[i]);
        const Area* r = find(opposite(lefts[i]));
        if (!l || !r || !l->score || !r->score) continue;
        // A gap is set only when both areas exist and have scores, which lets the second loop
        // dereference them untested. The largest gap must be known before the first note is
        // written, hence two loops.
        gaps[i] = std::llabs(*l->score - *r->score);
        biggest = std::max(biggest.value_or(0), *gaps[i]);
    }
    std::vector<Pair> pairs;
    for (size_t i = 0; i < 4; ++i) {
        Pair p{lefts[i], opposite(lefts[i]), QString()};
        if (!gaps[i]) {
            p.note = QStringLiteral("Not enough data on one side yet.");
        } else if (*gaps[i] < 16) {
            p.note = QStringLiteral("In balance.");
        } else {
            // Sleep 62 against activity 80 is a gap of 18, so sleep is named as behind; at 65 the
            // gap of 15 would still read as in balance.
            const bool leftWeaker = *find(p.left)->score <= *find(p.right)->score;
            const Kind weaker = leftWeaker ? p.left : p.right;
            const Kind stronger = leftWeaker ? p.right : p.left;
            if (weaker == Kind::Light) {
                p.note = QStringLiteral("Daylight reads lower. A sleeve can hide the watch's light sensor.");
            } else {
                p.note = title(stronger) + QStringLiteral(" is ahead and ") + lowered(weaker) +
                         QStringLiteral(" is behind.");
                // Pairs that tie for the largest gap each get this line. A gap with light behind
                // also counts in biggest, so a smaller gap elsewhere is not called the biggest.
                if (*gaps[i] == *biggest) p.note += QStringLiteral(" This is the biggest pull this week.");
            }
        }
        pairs.push_back(p);
    }
    return pairs;
}

} // namespace vitrel
