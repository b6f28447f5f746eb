/*
 * Turns a night, the list of nights and a week of sleep debt into the texts, colours, rows and
 * chart specs of the sleep page. Each function works from its arguments and returns a fresh value;
 * the state kept between calls is a few constant tables and strings. Minutes and hours go through
 * one rounding step before they become text, and a missing reading stays an empty optional until
 * it is skipped or shown as a dash. One stage table sets the order of stages for the stage card,
 * the history stack and the chart tips. Night date keys tie bars, tips and the picked night
 * together.
 */
#include "app/pages/sleep/SleepRules.h"

#include "app/kit/chart/AxisMarks.h"
#include "app/kit/chart/Scales.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "common/Days.h"
#include "common/Numbers.h"
#include "home/HomeValues.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace vitrel::SleepRules {

namespace {

// Pairs a stage's name with the member of SleepNight that holds its minutes and with its ink, so
// one loop can read the stages of any night through `night.*(f.field)`.
struct StageField {
    const char* name;
    std::optional<qint64> SleepNight::*field;
    Ink ink;
};

// The order matters: the stage card lists its rows this way and the history chart stacks its bars
// this way, Deep at the bottom. The names are more than labels, since stageRows looks up the usual
// range by them and historyChart picks the ink by them. Renaming one here means changing those
// places too.
const std::array<StageField, 4>& stageFields() {
    static const std::array<StageField, 4> fields = {{
        {"Deep", &SleepNight::deep, Ink::Deep},
        {"Core", &SleepNight::core, Ink::Core},
        {"REM", &SleepNight::rem, Ink::Rem},
        {"Awake", &SleepNight::awake, Ink::Awake},
    }};
    return fields;
}

// The day of a night's key, as HealthFormat::date reads it.
std::optional<QDate> dayOf(const QString& key) {
    return Days::day(key);
}

// Plain digits without the locale's group separators, so 1234 reads "1234".
QString count(qint64 n) {
    return QString::number(n);
}

} // namespace

// An em dash, for a reading the night does not have. A number that is present but cannot be made
// whole shows HealthFormat::missing() instead.
const QString& absent() {
    static const QString dash = QStringLiteral("\u2014");
    return dash;
}

// The real minus sign, not the hyphen on the keyboard; difference() puts it before a drop.
const QString& minus() {
    static const QString sign = QStringLiteral("\u2212");
    return sign;
}

// The stage inks are the same in light and dark, while the others follow the palette. A colour
// stored in a tip or a chart spec is therefore fixed at the time of the call, and has to be made
// again when the appearance changes.
QColor color(Ink ink, const QPalette& palette) {
    switch (ink) {
    case Ink::Secondary:
        return kit::Design::secondary(palette);
    case Ink::Accent:
        return kit::Design::accent(palette);
    case Ink::Orange:
        return kit::warningOrange(palette);
    case Ink::Red:
        return kit::Theme::isDark(palette) ? QColor(255, 105, 97) : QColor(215, 0, 21);
    case Ink::Deep:
        return kit::HealthFormat::deep();
    case Ink::Core:
        return kit::HealthFormat::core();
    case Ink::Rem:
        return kit::HealthFormat::rem();
    case Ink::Awake:
        return kit::HealthFormat::awake();
    }
    // Reached by an ink without a case above, which then gets the primary text colour.
    return kit::Design::primary(palette);
}

// Differs from color() in one case only, Deep on a dark palette; bars and other fills keep the
// stage's own blue.
QColor textColor(Ink ink, const QPalette& palette) {
    // The deep blue is too dark to read as text on a dark card.
    if (ink == Ink::Deep && kit::Theme::isDark(palette)) return QColor(120, 150, 230);
    return color(ink, palette);
}

// Empty when roundedInt has no whole number to give, so callers must choose what to show then.
std::optional<qint64> wholeMinutes(double minutes) {
    return roundedInt(minutes);
}

