#include "boards/BoardCache.h"

#include "support/Printers.h"
#include "support/TestSupport.h"

#include "common/Days.h"
#include "core/boards/PlantedRecords.h"
#include "core/health/Fortnight.h"
#include "health/HealthRows.h"
#include "health/MealTemplates.h"
#include "home/Brief.h"
#include "home/BriefBaseline.h"
#include "home/Findings.h"
#include "phone/PhoneData.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace vitrel;

namespace {

using test::qs;

// Sunday 29 March 2026 in Warsaw: the fortnight's last day.
const QDateTime kPageDaysNow(QDate(2026, 3, 29), QTime(10, 0), QTimeZone::utc());

TEST(PageDays, RealDaysUpToTomorrowAreShown) {
    const Days::Shown shown = Days::Shown::upTo(QDate(2026, 12, 16));
    const struct {
        const char* key;
        bool shown;
    } cases[] = {
        {"2026-12-16", true},   {"2026-12-17", true},        {"1900-01-01", true},
        {"2024-02-29", true},   {"2026-12-18", false},       {"2027-01-05", false},
        {"20260-03-23", false}, {"999999-01-01", false},     {"999999-1-1", false},
        {"2026-13-40", false},  {"2026-02-30", false},       {"2025-02-29", false},
        {"2026-3-5", false},    {"2026-03-05T08:00", false}, {"", false},
        {"garbage", false},     {"0000-01-01", false},       {"\uff12\uff10\uff12\uff16-03-05", false},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(shown(key), c.shown) << c.key;
        // The same reading with no bound: every real day, whatever its year.
        EXPECT_EQ(Days::Shown::upTo(QDate())(key), Days::realDay(key).has_value()) << c.key;
        // Only a caller that chose its records shows every key.
        EXPECT_TRUE(Days::Shown()(key)) << c.key;
    }
    EXPECT_EQ(Days::realDay(u"2024-02-29"), QDate(2024, 2, 29));
    EXPECT_EQ(Days::Shown::upTo(qs("2026-12-16"))(u"2026-12-17"), true);
    EXPECT_EQ(Days::Shown::upTo(qs("2026-12-16"))(u"2026-12-18"), false);
    // The carrying reader, which the computations keep, still carries over.
    EXPECT_EQ(Days::day(qs("2026-02-30")), QDate(2026, 3, 2));
}

// The boards of one build, as the pages read them.
struct PageBoards {
    HealthBoard health;
    HomeBoard home = HomeBoard::empty();
    RhythmBoard rhythm = RhythmBoard::empty();
    PhoneDataPtr data;
    // What Home's brief, the tray's lines and the chat's suggestions read.
    std::vector<Finding> findings;
    // The brief of a first start: every night and morning finding is new.
    std::optional<Brief> brief;
};

PageBoards buildBoards(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                       const QDateTime& now = kPageDaysNow) {
    BoardCache cache;
    const std::vector<MacFavorite> mac;
    cache.refresh({corpus, library, 1, 0, mac}, now);
    return {cache.health(), cache.home(),     cache.rhythm(),
            cache.data(),   cache.findings(), Brief::make(cache.findings(), BriefBaseline())};
}

// A record under a key that names no real day up to tomorrow leaves every
// board the pages read as it was: the nights, sessions and series, the body
// report, the nutrition board (its day, month series, weights, evenings and
// the meals' last logs), the home week, the day's rhythm, the findings and
// Home's brief. The phone's records keep it. Tomorrow's key, planted the same
// way, shows on every board; the findings speak of no day after today.
TEST(PageDays, RecordsUnderKeysThatNameNoRealDayUpToTomorrowStayOffEveryBoard) {
    test::ZoneGuard zone("Europe/Warsaw");
    const AdvisorCorpus corpus = test::fortnightCorpus();
    const PhoneLibrary library = test::fortnightBoardLibrary();
    const PageBoards clean = buildBoards(corpus, library);
    ASSERT_EQ(clean.health.nutrition.headerDate, qs("2026-03-28"));
    ASSERT_EQ(clean.home.asOf, qs("2026-03-29"));

    for (const char* text : {"999999-01-01", "20260-03-23", "2026-03-31", "2026-13-40", "999999-1-1",
                             "2026-02-30", "", "garbage"}) {
        SCOPED_TRACE(text);
        const QString key = QString::fromUtf8(text);
        AdvisorCorpus plantedCorpus = corpus;
        PhoneLibrary planted = library;
        test::plant(plantedCorpus, planted, key);
        PageBoards b = buildBoards(plantedCorpus, planted);

        EXPECT_EQ(b.health.nights, clean.health.nights);
        EXPECT_EQ(b.health.sessions, clean.health.sessions);
        EXPECT_EQ(b.health.vo2, clean.health.vo2);
        EXPECT_EQ(b.health.bmi, clean.health.bmi);
        EXPECT_EQ(b.health.weight, clean.health.weight);
        EXPECT_EQ(b.health.bodyFat, clean.health.bodyFat);
        EXPECT_EQ(b.health.body, clean.health.body);
        // The planted meals stay on their shelves, without a day of their last log.
        NutritionBoard& nutrition = b.health.nutrition;
        for (auto* shelf : {&nutrition.favourites, &nutrition.repeated}) {
            const auto meal = test::takePlanted(*shelf);
            ASSERT_TRUE(meal);
            EXPECT_EQ(meal->lastDate, std::nullopt);
        }
        EXPECT_EQ(nutrition, clean.health.nutrition);
        EXPECT_EQ(b.home, clean.home);
        EXPECT_EQ(b.rhythm, clean.rhythm);
        EXPECT_EQ(b.findings, clean.findings);
        EXPECT_EQ(b.brief, clean.brief);

        // The phone's records keep every one.
        const PhoneData& data = *b.data;
        EXPECT_EQ(data.library, planted);
        EXPECT_EQ(data.nights.asSent.count(key), 1u);
        EXPECT_TRUE(std::any_of(data.dayRows().begin(), data.dayRows().end(),
                                [&key](const DayRow& row) { return row.date == key; }));
    }

    // Tomorrow counts: the phone may live a zone ahead.
    const QString tomorrow = qs("2026-03-30");
    AdvisorCorpus plantedCorpus = corpus;
    PhoneLibrary planted = library;
    test::plant(plantedCorpus, planted, tomorrow);
    PageBoards b = buildBoards(plantedCorpus, planted);
    ASSERT_FALSE(b.health.nights.empty());
    EXPECT_EQ(b.health.nights.front().date, tomorrow);
    ASSERT_FALSE(b.health.sessions.empty());
    EXPECT_EQ(b.health.sessions.front().date, tomorrow);
    for (const auto* series : {&b.health.vo2, &b.health.bmi, &b.health.weight, &b.health.bodyFat}) {
        ASSERT_FALSE(series->empty());
        EXPECT_EQ(series->back().date, tomorrow);
    }
    ASSERT_TRUE(b.health.body);
    EXPECT_EQ(b.health.body->weight, 130);
    EXPECT_EQ(b.health.nutrition.headerDate, tomorrow);
    EXPECT_EQ(b.health.nutrition.monthKcal.back().date, tomorrow);
    ASSERT_FALSE(b.health.nutrition.evenings.empty());
    EXPECT_EQ(b.health.nutrition.evenings.front().date, tomorrow);
    EXPECT_EQ(test::takePlanted(b.health.nutrition.repeated).value().lastDate, tomorrow);
    EXPECT_EQ(b.home.asOf, tomorrow);
    EXPECT_EQ(b.rhythm.date, tomorrow);
    EXPECT_EQ(b.findings, clean.findings);
    EXPECT_EQ(b.brief, clean.brief);
}

// The night and the morning the findings report, and so Home's brief, are the
// newest real days up to today, whatever sorts after them as text: a key that
// names no day is never last night, this morning or the body signals' check.
TEST(PageDays, TheFindingsAndTheBriefSpeakOfTheNewestRealNightAndMorning) {
    test::ZoneGuard zone("Europe/Warsaw");
    const struct {
        const char* now;
        const char* planted;
    } cases[] = {
        {"2026-03-01", "2026-02-30"},
        {"2026-12-10", "2026-12-1"},
        {"2026-03-01", "2026-02-28T23:00"},
        {"2026-03-01", "2026-03-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + c.planted);
        const QDate today = QDate::fromString(QString::fromLatin1(c.now), Qt::ISODate);
        const QString last = today.addDays(-1).toString(Qt::ISODate);
        // Three nights of 7 h 10 ending last night, each with a good morning.
        QJsonObject nights, mornings;
        for (int d = -3; d <= -1; ++d) {
            const QString key = today.addDays(d).toString(Qt::ISODate);
            nights.insert(key, QJsonObject{{qs("asleepMinutes"), 430}});
            mornings.insert(key, QJsonObject{{qs("score"), 72}, {qs("label"), qs("Good")}});
        }
        PhoneLibrary library;
        library[qs("@nights/derived_v1")] = QString::fromUtf8(
            QJsonDocument(QJsonObject{{qs("nights"), nights}}).toJson(QJsonDocument::Compact));
        library[qs("@recovery/scores_v1")] =
            QString::fromUtf8(QJsonDocument(mornings).toJson(QJsonDocument::Compact));
        AdvisorCorpus corpus;
        const QDateTime now(today, QTime(9, 0), QTimeZone::utc());
        const PageBoards clean = buildBoards(corpus, library, now);
        test::plant(corpus, library, QString::fromLatin1(c.planted));
        const PageBoards b = buildBoards(corpus, library, now);

        EXPECT_EQ(b.findings, clean.findings);
        EXPECT_EQ(b.findings.size(), 2u);
        if (b.findings.size() != 2u) continue;
        EXPECT_EQ(b.findings[0].line, QStringLiteral("Recovery ") + last + QStringLiteral(": 72 (Good)."));
        EXPECT_EQ(b.findings[1].line,
                  QStringLiteral("Last night (") + last + QStringLiteral("): 7 h 10 asleep, need 7 h."));
        EXPECT_EQ(b.brief, clean.brief);
        ASSERT_TRUE(b.brief);
        ASSERT_EQ(b.brief->lines.size(), 2u);
        EXPECT_EQ(b.brief->lines[0].text, qs("7 h 10 last night, at or above your need of 7 h."));
        EXPECT_EQ(b.brief->lines[1].text, qs("72, good."));
        // The same findings wherever they are built from.
        EXPECT_EQ(Findings::make(library, now, QTimeZone("Europe/Warsaw")), b.findings);
    }
}

} // namespace
