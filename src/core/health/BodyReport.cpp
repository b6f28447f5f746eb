/*
 * Turns day rows and a person's profile into one body-composition reading: numbers, signals and a
 * closing sentence. BodyReport::make first folds the rows into points, carrying height and waist
 * forward, then bases masses and ratios on the last weighed day. The signals are built from those
 * numbers, and the text is chosen from the BMI band, the signals and the change in fat, so the
 * three steps must run in that order. Band lists are shared by the lookup, the verdicts and the
 * drawn scales, which keeps wording and colour in step.
 */
#include "health/BodyReport.h"

#include "common/Numbers.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace vitrel {

namespace {

using Band = BodyReport::Band;
using Tone = BodyReport::Tone;

// Open top of the last band in a list, so that finite values above the other edges still find a
// band.
constexpr double kInf = std::numeric_limits<double>::infinity();

// std::round takes halves away from zero, so losses and gains round alike: 14.324 gives 14.3 and
// -6.9625 gives -7.0.
double round1(double x) {
    return std::round(x * 10) / 10;
}
double round2(double x) {
    return std::round(x * 100) / 100;
}
double round3(double x) {
    return std::round(x * 1000) / 1000;
}

QString wholeText(qint64 n) {
    return QString::number(n);
}

// Edges are exclusive at the top, so exactly 0.5 is already "Caution". waistSignal tests `whtr <
// 0.5` for its note and must change together with this edge.
const std::vector<Band>& waistBands() {
    static const std::vector<Band> bands{{0.4, QStringLiteral("Low"), Tone::Under},
                                         {0.5, QStringLiteral("Healthy"), Tone::Good},
                                         {0.6, QStringLiteral("Caution"), Tone::Ok},
                                         {kInf, QStringLiteral("High"), Tone::Low}};
    return bands;
}

// Two bands share the Good tone, so only "Below average" can make this signal count as flagged in
// meaningFor.
const std::vector<Band>& ffmiBands(bool women) {
    static const std::vector<Band> womensBands{{14, QStringLiteral("Below average"), Tone::Ok},
                                               {17, QStringLiteral("Average"), Tone::Good},
                                               {kInf, QStringLiteral("Above average"), Tone::Good}};
    static const std::vector<Band> mensBands{{18, QStringLiteral("Below average"), Tone::Ok},
                                             {20, QStringLiteral("Average"), Tone::Good},
                                             {kInf, QStringLiteral("Above average"), Tone::Good}};
    return women ? womensBands : mensBands;
}

// Upper edges of the first three body-fat bands, in percent; they must rise in this order, because
// band() takes the first edge above the value.
struct FatBounds {
    double lowCut;
    double healthyTop;
    double slightlyTop;
};

// Body-fat ranges by sex and age (years, unrounded).
FatBounds fatBounds(bool women, double age) {
    // The column is picked by exact age: 39.9 gives 0, 40 gives 1, 60 gives 2. It indexes the four
    // arrays below, so a new age group needs an entry in each of them.
    const int column = age < 40 ? 0 : age < 60 ? 1 : 2;
    static const double womenHealthy[] = {28, 31, 33}, womenSlightly[] = {33, 36, 38};
    static const double menHealthy[] = {20, 23, 25}, menSlightly[] = {25, 28, 30};
    if (women) return {14, womenHealthy[column], womenSlightly[column]};
    return {6, menHealthy[column], menSlightly[column]};
}

std::vector<Band> fatBands(const FatBounds& b) {
    return {{b.lowCut, QStringLiteral("Very low"), Tone::Under},
            {b.healthyTop, QStringLiteral("Healthy"), Tone::Good},
            {b.slightlyTop, QStringLiteral("Slightly over"), Tone::Ok},
            {kInf, QStringLiteral("High"), Tone::Low}};
}

// Gives nothing without a ratio. For a ratio of 0.55 at 1.80 m the reduction is 0.05 * 1.80 * 100
// = 9 cm.
std::optional<BodyReport::Signal> waistSignal(const BodyReport& report) {
    if (!report.whtr) return std::nullopt;
    const double whtr = *report.whtr;
    // make() sets the ratio only together with a height, so 1.75 m serves just reports filled in
    // some other way and handed to signalsFor.
    const double h = report.heightM.value_or(1.75);
    // The waist reduction, in cm, that would bring the ratio to 0.50.
    const auto cm = roundedInt((whtr - 0.5) * h * 100);
    if (!cm) return std::nullopt; // only a ratio beyond any real measure
    const Band& band = BodyReport::band(whtr, waistBands());
    BodyReport::Signal s;
    s.id = QStringLiteral("whtr");
    s.label = QStringLiteral("Waist-to-height");
    s.value = whtr;
    s.unit = QStringLiteral("ratio");
    s.decimals = 2;
    s.scale = {0.35, 0.7};
    s.bands = waistBands();
    s.verdict = band.label;
    s.tone = band.tone;
    // At 0.501 and 1.80 m the reduction is 0.18 cm, which rounds to 0; the floor of 1 keeps the
    // note from asking for "0 cm".
    s.note = whtr < 0.5 ? QStringLiteral("Under 0.50 is the target, and you are under it. The single best "
                                         "predictor of metabolic risk here.")
                        : QStringLiteral("Under 0.50 is the target \u2014 about ") +
                              wholeText(std::max<qint64>(*cm, 1)) + QStringLiteral(" cm off the waist.");
    s.derived = true;
    return s;
}

// Needs a reading, an age and a sex, since the ranges depend on all of them. A sex other than
// "female" uses the men's ranges.
std::optional<BodyReport::Signal> fatSignal(const BodyReport& report, const PersonProfile& profile) {
    if (!report.bodyFat || !profile.age || !profile.sex) return std::nullopt;
    // The age is cut, not rounded, for the note. At 39.9 the under-40 limits apply, and the text
    // says 39; rounding would print 40 beside the limit of the younger group.
    const auto age = roundedInt(std::trunc(*profile.age));
    if (!age) return std::nullopt;
    const bool women = *profile.sex == u"female";
    const FatBounds bounds = fatBounds(women, *profile.age);
    const double fat = *report.bodyFat;
    BodyReport::Signal s;
    s.id = QStringLiteral("bodyFat");
    s.label = QStringLiteral("Body fat");
    s.value = fat;
    s.unit = QStringLiteral("%");
    s.decimals = 1;
    s.scale = women ? BodyReport::Range{10, 45} : BodyReport::Range{5, 40};
    s.bands = fatBands(bounds);
    // This refers into s.bands, so the list must be filled before the lookup and left alone while
    // `band` is in use.
    const Band& band = BodyReport::band(fat, s.bands);
    s.verdict = band.label;
    s.tone = band.tone;
    // The healthy limits in fatBounds are whole numbers, so the cast drops nothing; a fractional
    // limit would be cut in the text.
    s.note = QStringLiteral("Healthy range at ") + wholeText(*age) + QStringLiteral(" is up to ") +
             wholeText(qint64(bounds.healthyTop));
    if (fat <= bounds.healthyTop)
        s.note += QStringLiteral("%. You are inside it.");
    else
        s.note += QStringLiteral("%. You are ") + fixed(fat - bounds.healthyTop, 1) +
                  QStringLiteral(" points over.");
    s.derived = false;
    return s;
}

// Needs a sex but no age, because the FFMI bands are not split by age. The value was already
// rounded to one decimal in make(), and the band is chosen from that rounded value.
std::optional<BodyReport::Signal> ffmiSignal(const BodyReport& report, const PersonProfile& profile) {
    if (!report.ffmi || !profile.sex) return std::nullopt;
    const bool women = *profile.sex == u"female";
    BodyReport::Signal s;
    s.id = QStringLiteral("ffmi");
    s.label = QStringLiteral("Fat-free mass index");
    s.value = *report.ffmi;
    s.unit = QStringLiteral("FFMI");
    s.decimals = 1;
    s.scale = women ? BodyReport::Range{11, 22} : BodyReport::Range{15, 26};
    s.bands = ffmiBands(women);
    const Band& band = BodyReport::band(s.value, s.bands);
    s.verdict = band.label;
    s.tone = band.tone;
    s.note =
        band.label == u"Below average"
            ? QStringLiteral("Lean mass for your height is on the low side. Strength work is what moves it.")
            : QStringLiteral("Lean mass for your height. This is the part of BMI that is muscle, not fat.");
    s.derived = true;
    return s;
}

// The sentence on a loss of weight between two days with body fat; nothing
// unless at least half a kilo was lost between two different days.
std::optional<QString> fatChange(const QString& bandLabel, const BodyReport::Signal* flagged,
                                 const std::optional<BodyPoint>& firstFat,
                                 const std::optional<BodyPoint>& lastFat) {
    // With a single day holding both measures, first and last are the same point, and the equal
    // dates end it here.
    if (!firstFat || !lastFat || firstFat->date == lastFat->date) return std::nullopt;
    if (!firstFat->weight || !firstFat->fat || !lastFat->weight || !lastFat->fat) return std::nullopt;
    const double fw = *firstFat->weight, ff = *firstFat->fat;
    const double lw = *lastFat->weight, lf = *lastFat->fat;
    // The loss must exceed 0.5 kg, which also keeps the divisor `lost` above zero. Written as a
    // negation so that a NaN weight is turned away too.
    if (!(lw < fw - 0.5)) return std::nullopt;
    const double lost = fw - lw;
    // Fat mass lost divided by weight lost. From 90 kg at 30% (27 kg fat) to 80 kg at 25% (20 kg)
    // it is 7 / 10, so the text says 70%.
    double share = (fw * ff / 100 - lw * lf / 100) / lost;
    QString held;
    // A share above 1 means lean mass rose while weight fell; it is capped so the text never
    // claims more than 100%.
    if (share >= 1) {
        share = 1;
        held = QStringLiteral(" and your lean mass held");
    } else if (share >= 0.85) {
        held = QStringLiteral(" and your lean mass held");
    } else if (share < 0) {
        // Fat mass rose although weight fell; the sentence then reports 0% rather than a negative
        // share.
        share = 0;
    }
    const auto percent = roundedInt(share * 100);
    if (!percent) return std::nullopt;
    QString tail;
    if (flagged) tail = u' ' + flagged->label + QStringLiteral(", not BMI, is your number to watch.");
    return QStringLiteral("Reads ") + bandLabel + QStringLiteral(", but ") + wholeText(*percent) +
           QStringLiteral("% of the ") + fixed(lost, 1) + QStringLiteral(" kg you lost was fat") + held +
           u'.' + tail;
}

} // namespace

