/*
 * Turns a nutrition board and its parts into strings, visibility flags and bar widths, working
 * from the arguments alone. The text functions lean on whole, signedWhole and oneDecimal, which
 * fall back to the kit's missing text when a number cannot be written. absent() is separate and
 * stands for a value the board does not hold. Lines with optional fragments collect them in a list
 * first, so joined puts dots only between fragments that exist. For a meal's bar, macroShares
 * feeds keptShares, whose result goes to keptWidths.
 */
#include "app/pages/nutrition/NutritionText.h"

#include "app/kit/format/HealthFormat.h"
#include "common/Days.h"
#include "common/Numbers.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vitrel::NutritionText {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QString joined(const QStringList& parts) {
    return parts.join(kDot);
}

// "%.1f", guarded like the whole numbers.
QString oneDecimal(double x) {
    return std::isfinite(x) ? fixed(x, 1) : kit::HealthFormat::missing();
}

} // namespace

const QString& absent() {
    static const QString dash = QStringLiteral("\u2014");
    return dash;
}

QString whole(double x) {
    const auto n = roundedInt(x);
    return n ? QString::number(*n) : kit::HealthFormat::missing();
}

QString signedWhole(double x) {
    // The sign is chosen after rounding, so 0.4 gives "0" and not "+0", while 0.5 rounds to 1 and
    // gives "+1". Negative numbers bring their own sign.
    const auto n = roundedInt(x);
    if (!n) return kit::HealthFormat::missing();
    return *n >= 1 ? u'+' + QString::number(*n) : QString::number(*n);
}

Cards cards(const NutritionBoard& board) {
    Cards c;
    // A header date gates every card except the evenings, which depend only on their own rows and
    // can show beside the empty state. net and missingBurn exclude each other: the note needs a
    // day without a net reading.
    const bool day = board.headerDate.has_value();
    c.empty = !day;
    c.header = day;
    c.notes = day && board.notes;
    c.net = day && board.net;
    c.missingBurn = day && !board.net && board.missingBurnNote;
    c.evenings = !board.evenings.empty();
    return c;
}

QString weekday(const QString& key) {
    const auto date = Days::day(key);
    if (!date) return key;
    // A fixed English locale keeps day and month names in the language of the surrounding texts,
    // whatever the system locale is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(*date, QStringLiteral("ddd d MMM"));
}

QString dateLine(const NutritionBoard& board) {
    if (!board.headerDate) return {};
    const QString w = weekday(*board.headerDate);
    return board.isHeaderToday ? QStringLiteral("Today") + kDot + w : w + kDot + QStringLiteral("not today");
}

QString kcalText(const NutritionBoard& board) {
    // Takes the last element, so monthKcal has to be ordered oldest first for this to be the
    // latest value.
    return board.monthKcal.empty() ? absent() : whole(board.monthKcal.back().value);
}

QString goalLine(double goal) {
    return QStringLiteral("of ") + whole(goal);
}

QString statusText(const KcalStatus& status) {
    const QString pct = QString::number(status.pct) + u'%';
    switch (status.kind) {
    case KcalStatus::Kind::OnTarget: return QStringLiteral("On target") + kDot + pct;
    case KcalStatus::Kind::Under: return QString::number(status.left) + QStringLiteral(" kcal to go") + kDot + pct;
    case KcalStatus::Kind::Over: return QString::number(status.extra) + QStringLiteral(" kcal over") + kDot + pct;
    }
    // Reached only if kind holds none of the three values above; the line is then empty.
    return {};
}

QString proteinText(const std::optional<double>& grams) {
    // No value gives the absent dash with no unit. A value that is present but cannot be rounded
    // gives the missing text followed by " g".
    return grams ? whole(*grams) + QStringLiteral(" g") : absent();
}

