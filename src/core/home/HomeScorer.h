#pragma once

#include "health/PersonProfile.h"
#include "home/HomeBoard.h"
#include "home/HomeDay.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vitrel {

struct MetricPoint;
struct TrainingSession;

// The home days seen from their latest day. Offsets count calendar days back
// from `asOf`; when `asOf` does not read as a day, every offset names `asOf`.
struct HomeWindow {
    QString asOf;
    HomeDayMap days;

    // The day key `offset` days before `asOf`.
    QString key(qint64 offset) const;
    // The days a to b days back, both included, newest first; days without a row are skipped.
    std::vector<HomeDay> range(qint64 a, qint64 b) const;
    // Exactly n entries, the last n calendar days oldest first, absent where no row exists.
    std::vector<std::optional<HomeDay>> last(qint64 n) const;
    // The first present `field` of the days a to b back, newest first.
    std::optional<double> first(qint64 a, qint64 b, std::optional<double> HomeDay::*field) const;

    bool operator==(const HomeWindow&) const = default;
};

// Scores, notes and facts of the home areas over one window.
struct Scorer {
    struct Person {
        std::optional<double> weight; // kilograms
        std::optional<double> age;    // years
        std::optional<double> height; // centimetres
        bool operator==(const Person&) const = default;
    };

    HomeWindow window;
    std::span<const TrainingSession> sessions;
    std::span<const MetricPoint> vo2; // oldest first
    PersonProfile profile;

    // The most recent weight of the last 37 days.
    std::optional<double> latestWeight() const;
    // The profile's height, else the most recent height of the last 366 days.
    Person person() const;

    // The kind's value of one day, as its strip and week flags show it.
    static std::optional<double> dayValue(HomeBoard::Kind kind, const HomeDay& day);
    // The raw score over the given days (newest first): unrounded, unclamped,
    // absent when there is too little data.
    static std::optional<double> score(HomeBoard::Kind kind, const std::vector<HomeDay>& days,
                                       const Person& person);

    // What the areas read of the window, looked up once for all of them.
    struct Seen {
        std::vector<HomeDay> week;                      // 0 to 6 days back, newest first
        std::vector<HomeDay> usual;                     // 7 to 36 days back, newest first
        std::vector<std::optional<HomeDay>> fortnight;  // `last(14)`
        Person person;
        std::optional<double> weightBefore;             // the first weight 28 to 36 days back
    };
    Seen seen() const;

    HomeBoard::Area area(HomeBoard::Kind kind) const;
    // The same from what a board has looked up once.
    HomeBoard::Area area(HomeBoard::Kind kind, const Seen& seen) const;
    static QString note(HomeBoard::Kind kind, const std::vector<HomeDay>& week,
                        const std::vector<HomeDay>& usual, const HomeBoard::Area& area);
    static QString lightNote(const std::vector<HomeDay>& week, const std::vector<HomeDay>& usual);
    std::vector<HomeBoard::Fact> facts(HomeBoard::Kind kind, const std::vector<HomeDay>& week,
                                       const std::vector<HomeDay>& usual) const;

private:
    std::vector<HomeBoard::Fact> facts(HomeBoard::Kind kind, const std::vector<HomeDay>& week,
                                       const std::vector<HomeDay>& usual, const Seen& seen) const;
    std::vector<HomeBoard::Fact> trainingFacts(const std::vector<HomeDay>& week) const;
    std::vector<HomeBoard::Fact> bodyFacts(const Seen& seen) const;
};

} // namespace vitrel