// The switch has no default, so a compiler can warn when a new tone is left out; a value outside
// the enum ends in the empty string below.
QString BodyReport::rawValue(Tone tone) {
    switch (tone) {
    case Tone::Under:
        return QStringLiteral("under");
    case Tone::Good:
        return QStringLiteral("good");
    case Tone::Ok:
        return QStringLiteral("ok");
    case Tone::Low:
        return QStringLiteral("low");
    }
    return {};
}

// The edges 18.5 and 25 are repeated as numbers in toHealthy and must stay equal to them there.
const std::vector<BodyReport::Band>& BodyReport::bmiBands() {
    static const std::vector<Band> bands{{18.5, QStringLiteral("Underweight"), Tone::Under},
                                         {25, QStringLiteral("Healthy"), Tone::Good},
                                         {30, QStringLiteral("Overweight"), Tone::Ok},
                                         {kInf, QStringLiteral("Obese"), Tone::Low}};
    return bands;
}

// An edge belongs to the band above it: a BMI of 25 is "Overweight". The list must not be empty,
// and the returned reference lasts only as long as the list does.
const BodyReport::Band& BodyReport::band(double value, const std::vector<Band>& bands) {
    for (const Band& b : bands)
        if (b.to > value) return b;
    return bands.back();
}

// Wraps the value as the weight of a one-member day row, so it is read by the same rules as the
// phone's rows instead of by a second copy of them.
std::optional<double> BodyReport::number(const QJsonValue& value) {
    return PhoneDayRows::row(QJsonObject{{QStringLiteral("weight"), value}}).weight.body;
}

