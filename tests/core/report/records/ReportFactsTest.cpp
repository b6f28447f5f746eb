/*
 * Covers the small records a report is built from: facts, series with their points, events, pairs
 * and actions. The tests write records to JSON and read them back, check which malformed input is
 * refused, and fix the one-line texts, ids and categories derived from the fields. The helpers
 * build a fact with only its required fields and a week of sleep points with a gap on the fourth
 * day, and the tests add to these or change them. Each test works on its own copies, so their
 * order does not matter.
 */
#include "report/records/ReportFacts.h"

#include "common/Json.h"

#include "core/report/ReportTestText.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace vitrel;
using test::qs;

namespace {

// Text that does not parse becomes an empty object, so the literals passed in have to be
// well-formed JSON for a case to test what it shows.
QJsonObject parsed(const char* text) {
    const auto r = json::parseObject(QByteArray(text));
    return r ? *r : QJsonObject{};
}

// The values follow the declaration order of the fields, so a field added in the middle would
// shift those after it. Seven of the fourteen are optional and left absent; the empty unit is
// required and therefore still written.
ReportFact bareFact() {
    return ReportFact{qs("fact_sleep_avg_current"),
                      qs("Average sleep, this week"),
                      qs("7 h 03 min"),
                      std::nullopt,
                      qs(""),
                      0,
                      qs("iPhone sleep data"),
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      qs("mean of nights v1"),
                      std::nullopt,
                      std::nullopt,
                      std::nullopt};
}

ReportSeries week() {
    ReportSeries s;
    s.id = qs("series_sleep");
    s.label = qs("Sleep");
    s.unit = qs("h");
    s.format = qs("hours");
    // Values run from 7.1 on day 1 to 7.7 on day 7, but day 4 has a date and no value. Two-digit
    // days matter to dates(), which keeps the last two characters of a date.
    for (int d = 1; d <= 7; ++d)
        s.points.push_back({QString::asprintf("2026-03-%02d", d),
                            d == 4 ? std::nullopt : std::optional<double>(7.0 + d / 10.0), std::nullopt,
                            std::nullopt});
    return s;
}

QStringList dates(const std::vector<ReportPoint>& points) {
    QStringList out;
    for (const auto& p : points)
        out << p.date.right(2);
    return out;
}

} // namespace

TEST(ReportFacts, FactLineAndJsonKeys) {
    ReportFact f = bareFact();
    EXPECT_EQ(f.line(), qs("[fact_sleep_avg_current] Average sleep, this week: 7 h 03 min"));
    EXPECT_EQ(
        *json::writeCompact(f.toJson()),
        QByteArray(
            R"({"calc":"mean of nights v1","display":"7 h 03 min","id":"fact_sleep_avg_current",)"
            R"("label":"Average sleep, this week","precision":0,"source":"iPhone sleep data","unit":""})"));
    // Absent fields have no key in the JSON and must come back as absent, not as zero or empty
    // text.
    EXPECT_EQ(ReportFact::fromJson(f.toJson()), f);

    f.value = 7.05;
    f.from = qs("2026-03-01");
    f.to = qs("2026-03-07");
    f.samples = 6;
    f.category = qs("sleep,heartVitals");
    f.series = qs("series_sleep");
    f.date = qs("2026-03-04");
    // With the seven optional fields filled in above, every field has a key: seven required and
    // seven optional.
    EXPECT_EQ(f.toJson().size(), 14);
    EXPECT_EQ(ReportFact::fromJson(f.toJson()), f);
}

TEST(ReportFacts, StrictReading) {
    // Holds exactly the required keys. Since it reads, a refusal in the cases below comes from the
    // one thing they change.
    const char* valid =
        R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s","calc":"c v1"})";
    EXPECT_TRUE(ReportFact::fromJson(parsed(valid)));
    struct Case {
        const char* json;
        bool reads;
    };
    // A required key may be neither absent nor null, and whole-number fields refuse 1.5 and 2.5
    // instead of rounding them. Nothing is converted: the text "7" is not accepted as a value.
    // Optional keys may be null, and unknown keys are ignored.
    const Case cases[] = {
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s"})", false}, // no calc
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s","calc":null})", false},
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":1.5,"source":"s","calc":"c"})", false},
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":true,"source":"s","calc":"c"})", false},
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s","calc":"c","value":"7"})",
         false},
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s","calc":"c","samples":2.5})",
         false},
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s","calc":"c","date":3})",
         false},
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s","calc":"c","value":null,"from":null})",
         true},
        {R"({"id":"a","label":"A","display":"1","unit":"","precision":0,"source":"s","calc":"c","later":[1]})",
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportFact::fromJson(parsed(c.json)).has_value(), c.reads) << c.json;

    // A point that does not read fails its series.
    QJsonObject s = week().toJson();
    EXPECT_EQ(ReportSeries::fromJson(s), week());
    QJsonArray points = s.value(qs("points")).toArray();
    // This point has a value but no date. The array taken out of the object is a copy, so it has
    // to be put back before the series can see the extra point.
    points.append(QJsonObject{{qs("value"), 3}});
    s.insert(qs("points"), points);
    EXPECT_FALSE(ReportSeries::fromJson(s));
    EXPECT_FALSE(ReportEvent::fromJson(parsed(R"({"date":"2026-03-04","kind":"note"})")));
    EXPECT_FALSE(ReportPair::fromJson(parsed(R"({"left":"a","right":"b"})")));
    EXPECT_FALSE(ReportAction::fromJson(parsed(R"({"id":"a","label":7})")));
}

