/*
 * Feeds day rows, written as JSON text, and a person's profile to BodyReport::make and checks the
 * figures, series, signals and sentences that come back. The usual path is report(), which wraps
 * the JSON with history() and pairs it with a profile from person(); signal() and signalIds() then
 * look into the result. A report can't exist without a weight, while height, body fat, waist, age
 * and sex switch parts of it on or off. Many expected values use a height of 1.80 m, whose square
 * is 3.24, so the BMI is the weight divided by 3.24.
 */
#include "health/BodyReport.h"
#include "health/HealthRows.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace vitrel;
using test::jv;
using test::qs;

namespace {

using Tone = BodyReport::Tone;

// Fills only the history key, so the rows come from one source and no summaries are merged in.
PhoneLibrary history(const char* days) {
    return {{HealthRows::historyKey, qs(days)}};
}

PersonProfile person(std::optional<double> age, std::optional<const char*> sex,
                     std::optional<double> heightCm) {
    PersonProfile p;
    p.age = age;
    if (sex) p.sex = qs(*sex);
    p.heightCm = heightCm;
    return p;
}

std::optional<BodyReport> report(const char* days, const PersonProfile& profile) {
    return BodyReport::make(history(days), profile);
}

// Returns a pointer into r.signals, so r has to outlive it. An id that isn't there gives nullptr,
// which lets a test check that a signal was left out.
const BodyReport::Signal* signal(const BodyReport& r, const char* id) {
    for (const auto& s : r.signals)
        if (s.id == qs(id)) return &s;
    return nullptr;
}

QStringList signalIds(const BodyReport& r) {
    QStringList ids;
    for (const auto& s : r.signals)
        ids << s.id;
    return ids;
}

} // namespace

TEST(BodyReport, NoRowsOrNoWeighedDayGiveNoReport) {
    const PersonProfile p = person(40, "male", 180);
    EXPECT_FALSE(BodyReport::make(PhoneLibrary{}, p));
    EXPECT_FALSE(
        report(R"([{"date":"2026-03-01","bodyFatPercentage":20},{"date":"2026-03-02","steps":9000}])", p));
    // A weight written as a text is no weight.
    EXPECT_FALSE(report(R"([{"date":"2026-03-01","weight":"80.2"}])", p));
    // A row without a text date is skipped entirely.
    EXPECT_FALSE(report(R"([{"date":5,"weight":80}])", p));
}

TEST(BodyReport, LatestWeightWithEarlierBodyFatAndTheStartOfTheHistory) {
    const auto r = report(R"([{"date":"2026-03-01","weight":82,"bodyFatPercentage":25},
                              {"date":"2026-03-10","weight":80}])",
                          person(40, "male", 180));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->weight, 80);
    // The latest weight has no body fat of its own, so the 25% of 1 March is applied to the 80 kg
    // of 10 March: 20 kg of fat and 60 kg of lean mass.
    EXPECT_EQ(r->bodyFat, 25);
    EXPECT_EQ(r->fatMass, 20.0);
    EXPECT_EQ(r->leanMass, 60.0);
    EXPECT_EQ(r->heightM, 1.8);
    // 80 / 3.24 = 24.691, kept to two decimals, and the start is 82 / 3.24 = 25.31. FFMI is the
    // lean mass over the same square, 60 / 3.24 = 18.52, kept to one decimal.
    EXPECT_EQ(r->bmi, 24.69);
    EXPECT_EQ(r->startWeight, 82);
    EXPECT_EQ(r->startBmi, 25.31);
    EXPECT_EQ(r->ffmi, 18.5);
    EXPECT_FALSE(r->whtr);
    EXPECT_EQ(r->bmiSeries, (std::vector<MetricPoint>{{qs("2026-03-01"), 25.31}, {qs("2026-03-10"), 24.69}}));
    // The series doesn't carry fat forward as the headline figures do. Only 1 March has weight and
    // fat on the same day, giving 82 × 0.75 = 61.5.
    EXPECT_EQ(r->leanSeries, (std::vector<MetricPoint>{{qs("2026-03-01"), 61.5}}));
}