// Both "BMI unknown" and "inside the band" give direction "in"; only kg tells them apart, absent
// for the first and 0 for the second.
BodyReport::ToHealthy BodyReport::toHealthy() const {
    if (!bmi) return {QStringLiteral("in"), 0, std::nullopt};
    const double b = *bmi;
    // A height of zero would make every kilogram "to go"; no target then.
    const bool height = heightM && *heightM > 0;
    // 95 kg at 1.80 m has a BMI of 29.32: 4.3 points over, and 95 - 24.9 * 3.24 leaves 14.3 kg to
    // lose.
    if (b >= 25) {
        std::optional<double> kg;
        if (height) kg = round1(weight - 24.9 * *heightM * *heightM);
        return {QStringLiteral("over"), round1(b - 25), kg};
    }
    // 50 kg at 1.75 m has a BMI of 16.33: 2.2 points under, and 50 - 18.6 * 3.0625 gives -7.0 kg,
    // a gain.
    if (b < 18.5) {
        std::optional<double> kg;
        if (height) kg = round1(weight - 18.6 * *heightM * *heightM);
        return {QStringLiteral("under"), round1(18.5 - b), kg};
    }
    return {QStringLiteral("in"), 0, 0.0};
}

std::optional<BodyReport> BodyReport::make(const PhoneLibrary& library, const PersonProfile& profile) {
    return make(HealthRows::daily(library), profile);
}

