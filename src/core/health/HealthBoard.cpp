/*
 * Builds the whole board in one pass: day rows are reduced to their measures and laid under the
 * corpus days by date, and the merged days feed the metric series and the nights, while sessions,
 * body report and nutrition board read the rows themselves. The shorter `make` overloads end in
 * the one that takes rows, so one zone and one filter of shown days serve each build. The
 * remaining functions turn readings into short texts and JSON values into numbers.
 */
#include "health/HealthBoard.h"

#include "common/Days.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "phone/PhoneData.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vitrel {

namespace {

// The rows in the order of their dates, the first of equal dates only, as a
// map of the rows by date keeps them, without copying a row.
std::vector<const DayRow*> inDateOrder(const std::vector<DayRow>& rows) {
    // The pointers refer into `rows`, so they are valid only while that vector lives and stays
    // unchanged.
    std::vector<const DayRow*> out;
    out.reserve(rows.size());
    for (const DayRow& row : rows)
        out.push_back(&row);
    auto earlier = [](const DayRow* a, const DayRow* b) { return textLess(a->date, b->date); };
    // Rows already in order skip the sort. Otherwise it must be stable: `unique` below keeps the
    // first of equal dates, and that has to be the row that came first in the input.
    if (!std::is_sorted(out.begin(), out.end(), earlier)) std::stable_sort(out.begin(), out.end(), earlier);
    // Two dates are equal when neither is earlier, as a map with `TextLess` sees one key. A plain
    // == on the texts could keep two spellings of the same date apart.
    out.erase(std::unique(out.begin(), out.end(),
                          [&earlier](const DayRow* a, const DayRow* b) { return !earlier(a, b) && !earlier(b, a); }),
              out.end());
    return out;
}

// What a day row adds to a corpus day, read once.
struct RowMeasures {
    std::optional<double> vo2;
    std::optional<double> bmi;
    std::optional<double> weight;
    std::optional<double> bodyFat;
    std::optional<double> resting;
    std::optional<double> hrv;
    std::optional<double> sleepHours;
    std::optional<qint64> deep;
    std::optional<qint64> rem;
    std::optional<qint64> core;
    std::optional<qint64> awake;
};

std::optional<qint64> whole(const std::optional<double>& v) {
    // A number that `roundedInt` cannot represent becomes absent, like a missing one.
    return v ? roundedInt(*v) : std::nullopt;
}

RowMeasures measuresOf(const DayRow& row) {
    RowMeasures m;
    m.vo2 = row.vo2Max;
    m.bmi = row.bmi.loose;
    m.weight = row.weight.loose;
    m.bodyFat = row.bodyFatPercentage.loose;
    m.resting = row.restingHeartRate;
    m.hrv = row.hrvAvg;
    m.sleepHours = row.sleep.totalHours;
    m.deep = whole(row.sleep.deepMinutes);
    m.rem = whole(row.sleep.remMinutes);
    m.core = whole(row.sleep.coreMinutes);
    m.awake = whole(row.sleep.awakeMinutes);
    return m;
}

// The measures of the rows by date, without the rows under the empty date.
struct DayMeasures {
    std::vector<std::pair<QString, RowMeasures>> byDate;
};

DayMeasures dayMeasures(const DayRowsByDate& summaries) {
    DayMeasures out;
    out.byDate.reserve(summaries.size());
    // The map already holds each date once and in order, so nothing is sorted here. The key is
    // taken as the date, not the row's own `date`.
    for (const auto& [date, row] : summaries)
        if (!date.isEmpty()) out.byDate.emplace_back(date, measuresOf(row));
    return out;
}

DayMeasures dayMeasures(const std::vector<DayRow>& rows) {
    DayMeasures out;
    out.byDate.reserve(rows.size());
    for (const DayRow* row : inDateOrder(rows))
        if (!row->date.isEmpty()) out.byDate.emplace_back(row->date, measuresOf(*row));
    return out;
}

template <typename T> void fill(std::optional<T>& field, const std::optional<T>& value) {
    // The test is for presence, not for a value above 0: a corpus reading of 0 stays.
    if (!field) field = value;
}

// Sets each measure the day lacks from the row; the corpus always wins.
void fillFrom(AdvisorDay& day, const RowMeasures& m) {
    fill(day.vo2, m.vo2);
    fill(day.bmi, m.bmi);
    fill(day.weight, m.weight);
    fill(day.bodyFat, m.bodyFat);
    fill(day.restingHeartRate, m.resting);
    fill(day.hrv, m.hrv);
    fill(day.sleepHours, m.sleepHours);
    fill(day.deepMinutes, m.deep);
    fill(day.remMinutes, m.rem);
    fill(day.coreMinutes, m.core);
    fill(day.awakeMinutes, m.awake);
}

std::vector<AdvisorDay> merged(const AdvisorCorpus& corpus, const DayMeasures& measures) {
    std::map<QString, AdvisorDay, TextLess> index;
    // A later corpus day of the same date replaces the whole earlier day, not single measures. The
    // hint at the end makes insertion cheap for ascending days; for others it costs only time.
    for (const AdvisorDay& day : corpus.days)
        index.insert_or_assign(index.end(), day.date, day);
    for (const auto& [date, m] : measures.byDate) {
        // An existing day is left as it is, and a new one has no date until it is set from the
        // key. A corpus day with weight 80 and a row with weight 81 and BMI 24 give 80 and 24.
        auto [it, made] = index.try_emplace(date);
        if (made) it->second.date = date;
        fillFrom(it->second, m);
    }
    std::vector<AdvisorDay> days;
    days.reserve(index.size());
    // Walking the map gives the days ascending by date, the order the series need. The days can be
    // moved out because the map is dropped right after.
    for (auto& [date, day] : index)
        days.push_back(std::move(day));
    return days;
}

std::vector<MetricPoint> series(const std::vector<AdvisorDay>& days,
                                std::optional<double> AdvisorDay::*measure) {
    // The member pointer picks the measure, so one loop serves the four series. A day without it
    // adds no point rather than a zero.
    std::vector<MetricPoint> out;
    for (const AdvisorDay& d : days)
        if (const auto& v = d.*measure) out.push_back({d.date, *v});
    return out;
}

// The rows a page may show, copied only when one is left out.
const std::vector<DayRow>& shownRows(const std::vector<DayRow>& rows, const Days::Shown& shown,
                                     std::optional<std::vector<DayRow>>& kept) {
    // The result refers either to `rows` or to the vector inside `kept`, so both must outlive its
    // use. `kept` stays empty when no row is left out.
    if (std::all_of(rows.begin(), rows.end(), [&shown](const DayRow& row) { return shown(row.date); }))
        return rows;
    std::vector<DayRow>& out = kept.emplace();
    for (const DayRow& row : rows)
        if (shown(row.date)) out.push_back(row);
    return out;
}

} // namespace