TEST(BodyReport, LooseNumbers) {
    struct Case {
        const char* value;
        std::optional<double> want;
    } cases[] = {
        {"80.2", 80.2},
        {R"({"avg":80.2,"value":70})", 80.2},
        {R"({"value":80.2})", 80.2},
        {R"({"avg":null,"value":80.2})", std::nullopt}, // "avg" present decides
        {R"({"min":1})", std::nullopt},
        {"\"80.2\"", std::nullopt},
        {"true", 1.0},
        {"null", std::nullopt},
        {"[80]", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BodyReport::number(jv(c.value)), c.want) << c.value;
}

TEST(BodyReport, HeightFromTheRowsInMetresOrCentimetres) {
    struct Case {
        const char* days;
        // Used when no row has a usable height. Rows may hold metres or centimetres, so 1.8 and
        // 180 both come out as 1.8 m, while the profile holds centimetres.
        std::optional<double> profileCm;
        std::optional<double> heightM;
    } cases[] = {
        {R"([{"date":"2026-03-01","weight":80,"height":1.8}])", std::nullopt, 1.8},
        {R"([{"date":"2026-03-01","weight":80,"height":180}])", std::nullopt, 1.8},
        {R"([{"date":"2026-03-01","weight":80,"height":{"value":175}}])", 190, 1.75},
        // The last positive height in date order wins over the profile's.
        {R"([{"date":"2026-03-02","weight":80,"height":170},{"date":"2026-03-01","height":160}])", 190, 1.7},
        // Zero and below are ignored; the profile's height stays.
        {R"([{"date":"2026-03-01","weight":80,"height":0},{"date":"2026-03-02","height":-1}])", 175, 1.75},
        {R"([{"date":"2026-03-01","weight":80}])", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = report(c.days, person(40, "male", c.profileCm));
        ASSERT_TRUE(r) << c.days;
        EXPECT_EQ(r->heightM, c.heightM) << c.days;
    }
}

TEST(BodyReport, LeanMassDerivedOrMeasured) {
    const PersonProfile p = person(40, "male", 180);
    // Flagged as derived: recomputed from weight and fat, the stored value is not used.
    auto r = report(R"([{"date":"2026-03-01","weight":80,"bodyFatPercentage":20,
                         "leanBodyMass":70,"leanBodyMassDerived":true}])",
                    p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->leanMass, 64.0);
    r = report(R"([{"date":"2026-03-01","weight":80,"bodyFatPercentage":20,"leanBodyMass":70}])", p);
    ASSERT_TRUE(r);
    // Without the flag the stored 70 wins. Fat mass still comes from the percentage, so lean and
    // fat, 70 + 16, need not add up to the weight of 80.
    EXPECT_EQ(r->leanMass, 70);
    EXPECT_EQ(r->fatMass, 16.0);
    EXPECT_EQ(r->ffmi, 21.6);
    EXPECT_EQ(r->leanSeries, (std::vector<MetricPoint>{{qs("2026-03-01"), 70}}));
    // A day with only fat adds a point of its own (no weight, no lean).
    r = report(R"([{"date":"2026-03-01","weight":80},{"date":"2026-03-05","bodyFatPercentage":22.5}])", p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bodyFat, 22.5);
    // The fat reading is newer than the last weight and is still applied to it: 22.5% of 80 kg is
    // 18 kg. No single day has both, so the lean series stays empty.
    EXPECT_EQ(r->fatMass, 18.0);
    EXPECT_EQ(r->leanMass, 62.0);
    EXPECT_FALSE(r->startWeight); // one weighed day
    EXPECT_TRUE(r->leanSeries.empty());
}

TEST(BodyReport, WaistOnlyRowsCountForTheRatio) {
    const auto r =
        report(R"([{"date":"2026-03-01","weight":80},{"date":"2026-03-02","waistCircumference":99}])",
               person(40, "male", 180));
    ASSERT_TRUE(r);
    // The waist-only day adds no BMI point, yet its 99 cm is used with the height of 180 cm: 99 /
    // 180 = 0.55.
    EXPECT_EQ(r->bmiSeries.size(), 1u);
    EXPECT_EQ(r->whtr, 0.55);
}

