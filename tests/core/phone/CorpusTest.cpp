/*
 * Checks how days, whole corpora and corpus files are read from JSON and written back. Strictness
 * grows outwards: an unusable number only leaves its member absent, a day without a text date
 * fails, and one failed day fails the corpus or file that holds it. Absent and empty are kept
 * apart throughout, since an empty list or object must be written back as such. The last test
 * holds the two writers, compactJson and toJson with writeCompact, to the same bytes.
 */
#include "phone/Corpus.h"
#include "common/Json.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace vitrel;

namespace {

// Reads one day for the tests below; the text must parse, as its value is used right after the
// check. The checks are EXPECT and not ASSERT because a fatal assertion returns without a value,
// which a function returning a day can't do. When the day itself is refused, the failure is
// recorded and an empty day is returned.
AdvisorDay day(const char* json) {
    auto v = json::parse(QByteArray(json));
    EXPECT_TRUE(v) << json;
    auto d = AdvisorDay::fromJson(*v);
    EXPECT_TRUE(d) << json;
    return d ? d.value() : AdvisorDay{};
}

} // namespace

TEST(Corpus, LenientNumbersReadTextsAndRoundHalfAway) {
    const AdvisorDay d = day(R"({"date":"2026-03-01","steps":"8421","hrv":"41.7","deepMinutes":52.5,
                                 "remMinutes":-0.5,"coreMinutes":0.49,"sleepHours":7,"activeEnergy":"7.25"})");
    EXPECT_EQ(d.steps, 8421);
    // The comparison is exact: the text must give the very double that the literal 41.7 gives.
    EXPECT_EQ(d.hrv, 41.7);
    // Whole-number members round halves away from zero. 52.5 gives 53, where rounding to even
    // would give 52, and -0.5 gives -1, where rounding halves up would give 0.
    EXPECT_EQ(d.deepMinutes, 53);
    EXPECT_EQ(d.remMinutes, -1);
    EXPECT_EQ(d.coreMinutes, 0);
    EXPECT_EQ(d.sleepHours, 7.0);
    EXPECT_EQ(d.activeEnergy, 7.25);
}

TEST(Corpus, UnusableValuesAreAbsentAndTheDayStays) {
    // The whole text must be a number, so a leading space, a thousands comma or a unit spoils it.
    // 1e20 is a number, but it lies beyond the 64-bit integers, which end near 9.22e18, and is
    // refused both as a number and as text.
    const char* cases[] = {
        R"({"date":"d","steps":" 8421"})", R"({"date":"d","steps":"8,421"})",  R"({"date":"d","steps":true})",
        R"({"date":"d","steps":{}})",      R"({"date":"d","steps":"72 bpm"})", R"({"date":"d","steps":1e20})",
        R"({"date":"d","steps":"1e20"})",  R"({"date":"d","steps":null})",
    };
    for (const char* c : cases) {
        const AdvisorDay d = day(c);
        EXPECT_EQ(d.date, QStringLiteral("d")) << c;
        EXPECT_FALSE(d.steps) << c;
    }
}

TEST(Corpus, DayFailsOnlyWithoutATextDate) {
    // The three cases are a missing date, a date that is a number, and a value that is no object
    // at all.
    for (const char* bad : {R"({"steps":1})", R"({"date":5})", R"([1])"})
        EXPECT_FALSE(AdvisorDay::fromJson(*json::parse(QByteArray(bad)))) << bad;
    EXPECT_FALSE(AdvisorDay::fromJson(QJsonValue(5)));
}

TEST(Corpus, WorkoutsAreReadLossily) {
    // Of the five entries the 5 and the null are dropped. In the others the gaps are filled: a
    // missing type becomes "workout", missing minutes become 0, 20.5 rounds to 21, and the numeric
    // type 37 turns into the text "37.0".
    const AdvisorDay d = day(R"({"date":"d","workouts":[{"type":"Running","minutes":"30"},5,null,
                                 {"minutes":20.5},{"type":37}]})");
    ASSERT_TRUE(d.workouts);
    const std::vector<AdvisorWorkout> want{
        {QStringLiteral("Running"), 30}, {QStringLiteral("workout"), 21}, {QStringLiteral("37.0"), 0}};
    EXPECT_EQ(*d.workouts, want);
    // A workouts member of the wrong kind counts as absent, while an empty array is a present list
    // without entries and has to come back out as [].
    EXPECT_FALSE(day(R"({"date":"d","workouts":"run"})").workouts);
    const AdvisorDay empty = day(R"({"date":"d","workouts":[]})");
    ASSERT_TRUE(empty.workouts);
    EXPECT_TRUE(empty.workouts->empty());
    EXPECT_EQ(*json::writeCompact(empty.toJson()), QByteArray(R"({"date":"d","workouts":[]})"));
}

