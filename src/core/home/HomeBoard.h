#pragma once

#include "common/Days.h"
#include "health/HealthRows.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vitrel {

struct MetricPoint;
struct PersonProfile;
struct TrainingSession;

// The home page's week map: eight life areas, each scored 0 to 100 over the
// last 7 days against the person's usual (the 30 days before), the balance of
// the week, a headline and the four pairs of opposite areas.
struct HomeBoard {
    enum class Kind { Sleep, Recovery, Nutrition, Mind, Activity, Training, Body, Light };
    static constexpr std::array<Kind, 8> allKinds = {Kind::Sleep, Kind::Recovery, Kind::Nutrition,
                                                     Kind::Mind,  Kind::Activity, Kind::Training,
                                                     Kind::Body,  Kind::Light};

    // "sleep", "recovery" ...; a kind from any other text is none.
    static QString id(Kind kind);
    static std::optional<Kind> kind(const QString& raw);
    static QString title(Kind kind);
    static int index(Kind kind);
    static QString trigram(Kind kind); // the area's I Ching trigram, one character
    static Kind opposite(Kind kind);   // four places round the circle of eight
    // Sleep, recovery, activity and training: measured without the person logging anything.
    static bool automatic(Kind kind);
    // Every kind but light counts towards the balance.
    static bool inBalance(Kind kind);

    struct Fact {
        QString label;
        QString value;
        QString hint;

        const QString& id() const { return label; }
        bool operator==(const Fact&) const = default;
    };

    struct Area {
        Kind kind = Kind::Sleep;
        std::optional<qint64> score; // 0 to 100 over the last 7 days
        std::optional<qint64> usual; // the same over days 7 to 36 back
        QString note;
        std::vector<Fact> facts;
        std::vector<std::optional<double>> days; // the last 14 days' values, oldest first
        QString unit;
        bool lowerIsBetter = false;
        std::vector<std::optional<bool>> week; // the last 7 days against the usual, oldest first

        Kind id() const { return kind; }
        bool below() const { return score && usual && *score < *usual - 5; }
        bool above() const { return score && usual && *score > *usual + 3; }
        bool operator==(const Area&) const = default;
    };

    struct Pair {
        Kind left = Kind::Sleep;
        Kind right = Kind::Activity;
        QString note;

        QString id() const { return HomeBoard::id(left); }
        bool operator==(const Pair&) const = default;
    };

    QString asOf; // the latest home day, the last day of the week
    std::vector<Area> areas;
    std::optional<qint64> balance;
    std::optional<qint64> usualBalance;
    QString headline;
    std::vector<Pair> pairs;

    // The health records read are the board's training sessions, its VO2max
    // readings (oldest first) and the person's profile.
    static HomeBoard make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                          std::span<const TrainingSession> sessions, std::span<const MetricPoint> vo2,
                          const PersonProfile& profile);
    // The same from the phone's records and the day rows the health board read;
    // only the days `shown` names make the week (the health board's own, when
    // built beside it).
    static HomeBoard make(const AdvisorCorpus& corpus, const PhoneData& data, const std::vector<DayRow>& rows,
                          std::span<const TrainingSession> sessions, std::span<const MetricPoint> vo2,
                          const PersonProfile& profile, const Days::Shown& shown = Days::Shown());
    static const HomeBoard& empty();

    bool isEmpty() const;
    const Area* area(Kind kind) const;
    // The area the home page selects first; none only when there are no areas.
    const Area* defaultArea() const;

    static QString headlineFor(const std::vector<Area>& areas, std::optional<qint64> balance);
    // A sentence on the logged areas that read low, starting with a space; possibly empty.
    static QString softNote(const std::vector<Area>& areas, bool after);
    static std::vector<Pair> pairsFor(const std::vector<Area>& areas);

    bool operator==(const HomeBoard&) const = default;
};

} // namespace vitrel