TEST(BodyReport, WithoutHeightBmiComesFromTheStoredValues) {
    const auto r = report(R"([{"date":"2026-03-01","weight":82,"bmi":26.1},{"date":"2026-03-02","weight":81},
                              {"date":"2026-03-03","weight":80,"bmi":25.5,"waistCircumference":90}])",
                          person(std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bmi, 25.5);
    EXPECT_EQ(r->startBmi, 26.1);
    EXPECT_FALSE(r->heightM);
    EXPECT_FALSE(r->whtr);
    // 2 March has a weight but no stored BMI, and with no height to compute one the day is left
    // out of the series.
    EXPECT_EQ(r->bmiSeries, (std::vector<MetricPoint>{{qs("2026-03-01"), 26.1}, {qs("2026-03-03"), 25.5}}));
    EXPECT_TRUE(r->signals.empty());
}

TEST(BodyReport, AHeightOfZeroGivesNoRatiosAndNoTargetWeight) {
    const auto r = report(R"([{"date":"2026-03-01","weight":90,"bmi":27.2,"waistCircumference":95,
                              "bodyFatPercentage":25}])",
                          person(40, "male", 0));
    ASSERT_TRUE(r);
    // Zero is kept as a height and not turned into a missing one, so code that divides by the
    // height has to test its value and not just its presence. The BMI falls back to the stored
    // 27.2.
    EXPECT_EQ(r->heightM, 0.0);
    EXPECT_EQ(r->bmi, 27.2);
    EXPECT_FALSE(r->ffmi);
    EXPECT_FALSE(r->whtr);
    EXPECT_EQ(signalIds(*r), QStringList{qs("bodyFat")});
    const auto h = r->toHealthy();
    EXPECT_EQ(h.direction, qs("over"));
    EXPECT_EQ(h.points, 2.2);
    // The distance in points needs just the BMI, 27.2 - 25 = 2.2, but the kilograms need a height.
    EXPECT_FALSE(h.kg);
}

TEST(BodyReport, Bands) {
    struct Case {
        // A band includes its lower edge and excludes its upper one. Values past the end of the
        // scale at 36 stay in the last band, and NaN lands there too, so the lookup still has an
        // answer.
        double value;
        const char* label;
    } cases[] = {{18.49, "Underweight"}, {18.5, "Healthy"}, {24.99, "Healthy"}, {25.0, "Overweight"},
                 {29.99, "Overweight"},  {30, "Obese"},     {80, "Obese"},      {std::nan(""), "Obese"}};
    for (const Case& c : cases)
        EXPECT_EQ(BodyReport::band(c.value, BodyReport::bmiBands()).label, qs(c.label)) << c.value;
    EXPECT_EQ(BodyReport::rawValue(Tone::Under), qs("under"));
    EXPECT_EQ(BodyReport::rawValue(Tone::Low), qs("low"));
    EXPECT_EQ(BodyReport::scale(), (BodyReport::Range{16, 36}));
}

TEST(BodyReport, DistanceToTheHealthyBand) {
    struct Case {
        const char* days;
        double heightCm;
        const char* direction;
        // The size of the gap to the nearer band edge, 18.5 or 25, without a sign; the direction
        // tells which side it is on.
        double points;
        // Positive kilograms are to lose, negative ones to gain. The figures fit a target just
        // inside the band: at 1.80 m a BMI of 24.9 is 80.68 kg, so 100 kg is 19.3 over; at 1.70 m
        // a BMI of 18.6 is 53.75 kg, so 49.1 kg is 4.7 short. That is why 81 kg, at exactly 25.0,
        // shows 0 points but 0.3 kg.
        std::optional<double> kg;
    } cases[] = {
        {R"([{"date":"2026-03-01","weight":81}])", 180, "over", 0, 0.3},       // BMI exactly 25.0
        {R"([{"date":"2026-03-01","weight":49.1}])", 170, "under", 1.5, -4.7}, // BMI 16.99
        {R"([{"date":"2026-03-01","weight":70}])", 180, "in", 0, 0.0},         // BMI 21.6
        {R"([{"date":"2026-03-01","weight":100}])", 180, "over", 5.9, 19.3},   // BMI 30.86
    };
    for (const Case& c : cases) {
        const auto r = report(c.days, person(40, "male", c.heightCm));
        ASSERT_TRUE(r) << c.days;
        const auto h = r->toHealthy();
        EXPECT_EQ(h.direction, qs(c.direction)) << c.days;
        EXPECT_EQ(h.points, c.points) << c.days;
        EXPECT_EQ(h.kg, c.kg) << c.days;
    }
    BodyReport none;
    // A report without a BMI also answers "in", so the direction alone doesn't prove a healthy
    // weight.
    EXPECT_EQ(none.toHealthy(), (BodyReport::ToHealthy{qs("in"), 0, std::nullopt}));
}