// Rows must come oldest first: the last height, waist, weight and fat found are taken as the
// current ones, and the first weighed day as the start.
std::optional<BodyReport> BodyReport::make(const std::vector<DayRow>& rows, const PersonProfile& profile) {
    if (rows.empty()) return std::nullopt;
    bool heightKnown = profile.heightCm.has_value();
    double h = heightKnown ? *profile.heightCm / 100 : 0;
    std::optional<double> waist;
    std::vector<BodyPoint> points;
    for (const DayRow& row : rows) {
        // Values up to 3 are metres, larger ones centimetres; the last one wins.
        if (const auto& v = row.height.body; v && *v > 0) {
            heightKnown = true;
            h = *v > 3 ? *v / 100 : *v;
        }
        // Taken before the day can be skipped below, so a waist measured on a day without weight
        // or fat still counts.
        if (const auto& w = row.waistCircumference.body) waist = w;
        const auto& weight = row.weight.body;
        const auto& fat = row.bodyFatPercentage.body;
        std::optional<double> lean;
        // A lean mass marked as derived is ignored and worked out again from the same day's weight
        // and fat: 80 kg at 25% gives 60.0 kg.
        if (!row.leanBodyMassDerived) lean = row.leanBodyMass.body;
        if (!lean && weight && fat) lean = round1((1 - *fat / 100) * *weight);
        // A day with neither weight nor fat makes no point, so its lean mass or stored BMI alone
        // never reaches a series.
        if (!weight && !fat) continue;
        points.push_back({row.date, weight, fat, lean, row.bmi.body});
    }

    // Holds pointers into `points`, which must not grow or be reordered from here on.
    std::vector<const BodyPoint*> weighed;
    for (const BodyPoint& p : points)
        if (p.weight) weighed.push_back(&p);
    if (weighed.empty()) return std::nullopt;

    // A profile height of zero counts as known but cannot be divided by; the stored BMI values
    // then step in.
    const bool usableHeight = heightKnown && h > 0;
    // BMI is rounded to two decimals before a band is looked up, so 24.996 becomes 25 and reads as
    // "Overweight".
    auto bmiOf = [h](double kg) { return round2(kg / (h * h)); };

    BodyReport r;
    const BodyPoint& last = *weighed.back();
    r.weight = *last.weight;
    // Searches from the end for the latest fat reading, which may come from another day than the
    // latest weight. At 80 kg, 25% gives 20.0 kg fat, and lean mass is the remaining 60.0 kg
    // unless the last weighed day has its own.
    const auto fatPoint =
        std::find_if(points.rbegin(), points.rend(), [](const BodyPoint& p) { return p.fat; });
    if (fatPoint != points.rend()) {
        r.bodyFat = fatPoint->fat;
        r.fatMass = round1(r.weight * *r.bodyFat / 100);
        r.leanMass = last.lean ? last.lean : round1(r.weight - *r.fatMass);
    } else {
        r.leanMass = last.lean;
    }
    r.bmi = usableHeight ? std::optional<double>(bmiOf(r.weight)) : last.bmi;
    if (heightKnown) {
        r.heightM = h;
        // Ratios over a height of zero or less would be meaningless.
        if (h > 0) {
            // 60 kg lean at 1.80 m gives 60 / 3.24 = 18.5. The waist is in centimetres, hence the
            // height times 100 below: 90 / 180 = 0.5.
            if (r.leanMass) r.ffmi = round1(*r.leanMass / (h * h));
            if (waist) r.whtr = round3(*waist / (h * 100));
        }
    }
    if (weighed.size() > 1) {
        const BodyPoint& first = *weighed.front();
        r.startWeight = first.weight;
        r.startBmi = usableHeight ? std::optional<double>(bmiOf(*first.weight)) : first.bmi;
    }
    // With a usable height, past days are computed with that one final height, so the curve
    // follows weight alone. Otherwise stored values are used, and weighed days without one are
    // left out.
    for (const BodyPoint* p : weighed) {
        if (usableHeight)
            r.bmiSeries.push_back({p->date, bmiOf(*p->weight)});
        else if (p->bmi)
            r.bmiSeries.push_back({p->date, *p->bmi});
    }
    for (const BodyPoint& p : points)
        if (p.lean) r.leanSeries.push_back({p.date, *p.lean});

    r.signals = signalsFor(r, profile);
    // Only days with both measures count, as fatChange needs two fat masses to compare.
    std::optional<BodyPoint> firstFat, lastFat;
    for (const BodyPoint& p : points) {
        if (!p.weight || !p.fat) continue;
        if (!firstFat) firstFat = p;
        lastFat = p;
    }
    r.meaning = meaningFor(r, firstFat, lastFat);
    return r;
}