QString mapTargetLine(const NutritionBoard& board) {
    const QString t = whole(board.mapProteinTarget) + QStringLiteral(" g");
    return t + kDot +
           (board.mapTargetUsesWeight ? QStringLiteral("1.6 g/kg")
                                      : QStringLiteral("no weight on this computer"));
}

// For example, 120.3 against 119.4 differs by 0.9 and counts as a match, although the two would be
// written as 120 and 119.
QString setLine(double setGrams, double mapTarget) {
    // Compared unrounded: a difference of exactly 1 g counts as different.
    if (std::fabs(setGrams - mapTarget) >= 1)
        return whole(setGrams) + QStringLiteral(" g from your macro split");
    return QStringLiteral("Matches your macro split");
}

std::optional<QString> approachLine(const NutritionBoard& board) {
    QStringList parts;
    if (board.approach) parts << *board.approach;
    if (board.eatingWindow) parts << *board.eatingWindow;
    if (parts.isEmpty()) return std::nullopt;
    return joined(parts);
}

QString hungerLine(const QString& hunger) {
    return QStringLiteral("You marked this day ") + hunger + u'.';
}

bool caloriesOnly(const NutritionBoard& board) {
    return board.macros.empty() && board.extras.empty() && !board.water && !board.caffeineMg && !board.alcohol;
}

QString caloriesOnlySentence() {
    return QStringLiteral("Calories are here. Protein, carbs, and fat were not in the send.");
}

bool showsMacroBar(const std::vector<MacroLine>& macros) {
    // The empty test is needed because all_of is true for an empty list. A share of 0 counts as
    // present; only an unset one hides the bar.
    return !macros.empty() && std::all_of(macros.begin(), macros.end(), [](const MacroLine& l) { return l.share; });
}

std::vector<double> macroBarWidths(const std::vector<MacroLine>& macros, double width) {
    std::vector<double> out;
    out.reserve(macros.size());
    // Shares are percentages: 25 in a width of 200 gives 50. A line without a share yields 0
    // instead of being skipped, so index i still belongs to line i.
    for (const MacroLine& l : macros)
        out.push_back(double(l.share.value_or(0)) * width / 100);
    return out;
}

QString macroDetail(const MacroLine& line) {
    // Starts with the grams, then adds the actual share and the person's own setting when they are
    // set, as in "120 g · 30% · you set 35%".
    QStringList parts{whole(line.grams) + QStringLiteral(" g")};
    if (line.share) parts << QString::number(*line.share) + u'%';
    if (line.setPercent) parts << QStringLiteral("you set ") + QString::number(*line.setPercent) + u'%';
    return joined(parts);
}

QString volume(double ml, const QString& unit) {
    // Any unit other than "oz" is treated as metric. 500 ml is "16.9 oz" or "500 ml", and 1500 ml
    // is "1.5 L". The limits are tested before rounding, so 999.6 ml still takes the ml branch and
    // reads "1000 ml".
    if (unit == QStringLiteral("oz")) {
        const double oz = ml / 29.5735;
        if (oz >= 100) return whole(oz) + QStringLiteral(" oz");
        return oneDecimal(oz) + QStringLiteral(" oz");
    }
    if (ml >= 1000) return oneDecimal(ml / 1000) + QStringLiteral(" L");
    return whole(ml) + QStringLiteral(" ml");
}

QString waterText(const WaterRead& water) {
    const QString v = volume(water.ml, water.unit);
    const QString g = volume(water.goalMl, water.unit);
    // Amount and goal share one unit setting, but each picks its own scale, so "750 ml of 2.5 L"
    // is possible. A goal the person did not choose is marked as the default.
    return water.goalIsCustom ? v + QStringLiteral(" of ") + g : v + kDot + g + QStringLiteral(" default");
}

bool showsCaffeine(const NutritionBoard& board) {
    // Either fact alone is enough, matching caffeineText, which returns an empty string only when
    // both are unset.
    return board.caffeineMg || board.lastCaffeine;
}

