#include "stores/MacFavorites.h"
#include "common/Json.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>

using namespace vitrel;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(7, 30, 0, 900), QTimeZone::utc());

MacMealDraft draft(const char* name, const char* protein, const char* calories = "") {
    MacMealDraft d;
    d.name = QString::fromUtf8(name);
    d.protein = QString::fromUtf8(protein);
    d.calories = QString::fromUtf8(calories);
    return d;
}

} // namespace

TEST(MacFavorites, AmountReadsOneField) {
    struct Case {
        const char* text;
        Amount want;
    };
    const Case cases[] = {
        {"", Amount::blank()},          {"   \n", Amount::blank()}, {"12,5", Amount::of(12.5)},
        {"1,234.5", Amount::invalid()}, {"-3", Amount::invalid()},  {"0", Amount::of(0)},
        {"abc", Amount::invalid()},     {" .5 ", Amount::of(0.5)},  {"1e3", Amount::of(1000)},
        {"inf", Amount::invalid()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacFavorites::amount(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST(MacFavorites, DraftsAreCheckedAndCaloriesFilledIn) {
    EXPECT_FALSE(MacFavorites::favorite(draft("Oats", ""), kNow));
    EXPECT_FALSE(MacFavorites::favorite(draft("  ", "20"), kNow));

    const auto p = MacFavorites::favorite(draft(" Shake ", "20"), kNow);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->calories, 80);
    EXPECT_EQ(p->summary, QStringLiteral("Shake"));
    EXPECT_EQ(p->createdAt, QStringLiteral("2026-03-05T07:30:00Z"));
    EXPECT_TRUE(
        p->id.startsWith(QStringLiteral("fav_mac_") + QString::number(kNow.toSecsSinceEpoch()) + u'_'));
    EXPECT_EQ(p->id.size(), QStringLiteral("fav_mac_").size() + 10 + 1 + 6);
    EXPECT_EQ(p->id.right(6), p->id.right(6).toLower());

    const auto zero = MacFavorites::favorite(draft("Tea", "10", "0"), kNow);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->calories, 0);

    MacMealDraft sodium = draft("Soup", "5");
    sodium.sodium = QStringLiteral("0");
    sodium.fiber = QStringLiteral("3");
    const auto s = MacFavorites::favorite(sodium, kNow);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->sodium);
    EXPECT_EQ(s->fiber, 3.0);
    EXPECT_FALSE(s->object().contains(QStringLiteral("sodium")));
    EXPECT_TRUE(s->object().contains(QStringLiteral("fiber")));

    MacMealDraft sugar = draft("Cake", "5");
    sugar.sugar = QStringLiteral("-1");
    EXPECT_FALSE(MacFavorites::favorite(sugar, kNow));
}

// Calories worked out from huge macros overflow to infinity: such a draft is
// refused, so nothing that JSON cannot hold reaches the store or the phone.
TEST(MacFavorites, DraftsWhoseCaloriesAreNotFiniteAreRefused) {
    struct Case {
        const char* protein;
        const char* calories;
        bool saved;
    };
    const Case cases[] = {
        {"1e308", "", false},   // 4 × 1e308 is infinite
        {"1e308", "500", true}, // typed calories are taken as read
        {"1e300", "", true},
        {"1e309", "", false},   // reads as infinite: invalid
    };
    for (const auto& c : cases) {
        const auto f = MacFavorites::favorite(draft("Huge", c.protein, c.calories), kNow);
        EXPECT_EQ(f.has_value(), c.saved) << c.protein << " / " << c.calories;
        if (f) {
            EXPECT_TRUE(std::isfinite(f->calories));
        }
    }
    MacMealDraft fat = draft("Fat", "");
    fat.fat = QStringLiteral("1e308");
    EXPECT_FALSE(MacFavorites::favorite(fat, kNow));
}

TEST(MacFavorites, LoadSkipsBadEntriesAndSetsAnUnreadableFileAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath(MacFavorites::fileName());
    EXPECT_TRUE(MacFavorites::load(path, systemClock()).favorites.empty());

    ASSERT_TRUE(test::writeAll(path, R"([{"id":"a","summary":""},{"id":"b","summary":"Oats","calories":"300",
                                         "protein":true,"sugar":0,"fiber":2}])"));
    const auto loaded = MacFavorites::load(path, systemClock());
    ASSERT_EQ(loaded.favorites.size(), 1u);
    EXPECT_EQ(loaded.favorites[0].id, QStringLiteral("b"));
    EXPECT_EQ(loaded.favorites[0].calories, 0);
    EXPECT_EQ(loaded.favorites[0].protein, 1);
    EXPECT_FALSE(loaded.favorites[0].sugar);
    EXPECT_EQ(loaded.favorites[0].fiber, 2.0);
    EXPECT_TRUE(loaded.error.isEmpty());

    ASSERT_TRUE(MacFavorites::save(loaded.favorites, path, systemClock()));
    EXPECT_EQ(
        test::readAll(path),
        QByteArray(
            R"([{"calories":0,"carbs":0,"createdAt":"","fat":0,"fiber":2,"id":"b","protein":1,"summary":"Oats"}])"));
    EXPECT_EQ(MacFavorites::load(path, systemClock()).favorites, loaded.favorites);

    ASSERT_TRUE(test::writeAll(path, R"([{"id":"b","summary":"Oats"}, 5])"));
    const auto bad = MacFavorites::load(path, systemClock());
    EXPECT_TRUE(bad.favorites.empty());
    EXPECT_TRUE(bad.error.contains(QStringLiteral("mac-favorites.json.unreadable-")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("mac-favorites.json.unreadable-*")}).size(), 1);
}