HealthBoard HealthBoard::make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                              const QDateTime& now) {
    return make(corpus, PhoneData::read(library), now);
}

HealthBoard HealthBoard::make(const AdvisorCorpus& corpus, const PhoneData& data, const QDateTime& now) {
    // Handing on the snapshot's own vector by reference lets the next overload recognise it by its
    // address.
    return make(corpus, data, data.dayRows(), now);
}

HealthBoard HealthBoard::make(const AdvisorCorpus& corpus, const PhoneData& data, const std::vector<DayRow>& rows,
                              const QDateTime& now) {
    // A snapshot's own rows give the same measures every rebuild: read once.
    std::optional<DayMeasures> own;
    // Only the snapshot's own vector may use the measures kept with the snapshot, as another one
    // could hold other rows; even an equal copy is read anew. `own` is declared outside the
    // expression because `measures` may refer into it until the function ends.
    const DayMeasures& measures =
        &rows == &data.dayRows() ? data.derived<DayMeasures>([&rows] { return dayMeasures(rows); })
                                 : own.emplace(dayMeasures(rows));
    // The system zone read once for the whole build.
    const LocalZone zone;
    const QString today = Days::dayKey(now, zone);
    const Days::Shown shown = shownAt(now, zone);
    auto days = merged(corpus, measures);
    // Filtering after the merge covers corpus days and days made from rows alike, and it must come
    // before the series and nights are built from `days`.
    shown.keep(days);

    HealthBoard board;
    // The sessions come from the unfiltered corpus, data and rows, so they need a filter of their
    // own.
    board.sessions = TrainingSessions::make(corpus, data, rows, zone);
    shown.keep(board.sessions);
    board.vo2 = series(days, &AdvisorDay::vo2);
    board.bmi = series(days, &AdvisorDay::bmi);
    board.weight = series(days, &AdvisorDay::weight);
    board.bodyFat = series(days, &AdvisorDay::bodyFat);
    board.nights = SleepNights::make(days, data, zone);
    shown.keep(board.nights);
    // The profile has to be set before the body report, which takes it as input.
    board.profile = PersonProfile::from(data.settings, now);
    std::optional<std::vector<DayRow>> kept;
    board.body = BodyReport::make(shownRows(rows, shown, kept), board.profile);
    // Unlike the body report, the nutrition board is given all the rows, together with `today`.
    board.nutrition = NutritionBoard::make(data, rows, today, zone);
    return board;
}

Days::Shown HealthBoard::shownAt(const QDateTime& now, const LocalZone& zone) {
    // The zone decides which day is today: 23:30 UTC is already the next day at UTC+1.
    return Days::Shown::upTo(Days::dayKey(now, zone));
}