QString caffeineText(const NutritionBoard& board) {
    QStringList parts;
    if (board.caffeineMg) parts << whole(*board.caffeineMg) + QStringLiteral(" mg");
    if (board.lastCaffeine) parts << QStringLiteral("last ") + *board.lastCaffeine;
    return joined(parts);
}

QString weekDetail(const NutritionBoard& board) {
    QString text = QString::number(board.weekKcalLogged) + QStringLiteral(" of 7 days logged");
    if (board.weekKcalAverage) text += kDot + whole(*board.weekKcalAverage) + QStringLiteral(" kcal a day");
    return text;
}

QString proteinWeekDetail(const NutritionBoard& board) {
    QString text = QString::number(board.weekProteinLogged) + QStringLiteral(" of 7 days with protein");
    if (board.weekProteinAverage) text += kDot + whole(*board.weekProteinAverage) + QStringLiteral(" g");
    return text;
}

std::vector<MetricPoint> monthCalories(const std::vector<MetricPoint>& kcal, bool recent) {
    // Counts points, not calendar days: with gaps in the log, the last seven can reach back
    // further than a week. The size test also keeps end() - 7 inside the vector.
    if (!recent || kcal.size() <= 7) return kcal;
    return {kcal.end() - 7, kcal.end()};
}

std::vector<MetricPoint> monthProtein(const std::vector<MetricPoint>& protein,
                                      const std::vector<MetricPoint>& calories) {
    std::vector<QString> days;
    days.reserve(calories.size());
    for (const MetricPoint& p : calories)
        days.push_back(p.date);
    // binary_search needs sorted keys, and sorting a copy leaves the calorie points alone. The
    // result follows the order of protein, whatever order calories has.
    std::sort(days.begin(), days.end());
    std::vector<MetricPoint> out;
    for (const MetricPoint& p : protein)
        if (std::binary_search(days.begin(), days.end(), p.date)) out.push_back(p);
    return out;
}

QString span(const std::vector<MetricPoint>& points) {
    if (points.empty()) return QStringLiteral("No logged days");
    // Reads only the two ends, so the points must already be in date order.
    const QString& first = points.front().date;
    const QString& last = points.back().date;
    if (first == last) return kit::HealthFormat::day(first);
    return kit::HealthFormat::day(first) + QStringLiteral(" \u2013 ") + kit::HealthFormat::day(last);
}

QString oneDaySentence() {
    return QStringLiteral("One logged day so far. The line appears with the second.");
}

QString netTitle(const NetRead& net) {
    return net.soFar ? QStringLiteral("So far") : QStringLiteral("Net energy");
}

QString kcal(double x) {
    return whole(x) + QStringLiteral(" kcal");
}

QString tefLine(double tef) {
    return QStringLiteral("Thermic effect about ") + whole(tef) + QStringLiteral(" kcal, not included in the number.");
}

NetBand netBand(double value, double low, double high) {
    // The padding is 35% of the band's width but at least 80. For value 100 and a band from -200
    // to 0, 35% is 70, so 80 applies and the scale runs from -280 to 180. Including the value in
    // min and max keeps it on the scale even far outside the band.
    const double pad = std::max(0.35 * (high - low), 80.0);
    NetBand b;
    b.lower = std::min(value, low) - pad;
    b.upper = std::max(value, high) + pad;
    // Each entry carries the value where its band ends, so "Over" ends at the top of the scale and
    // b.upper must be computed before this.
    b.bands = {{low, QStringLiteral("Under"), BodyReport::Tone::Under},
               {high, QStringLiteral("In range"), BodyReport::Tone::Good},
               {b.upper, QStringLiteral("Over"), BodyReport::Tone::Ok}};
    return b;
}

