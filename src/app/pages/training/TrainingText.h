#pragma once

#include "app/model/TrainingModel.h"
#include "health/TrainingSessions.h"
#include "health/WorkoutInsights.h"

#include <QLocale>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The texts and numbers the Training page draws, worked out from one session
// and the board without a widget: the list's rows and month headers, the
// hero, the effort card's zones and curve, the cost, recovery, comparison
// and week-load cards. Every number goes through the kit's guarded formatters.
namespace vitrel::TrainingText {

// "—" (an em dash): a number with a place of its own that is missing.
const QString& dash();
// "−" (U+2212), the sign of a negative difference.
const QString& minus();

// ---- The list ----
// "Mar 2026" for "2026-03".
QString monthTitle(const QString& key);
// "12 · 9h 30m": the month's count and total time.
QString monthDetail(const TrainingModel::Month& month);
// "5 Mar · 07:30 · 142 bpm", without the parts that are missing.
QString subtitle(const TrainingSession& session);
// The text of the filter menu's item for a kind ("All workouts" for every kind).
QString filterTitle(const QString& filter);

// ---- The hero and the frame ----
struct Primary {
    QString value;
    QString unit;
    bool operator==(const Primary&) const = default;
};
struct Fact {
    QString key;
    QString value;
    std::optional<QString> note;
    bool operator==(const Fact&) const = default;
};

bool isDistanceSport(const QString& name);
// The hero's big number: the distance of a distance sport from 0.5 km, else the time.
Primary primary(const TrainingSession& session);
// At most five key facts, in the hero's order.
std::vector<Fact> heroFacts(const TrainingSession& session);
// "Tue 4 Mar · 07:30–08:15" in `locale`'s names; the stored date when it is no day.
QString when(const TrainingSession& session, const QLocale& locale = QLocale());
// "Apple Health" or "Logged by you".
QString source(const TrainingSession& session);
// "LOAD 85 · EST"; none without a load.
std::optional<QString> loadBadge(const TrainingSession& session);
// The ask row's question.
QString question(const TrainingSession& session);
// The felt card shows with an effort or with notes that are not empty.
bool showsFelt(const TrainingSession& session);
QString effortText(qint64 rpe);

// ---- The effort card ----
using Floors = std::array<qint64, 4>;

// (minute, bpm) pairs: sample minutes when there are any, else positions.
std::vector<QPointF> points(const TrainingSession& session);
qint64 zoneTotal(const TrainingSession& session);
// The card shows with 2 or more points or a zone total of 1 or more.
bool showsEffort(const TrainingSession& session);
// "avg 142" and "· max 178 bpm"; none for a missing value.
std::optional<QString> averageText(const TrainingSession& session);
std::optional<QString> peakText(const TrainingSession& session);
// "max HR 187 · estimated from your age".
QString maxHrNote(qint64 maximum);

// "Recovery" ... "VO₂max"; every index from 4 up is "VO₂max".
QString zoneName(qsizetype index);
// "Zone 3 · Tempo".
QString zoneLabel(qsizetype index);
// "under 112 bpm", "112–130 bpm", ..., "168+ bpm" for the five zones; none
// for a zone past the fifth (a phone may send more), which has no floor of its
// own and would only repeat the fifth's range.
std::optional<QString> zoneRange(qsizetype index, const Floors& floors);
// The one line naming the zone of a heart rate; none without floors.
QStringList zoneLine(double bpm, const std::optional<Floors>& floors);

struct ZoneRow {
    qsizetype index = 0;
    QString label;
    std::optional<QString> range; // only with floors
    qint64 minutes = 0;
    QString minutesText; // "12 min"
    QString percentText; // "29%"
    double fraction = 0; // of the bar's width, 0 ... 1
    bool faded = false;  // no minutes in the zone
    bool operator==(const ZoneRow&) const = default;
};
std::vector<ZoneRow> zoneRows(const TrainingSession& session, const std::optional<Floors>& floors);

struct Domain {
    double lower = 0;
    double upper = 0;
    bool operator==(const Domain&) const = default;
};
// The lowest bpm minus 8 to the highest plus 8.
Domain heartDomain(const std::vector<QPointF>& points);
struct Band {
    qsizetype zone = 0; // the index of the zone's colour (1 ... 4)
    double lower = 0;
    double upper = 0;
    bool operator==(const Band&) const = default;
};
// The bands of zones 2 to 5 that overlap the domain, cut to it.
std::vector<Band> zoneBands(const Floors& floors, qint64 maximum, const Domain& domain);
// "12 min": a minute mark of the curve's axis or a tip's title.
QString minuteText(double minute);

// ---- Cost and recovery ----
// The row's number with its decimals (and unit).
QString costValue(const WorkoutInsights::CostRow& row, double x, bool withUnit);
// "+0.3", "−4": value − baseline with the row's decimals.
QString costDifference(const WorkoutInsights::CostRow& row);
struct CostScale {
    double lower = 0;
    double span = 1;
    // Points from the bar's leading edge for `t` on a bar `width` wide; not clamped.
    double x(double t, double width) const { return width * (t - lower) / span; }
    bool operator==(const CostScale&) const = default;
};
CostScale costScale(const WorkoutInsights::CostRow& row);
// "−23": the drop as shown.
QString recoveryDrop(qint64 drop);
QString recoverySentence(qint64 drop);
QString recoveryReason(const std::optional<QString>& reason);

// ---- Comparison and week ----
// "Vs your other running sessions".
QString compareTitle(const TrainingSession& session);
struct CompareRow {
    QString label;
    QString load;
    QString time;
    bool operator==(const CompareRow&) const = default;
};
// This one, the average and, with a hardest session, the hardest.
std::vector<CompareRow> compareRows(const TrainingSession& session,
                                    const WorkoutInsights::Comparison& comparison);

// "215 total · 3h 20m".
QString weekDetail(const std::vector<WorkoutInsights::DayLoad>& days);
struct WeekTip {
    QString id; // the day key
    QString title;
    QStringList lines;
    bool operator==(const WeekTip&) const = default;
};
// One per day that reads as a date.
std::vector<WeekTip> weekTips(const std::vector<WorkoutInsights::DayLoad>& days);

} // namespace vitrel::TrainingText