TEST(Corpus, BloodPressureAndNutrition) {
    EXPECT_EQ(day(R"({"date":"d","bloodPressure":"120/80"})").bloodPressure, QStringLiteral("120/80"));
    // A number is accepted and turned into text with a decimal, while an array leaves the member
    // absent.
    EXPECT_EQ(day(R"({"date":"d","bloodPressure":120})").bloodPressure, QStringLiteral("120.0"));
    EXPECT_FALSE(day(R"({"date":"d","bloodPressure":[120]})").bloodPressure);
    EXPECT_FALSE(day(R"({"date":"d","nutrition":5})").nutrition);
    // An empty object means nutrition is present with nothing in it, which differs from absent
    // nutrition and must survive writing.
    const AdvisorDay n = day(R"({"date":"d","nutrition":{}})");
    ASSERT_TRUE(n.nutrition);
    EXPECT_EQ(*n.nutrition, AdvisorNutrition{});
    EXPECT_EQ(*json::writeCompact(n.toJson()), QByteArray(R"({"date":"d","nutrition":{}})"));
}

TEST(Corpus, CorpusIsStrictAndRoundTrips) {
    // The schema gets none of the leniency of a day's numbers: the text "1" and the fraction 1.5
    // are both refused. A whole number spelled 1.0, as in the full corpus below, is read as 1.
    EXPECT_FALSE(
        AdvisorCorpus::fromJson(*json::parse(R"({"schema":"1","profile":"","days":[],"updatedAt":""})")));
    EXPECT_FALSE(
        AdvisorCorpus::fromJson(*json::parse(R"({"schema":1.5,"profile":"","days":[],"updatedAt":""})")));
    // One day without a date refuses the whole corpus.
    EXPECT_FALSE(AdvisorCorpus::fromJson(
        *json::parse(R"({"schema":1,"profile":"","days":[{"x":1}],"updatedAt":""})")));
    // updatedAt may be an empty text, as in the next case, but it may not be left out.
    EXPECT_FALSE(AdvisorCorpus::fromJson(*json::parse(R"({"schema":1,"profile":"","days":[]})")));
    // A higher schema number is accepted, and the extra member x does no harm.
    const auto two =
        AdvisorCorpus::fromJson(*json::parse(R"({"schema":2,"profile":"p","days":[],"updatedAt":"","x":1})"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->schema, 2);

    // The day fills every member that the compactJson test below sets, so one that is read but not
    // written makes the corpus differ after the round trip.
    const QByteArray full = R"({"schema":1.0,"profile":"Runner","updatedAt":"2026-12-12T18:20:12Z","days":[
        {"date":"2026-12-11","sleepHours":7.5,"deepMinutes":60,"remMinutes":90,"coreMinutes":200,"awakeMinutes":12,
         "hrv":48.2,"restingHeartRate":52,"heartRate":61,"steps":9000,"pushes":3,"activeEnergy":540.5,
         "workouts":[{"type":"Cycling","minutes":45}],"weight":71.2,"bmi":22.1,"bodyFat":14.5,
         "bloodPressure":"118/76","spo2":97,"temperature":36.6,"vo2":51.3,"nutrition":{"kcal":2400,"protein":130},
         "unknown":{"a":1}}]})";
    const auto c = AdvisorCorpus::fromJson(*json::parse(full));
    ASSERT_TRUE(c) << c.error().toStdString();
    EXPECT_EQ(c->schema, 1);
    const auto written = json::writeCompact(c->toJson());
    ASSERT_TRUE(written);
    // Unknown members are dropped rather than carried along.
    EXPECT_FALSE(written->contains("unknown"));
    const auto back = AdvisorCorpus::fromJson(*json::parse(*written));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *c);
}

TEST(Corpus, UpdatedDateRefusesFractions) {
    AdvisorCorpus c;
    c.updatedAt = QStringLiteral("2026-12-12T18:20:12Z");
    ASSERT_TRUE(c.updatedDate());
    // The Z must be read as UTC; taken as local time, the instant would differ on a machine in
    // another zone.
    EXPECT_EQ(*c.updatedDate(), QDateTime(QDate(2026, 12, 12), QTime(18, 20, 12), QTimeZone::utc()));
    c.updatedAt = QStringLiteral("2026-12-12T18:20:12.500Z");
    EXPECT_FALSE(c.updatedDate());
    c.updatedAt = QStringLiteral("2026-12-12");
    EXPECT_FALSE(c.updatedDate());
}

