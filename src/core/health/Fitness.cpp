/*
 * Places a VO2 value among people of the same sex and age, using a table of norms. compare()
 * drives the work: row() interpolates the norms for the exact age, rank() turns the value into a
 * percentile, and value() goes back from a percentile to find what the next category takes.
 * fitnessAge() reads the table the other way, looking for the age whose median matches. Values
 * outside the table are held at its ends and marked as such, not extrapolated.
 */
#include "health/Fitness.h"

#include "common/Numbers.h"

#include <algorithm>

namespace vitrel::Fitness {

namespace {

constexpr double kYoungest = 24.5;
constexpr double kOldest = 74.5;

// Interpolates between neighbouring values; `t` is the way from a to b.
double lerp(double a, double b, double t) {
    return a + t * (b - a);
}

} // namespace

// The lookups rely on the layout: ages rise from row to row, the seven values rise within a row,
// and the medians (index 3) fall with age. Keys are the exact sex texts; other texts find nothing.
const std::map<QString, std::vector<NormRow>>& table() {
    // Function-local static: made once, thread-safe, read-only afterwards.
    static const std::map<QString, std::vector<NormRow>> rows{
        {QStringLiteral("male"),
         {{24.5, {29.0, 32.1, 40.1, 48.0, 55.2, 61.8, 66.3}},
          {34.5, {27.2, 30.2, 35.9, 42.4, 49.2, 56.5, 59.8}},
          {44.5, {24.2, 26.8, 31.9, 37.8, 45.0, 52.1, 55.6}},
          {54.5, {20.9, 22.8, 27.1, 32.6, 39.7, 45.6, 50.7}},
          {64.5, {17.4, 19.8, 23.7, 28.2, 34.5, 40.3, 43.0}},
          {74.5, {16.3, 17.1, 20.4, 24.4, 30.4, 36.6, 39.7}}}},
        {QStringLiteral("female"),
         {{24.5, {21.7, 23.9, 30.5, 37.6, 44.7, 51.3, 56.0}},
          {34.5, {19.0, 20.9, 25.3, 30.2, 36.1, 41.4, 45.8}},
          {44.5, {17.0, 18.8, 22.1, 26.7, 32.4, 38.4, 41.7}},
          {54.5, {16.0, 17.3, 19.9, 23.4, 27.6, 32.0, 35.9}},
          {64.5, {13.4, 14.6, 17.2, 20.0, 23.8, 27.0, 29.4}},
          {74.5, {13.1, 13.6, 15.6, 18.3, 20.8, 23.1, 24.1}}}},
    };
    return rows;
}

QString citation() {
    return QStringLiteral("Kaminsky LA, Arena R, Myers J. Mayo Clin Proc. 2015;90(11):1515\u20131523.");
}

// Ages beyond the table use its first or last row, and an unknown sex gives an empty list. A man
// of 39.5 is halfway between the rows for 34.5 and 44.5, so his median is (42.4 + 37.8) / 2 =
// 40.1.
std::vector<double> row(const QString& sex, double age) {
    const auto it = table().find(sex);
    if (it == table().end() || it->second.empty()) return {};
    const std::vector<NormRow>& rows = it->second;
    // Written out rather than std::clamp: an age that is no number stays one.
    double a = age;
    if (a < rows.front().age) a = rows.front().age;
    if (a > rows.back().age) a = rows.back().age;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const NormRow& lo = rows[i];
        const NormRow& hi = rows[i + 1];
        if (lo.age <= a && a <= hi.age) {
            const double t = (a - lo.age) / (hi.age - lo.age);
            std::vector<double> out;
            for (size_t k = 0; k < lo.row.size(); ++k)
                out.push_back(lerp(lo.row[k], hi.row[k], t));
            return out;
        }
    }
    // Reached by an age that is NaN, since all comparisons above fail for it; the oldest row is
    // the answer then.
    return {rows.back().row.begin(), rows.back().row.end()};
}

// Expects rising values. One a quarter of the way from r[3] to r[4] gets the percentile a quarter
// of the way between those two. At or beyond either end the result is the end percentile, marked
// as not precise.
Rank rank(double vo2, const std::vector<double>& r) {
    if (r.empty()) return {};
    if (vo2 <= r.front()) return {percentiles.front(), false};
    if (vo2 >= r.back()) return {percentiles.back(), false};
    for (size_t i = 0; i + 1 < r.size() && i + 1 < percentiles.size(); ++i) {
        if (r[i] <= vo2 && vo2 <= r[i + 1])
            return {percentiles[i] + (vo2 - r[i]) / (r[i + 1] - r[i]) * (percentiles[i + 1] - percentiles[i]),
                    true};
    }
    // A NaN value fails the comparisons above and lands here, in the middle.
    return {50, true};
}