// The order is a priority: meaningFor names the first signal that needs attention, so
// waist-to-height goes before body fat, and body fat before FFMI.
std::vector<BodyReport::Signal> BodyReport::signalsFor(const BodyReport& report,
                                                       const PersonProfile& profile) {
    std::vector<Signal> out;
    if (auto s = waistSignal(report)) out.push_back(std::move(*s));
    if (auto s = fatSignal(report, profile)) out.push_back(std::move(*s));
    if (auto s = ffmiSignal(report, profile)) out.push_back(std::move(*s));
    return out;
}

// Tries the sentences from most to least specific and returns the first that fits: no BMI, a
// weight loss, no signals, a healthy BMI, then the other bands.
QString BodyReport::meaningFor(const BodyReport& report, const std::optional<BodyPoint>& firstFat,
                               const std::optional<BodyPoint>& lastFat) {
    if (!report.bmi)
        return QStringLiteral(
            "Add your height in Profile on the iPhone and Vitrel can put your weight in context.");
    const Band& bmiBand = band(*report.bmi, bmiBands());
    const QString& b = bmiBand.label;
    // Points into report.signals and stays null when no tone is Low or Ok; the branches below rely
    // on that null.
    const Signal* flagged = nullptr;
    for (const Signal& s : report.signals) {
        if (s.tone == Tone::Low || s.tone == Tone::Ok) {
            flagged = &s;
            break;
        }
    }
    if (auto change = fatChange(b, flagged, firstFat, lastFat)) return *change;
    if (report.signals.empty())
        return QStringLiteral("Reads ") + b +
               QStringLiteral(
                   ", but weight and height are the only things it knows. A waist measurement or a "
                   "body-fat reading in Health is what turns this into a picture.");
    // With a healthy BMI and a ratio of 0.55, the text says waist-to-height is in the caution
    // band. Outside the healthy band, the sentences further down apply.
    if (bmiBand.tone == Tone::Good) {
        if (flagged)
            return QStringLiteral("Reads ") + b + QStringLiteral(" \u2014 but ") + flagged->label.toLower() +
                   QStringLiteral(" is in the ") + flagged->verdict.toLower() +
                   QStringLiteral(" band, and BMI can't see it.");
        return QStringLiteral("Reads ") + b + QStringLiteral(", and the signals BMI can't see agree.");
    }
    if (flagged)
        return QStringLiteral("Reads ") + b + QStringLiteral(". BMI can't tell muscle from fat \u2014 ") +
               flagged->label.toLower() + QStringLiteral(" is the measure actually flagging here.");
    return QStringLiteral("Reads ") + b +
           QStringLiteral(". BMI can't tell muscle from fat, so read it next to the signals below.");
}

} // namespace vitrel
