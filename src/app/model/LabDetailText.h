#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabReceiptRecord.h"
#include "lab/LabRepeat.h"
#include "lab/LabResult.h"

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a Lab test's own page shows, worked out from the test and its result
// without a window: which sections stand, their texts, the chart points and
// ticks, the day tiles, the timing rows and the plan rows. The page only
// lays these out and colours them.
namespace vitrel::LabDetailText {

// ---- The page ----
// A result that can be read: an ended or look-back test, or all planned days in.
bool ready(const LabExperiment& test, const LabResult& result);
struct Sections {
    bool draftCard = false;
    bool resultBlock = false;
    bool daysBlock = false;
    bool operator==(const Sections&) const = default;
};
Sections sections(const LabExperiment& test, const LabResult& result);
// "Day 9 of 28" and "7 of 9 days counted so far", only for a started fresh test.
QStringList progress(const LabExperiment& test, const LabResult& result, const QString& today);
// "Data up to 14:05 today" / "Data up to 14:05 3 Mar", in local time.
QString dataUpTo(const QDateTime& updated, const QDateTime& now);

// ---- The result card ----
// How a verdict is coloured.
enum class VerdictTone { quiet, small, strong };
VerdictTone tone(LabVerdict verdict);
// "12 + 14 days with a number".
QString countsLine(const LabMetricResult& primary);
// "Ended early: 10 days without and 12 with, of 14 and 14 planned."
std::optional<QString> endedEarly(const LabExperiment& test, const LabResult& result);
// The two sides came mostly from different devices.
bool deviceWarning(const LabSource& source);

// ---- The charts ----
struct Point {
    QString id; // the day key
    double value = 0;
    LabPart part = LabPart::without;
    bool with() const { return part == LabPart::with; }
    bool operator==(const Point&) const = default;
};
// The counted days with a value and a readable day key, in the result's order.
std::vector<Point> points(const LabResult& result);
// The smallest to the largest value, widened by 8 % of the span and never by
// less than 1; 0 to 1 for no values.
std::pair<double, double> valueRange(const std::vector<double>& values);
// Ticks at 1, 2 or 5 times a power of ten, none within 4 % of either end.
std::vector<double> insideTicks(double lower, double upper);
// The points in day order (a stable sort).
std::vector<Point> byDay(std::vector<Point> points);
// The index the with side starts at, when it starts after the first point and
// never turns back.
std::optional<qsizetype> switchIndex(const std::vector<Point>& sorted);
// Indices of the labelled days of the day-by-day chart: 0, k, 2k ... n − k.
std::vector<qsizetype> dayTicks(qsizetype count);
// The caption of the side-by-side card.
QString sideCaption(LabMetric metric);
inline const QString dayCaption =
    QStringLiteral("Counted days in order, evenly spaced; gaps between dates are not shown.");

// ---- The timing panel ----
enum class TimingForm { nothing, note, card };
TimingForm timingForm(const LabExperiment& test, const LabResult& result);
inline const QString timingNote = QStringLiteral(
    "Timing was added after this result was kept. Re-run it from the Receipt to see three read windows.");
inline const QString timingFooter = QStringLiteral(
    "A later window has more in between, so a pattern that shows only later is harder to tell apart from what "
    "else happened. The headline stays on window 1; another window is a new test, chosen before it starts.");
// The lowest and highest middle value of the windows (0 and 1 for none).
std::pair<double, double> timingScale(const std::vector<LabWindow>& windows);
// "1. Next morning".
QString windowName(const LabWindow& window);
// "14 readings · 2 missing · 9 shared with window 1 · 3 other logged things in between".
QString timingMeta(const LabWindow& window);
// "48 ms → 52 ms · Small", or the verdict word alone.
QString windowValue(const LabWindow& window, LabMetric metric);
QString expectedLine(const LabExperiment& test);

// ---- The day strip ----
// The day of the month, 0 when the key does not end in digits.
qint64 dayNumber(const QString& key);
// "✓", "with", "break", "—" or nothing.
QString tileMark(const LabDay& day);
enum class TileLook { with, without, notCounted, toCome, gap };
TileLook tileLook(const LabDay& day);
// "With part. Counted."
QString daySentence(const LabDay& day);
QString stripTitle(const LabExperiment& test);
// The box under the grid for the selected day.
struct DayBox {
    QString day;      // "7 Mar"
    QString sentence; // the day's sentence
    std::optional<QString> note;
    bool offerLeaveOut = false;
    bool operator==(const DayBox&) const = default;
};
std::optional<DayBox> dayBox(const LabExperiment& test, const LabResult& result,
                             const std::optional<QString>& selected);
// The test with the day added to its left-out dates (once).
LabExperiment leavingDate(LabExperiment test, const QString& day);

// ---- The days counted card ----
QString leftOutText(const LabResult& result);
QString alsoLine(const LabMetricResult& also);
QString rivalCounts(const LabRival& rival);
// The caption in place of "Leave these days out" when a side would keep too few days.
std::optional<QString> rivalGate(const LabRival& rival);

// ---- The plan card ----
QString daysText(const LabExperiment& test);
QString alsoValue(const LabExperiment& test);
// The watched numbers after choosing one in the "Edit" menu.
std::vector<LabMetric> toggledAlso(const LabExperiment& test, LabMetric metric);

// ---- The notes card ----
// Newest day first; notes of one day in the order added.
std::vector<LabNote> notesNewestFirst(const std::vector<LabNote>& notes);
inline const QString notesHint =
    QStringLiteral("Note something unusual, like a trip or a bad night. Notes sit next to the result.");

// ---- Small drawings ----
// The x of a value on a scale track `width` wide: low at 8 %, high at 92 %.
double trackX(double value, double low, double high, double width);
// The line of a sparkline: one run of points per stretch of days with values,
// and the dot on the last value. Nothing for fewer than two slots or no value.
struct SparkPath {
    std::vector<std::vector<QPointF>> runs;
    std::optional<QPointF> dot;
    bool operator==(const SparkPath&) const = default;
};
SparkPath sparkPath(const std::vector<std::optional<double>>& values, double width, double height);

// ---- Model actions and kept replies ----
// "Explaining…", "Explain again" or "Explain this".
QString explainTitle(bool waiting, bool kept);
// A reply with its receipt citations as rich text: every piece escaped, each
// cited id after its number in small blue monospaced type.
QString citedHtml(const QString& reply);
// The reply without its brackets, as the rich text reads.
QString citedPlain(const QString& reply);
// "Explain this", "Compare these", "Ask about the days so far", "Read my notes".
QString replyTitle(LabReply::Kind kind);
QString replyCheck(bool shown);
// "Llama 3 · on this computer · lab-explain-3 · 5 Mar, 14:05".
QString replyMeta(const LabReply& reply);
// An ISO 8601 time as the day, month and time of day; the text itself when unreadable.
QString when(const QString& iso);

// ---- The receipt sheet ----
QString receiptHeader(const std::optional<LabReceiptRecord>& current);
struct HistoryRow {
    QString id;
    QString when;
    QString value; // "+4 ms · Small", "— · Not enough days"
    bool operator==(const HistoryRow&) const = default;
};
// The kept records of the test's present plan, newest first; none below two.
std::vector<HistoryRow> history(const LabExperiment& test);

// ---- Other tries ----
bool isThisTry(const LabRepeat::Try& t, const QString& testID);
// "48 ms → 52 ms · Small · Ring", or the verdict word alone.
QString tryLine(const LabRepeat::Try& t, LabMetric metric);
// "Try 2", or "A try" for an id not among the tries.
QString tryName(const LabRepeat::Group& group, const QString& id);
// "Try 1 and Try 2: 4 of 14 days shared, 6 days apart."
QString pairLine(const LabRepeat::Group& group, const LabRepeat::Pair& pair);
// The pair shares 30 % or more of the smaller try's counted days.
bool pairOverlaps(const LabRepeat::Pair& pair);
// "3 Mar – 30 Mar".
QString trySpan(const LabRepeat::Try& t);
// "2 leave-out copies of this try".
QString versionsLine(qsizetype count);

// ---- The context sheet ----
// "with-day", "without-day", "not counted" or "outside the test".
QString sideTag(const LabResult& result, const QString& day);
// By day, then by id.
std::vector<LabNote> notesByDay(const std::vector<LabNote>& notes);
QString readTitle(bool reading, bool hasProposal);

} // namespace vitrel::LabDetailText