TEST(BodyReport, WaistToHeightSignal) {
    struct Case {
        double waist;
        // The value keeps three decimals, 70 / 180 = 0.389, although the signal's decimals field
        // is 2.
        double whtr;
        const char* verdict;
        // Tone::Low marks the "High" band here, not a low ratio; a ratio that is too small gets
        // Tone::Under.
        Tone tone;
        // The distance is measured to half the height, 90 cm: 99 gives 9 and 110 gives 20. At
        // exactly 90 the ratio is not yet under 0.50, so the note says 1 cm and not 0.
        const char* note;
    } cases[] = {
        {99, 0.55, "Caution", Tone::Ok, "Under 0.50 is the target \u2014 about 9 cm off the waist."},
        {90, 0.5, "Caution", Tone::Ok, "Under 0.50 is the target \u2014 about 1 cm off the waist."},
        {81, 0.45, "Healthy", Tone::Good,
         "Under 0.50 is the target, and you are under it. The single best predictor of metabolic risk here."},
        {70, 0.389, "Low", Tone::Under,
         "Under 0.50 is the target, and you are under it. The single best predictor of metabolic risk here."},
        {110, 0.611, "High", Tone::Low, "Under 0.50 is the target \u2014 about 20 cm off the waist."},
    };
    for (const Case& c : cases) {
        const QString days =
            QStringLiteral(R"([{"date":"2026-03-01","weight":75,"waistCircumference":%1}])").arg(c.waist);
        const auto r =
            BodyReport::make(PhoneLibrary{{HealthRows::historyKey, days}}, person(40, "male", 180));
        ASSERT_TRUE(r);
        const auto* s = signal(*r, "whtr");
        ASSERT_TRUE(s) << c.waist;
        EXPECT_EQ(s->value, c.whtr);
        EXPECT_EQ(s->verdict, qs(c.verdict)) << c.waist;
        EXPECT_EQ(s->tone, c.tone) << c.waist;
        EXPECT_EQ(s->note, qs(c.note)) << c.waist;
        EXPECT_EQ(s->label, qs("Waist-to-height"));
        EXPECT_EQ(s->unit, qs("ratio"));
        EXPECT_EQ(s->decimals, 2);
        EXPECT_EQ(s->scale, (BodyReport::Range{0.35, 0.7}));
        EXPECT_EQ(s->bands.size(), 4u);
        EXPECT_TRUE(s->derived);
    }
}

TEST(BodyReport, BodyFatSignalAgainstTheRangeForSexAndAge) {
    struct Case {
        // A fractional age is cut, not rounded: 39.9 reads as 39 in the note.
        double age;
        const char* sex;
        double fat;
        // Verdict and note use different edges. At 45, 23% sits on the limit: the band above
        // already includes it, hence "Slightly over", but it is 0 points past the limit, so the
        // note says inside. Likewise 5% is "Very low" and still inside, since the note looks at
        // the upper limit alone.
        const char* verdict;
        const char* note;
    } cases[] = {
        {39.9, "female", 30, "Slightly over", "Healthy range at 39 is up to 28%. You are 2.0 points over."},
        {45, "male", 5, "Very low", "Healthy range at 45 is up to 23%. You are inside it."},
        {45, "male", 23, "Slightly over", "Healthy range at 45 is up to 23%. You are inside it."},
        {62, "female", 38.25, "High", "Healthy range at 62 is up to 33%. You are 5.2 points over."},
        {60, "male", 25, "Slightly over", "Healthy range at 60 is up to 25%. You are inside it."},
        {30, "male", 19.5, "Healthy", "Healthy range at 30 is up to 20%. You are inside it."},
    };
    for (const Case& c : cases) {
        const QString days =
            QStringLiteral(R"([{"date":"2026-03-01","weight":70,"bodyFatPercentage":%1}])").arg(c.fat);
        const auto r =
            BodyReport::make(PhoneLibrary{{HealthRows::historyKey, days}}, person(c.age, c.sex, 170));
        ASSERT_TRUE(r);
        const auto* s = signal(*r, "bodyFat");
        ASSERT_TRUE(s) << c.fat;
        EXPECT_EQ(s->verdict, qs(c.verdict)) << c.age << ' ' << c.fat;
        EXPECT_EQ(s->note, qs(c.note)) << c.age << ' ' << c.fat;
        EXPECT_FALSE(s->derived);
        EXPECT_EQ(s->decimals, 1);
        EXPECT_EQ(s->scale,
                  qs(c.sex) == u"female" ? (BodyReport::Range{10, 45}) : (BodyReport::Range{5, 40}));
    }
}