// The inverse of rank() inside the table: the VO2 value that belongs to a percentile, which is
// first held within the listed range.
double value(double percentile, const std::vector<double>& r) {
    // A shorter row would be read past its end below, so its middle value stands in, or 0 when it
    // is empty.
    if (r.size() < percentiles.size()) return r.empty() ? 0 : r[r.size() / 2];
    double q = percentile;
    if (q < percentiles.front()) q = percentiles.front();
    if (q > percentiles.back()) q = percentiles.back();
    for (size_t i = 0; i + 1 < percentiles.size(); ++i) {
        if (percentiles[i] <= q && q <= percentiles[i + 1])
            return r[i] + (q - percentiles[i]) / (percentiles[i + 1] - percentiles[i]) * (r[i + 1] - r[i]);
    }
    return r[3];
}

// The last category whose minimum is reached wins, so the list must rise by minPercentile.
// Starting from the first label covers a percentile below every minimum.
QString categoryLabel(double percentile) {
    const char* label = categories.front().label;
    for (const Category& c : categories)
        if (c.minPercentile <= percentile) label = c.label;
    return QString::fromLatin1(label);
}

// For a man, 40.1 lies halfway between the medians 42.4 and 37.8, so the result is 39.5. Values at
// or beyond the outer medians return the first or last age as saturated.
FitnessAge fitnessAge(double vo2, const QString& sex) {
    const auto it = table().find(sex);
    if (it == table().end() || it->second.empty()) return {0, true};
    const std::vector<NormRow>& rows = it->second;
    const size_t median = 3;
    if (vo2 >= rows.front().row[median]) return {rows.front().age, true};
    if (vo2 <= rows.back().row[median]) return {rows.back().age, true};
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const double m0 = rows[i].row[median];
        const double m1 = rows[i + 1].row[median];
        if (m0 >= vo2 && vo2 >= m1) {
            // Medians fall with age, so both differences are taken downwards; equal neighbours
            // would divide by zero.
            const double t = (m0 - vo2) / (m0 - m1);
            return {lerp(rows[i].age, rows[i + 1].age, t), false};
        }
    }
    return {rows[rows.size() / 2].age, false};
}

std::optional<Comparison> compare(double vo2, const PersonProfile& profile) {
    if (!profile.age || !profile.sex) return std::nullopt;
    const std::vector<double> r = row(*profile.sex, *profile.age);
    // Catches an unknown sex, and ensures that the curve and r[3] below stay within the row.
    if (r.size() != percentiles.size()) return std::nullopt;
    Comparison c;
    c.vo2 = vo2;
    c.age = *profile.age;
    c.sex = *profile.sex;
    const Rank placed = rank(vo2, r);
    c.percentile = placed.percentile;
    c.precise = placed.precise;
    c.category = categoryLabel(placed.percentile);
    // Stops one short of the end, so the highest category leaves `next` unset.
    for (size_t i = 0; i + 1 < categories.size(); ++i) {
        if (c.category == QLatin1String(categories[i].label)) {
            const Category& up = categories[i + 1];
            const double needed = value(up.minPercentile, r);
            c.next = NextCategory{QString::fromLatin1(up.label), needed, std::max(0.0, needed - vo2)};
            break;
        }
    }
    const FitnessAge fa = fitnessAge(vo2, *profile.sex);
    c.fitnessAge = fa.age;
    c.fitnessAgeSaturated = fa.saturated;
    for (size_t k = 0; k < percentiles.size(); ++k)
        c.curve.push_back({percentiles[k], r[k]});
    c.median = r[3];
    return c;
}

// Percentile 30 reads "Bottom 30%" and 72 reads "Top 28%"; 50 counts as top. A result that is not
// precise sits at an end of the table and gets a fixed 5%.
QString Comparison::peerPhrase() const {
    const QString who = sex == u"male" ? QStringLiteral("men") : QStringLiteral("women");
    // The percentile lies within 5 ... 95, so it always has a whole value.
    const qint64 n = roundedInt(percentile).value_or(50);
    QString head;
    if (precise)
        head = n < 50 ? QStringLiteral("Bottom ") + QString::number(std::max<qint64>(n, 1))
                      : QStringLiteral("Top ") + QString::number(std::max<qint64>(100 - n, 1));
    else
        head = n >= 95 ? QStringLiteral("Top 5") : QStringLiteral("Bottom 5");
    return head + QStringLiteral("% of ") + who + QStringLiteral(" your age");
}

} // namespace vitrel::Fitness