TEST(Corpus, LatestMovement) {
    auto corpus = [](std::vector<AdvisorDay> days) {
        AdvisorCorpus c;
        c.days = std::move(days);
        return c;
    };
    AdvisorDay older{.date = QStringLiteral("2026-03-01")};
    older.steps = 7000;
    AdvisorDay latest{.date = QStringLiteral("2026-03-03")};
    latest.steps = 0;
    latest.pushes = 1200;
    AdvisorDay none{.date = QStringLiteral("2026-03-04")};

    // The later day stands first in the list, so taking the last entry would give the wrong one.
    // With 0 steps beside 1200 pushes the pushes are reported, and the flag is true.
    EXPECT_EQ(corpus({latest, older}).latestMovement(),
              (AdvisorCorpus::Movement{QStringLiteral("2026-03-03"), 1200, true}));
    // Once there are steps they win, although the day still has its larger count of 1200 pushes.
    latest.steps = 500;
    EXPECT_EQ(corpus({latest, older}).latestMovement(),
              (AdvisorCorpus::Movement{QStringLiteral("2026-03-03"), 500, false}));
    // A day with neither steps nor pushes is passed over, even though it is the later one.
    EXPECT_EQ(corpus({none, older}).latestMovement(),
              (AdvisorCorpus::Movement{QStringLiteral("2026-03-01"), 7000, false}));
    // Recorded steps of 0 still count as movement when there are no pushes; a day with neither
    // value gives no result.
    AdvisorDay zero{.date = QStringLiteral("2026-03-05")};
    zero.steps = 0;
    EXPECT_EQ(corpus({zero}).latestMovement(),
              (AdvisorCorpus::Movement{QStringLiteral("2026-03-05"), 0, false}));
    EXPECT_FALSE(corpus({none}).latestMovement());
}

TEST(Corpus, CorpusFileLoad) {
    struct Case {
        const char* json;
        bool replace;
    };
    // Only the exact text "days" keeps replace false. "Days" with a capital, "corpus" and a
    // missing type all mean that the file replaces what is stored.
    const Case cases[] = {
        {R"({"type":"days","days":[]})", false},
        {R"({"type":"Days"})", true},
        {R"({"type":"corpus"})", true},
        {R"({"profile":"p"})", true},
        {R"({"days":[]})", true},
    };
    for (const auto& c : cases) {
        auto r = CorpusFile::load(QByteArray(c.json));
        ASSERT_TRUE(r) << c.json;
        EXPECT_EQ(r->replace, c.replace) << c.json;
    }
    auto empty = CorpusFile::load(R"({"days":[]})");
    ASSERT_TRUE(empty);
    // A missing profile stays absent and doesn't turn into an empty text.
    EXPECT_FALSE(empty->profile);
    EXPECT_TRUE(empty->days.empty());
    // An object that names no member of a corpus file is not one: as a whole
    // corpus without days it would empty the stored days.
    for (const char* stranger : {"{}", R"({"hello":1})", R"({"type":null,"profile":null,"days":null})"})
        EXPECT_FALSE(CorpusFile::load(QByteArray(stranger))) << stranger;
    // Loading neither sorts nor merges: the dates b, a, b stay three days in that order, duplicate
    // included.
    auto withDays = CorpusFile::load(R"({"profile":"p","days":[{"date":"b"},{"date":"a"},{"date":"b"}]})");
    ASSERT_TRUE(withDays);
    EXPECT_EQ(withDays->profile, QStringLiteral("p"));
    ASSERT_EQ(withDays->days.size(), 3u);
    EXPECT_EQ(withDays->days[1].date, QStringLiteral("a"));
    // Anything but an object is refused, and so is a member of the wrong kind or a single day with
    // a bad date.
    for (const char* bad :
         {"nope", "[]", R"({"type":5})", R"({"profile":1})", R"({"days":{}})", R"({"days":[{"date":1}]})"})
        EXPECT_FALSE(CorpusFile::load(QByteArray(bad))) << bad;
}