TEST(BodyReport, FfmiSignalBySex) {
    // 62.6 kg of lean mass at 1.87 m: FFMI 17.9.
    const char* days = R"([{"date":"2026-03-01","weight":80,"leanBodyMass":62.6}])";
    auto man = report(days, person(40, "male", 187));
    ASSERT_TRUE(man);
    ASSERT_EQ(man->ffmi, 17.9);
    const auto* s = signal(*man, "ffmi");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->verdict, qs("Below average"));
    EXPECT_EQ(s->tone, Tone::Ok);
    EXPECT_EQ(s->note, qs("Lean mass for your height is on the low side. Strength work is what moves it."));
    EXPECT_EQ(s->scale, (BodyReport::Range{15, 26}));
    // The same body with the other sex: 17.9 is below average on the 15 to 26 scale and above
    // average on the 11 to 22 one.
    auto woman = report(days, person(40, "female", 187));
    ASSERT_TRUE(woman);
    s = signal(*woman, "ffmi");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->verdict, qs("Above average"));
    EXPECT_EQ(s->tone, Tone::Good);
    EXPECT_EQ(s->note, qs("Lean mass for your height. This is the part of BMI that is muscle, not fat."));
    EXPECT_EQ(s->scale, (BodyReport::Range{11, 22}));
}

TEST(BodyReport, SignalsNeedTheirInputs) {
    const char* days =
        R"([{"date":"2026-03-01","weight":80,"bodyFatPercentage":20,"waistCircumference":95}])";
    struct Case {
        PersonProfile profile;
        // The rows supply all the measures, so the profile decides. Waist-to-height needs a
        // height, body fat needs age and sex, and FFMI needs height and sex but no age. The list
        // also fixes the order of the signals.
        QStringList ids;
    } cases[] = {
        {person(40, "male", 180), {qs("whtr"), qs("bodyFat"), qs("ffmi")}},
        {person(40, std::nullopt, 180), {qs("whtr")}},
        {person(std::nullopt, "female", 180), {qs("whtr"), qs("ffmi")}},
        {person(40, "male", std::nullopt), {qs("bodyFat")}},
    };
    for (const Case& c : cases) {
        const auto r = report(days, c.profile);
        ASSERT_TRUE(r);
        EXPECT_EQ(signalIds(*r), c.ids);
    }
}