// The product is rounded, not the hours: 7.25 hours give 435 minutes.
std::optional<qint64> minutesOfHours(double hours) {
    return roundedInt(hours * 60);
}

QString duration(double minutes) {
    const auto whole = wholeMinutes(minutes);
    return whole ? kit::HealthFormat::duration(*whole) : kit::HealthFormat::missing();
}

QString hoursDuration(double hours) {
    const auto whole = minutesOfHours(hours);
    return whole ? kit::HealthFormat::duration(*whole) : kit::HealthFormat::missing();
}

// Shown in the time zone of this computer, whatever zone the instant carries.
QString clock(const QDateTime& instant) {
    return instant.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// ---- Hero and night list ----

Asleep asleep(const SleepNight& night) {
    // Rounding to whole minutes comes before the split into hours and minutes, so the minutes
    // never reach 60: 7.999 hours are 479.94 minutes, rounded to 480, and read 8 and "00" rather
    // than 7 and "60". Missing, unusable or negative hours all count as 0.
    const qint64 total = std::max<qint64>(0, night.hours ? minutesOfHours(*night.hours).value_or(0) : 0);
    Asleep a;
    a.hours = total / 60;
    a.minutes = total % 60;
    // Padded to two digits, so 7.05 hours, which are 423 minutes, give 7 and "03".
    a.minutesText = QString::asprintf("%02lld", static_cast<long long>(a.minutes));
    return a;
}

QString heroTitle(const SleepNight& night) {
    QString title = QStringLiteral("Night of ") + kit::HealthFormat::day(night.date);
    if (night.source) title += QStringLiteral(" \u00B7 ") + *night.source;
    return title;
}

// Needs both ends of the night; with only one of them there is no line at all, even when the time
// in bed is known.
std::optional<QString> span(const SleepNight& night) {
    if (!night.start || !night.end) return std::nullopt;
    QString line = clock(*night.start) + QStringLiteral(" \u2013 ") + clock(*night.end);
    if (night.inBedMinutes)
        line += QStringLiteral(" \u00B7 ") + duration(*night.inBedMinutes) + QStringLiteral(" in bed");
    return line;
}

// The list has the same five entries in the same order for every night. A missing reading leaves
// its entry's value empty instead of dropping the entry.
std::vector<Fact> facts(const SleepNight& night) {
    auto whole = [](const std::optional<qint64>& v, const QString& unit) -> std::optional<QString> {
        if (!v) return std::nullopt;
        return QString::number(*v) + unit;
    };
    auto real = [](const std::optional<double>& v, const QString& unit) -> std::optional<QString> {
        if (!v) return std::nullopt;
        return kit::HealthFormat::number(*v) + unit;
    };
    return {
        {QStringLiteral("Efficiency"), whole(night.efficiency, QStringLiteral("%"))},
        {QStringLiteral("Fell asleep"), whole(night.latencyMinutes, QStringLiteral(" min"))},
        {QStringLiteral("Wake-ups"), whole(night.awakenings, QString())},
        {QStringLiteral("HRV"), real(night.hrv, QStringLiteral(" ms"))},
        {QStringLiteral("Resting HR"), real(night.resting, QStringLiteral(" bpm"))},
    };
}

// SleepPage::ask hands this sentence to SleepModel::ask.
QString question(const SleepNight& night) {
    return QStringLiteral("How did I sleep on the night of ") + kit::HealthFormat::day(night.date) +
           QStringLiteral(", and what shaped it?");
}

// Joins only the parts the night has, so the separator never stands alone; a night with neither
// hours nor score gives an empty string.
QString detailLine(const SleepNight& night) {
    QStringList parts;
    if (night.hours) parts.append(hoursDuration(*night.hours));
    if (night.score) parts.append(QStringLiteral("score ") + count(*night.score));
    return parts.join(QStringLiteral(" \u00B7 "));
}

// ---- Stage card ----

std::vector<StageRow> stageRows(const SleepNight& night,
                                const std::map<QString, SleepInsights::StageRange>& usual) {
    // The sum of deep, core and REM, not the night's `hours`, is the whole for the shares, so the
    // shares of the three add up to 1 when there is any sleep. A missing stage counts as 0.
    const double asleepMinutes =
        double(night.deep.value_or(0) + night.core.value_or(0) + night.rem.value_or(0));
    std::vector<StageRow> rows;
    for (const StageField& f : stageFields()) {
        const auto& value = night.*(f.field);
        // A stage that was not recorded gets no row, while one recorded as 0 minutes keeps its
        // row.
        if (!value) continue;
        StageRow row;
        row.name = QString::fromLatin1(f.name);
        row.minutes = double(*value);
        // Awake time is no part of sleep and has no share. The check for more than 0 also keeps a
        // night of only awake time from dividing by 0.
        if (f.ink != Ink::Awake && asleepMinutes > 0) row.share = row.minutes / asleepMinutes;
        row.ink = f.ink;
        if (const auto it = usual.find(row.name); it != usual.end()) row.usual = it->second;
        // The value at the bar's full width. With deep 60, core 240 and REM 90 the sleep is 390
        // minutes, and each of these bars runs to 273, so their lengths compare. A stage that
        // dominates gets a scale of its own: core 300 out of 360 needs 310, above the common 252.
        // The extra 10 leaves room after the value and keeps the maximum above 0 for a stage of 0
        // minutes.
        row.maximum = std::max(row.minutes + 10, 0.7 * asleepMinutes);
        rows.push_back(row);
    }
    return rows;
}

std::optional<QString> stagesDetail(const SleepNight& night) {
    if (night.segments.empty()) return std::nullopt;
    return count(qint64(night.segments.size())) + QStringLiteral(" stage blocks");
}

// Chips appear in a fixed order and each only when its data is there. A latency of 0 still makes a
// chip, but 0 wake-ups do not.
std::vector<Chip> landmarkChips(const SleepNight& night) {
    std::vector<Chip> chips;
    if (night.latencyMinutes)
        chips.push_back(
            {QStringLiteral("Fell asleep in ") + count(*night.latencyMinutes) + QStringLiteral(" min"),
             Ink::Secondary});
    // firstDeep counts minutes from the start of the night, so without a start there is no clock
    // time to name. Multiplying by 60000 turns minutes into milliseconds: 12.5 become 750000.
    if (const auto first = SleepInsights::firstDeep(night); first && night.start)
        if (const auto ms = roundedInt(*first * 60000))
            chips.push_back(
                {QStringLiteral("First deep at ") + clock(night.start->addMSecs(*ms)), Ink::Deep});
    if (!night.segments.empty())
        chips.push_back(
            {count(SleepInsights::blocks(night)) + QStringLiteral(" sleep blocks"), Ink::Secondary});
    if (night.awakenings && *night.awakenings > 0)
        chips.push_back({count(*night.awakenings) + QStringLiteral(" wake-ups"), Ink::Awake});
    return chips;
}

// ---- Restorative card ----

bool hasRestorative(const SleepNight& night) {
    // SleepPage asks this before it makes the card; with neither stage recorded, vitals has the
    // row to itself.
    return night.deep.has_value() || night.rem.has_value();
}

// With deep 60, REM 90 and 7.5 hours of sleep, the total is 150 minutes, the share 150 ÷ 450 or
// "33% of sleep", and the deep part of the bar 60 ÷ 150 or 0.4.
Restorative restorative(const SleepNight& night) {
    Restorative r;
    r.deep = night.deep.value_or(0);
    r.rem = night.rem.value_or(0);
    const double both = double(r.deep) + double(r.rem);
    r.total = kit::HealthFormat::duration(r.deep + r.rem);
    // The share is measured against the night's `hours`, unlike the shares in stageRows, and is
    // left unset when they are missing or 0.
    const double asleepMinutes = night.hours ? *night.hours * 60 : 0;
    if (asleepMinutes > 0)
        if (const auto p = roundedInt(both / asleepMinutes * 100))
            r.share = count(*p) + QStringLiteral("% of sleep");
    // A divisor of at least 1 gives 0 instead of a division of 0 by 0 when both stages are 0.
    r.deepFraction = std::clamp(double(r.deep) / std::max(both, 1.0), 0.0, 1.0);
    return r;
}

// ---- Vitals and morning ----

std::vector<const SleepNight*> earlier(const SleepNight& night, const std::vector<SleepNight>& nights) {
    // Takes the first 14 matches in list order, so they are the nearest earlier nights only if
    // `nights` runs from newest to oldest. The keys are compared as text, which needs a form whose
    // text order is also its date order. The pointers lead into `nights`, and must not be used
    // once that vector changes or goes away.
    std::vector<const SleepNight*> out;
    for (const SleepNight& n : nights) {
        if (out.size() == 14) break;
        if (n.date < night.date) out.push_back(&n);
    }
    return out;
}

// Text and ink have separate limits. Under 0.5 the text is "0" without a sign; under 1 the ink
// stays neutral, so −0.7 reads "−1" but is not coloured as worse. From 1 on, the direction
// decides: 58 against 54.4 gives "+4", in the accent colour for HRV and in orange for the resting
// heart rate, where lower is better.
Difference difference(double tonight, double usual, bool higherIsBetter) {
    const double d = tonight - usual;
    Difference out;
    if (std::fabs(d) < 0.5)
        out.text = QStringLiteral("0");
    else
        out.text = (d >= 0 ? QStringLiteral("+") : minus()) + fixed(std::fabs(d), 0);
    const bool better = higherIsBetter ? d >= 0 : d <= 0;
    out.ink = std::fabs(d) < 1 ? Ink::Secondary : better ? Ink::Accent : Ink::Orange;
    return out;
}

VitalRow vitalRow(const QString& name, std::optional<double> tonight, std::optional<double> usual,
                  const QString& unit, bool higherIsBetter) {
    VitalRow row;
    row.name = name;
    row.value = tonight ? kit::HealthFormat::number(*tonight) + u' ' + unit : absent();
    // Testing the difference rather than each value also catches two finite numbers whose
    // difference overflows.
    if (tonight && usual && std::isfinite(*tonight - *usual))
        row.difference = difference(*tonight, *usual, higherIsBetter);
    return row;
}

std::vector<VitalRow> vitals(const SleepNight& night, const std::vector<SleepNight>& nights) {
    const auto before = earlier(night, nights);
    // Averages one reading over the up to 14 earlier nights. Nights without that reading are
    // skipped, and with fewer than three values there is no usual. This is decided per reading, so
    // HRV can show a difference while the resting heart rate shows none.
    auto usual = [&](auto read) -> std::optional<double> {
        std::vector<double> values;
        for (const SleepNight* n : before)
            if (const std::optional<double> v = read(*n)) values.push_back(*v);
        if (values.size() < 3) return std::nullopt;
        return mean(values);
    };
    auto hrv = [](const SleepNight& n) { return n.hrv; };
    auto resting = [](const SleepNight& n) { return n.resting; };
    // Efficiency is stored as a whole number, so it is widened to fit the same helper as the other
    // two.
    auto efficiency = [](const SleepNight& n) -> std::optional<double> {
        if (!n.efficiency) return std::nullopt;
        return double(*n.efficiency);
    };
    return {
        vitalRow(QStringLiteral("HRV"), hrv(night), usual(hrv), QStringLiteral("ms"), true),
        vitalRow(QStringLiteral("Resting heart rate"), resting(night), usual(resting), QStringLiteral("bpm"),
                 false),
        vitalRow(QStringLiteral("Efficiency"), efficiency(night), usual(efficiency), QStringLiteral("%"),
                 true),
    };
}

// A key not in the table is shown as it came, so a new component still gets a label.
QString componentName(const QString& name) {
    static const std::array<std::pair<const char*, const char*>, 6> names = {{
        {"sleep", "Sleep duration"},
        {"sleepQuality", "Sleep quality"},
        {"hrv", "HRV"},
        {"rhr", "Resting HR"},
        {"hrvTrend", "HRV trend"},
        {"spo2", "Blood oxygen"},
    }};
    for (const auto& [key, shown] : names)
        if (name == QLatin1String(key)) return QString::fromLatin1(shown);
    return name;
}

// The lower limits belong to the better band: 67 is accent and 34 is orange. A value that is not a
// number fails both tests and ends up red.
Ink scoreInk(double value) {
    if (value >= 67) return Ink::Accent;
    if (value >= 34) return Ink::Orange;
    return Ink::Red;
}

// Maps 0 to 100 onto the bar, so 72 fills 0.72 of it. The finite check has to come first, because
// clamp would let a value that is not a number through.
double barFraction(double value) {
    if (!std::isfinite(value)) return 0;
    return std::clamp(value / 100, 0.0, 1.0);
}

QString componentValue(double value) {
    const auto whole = roundedInt(value);
    return whole ? count(*whole) : kit::HealthFormat::missing();
}

// ---- Need and debt ----

QString needLabel(const SleepInsights::DebtWeek& week) {
    return QStringLiteral("Need ") + hoursDuration(week.need);
}

// The sentence for the floor spells out 7 h itself and does not read `week.need`, so the two have
// to be kept in step.
QString needLine(const SleepInsights::DebtWeek& week) {
    if (week.floor) return QStringLiteral("Need: 7 h, the floor Vitrel uses until it knows your usual.");
    return QStringLiteral("Need: ") + hoursDuration(week.need) +
           QStringLiteral(", from your longer nights (75th percentile).");
}

// A night up to 15 minutes under the need still counts as met; barOpacity draws the line at the
// same place.
qsizetype shortCount(const SleepInsights::DebtWeek& week) {
    return std::count_if(week.nights.begin(), week.nights.end(),
                         [](const SleepInsights::DebtNight& n) { return n.debtMinutes > 15; });
}

// The shown night is solid whether or not it met the need. Of the others, those that met it are
// drawn at 0.6 and those that fell short are fainter, at 0.35.
double barOpacity(const SleepInsights::DebtNight& row, const QString& shownDate) {
    if (row.date == shownDate) return 1;
    return row.debtMinutes <= 15 ? 0.6 : 0.35;
}

namespace {

// Where each row of the week sits on the chart's x axis. The week's seven
// newest nights are usually days apart, and then every day between the first
// and the last has a slot, so a missing night shows as a gap. Sparse records
// may hold nights weeks or years apart: then each night has a slot of its own,
// so the chart's work follows the nights it draws, never the days between.
struct WeekSlots {
    std::vector<std::optional<double>> x; // one per row; none for a date that does not read
    std::vector<QDate> days;              // the readable rows' days, in row order
    bool byDay = true;
    // The earliest and latest readable day, whatever the order of the rows; both stay invalid when
    // no date can be read.
    QDate first;
    QDate last;
};

// The most day slots the week chart may have. Nights from the 1st to the 28th of a month are 27
// days apart and still go by day, with 28 slots; one more day and each night gets a slot of its
// own.
constexpr qint64 kMostDaySlots = 28;

// weekTips and weekChart both take their positions from here, which keeps each tip over its bar.
WeekSlots weekSlots(const SleepInsights::DebtWeek& week) {
    WeekSlots slots;
    // Holds an entry for every row, unreadable ones too, so that `x` can be indexed like
    // `week.nights`. `days` has no such gaps and must not be indexed by row.
    std::vector<std::optional<QDate>> read;
    for (const auto& row : week.nights) {
        read.push_back(dayOf(row.date));
        if (!read.back()) continue;
        const QDate day = *read.back();
        slots.days.push_back(day);
        slots.first = slots.first.isValid() ? std::min(slots.first, day) : day;
        slots.last = slots.last.isValid() ? std::max(slots.last, day) : day;
    }
    slots.byDay = slots.days.empty() || slots.first.daysTo(slots.last) < kMostDaySlots;
    double index = 0;
    for (const auto& day : read) {
        if (!day)
            slots.x.push_back(std::nullopt);
        else
            slots.x.push_back(slots.byDay ? kit::dayValue(*day) : index++);
    }
    return slots;
}

} // namespace

std::vector<kit::ChartTip> weekTips(const SleepInsights::DebtWeek& week, const QPalette& palette) {
    std::vector<kit::ChartTip> tips;
    const WeekSlots slots = weekSlots(week);
    for (size_t i = 0; i < week.nights.size(); ++i) {
        const auto& row = week.nights[i];
        if (!slots.x[i]) continue;
        kit::ChartTip tip;
        tip.id = row.date;
        tip.x = *slots.x[i];
        tip.y = row.hours;
        tip.title = kit::HealthFormat::day(row.date);
        tip.color = color(Ink::Core, palette);
        // The wording goes by rounded minutes: a debt of 47.6 is shown as 48 minutes short, and
        // one of 15 minutes reads as met.
        const auto shortBy = wholeMinutes(row.debtMinutes);
        tip.lines = {QStringLiteral("Asleep ") + hoursDuration(row.hours),
                     !shortBy || *shortBy < 16
                         ? QStringLiteral("Met the need")
                         : kit::HealthFormat::duration(*shortBy) + QStringLiteral(" short of need")};
        tips.push_back(std::move(tip));
    }
    return tips;
}

kit::ChartSpec weekChart(const SleepInsights::DebtWeek& week, const QString& shownDate,
                         const QPalette& palette) {
    kit::ChartSpec spec;
    const WeekSlots slots = weekSlots(week);
    // Starting from the need keeps its line inside the chart even when every night was shorter.
    double top = week.need;
    for (size_t i = 0; i < week.nights.size(); ++i) {
        const auto& row = week.nights[i];
        if (!slots.x[i]) continue;
        // An infinite value would otherwise become the top and ruin the scale for the other
        // nights.
        if (std::isfinite(row.hours)) top = std::max(top, row.hours);
        kit::BarMark bar;
        bar.x = *slots.x[i];
        bar.yEnd = row.hours;
        bar.color = color(Ink::Core, palette);
        bar.opacity = barOpacity(row, shownDate);
        bar.widthRatio = 0.6;
        bar.cornerRadius = 3;
        spec.marks.emplace_back(bar);
    }
    // Without a readable date there are no bars and no x axis, but the need line and the value
    // axis are still made.
    if (slots.days.empty()) {
        spec.xAxis.visible = false;
    } else if (slots.byDay) {
        spec.x = kit::SlotScale::days(slots.first, slots.last);
        const QLocale locale;
        // One tick per day, nights or not, so a missing night keeps its weekday under the gap. The
        // limit on day slots bounds this loop to 28 rounds.
        for (QDate d = slots.first; d <= slots.last; d = d.addDays(1))
            spec.xAxis.ticks.push_back({kit::dayValue(d), locale.toString(d, QStringLiteral("ddd"))});
    } else {
        // Nights far apart: each is named by its date, as a weekday would mislead.
        spec.x = kit::SlotScale{0, qint64(slots.days.size())};
        // Here a tick's place is its index in `days`, the same number weekSlots gave the bar.
        for (size_t i = 0; i < slots.days.size(); ++i)
            spec.xAxis.ticks.push_back({double(i), kit::dayLabel(slots.days[i])});
    }
    spec.xAxis.grid = false;
    // Room over the need line for its label, which reads above the line: a
    // need at the top of the nights would otherwise leave it none.
    if (std::isfinite(week.need)) top = std::max(top, week.need * kNeedLabelRoom);
    const kit::LinearScale y = kit::niceDomain(0, top, 3, true);
    spec.y = y;
    spec.yAxis = kit::valueAxis(y.lower, y.upper, 3);
    kit::RuleMark need;
    need.value = week.need;
    need.opacity = 0.5;
    need.lineWidth = 1;
    need.dash = {4, 3};
    need.label = needLabel(week);
    need.labelEdge = kit::RuleMark::LabelEdge::Leading;
    spec.marks.emplace_back(need);
    return spec;
}

// The debt turns orange above 180 minutes, three hours over the whole week.
std::vector<Chip> weekChips(const SleepInsights::DebtWeek& week) {
    return {
        {duration(week.totalDebt) + QStringLiteral(" sleep debt"),
         week.totalDebt <= 180 ? Ink::Accent : Ink::Orange},
        {QStringLiteral("Short of need ") + count(shortCount(week)) + QStringLiteral(" of ") +
             count(qint64(week.nights.size())) + QStringLiteral(" nights"),
         Ink::Secondary},
    };
}

// ---- Comparison and history ----

std::vector<CompareRow> compareRows(const SleepNight& night, const SleepInsights::Comparison& comparison) {
    auto deepText = [](const std::optional<double>& minutes) {
        return minutes ? duration(*minutes) : absent();
    };
    std::vector<CompareRow> rows;
    rows.push_back({QStringLiteral("This night"), hoursDuration(night.hours.value_or(0)),
                    night.deep ? kit::HealthFormat::duration(*night.deep) : absent()});
    rows.push_back({QStringLiteral("Last ") + count(comparison.count) + QStringLiteral(" nights"),
                    hoursDuration(comparison.avgHours), deepText(comparison.avgDeep)});
    if (const auto& best = comparison.best)
        rows.push_back({QStringLiteral("Best, ") + kit::HealthFormat::day(best->date),
                        hoursDuration(best->hours.value_or(0)),
                        best->score ? QStringLiteral("score ") + count(*best->score) : absent()});
    return rows;
}

// Flattens the nights into one row per stage. The rows of a night stay next to each other and in
// the order of the stage table, and historyChart depends on both. Nights with an unreadable date
// and stages under 1 minute are dropped.
std::vector<StageMinutes> historyRows(const std::vector<SleepNight>& nights) {
    std::vector<StageMinutes> rows;
    rows.reserve(nights.size() * 4);
    for (const SleepNight& n : nights) {
        const auto day = dayOf(n.date);
        if (!day) continue;
        for (const StageField& f : stageFields()) {
            const auto& value = n.*(f.field);
            if (!value || *value < 1) continue;
            rows.push_back({n.date, *day, QString::fromLatin1(f.name), double(*value)});
        }
    }
    return rows;
}

// Nights without finite hours are left out rather than counted as 0, which would pull the average
// down.
std::optional<double> averageHours(const std::vector<SleepNight>& nights) {
    std::vector<double> values;
    for (const SleepNight& n : nights)
        if (n.hours && std::isfinite(*n.hours)) values.push_back(*n.hours);
    return mean(values);
}

QString historyTitle(const std::vector<SleepNight>& nights) {
    return QStringLiteral("Last ") + count(qint64(nights.size())) + QStringLiteral(" nights");
}

std::optional<QString> historyDetail(const std::vector<SleepNight>& nights) {
    const auto average = averageHours(nights);
    if (!average) return std::nullopt;
    return QStringLiteral("avg ") + hoursDuration(*average);
}

// SleepPage keeps the result and makes it anew only after a board or appearance change, since the
// tips hold both the readings and a colour from the palette.
std::vector<kit::ChartTip> historyTips(const std::vector<SleepNight>& nights, const QPalette& palette) {
    std::vector<kit::ChartTip> tips;
    tips.reserve(nights.size());
    for (const SleepNight& n : nights) {
        const auto day = dayOf(n.date);
        if (!day) continue;
        double total = 0;
        for (const StageField& f : stageFields())
            total += double((n.*(f.field)).value_or(0));
        // A night without stage minutes has no bar, so it gets no tip either, even if its hours or
        // score are known.
        if (!(total > 0)) continue;
        kit::ChartTip tip;
        tip.id = n.date;
        tip.x = kit::dayValue(*day);
        // The top of the night's stack, with awake time included: deep 60, core 240, REM 90 and
        // awake 30 give 420 minutes, so the tip sits at 7 hours.
        tip.y = total / 60;
        tip.title = kit::HealthFormat::day(n.date);
        tip.color = color(Ink::Core, palette);
        if (n.hours) tip.lines.append(QStringLiteral("Asleep ") + hoursDuration(*n.hours));
        if (n.score) tip.lines.append(QStringLiteral("Score ") + count(*n.score));
        for (const StageField& f : stageFields()) {
            const auto& value = n.*(f.field);
            if (value && *value > 0)
                tip.lines.append(QString::fromLatin1(f.name) + u' ' + kit::HealthFormat::duration(*value));
        }
        tips.push_back(std::move(tip));
    }
    return tips;
}

kit::ChartSpec historyChart(const std::vector<SleepNight>& nights, const QString& shownDate,
                            const QPalette& palette) {
    kit::ChartSpec spec;
    const std::vector<StageMinutes> rows = historyRows(nights);
    spec.marks.reserve(rows.size());
    std::optional<QDate> first;
    std::optional<QDate> last;
    double top = 0;
    QString stackKey;
    double stacked = 0;
    for (const StageMinutes& row : rows) {
        // A new key starts a new stack at 0. This works because the rows of one night are
        // adjacent; if they were mixed with another night's, bars would overlap at the bottom.
        if (row.key != stackKey) {
            stackKey = row.key;
            stacked = 0;
        }
        first = first ? std::min(*first, row.date) : row.date;
        last = last ? std::max(*last, row.date) : row.date;
        kit::BarMark bar;
        bar.x = kit::dayValue(row.date);
        // Each bar begins where the one before ended. Deep 60 and core 240 become bars from 0 to 1
        // and from 1 to 5 hours.
        bar.yStart = stacked;
        stacked += row.minutes / 60;
        bar.yEnd = stacked;
        top = std::max(top, stacked);
        const auto ink = row.stage == QLatin1String("Deep")   ? Ink::Deep
                         : row.stage == QLatin1String("Core") ? Ink::Core
                         : row.stage == QLatin1String("REM")  ? Ink::Rem
                                                              : Ink::Awake;
        bar.color = color(ink, palette);
        bar.opacity = row.key == shownDate ? 1 : 0.75;
        bar.widthRatio = 0.62;
        spec.marks.emplace_back(bar);
    }
    if (first && last) {
        spec.x = kit::SlotScale::days(*first, *last);
        spec.xAxis = kit::dateAxis(*first, *last, 5);
    } else {
        spec.xAxis.visible = false;
    }
    // A top of at least one hour gives the value axis a real range when there are no bars.
    const kit::LinearScale y = kit::niceDomain(0, std::max(top, 1.0), 3, true);
    spec.y = y;
    spec.yAxis = kit::valueAxis(y.lower, y.upper, 3);
    return spec;
}

// A tip's id is the date key of its night. Looking it up in the present nights matters because the
// larger sheet may still offer a night that has since gone; the result is then empty and SleepPage
// leaves the selection alone.
std::optional<QString> pickedNight(const std::vector<SleepNight>& nights, const QString& tipId) {
    for (const SleepNight& n : nights)
        if (n.date == tipId) return n.date;
    return std::nullopt;
}

} // namespace vitrel::SleepRules