// The generator's seed is fixed and the standard defines its sequence, so a failure comes back
// with the same numbers on the next run.
TEST(Corpus, CompactJsonWritesTheBytesOfTheJsonValue) {
    // Numbers of every size and sign, whole ones on both sides of 2^53, and
    // texts that need escaping, in days with and without each member.
    std::mt19937_64 random(20261212);
    // 9007199254740992 is 2^53, from where neighbouring doubles lie 2 apart. The last entry is
    // 2^63, one past the largest qint64, so a writer that turns whole doubles into integers must
    // not convert it. -0.0 has a sign that an integer would lose, and 5e-324 is the smallest
    // double above zero.
    std::vector<double> numbers{0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                72.0,
                                0.5,
                                1e-7,
                                0.0001,
                                100000.0,
                                1e15,
                                1e16,
                                1e21,
                                1e300,
                                5e-324,
                                123456.5,
                                1234567.0,
                                9007199254740992.0,
                                9007199254740994.0,
                                -9007199254740994.0,
                                9.2e18,
                                9223372036854775808.0};
    // Each round adds two numbers to the 21 above, so the loop ends with 4001. Random bits read as
    // a double reach every exponent but rarely give a modest whole number, which is why the second
    // one is made separately.
    while (numbers.size() < 4000) {
        const quint64 bits = random();
        double d;
        // The bits are copied as they are; a cast would convert the integer's value instead.
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        numbers.push_back(d);
        // The shift of 0 to 63 varies the size: a shift of 60 leaves 0 to 15, which becomes 0, 1
        // or 2 after the division. With no shift the top bit may be set, which gives negative
        // numbers.
        numbers.push_back(std::round(double(qint64(random() >> (random() % 64))) / 8.0)); // whole ones
    }
    // Besides quotes, a backslash and control characters there are a null text, characters of two,
    // three and four UTF-8 bytes, a lone surrogate that has no UTF-8 form, and U+2028 and a slash,
    // which some JSON writers escape.
    const QString texts[] = {QStringLiteral("118/76"),
                             QString(),
                             QStringLiteral("a \"quoted\" \\ text"),
                             QStringLiteral("tab\tline\ncontrol\x01\x7f"),
                             QStringLiteral("é ✓ 😀"),
                             QString(QChar(0xD800)) + QStringLiteral("lone"),
                             QStringLiteral("\u2028</script>")};
    // 9007199254740993 is 2^53 + 1, which no double can hold: a writer that went through double
    // would print a number ending in 992.
    const qint64 integers[] = {0,
                               -1,
                               52,
                               9007199254740993LL,
                               std::numeric_limits<qint64>::max(),
                               std::numeric_limits<qint64>::min()};

    AdvisorCorpus c;
    c.profile = texts[2];
    c.updatedAt = QStringLiteral("2026-12-12T08:00:00Z");
    size_t n = 0;
    auto next = [&] { return numbers[n++ % numbers.size()]; };
    // The days go on until each number has been handed out at least once. The count is tested only
    // between days, so next wraps round to the start if the last day asks for more.
    for (int i = 0; n < numbers.size(); ++i) {
        AdvisorDay d;
        d.date = texts[size_t(i) % std::size(texts)];
        // The list holds pointers to the day's own members, so writing through v fills the day. A
        // member is left absent about one time in four.
        for (auto* v : {&d.sleepHours, &d.hrv, &d.restingHeartRate, &d.heartRate, &d.activeEnergy, &d.weight,
                        &d.bmi, &d.bodyFat, &d.spo2, &d.temperature, &d.vo2})
            if (random() % 4) *v = next();
        for (auto* v : {&d.deepMinutes, &d.remMinutes, &d.coreMinutes, &d.awakeMinutes, &d.steps, &d.pushes})
            if (random() % 4) *v = integers[random() % std::size(integers)];
        // The remainders by 3, 5 and 4 share no factor, so each mix of absent, empty and filled
        // blood pressure, workouts and nutrition turns up within 60 days.
        if (i % 3) d.bloodPressure = texts[size_t(i + 1) % std::size(texts)];
        if (i % 5 == 1) d.workouts = std::vector<AdvisorWorkout>{};
        // The 6 is the length of integers and has to follow it if that table changes.
        if (i % 5 == 2)
            d.workouts = std::vector<AdvisorWorkout>{{texts[size_t(i) % std::size(texts)], integers[i % 6]},
                                                     {QStringLiteral("Running"), 30}};
        if (i % 4 == 1) d.nutrition = AdvisorNutrition{};
        if (i % 4 == 2) d.nutrition = AdvisorNutrition{next(), std::nullopt};
        if (i % 4 == 3) d.nutrition = AdvisorNutrition{next(), next()};
        c.days.push_back(std::move(d));
    }
    const auto written = c.compactJson();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, *json::writeCompact(c.toJson()));

    // A default corpus covers the case without days.
    EXPECT_EQ(*AdvisorCorpus{}.compactJson(), *json::writeCompact(AdvisorCorpus{}.toJson()));
    // JSON has no form for NaN or infinity, so the writer must give no result instead of broken
    // text. The bad value sits in the last day, after all the others could be written.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        AdvisorCorpus notFinite = c;
        notFinite.days.back().nutrition = AdvisorNutrition{bad, 1.0};
        EXPECT_FALSE(notFinite.compactJson());
        // The nutrition is cleared first, so that the second refusal can only come from vo2.
        notFinite.days.back().nutrition.reset();
        notFinite.days.back().vo2 = bad;
        EXPECT_FALSE(notFinite.compactJson());
    }
}
