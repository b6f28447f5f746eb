#include "ModelFixture.h"

#include "app/model/BmiModel.h"
#include "app/model/HomeModel.h"
#include "app/model/NutritionModel.h"
#include "app/model/SleepModel.h"
#include "app/model/TrainingModel.h"
#include "app/model/Vo2Model.h"
#include "core/boards/PlantedRecords.h"
#include "core/health/Fortnight.h"
#include "home/Brief.h"
#include "support/Printers.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// What each page model gives a page to show.
struct PageViews {
    std::vector<SleepNight> nights;
    std::optional<QString> shownNight;
    std::vector<TrainingSession> sessions;
    std::vector<QString> months;
    std::vector<MetricPoint> bmi;
    std::vector<MetricPoint> weight;
    std::vector<MetricPoint> bodyFat;
    std::optional<BodyReport> body;
    std::vector<MetricPoint> vo2;
    Fitness::Trend vo2Trend;
    NutritionBoard nutrition;
    HomeBoard home = HomeBoard::empty();
    RhythmBoard rhythm = RhythmBoard::empty();
    // Home's brief and the chat's suggested questions, both from the findings.
    std::optional<Brief> brief;
    QStringList suggestions;
};

class PageDaysModelTest : public ModelFixture {
protected:
    void SetUp() override { now = QDateTime(QDate(2026, 3, 29), QTime(10, 0), QTimeZone::utc()); }

    PageViews pagesOf(const PhoneLibrary& library) {
        // A new data folder: the model before kept the phone's records in an archive of its own.
        model.reset();
        EXPECT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        EXPECT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(library)));
        AppModel& m = make();
        PageViews p;
        SleepModel& sleep = m.feature<SleepModel>();
        sleep.appear();
        p.nights = sleep.nights();
        if (const SleepNight* n = sleep.night()) p.shownNight = n->date;
        TrainingModel& training = m.feature<TrainingModel>();
        p.sessions = training.board().sessions;
        for (const TrainingModel::Month& month :
             TrainingModel::months(TrainingModel::shown(p.sessions, TrainingModel::kAll)))
            p.months.push_back(month.key);
        const HealthBoard& body = m.feature<BmiModel>().board();
        p.bmi = body.bmi;
        p.weight = body.weight;
        p.bodyFat = body.bodyFat;
        p.body = body.body;
        const Vo2Model::Reading vo2 = m.feature<Vo2Model>().reading();
        p.vo2 = vo2.points;
        p.vo2Trend = vo2.trend;
        p.nutrition = m.feature<NutritionModel>().board();
        HomeModel& home = m.feature<HomeModel>();
        p.home = home.home();
        p.rhythm = home.rhythm();
        p.brief = home.brief();
        p.suggestions = m.suggestedQuestions();
        return p;
    }
};

// Every page model reads the same days: with records of every kind planted
// under keys that name no real day up to tomorrow, each gives its page what it
// gave without them (the planted meals aside, which stay without a last log),
// Home's brief and the chat's suggested questions among them, and the store
// keeps them all.
TEST_F(PageDaysModelTest, EveryPageModelLeavesOutRecordsOfDaysThatCannotBe) {
    const PhoneLibrary library = fortnightBoardLibrary();
    const PageViews clean = pagesOf(library);
    ASSERT_EQ(clean.shownNight, QStringLiteral("2026-03-28"));
    ASSERT_EQ(clean.nutrition.headerDate, QStringLiteral("2026-03-28"));

    PhoneLibrary planted = library;
    AdvisorCorpus unused;
    const std::vector<const char*> keys = {"999999-01-01", "20260-03-23", "2026-03-31", "2026-13-40",
                                           "999999-1-1",   "2026-02-30",  "",           "garbage"};
    for (const char* key : keys)
        plant(unused, planted, QString::fromUtf8(key));
    PageViews p = pagesOf(planted);

    EXPECT_EQ(p.nights, clean.nights);
    EXPECT_EQ(p.shownNight, clean.shownNight);
    EXPECT_EQ(p.sessions, clean.sessions);
    EXPECT_EQ(p.months, clean.months);
    EXPECT_EQ(p.bmi, clean.bmi);
    EXPECT_EQ(p.weight, clean.weight);
    EXPECT_EQ(p.bodyFat, clean.bodyFat);
    EXPECT_EQ(p.body, clean.body);
    EXPECT_EQ(p.vo2, clean.vo2);
    EXPECT_EQ(p.vo2Trend, clean.vo2Trend);
    for (auto* shelf : {&p.nutrition.favourites, &p.nutrition.repeated}) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto meal = takePlanted(*shelf);
            ASSERT_TRUE(meal);
            EXPECT_EQ(meal->lastDate, std::nullopt);
        }
    }
    EXPECT_EQ(p.nutrition, clean.nutrition);
    EXPECT_EQ(p.home, clean.home);
    EXPECT_EQ(p.rhythm, clean.rhythm);
    EXPECT_EQ(p.brief, clean.brief);
    EXPECT_EQ(p.suggestions, clean.suggestions);

    // The store keeps every record: each day row, night and workout under its key.
    const PhoneLibrary& stored = model->listener().library();
    const QJsonArray rows = QJsonDocument::fromJson(stored.at(HealthRows::summariesKey).toUtf8()).array();
    const QJsonObject nights =
        QJsonDocument::fromJson(stored.at(QStringLiteral("@nights/derived_v1")).toUtf8())
            .object()
            .value(QStringLiteral("nights"))
            .toObject();
    const QJsonArray events =
        QJsonDocument::fromJson(stored.at(QStringLiteral("@events/log_v1")).toUtf8()).array();
    auto holds = [](const QJsonArray& list, const char* member, const QString& key) {
        return std::any_of(list.begin(), list.end(), [&](const QJsonValue& v) {
            return v.toObject().value(QLatin1String(member)) == QJsonValue(key);
        });
    };
    for (const char* text : keys) {
        const QString key = QString::fromUtf8(text);
        EXPECT_TRUE(holds(rows, "date", key)) << text;
        EXPECT_TRUE(nights.contains(key)) << text;
        EXPECT_TRUE(holds(events, "timestamp", key)) << text;
    }
}

} // namespace