TEST(MacFavorites, MergedListPutsTheMacFirstAndOnceById) {
    MacFavorite y;
    y.id = QStringLiteral("y");
    y.summary = QStringLiteral("Mac Y");
    const QString phone =
        QStringLiteral(R"([{"id":"x","summary":"Phone X"},{"id":"y","summary":"Phone Y"},{}])");
    const auto merged = MacFavorites::mergedJson(phone, {y});
    ASSERT_TRUE(merged);
    const QJsonArray a = json::parse(merged->toUtf8())->toArray();
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0].toObject().value(QStringLiteral("summary")).toString(), QStringLiteral("Mac Y"));
    EXPECT_EQ(a[1].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("x"));
    EXPECT_TRUE(a[2].toObject().isEmpty());

    EXPECT_EQ(MacFavorites::mergedJson(phone, {}), phone);
    EXPECT_EQ(MacFavorites::mergedJson(std::nullopt, {}), std::nullopt);
    const auto macOnly = MacFavorites::mergedJson(std::nullopt, {y});
    EXPECT_EQ(json::parse(macOnly->toUtf8())->toArray().size(), 1);
    const auto unreadable = MacFavorites::mergedJson(QStringLiteral("[1]"), {y});
    EXPECT_EQ(json::parse(unreadable->toUtf8())->toArray().size(), 1);
}

TEST(MacFavorites, OkLineCarriesTheFavourites) {
    EXPECT_EQ(MacFavorites::okLine({}), QByteArray("{\"favorites\":[],\"type\":\"ok\"}\n"));
    MacFavorite f;
    f.id = QStringLiteral("fav");
    f.summary = QStringLiteral("Oats");
    f.calories = 300.5;
    const QByteArray line = MacFavorites::okLine({f});
    EXPECT_TRUE(line.endsWith('\n'));
    const QJsonObject o = json::parse(line.trimmed())->toObject();
    EXPECT_EQ(o.value(QStringLiteral("type")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(o.value(QStringLiteral("favorites"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("calories"))
                  .toDouble(),
              300.5);
}