std::vector<AdvisorDay> HealthBoard::mergedDaily(const AdvisorCorpus& corpus, const PhoneLibrary& library) {
    // The rows may be a temporary here, since the measures copy the dates and numbers and keep no
    // pointer to a row.
    return merged(corpus, dayMeasures(HealthRows::daily(library)));
}

std::vector<AdvisorDay> HealthBoard::mergedDays(const AdvisorCorpus& corpus, const PhoneData& data) {
    const std::vector<DayRow>& rows = data.dayRows();
    // This asks for the same kept measures as `make`, so both places must derive them from the
    // same rows in the same way.
    return merged(corpus, data.derived<DayMeasures>([&rows] { return dayMeasures(rows); }));
}

std::vector<AdvisorDay> HealthBoard::mergedDays(const AdvisorCorpus& corpus, const DayRowsByDate& summaries) {
    return merged(corpus, dayMeasures(summaries));
}

QString HealthBoard::format(double x) {
    // 72.96 is 0.04 from 73 and gives "73"; 72.9 is 0.1 away and gives "72.9". A whole number too
    // large for `roundedInt` falls through to the fixed text.
    if (std::fabs(std::round(x) - x) < 0.05) {
        if (const auto n = roundedInt(x)) return QString::number(*n);
    }
    return fixed(x, 1);
}

std::optional<QString> HealthBoard::trend(const std::vector<MetricPoint>& points, double flat,
                                          const QString& suffix) {
    if (points.size() < 2) return std::nullopt;
    // Only the first and last points count, so the points must be in date order. With `flat` 0.5,
    // 80 to 80.3 is steady and 80 to 81.5 is "Up 1.5"; a change of exactly 0.5 is no longer
    // steady.
    const double d = points.back().value - points.front().value;
    const QString n = QString::number(points.size());
    if (std::fabs(d) < flat) return QStringLiteral("Steady across ") + n + QStringLiteral(" readings");
    return (d > 0 ? QStringLiteral("Up ") : QStringLiteral("Down ")) + format(std::fabs(d)) + suffix +
           QStringLiteral(" across ") + n + QStringLiteral(" readings");
}

QString HealthBoard::band(double bmi) {
    // Each limit belongs to the band above it: 24.9 is "Healthy", 25 is "Overweight".
    if (bmi < 18.5) return QStringLiteral("Underweight");
    if (bmi < 25) return QStringLiteral("Healthy");
    if (bmi < 30) return QStringLiteral("Overweight");
    return QStringLiteral("Obese");
}

std::optional<double> HealthBoard::num(const QJsonValue& value) {
    return json::looseNumber(value);
}

std::optional<qint64> HealthBoard::integer(const QJsonValue& value) {
    const auto d = num(value);
    if (!d) return std::nullopt;
    return roundedInt(*d);
}

std::optional<qint64> HealthBoard::hrr(const QJsonValue& value) {
    // A bare number is refused: 30 gives nothing, an object with "value" 30 gives 30.
    if (!value.isObject()) return std::nullopt;
    return integer(value.toObject().value(QLatin1String("value")));
}

QString HealthBoard::clockOf(const QTime& local) {
    const int h = local.hour(), m = local.minute();
    // An invalid QTime reports -1 for hour and minute, which the digit arithmetic below would turn
    // into characters before '0'.
    if (h < 0 || h > 23 || m < 0 || m > 59) return QString::asprintf("%02d:%02d", h, m);
    const char16_t text[5] = {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':', char16_t(u'0' + m / 10),
                              char16_t(u'0' + m % 10)};
    // The array has no terminator, so the length is passed; the string copies the five units.
    return QString(reinterpret_cast<const QChar*>(text), 5);
}

QString HealthBoard::clock(const QString& text) {
    if (const auto t = Days::instant(text)) return clockOf(t->toLocalTime().time());
    return clockOfText(text);
}

QString HealthBoard::clock(const QString& text, const LocalZone& zone) {
    if (const auto t = Days::instant(text)) return clockOf(zone.wall(*t).time);
    return clockOfText(text);
}

QString HealthBoard::clockOfText(const QString& text) {
    const qsizetype cut = text.indexOf(u'T');
    if (cut < 0) return {};
    // "T07:05:30" gives "07:05"; a "T" at the very end gives the empty text.
    return graphemePrefix(text.mid(cut + 1), 5);
}

QString HealthBoard::localStamp(const QString& text) {
    const auto t = Days::instant(text);
    if (!t) return graphemePrefix(text, 16).replace(u'T', u' ');
    // The text has already been read as an instant, so `clock` takes its local-time branch and the
    // day and time agree.
    return Days::dayKey(*t) + u' ' + clock(text);
}

} // namespace vitrel