TEST(BodyReport, MeaningOfTheBmiNextToTheSignals) {
    struct Case {
        const char* name;
        // Cases with two days test the story of a loss, which takes precedence over a flagged
        // signal. 90 kg at 30% holds 27 kg of fat and 86 kg at 27.1% holds 23.31, so 3.69 of the
        // 4.0 kg lost, or 92%, was fat. Lean mass fell by 0.31 kg there and still counts as held;
        // the fall of 2.77 kg in "lean lost too" does not. A loss of 0.5 kg is too small to tell.
        const char* days;
        PersonProfile profile;
        // The share of fat stays between 0 and 100. Going from 27 to 17.6 kg of fat while losing 2
        // kg would be 470%, and gaining 0.48 kg of fat would be negative.
        const char* want;
    } cases[] = {
        {"no height", R"([{"date":"2026-03-01","weight":80}])", person(40, "male", std::nullopt),
         "Add your height in Profile on the iPhone and Vitrel can put your weight in context."},
        {"no signals", R"([{"date":"2026-03-01","weight":70}])", person(40, "male", 180),
         "Reads Healthy, but weight and height are the only things it knows. A waist measurement or a "
         "body-fat "
         "reading in Health is what turns this into a picture."},
        {"healthy with a flag", R"([{"date":"2026-03-01","weight":74.5,"waistCircumference":99}])",
         person(40, "male", 180),
         "Reads Healthy \u2014 but waist-to-height is in the caution band, and BMI can't see it."},
        {"healthy and agreeing", R"([{"date":"2026-03-01","weight":70,"waistCircumference":85}])",
         person(40, "male", 180), "Reads Healthy, and the signals BMI can't see agree."},
        {"over with a flag", R"([{"date":"2026-03-01","weight":100,"bodyFatPercentage":31}])",
         person(40, "male", 180),
         "Reads Obese. BMI can't tell muscle from fat \u2014 body fat is the measure actually flagging "
         "here."},
        {"over without a flag", R"([{"date":"2026-03-01","weight":90,"bodyFatPercentage":15}])",
         person(40, "male", 180),
         "Reads Overweight. BMI can't tell muscle from fat, so read it next to the signals below."},
        {"fat lost, lean held",
         R"([{"date":"2026-02-01","weight":90,"bodyFatPercentage":30},
             {"date":"2026-03-01","weight":86,"bodyFatPercentage":27.1}])",
         person(40, "male", 180),
         "Reads Overweight, but 92% of the 4.0 kg you lost was fat and your lean mass held. Body fat, not "
         "BMI, "
         "is your number to watch."},
        {"more than the loss was fat",
         R"([{"date":"2026-02-01","weight":90,"bodyFatPercentage":30},
             {"date":"2026-03-01","weight":88,"bodyFatPercentage":20}])",
         person(std::nullopt, std::nullopt, 180),
         "Reads Overweight, but 100% of the 2.0 kg you lost was fat and your lean mass held."},
        {"lean lost too",
         R"([{"date":"2026-02-01","weight":90,"bodyFatPercentage":20},
             {"date":"2026-03-01","weight":86,"bodyFatPercentage":19.5}])",
         person(std::nullopt, std::nullopt, 180),
         "Reads Overweight, but 31% of the 4.0 kg you lost was fat."},
        {"fat gained while losing",
         R"([{"date":"2026-02-01","weight":90,"bodyFatPercentage":20},
             {"date":"2026-03-01","weight":88,"bodyFatPercentage":21}])",
         person(std::nullopt, std::nullopt, 180), "Reads Overweight, but 0% of the 2.0 kg you lost was fat."},
        {"half a kilo is no loss",
         R"([{"date":"2026-02-01","weight":88,"bodyFatPercentage":20},
             {"date":"2026-03-01","weight":87.5,"bodyFatPercentage":19}])",
         person(std::nullopt, std::nullopt, 180),
         "Reads Overweight, but weight and height are the only things it knows. A waist measurement or a "
         "body-fat reading in Health is what turns this into a picture."},
    };
    for (const Case& c : cases) {
        const auto r = report(c.days, c.profile);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->meaning, qs(c.want)) << c.name;
    }
}

TEST(BodyReport, NoFatChangeWithinOneDay) {
    BodyReport r;
    r.weight = 86;
    // 86 / 3.24 = 26.54. The report is built by hand with a BMI but no height, and that is enough
    // to avoid the "Add your height" sentence.
    r.bmi = 26.54;
    const BodyPoint first{qs("2026-03-01"), 90, 30, std::nullopt, std::nullopt};
    BodyPoint last{qs("2026-03-01"), 86, 27.1, std::nullopt, std::nullopt};
    const QString plain =
        qs("Reads Overweight, but weight and height are the only things it knows. A waist "
           "measurement or a body-fat reading in Health is what turns this into a picture.");
    EXPECT_EQ(BodyReport::meaningFor(r, first, last), plain);
    // Only the date changes, so the new sentence comes from the time between the two points and
    // not from their numbers.
    last.date = qs("2026-03-08");
    EXPECT_EQ(BodyReport::meaningFor(r, first, last),
              qs("Reads Overweight, but 92% of the 4.0 kg you lost was fat and your lean mass held."));
    EXPECT_EQ(BodyReport::meaningFor(r, std::nullopt, last), plain);
}

TEST(BodyReport, AbsurdValuesDoNotStopTheReport) {
    // 1e308 is near the top of what a double can hold, so a product of two such values overflows
    // to infinity. The report must still be built and carry a sentence.
    const auto r = report(R"([{"date":"2026-03-01","weight":1e308,"bodyFatPercentage":1e308,
                              "waistCircumference":1e308}])",
                          person(40, "male", 180));
    ASSERT_TRUE(r);
    EXPECT_FALSE(signal(*r, "whtr")); // a ratio beyond any real measure
    EXPECT_FALSE(r->meaning.isEmpty());
}