std::vector<double> macroShares(const FoodTemplate& meal) {
    // Energy per gram is 4 kcal for protein and carbs and 9 for fat. A meal of 25, 50 and 20 g
    // gives 100, 200 and 180 of 480 kcal, so shares of about 0.21, 0.42 and 0.375.
    const double energy[3] = {double(meal.protein) * 4, double(meal.carbs) * 4, double(meal.fat) * 9};
    const double sum = energy[0] + energy[1] + energy[2];
    // Written as a negated test so that it also guards the divisions below against a zero sum.
    if (!(sum > 0)) return {};
    return {energy[0] / sum, energy[1] / sum, energy[2] / sum};
}

std::vector<std::pair<int, double>> keptShares(const FoodTemplate& meal) {
    std::vector<std::pair<int, double>> out;
    const std::vector<double> shares = macroShares(meal);
    // The macro index travels with the share because dropping a sliver shifts the positions.
    // Shares are not scaled up again, so the kept ones may add up to slightly less than 1.
    for (size_t i = 0; i < shares.size(); ++i)
        if (shares[i] > 0.004) out.emplace_back(int(i), shares[i]);
    return out;
}

std::vector<double> keptWidths(const std::vector<std::pair<int, double>>& parts, double width) {
    if (parts.empty()) return {};
    // Gaps come off before the shares are applied: three parts in 104 leave 100 to divide. The
    // early return matters because size() - 1 would wrap around for an empty list. The 2 has to
    // equal the gap given to the bar that draws these widths, and a width smaller than the gaps
    // yields zeros.
    const double room = std::max(0.0, width - 2.0 * double(parts.size() - 1));
    std::vector<double> out;
    out.reserve(parts.size());
    for (const auto& part : parts)
        out.push_back(part.second * room);
    return out;
}

std::optional<QString> footnote(const FoodTemplate& meal, bool favourite) {
    // A favourite shows its extras or nothing; it does not fall back to the last date.
    if (favourite) return meal.extras;
    if (meal.lastDate) return QStringLiteral("Last ") + kit::HealthFormat::day(*meal.lastDate);
    return std::nullopt;
}

QString accessibilityText(const FoodTemplate& meal) {
    QStringList parts{meal.name,
                      QString::number(meal.kcal) + QStringLiteral(" kilocalories"),
                      QString::number(meal.protein) + QStringLiteral(" grams of protein"),
                      QString::number(meal.carbs) + QStringLiteral(" grams of carbs"),
                      QString::number(meal.fat) + QStringLiteral(" grams of fat")};
    if (meal.count)
        parts << QStringLiteral("logged ") + QString::number(*meal.count) + u' ' + timesWord(*meal.count);
    if (meal.lastDate) parts << QStringLiteral("last ") + kit::HealthFormat::day(*meal.lastDate);
    return parts.join(QStringLiteral(", "));
}

QString timesWord(qint64 count) {
    return count == 1 ? QStringLiteral("time") : QStringLiteral("times");
}

QString eveningDetail(const EveningRow& row) {
    QStringList parts;
    if (row.hoursBeforeBed) parts << oneDecimal(*row.hoursBeforeBed) + QStringLiteral(" h before bed");
    if (row.lateCaffeine) parts << QStringLiteral("late caffeine");
    if (row.alcohol) parts << QStringLiteral("alcohol");
    // Deep sleep, HRV, resting rate and efficiency are written with a sign, so a rise reads "+5"
    // and a fall "-5". A stored 0 is still listed, since only unset values are left out.
    if (row.deepMin) parts << QStringLiteral("deep ") + signedWhole(*row.deepMin) + QStringLiteral(" min");
    if (row.hrvPct) parts << QStringLiteral("HRV ") + signedWhole(*row.hrvPct) + u'%';
    if (row.rhrBpm) parts << QStringLiteral("resting ") + signedWhole(*row.rhrBpm) + QStringLiteral(" bpm");
    if (row.efficiencyPct) parts << QStringLiteral("efficiency ") + signedWhole(*row.efficiencyPct) + u'%';
    if (parts.isEmpty()) return QStringLiteral("No evening detail stored");
    return joined(parts);
}

} // namespace vitrel::NutritionText