TEST(ReportFacts, SeriesParts) {
    ReportSeries s = week();
    const QStringList all{"01", "02", "03", "04", "05", "06", "07"};
    // Without bounds the whole series is the current part and the previous part is empty. An empty
    // or unrecognised name gives all points, and names are case-sensitive, so Current is
    // unrecognised. Day 4 is listed although it has no value.
    EXPECT_EQ(dates(s.pointsIn(qs("current"))), all);
    EXPECT_TRUE(s.pointsIn(qs("previous")).empty());
    EXPECT_EQ(dates(s.pointsIn(QString())), all);
    EXPECT_EQ(dates(s.pointsIn(qs("Current"))), all);

    s.currentFrom = qs("2026-03-04");
    s.previousTo = qs("2026-03-03");
    EXPECT_EQ(dates(s.pointsIn(qs("current"))), (QStringList{"04", "05", "06", "07"}));
    EXPECT_EQ(dates(s.pointsIn(qs("previous"))), (QStringList{"01", "02", "03"}));
    // Both bounds include their own day and are applied separately. With currentFrom and
    // previousTo both on the 4th, that day belongs to both parts.
    s.previousTo = qs("2026-03-04");
    EXPECT_EQ(dates(s.pointsIn(qs("previous"))), (QStringList{"01", "02", "03", "04"}));
}

TEST(ReportFacts, SeriesLine) {
    ReportSeries s = week();
    // The count covers only points that have a value, six of the seven, while the two dates come
    // from the first and last point whether or not these have one. Hence the dates remain when all
    // values are cleared below.
    EXPECT_EQ(s.line(), qs("[series_sleep] Sleep, 6 points from 2026-03-01 to 2026-03-07"));
    for (auto& p : s.points)
        p.value.reset();
    EXPECT_EQ(s.line(), qs("[series_sleep] Sleep, 0 points from 2026-03-01 to 2026-03-07"));
    s.points.clear();
    EXPECT_EQ(s.line(), qs("[series_sleep] Sleep, 0 points from  to "));
}

TEST(ReportFacts, EventIdsTextsAndCategories) {
    struct Case {
        std::optional<double> minute;
        const char* kind;
        const char* label;
        const char* id;
        const char* text;
        const char* category;
    };
    // Ids join date, kind, minute with one decimal, and label. Clock times are rounded to the
    // minute and wrapped to one day: 510.5 gives 08:31, 1470 is 30 past midnight, and -30 is
    // 23:30. An absent minute appears as -1.0 in the id and leaves the time out of the text,
    // whereas a real -1 is shown as 23:59. Kinds are matched exactly, so Caffeine with a capital
    // has no category.
    const Case cases[] = {
        {510, "caffeine", "Coffee", "2026-03-04#caffeine#510.0#Coffee", "Coffee 08:30", "nutrition"},
        {510.5, "alcohol", "Wine", "2026-03-04#alcohol#510.5#Wine", "Wine 08:31", "nutrition"},
        {1470, "late_meal", "Dinner", "2026-03-04#late_meal#1470.0#Dinner", "Dinner 00:30", "nutrition"},
        {-30, "workout", "Run", "2026-03-04#workout#-30.0#Run", "Run 23:30", "activityEnergy"},
        {std::nullopt, "session", "Gym", "2026-03-04#session#-1.0#Gym", "Gym", "activityEnergy"},
        {std::nullopt, "note", "Noisy", "2026-03-04#note#-1.0#Noisy", "Noisy", "sleep"},
        {-1, "note", "Noisy", "2026-03-04#note#-1.0#Noisy", "Noisy 23:59", "sleep"},
        {0, "travel", "Flight", "2026-03-04#travel#0.0#Flight", "Flight 00:00", ""},
        {0, "Caffeine", "Tea", "2026-03-04#Caffeine#0.0#Tea", "Tea 00:00", ""},
    };
    for (const auto& c : cases) {
        const ReportEvent e{qs("2026-03-04"), c.minute, qs(c.kind), qs(c.label)};
        EXPECT_EQ(e.id(), qs(c.id));
        EXPECT_EQ(e.text(), qs(c.text));
        EXPECT_EQ(e.category(), qs(c.category));
        EXPECT_EQ(ReportEvent::fromJson(e.toJson()), e);
    }
    const ReportEvent a{qs("2026-03-04"), 510, qs("caffeine"), qs("Coffee")};
    ReportEvent b = a;
    b.label = qs("Tea");
    // The label is part of the id, which keeps two events of the same kind and minute apart.
    EXPECT_NE(a.id(), b.id());
    // A minute that is not finite still gives texts.
    const ReportEvent odd{qs("2026-03-04"), std::numeric_limits<double>::infinity(), qs("note"), qs("x")};
    // An infinite minute has no clock time, so a dash stands in its place. For the id only a
    // non-empty result is required, not a particular form.
    EXPECT_EQ(odd.text(), qs("x \u2013"));
    EXPECT_FALSE(odd.id().isEmpty());
}

TEST(ReportFacts, ActionsHashByIdAndLabel) {
    const ReportAction a{qs("action_rest_day"), qs("Keep one full rest day this week")};
    ReportAction b = a;
    // Equal actions must hash alike to work as keys in a hash container, so this runs while b is
    // still an unchanged copy. Once the label differs, only inequality is checked, because hashes
    // of different values may coincide.
    EXPECT_EQ(qHash(a), qHash(b));
    b.label = qs("Rest");
    EXPECT_NE(a, b);
    EXPECT_EQ(ReportAction::fromJson(a.toJson()), a);
    const ReportPair p{qs("a"), qs("b"), qs("d")};
    EXPECT_EQ(ReportPair::fromJson(p.toJson()), p);
}
