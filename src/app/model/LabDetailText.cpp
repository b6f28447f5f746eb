/*
 * Turns a test and its computed result into the texts, flags, chart points and small drawings that
 * a page lays out. The functions share no changing state: each works from its arguments and
 * returns a fresh value, so there is no required order of calls. The state of a day steers much of
 * the output: points, tileMark, tileLook, daySentence, dayBox, leftOutText and sideTag all branch
 * on it, so a new state has to be thought through in each of them. Medians are optional and are
 * checked before they are read, with a verdict word, a dash or a fixed phrase standing in when one
 * is absent.
 */
#include "app/model/LabDetailText.h"

#include "common/Dates.h"
#include "lab/LabEngine.h"
#include "lab/LabFreeze.h"
#include "lab/LabReceipt.h"
#include "lab/LabSteward.h"
#include "lab/LabText.h"
#include "lab/LabTiming.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace vitrel::LabDetailText {

namespace {

// Joins the pieces of a line, with its spaces included. replyCheck and receiptHeader spell the
// same dot inside their own texts, so changing it here does not change those.
const QString kDot = QStringLiteral(" \u00B7 ");

QString n(qint64 v) {
    return QString::number(v);
}

// Looks at the first ten characters only, so a key with a time after its date still passes. The
// date must exist: 2023-02-30 has the right shape but is refused.
bool readable(const QString& key) {
    return QDate::fromString(key.left(10), Qt::ISODate).isValid();
}

// There is no default case, so a compiler can warn when a part is added to the enum. The without
// case leaves the switch to reach the shared return at the end.
QString partWord(LabPart part) {
    switch (part) {
    case LabPart::with:
        return QStringLiteral("With part");
    case LabPart::gap:
        return QStringLiteral("Break");
    case LabPart::without:
        break;
    }
    return QStringLiteral("Without part");
}

} // namespace

// ---- The page ----

bool ready(const LabExperiment& test, const LabResult& result) {
    // A look back passes whatever its status is, even as a draft; sections adds the draft check on
    // top of this.
    return test.status == LabExperiment::Status::ended || test.mode == LabExperiment::Mode::lookBack ||
           result.isComplete;
}

Sections sections(const LabExperiment& test, const LabResult& result) {
    const bool draft = test.status == LabExperiment::Status::draft;
    // The draft check comes first because ready can be true for a draft look back, which must show
    // its draft card and no result.
    return Sections{draft, !draft && ready(test, result), !draft};
}

QStringList progress(const LabExperiment& test, const LabResult& result, const QString& today) {
    if (test.status == LabExperiment::Status::draft || test.mode != LabExperiment::Mode::fresh) return {};
    return {result.dayLine(today), result.countedLine()};
}

QString dataUpTo(const QDateTime& updated, const QDateTime& now) {
    // Both times are made local before their dates are compared. 23:30 UTC is already the next day
    // at UTC+1, so comparing the stored dates could put "today" on the wrong day.
    const QDateTime local = updated.toLocalTime();
    const QLocale locale;
    const QString day = local.date() == now.toLocalTime().date()
                            ? QStringLiteral("today")
                            : locale.toString(local.date(), QStringLiteral("d MMM"));
    return QStringLiteral("Data up to ") + locale.toString(local.time(), QLocale::ShortFormat) +
           QLatin1Char(' ') + day;
}

// ---- The result card ----

VerdictTone tone(LabVerdict verdict) {
    // Moderate and clear share one tone, so the colour alone does not tell them apart. Too few
    // days and no difference both end in the quiet tone after the switch.
    switch (verdict) {
    case LabVerdict::small:
        return VerdictTone::small;
    case LabVerdict::moderate:
    case LabVerdict::clear:
        return VerdictTone::strong;
    case LabVerdict::tooFew:
    case LabVerdict::none:
        break;
    }
    return VerdictTone::quiet;
}

QString countsLine(const LabMetricResult& primary) {
    return n(primary.nWithout) + QStringLiteral(" + ") + n(primary.nWith) + QStringLiteral(" days with a number");
}

std::optional<QString> endedEarly(const LabExperiment& test, const LabResult& result) {
    // A test that ended with all its planned days in is not early, so it gets no line.
    if (test.status != LabExperiment::Status::ended || result.isComplete) return std::nullopt;
    return QStringLiteral("Ended early: ") + n(result.countedWithout) + QStringLiteral(" days without and ") +
           n(result.countedWith) + QStringLiteral(" with, of ") + n(result.plannedWithout) +
           QStringLiteral(" and ") + n(result.plannedWith) + QStringLiteral(" planned.");
}

bool deviceWarning(const LabSource& source) {
    return source.switched();
}

// ---- The charts ----

std::vector<Point> points(const LabResult& result) {
    std::vector<Point> out;
    for (const LabDay& day : result.days) {
        // The value is tested for presence before it is read. NaN and infinity are dropped too: a
        // NaN has no place in an ordering, so a later search for the smallest or largest value
        // could not be relied on.
        if (day.state.state != LabDayState::Case::counted || !day.value || !std::isfinite(*day.value)) continue;
        if (!readable(day.date)) continue;
        out.push_back(Point{day.date, *day.value, day.part});
    }
    return out;
}

// Values from 40 to 90 get a margin of 0.08 * 50 = 4, giving 36 to 94. Values from 50 to 55 would
// get 0.4, so the margin is raised to 1, giving 49 to 56. The starting pair 0 and 1 used for an
// empty list is widened in the same way, to -1 and 2.
std::pair<double, double> valueRange(const std::vector<double>& values) {
    double low = 0;
    double high = 1;
    if (!values.empty()) {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        low = *lo;
        high = *hi;
    }
    double margin = 0.08 * (high - low);
    // This floor also keeps the range from having no width when all values are equal, which
    // insideTicks would answer with no ticks.
    if (margin <= 1) margin = 1;
    return {low - margin, high + margin};
}

// Picks a round step of at least a seventh of the span, then walks its multiples. For 36 to 94 the
// span is 58 and raw is about 8.29, so p is 1 and the first multiple that is large enough is 10.
// The walk starts at 40, and with the limits at 38.32 and 91.68 the ticks are 40, 50, 60, 70, 80
// and 90.
std::vector<double> insideTicks(double lower, double upper) {
    const double span = upper - lower;
    // Written as a negation so that a NaN span is refused along with zero and negative ones. The
    // logarithm below needs a positive, finite number.
    if (!(span > 0) || !std::isfinite(span)) return {};
    const double raw = span / 7;
    // The largest power of ten not above raw, so raw lies between p and 10 * p and one of the four
    // multiples fits. If rounding made them all miss, step would keep raw.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = raw;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw) {
            step = m * p;
            break;
        }
    const double top = upper - 0.04 * span;
    const double bottom = lower + 0.04 * span;
    std::vector<double> out;
    // The first multiple of step at or above lower. It may still lie within the bottom margin, so
    // the loop checks each candidate against bottom before keeping it.
    double candidate = step * std::ceil(lower / step);
    // A bound keeps a degenerate step from walking for ever.
    for (int i = 0; candidate <= top && i < 1000; ++i, candidate += step)
        if (candidate >= bottom) out.push_back(candidate);
    return out;
}

std::vector<Point> byDay(std::vector<Point> points) {
    // Day keys are compared as text, which is date order because year, month and day come in that
    // order with leading zeros.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.id < b.id; });
    return points;
}

// Expects points already in day order, as byDay returns them. Without, without, with, with gives
// 2. A list that begins with a with-day, has none, or goes back to without after the first one
// gives nothing, as there is no single place to mark.
std::optional<qsizetype> switchIndex(const std::vector<Point>& sorted) {
    const auto first = std::find_if(sorted.begin(), sorted.end(), [](const Point& p) { return p.with(); });
    if (first == sorted.end() || first == sorted.begin()) return std::nullopt;
    if (!std::all_of(first, sorted.end(), [](const Point& p) { return p.with(); })) return std::nullopt;
    return qsizetype(first - sorted.begin());
}

std::vector<qsizetype> dayTicks(qsizetype count) {
    // Whole-number division sets the spacing: 28 days give a step of 5 and ticks at 0, 5, 10, 15
    // and 20, while 12 days give a step of 2 and ticks at 0 to 10. Below five days the step is
    // held at 1, since a step of 0 would never end the loop.
    const qsizetype step = count >= 5 ? count / 5 : 1;
    std::vector<qsizetype> out;
    // Stopping one step before count leaves room after the last tick. With a count of 0 the limit
    // is -1, so the list stays empty.
    for (qsizetype i = 0; i <= count - step; i += step)
        out.push_back(i);
    return out;
}

QString sideCaption(LabMetric metric) {
    QString out = QStringLiteral("Each dot is one day. Dashed lines are the middle day of each part.");
    if (lagDays(metric) > 0) out += QStringLiteral(" Sleep and heart numbers are the morning after.");
    return out;
}

// ---- The timing panel ----

TimingForm timingForm(const LabExperiment& test, const LabResult& result) {
    // A result without timing gets the note only if LabFreeze::current finds something for the
    // test; otherwise the panel is left out. The card is laid out for exactly three windows, and
    // any other number shows nothing.
    if (!result.timing) return LabFreeze::current(test) ? TimingForm::note : TimingForm::nothing;
    return result.timing->size() == 3 ? TimingForm::card : TimingForm::nothing;
}

// Pools the medians of both sides from all windows, so that every row can be drawn on one scale.
// With a single value both ends are equal, a pair that trackX can take.
std::pair<double, double> timingScale(const std::vector<LabWindow>& windows) {
    std::vector<double> values;
    for (const LabWindow& w : windows)
        for (const std::optional<double>& v : {w.result.medianWithout, w.result.medianWith})
            if (v && std::isfinite(*v)) values.push_back(*v);
    if (values.empty()) return {0, 1};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return {*lo, *hi};
}

QString windowName(const LabWindow& window) {
    QString title = window.title;
    // Only the first letter is raised; capitals further on in the title stay as they are.
    if (!title.isEmpty()) title = title.left(1).toUpper() + title.mid(1);
    return n(window.index) + QStringLiteral(". ") + title;
}

QString timingMeta(const LabWindow& window) {
    // Readings of both sides are added together. Missing readings are named only when there are
    // some, while the count of things in between is given even when it is 0.
    QStringList pieces{n(window.result.nWithout + window.result.nWith) + QStringLiteral(" readings")};
    if (window.missing >= 1) pieces << n(window.missing) + QStringLiteral(" missing");
    // Window 1 is the one the others are compared with, so it has no shared count of its own to
    // show.
    if (window.index > 1) pieces << n(window.sharedWithFirst) + QStringLiteral(" shared with window 1");
    pieces << n(window.between) + QStringLiteral(" other logged ") +
                  (window.between == 1 ? QStringLiteral("thing") : QStringLiteral("things")) +
                  QStringLiteral(" in between");
    return pieces.join(kDot);
}

QString windowValue(const LabWindow& window, LabMetric metric) {
    const LabMetricResult& r = window.result;
    // A change needs a median on both sides; with only one of them the verdict word stands alone.
    if (!r.medianWithout || !r.medianWith) return r.strength();
    return format(metric, *r.medianWithout) + QStringLiteral(" \u2192 ") + format(metric, *r.medianWith) + kDot +
           r.strength();
}

QString expectedLine(const LabExperiment& test) {
    if (!test.expectedWindow) return QStringLiteral("Timing was not set in advance.");
    // The choice is set in the middle of a sentence, so its first letter is lowered.
    return QStringLiteral("Expected before the start: ") +
           lowercasedFirst(LabTiming::choice(*test.expectedWindow, test.metric)) + QLatin1Char('.');
}

// ---- The day strip ----

qint64 dayNumber(const QString& key) {
    const QString tail = key.right(2);
    bool ok = false;
    const qint64 v = tail.toLongLong(&ok);
    // toLongLong accepts signs and spaces around a number, so it is not enough by itself. A key
    // ending in "3-7" has the tail "-7", which parses as a number but fails the digit test and
    // gives 0.
    const bool digits = tail.size() == 2 && std::all_of(tail.begin(), tail.end(), [](QChar c) {
                            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
    return ok && digits ? v : 0;
}

QString tileMark(const LabDay& day) {
    switch (day.state.state) {
    case LabDayState::Case::counted:
        return QStringLiteral("\u2713");
    case LabDayState::Case::toCome:
        // A coming with-day is named in advance and a coming without-day stays blank. tileLook
        // gives both the same look, so this mark is what sets them apart.
        return day.part == LabPart::with ? QStringLiteral("with") : QString();
    case LabDayState::Case::gap:
        return QStringLiteral("break");
    case LabDayState::Case::notCounted:
        break;
    }
    return QStringLiteral("\u2014");
}

TileLook tileLook(const LabDay& day) {
    switch (day.state.state) {
    case LabDayState::Case::counted:
        // The part matters only for a counted day. Break days and days not counted have one look
        // each, whichever part they fall in.
        return day.part == LabPart::with ? TileLook::with : TileLook::without;
    case LabDayState::Case::toCome:
        return TileLook::toCome;
    case LabDayState::Case::gap:
        return TileLook::gap;
    case LabDayState::Case::notCounted:
        break;
    }
    return TileLook::notCounted;
}

QString daySentence(const LabDay& day) {
    const QString p = partWord(day.part);
    switch (day.state.state) {
    case LabDayState::Case::counted:
        return p + QStringLiteral(". Counted.");
    case LabDayState::Case::toCome:
        return p + QStringLiteral(", still to come.");
    case LabDayState::Case::gap:
        return QStringLiteral("Break day. Not counted.");
    case LabDayState::Case::notCounted:
        break;
    }
    // The reason follows a colon, so its first letter is lowered. A break day returns earlier with
    // its own sentence and does not use its reason.
    return p + QStringLiteral(". Not counted: ") + lowercasedFirst(day.state.reason) + QLatin1Char('.');
}

QString stripTitle(const LabExperiment& test) {
    return test.mode == LabExperiment::Mode::lookBack ? QStringLiteral("Days before and since")
                                                       : QStringLiteral("Days");
}

// Fills the box in stages and returns it as soon as nothing more applies. No selection, or a day
// outside the result, gives no box at all; any day found has at least its date and sentence.
std::optional<DayBox> dayBox(const LabExperiment& test, const LabResult& result,
                             const std::optional<QString>& selected) {
    if (!selected) return std::nullopt;
    const auto day = std::find_if(result.days.begin(), result.days.end(),
                                  [&](const LabDay& d) { return d.date == *selected; });
    if (day == result.days.end()) return std::nullopt;
    DayBox box{shortDay(day->date), daySentence(*day), std::nullopt, false};
    // Notes are looked up for counted days only, so leaving a day out is not offered for one that
    // is already out of the count.
    if (day->state.state != LabDayState::Case::counted) return box;
    // If a day has several notes, the first in the test's list is shown, and the offer to leave
    // the day out depends on that one alone.
    const auto note = std::find_if(test.notes.begin(), test.notes.end(),
                                   [&](const LabNote& n) { return n.date == day->date; });
    if (note == test.notes.end()) return box;
    box.note = note->text;
    box.offerLeaveOut = LabSteward::noteSuggestsLeaveOut(note->text);
    return box;
}

// Works on its own copy of the test, so the caller must take the returned one for the change to
// count.
LabExperiment leavingDate(LabExperiment test, const QString& day) {
    if (!test.excludeDates.contains(day)) test.excludeDates.append(day);
    return test;
}

// ---- The days counted card ----

QString leftOutText(const LabResult& result) {
    qint64 count = 0;
    // Each reason is listed once however many days share it, while count goes up for every day.
    // Three days with two different reasons give a 3 followed by two reasons in brackets. Break
    // days and days to come are not included.
    std::set<QString> reasons; // code-point order
    for (const LabDay& day : result.days)
        if (day.state.state == LabDayState::Case::notCounted) {
            ++count;
            reasons.insert(day.state.reason);
        }
    if (count == 0) return QStringLiteral("None");
    return n(count) + QStringLiteral(" (") + QStringList(reasons.begin(), reasons.end()).join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString alsoLine(const LabMetricResult& also) {
    if (!also.medianWithout || !also.medianWith) return QStringLiteral("Not enough days");
    // The metric comes from the watched result itself, not from the test's main metric, so the
    // numbers are formatted for what they measure.
    return format(also.metric, *also.medianWithout) + QStringLiteral(" \u2192 ") +
           format(also.metric, *also.medianWith) + kDot + also.strength().toLower();
}

QString rivalCounts(const LabRival& rival) {
    return n(rival.without) + QStringLiteral(" without") + kDot + n(rival.with) + QStringLiteral(" with");
}

std::optional<QString> rivalGate(const LabRival& rival) {
    // The shorter side decides, as both sides must keep the minimum. A side left with exactly the
    // minimum is still allowed.
    const qint64 shorter = std::min(rival.remainWithout, rival.remainWith);
    if (shorter >= LabEngine::minimumPerSide) return std::nullopt;
    return QStringLiteral("Leaving these out leaves ") + n(shorter) + QStringLiteral(" days on the shorter side.");
}

// ---- The plan card ----

QString daysText(const LabExperiment& test) {
    const QString from = shortDay(test.start);
    // A look back counts its days around the start date and has no break to mention. A fresh test
    // lists its parts in the order they run, such as "14 without, 3-day break, 14 with, from 3
    // Mar".
    if (test.mode == LabExperiment::Mode::lookBack)
        return n(test.withoutDays) + QStringLiteral(" before and ") + n(test.withDays) + QStringLiteral(" since ") +
               from;
    QString out = n(test.withoutDays) + QStringLiteral(" without");
    if (test.gapDays >= 1) out += QStringLiteral(", ") + n(test.gapDays) + QStringLiteral("-day break");
    return out + QStringLiteral(", ") + n(test.withDays) + QStringLiteral(" with, from ") + from;
}

QString alsoValue(const LabExperiment& test) {
    if (test.alsoWatch.empty()) return QStringLiteral("Nothing");
    QStringList labels;
    for (LabMetric m : test.alsoWatch)
        labels << label(m);
    return labels.join(QStringLiteral(", "));
}

// Removes the metric if it is watched and adds it if there is room. With two already watched, a
// third leaves the list unchanged. LabDraft::toggleAlso keeps the same limit of two, so the two
// should change together.
std::vector<LabMetric> toggledAlso(const LabExperiment& test, LabMetric metric) {
    std::vector<LabMetric> out = test.alsoWatch;
    const auto it = std::find(out.begin(), out.end(), metric);
    if (it != out.end())
        out.erase(it);
    else if (out.size() < 2)
        out.push_back(metric);
    return out;
}

// ---- The notes card ----

std::vector<LabNote> notesNewestFirst(const std::vector<LabNote>& notes) {
    std::vector<LabNote> out = notes;
    std::stable_sort(out.begin(), out.end(), [](const LabNote& a, const LabNote& b) { return a.date > b.date; });
    return out;
}

// ---- Small drawings ----

double trackX(double value, double low, double high, double width) {
    // The smallest span avoids a division by zero when low and high are equal; a value equal to
    // both then lands at 8 % of the width. Values are not held to the scale: one below low is
    // drawn left of that point.
    double span = high - low;
    if (span <= 0.0001) span = 0.0001;
    return width * (0.08 + 0.84 * (value - low) / span);
}

// Slots are spread evenly over the width, and an empty one ends the current run. For the values 4,
// none, 6, 8 at width 90 and height 24 the runs are (0, 22) alone and then (60, 12) to (90, 2),
// with the dot at (90, 2).
SparkPath sparkPath(const std::vector<std::optional<double>>& values, double width, double height) {
    SparkPath out;
    const size_t count = values.size();
    std::optional<double> lo;
    std::optional<double> hi;
    for (const std::optional<double>& v : values)
        if (v && std::isfinite(*v)) {
            lo = lo ? std::min(*lo, *v) : *v;
            hi = hi ? std::max(*hi, *v) : *v;
        }
    // One slot is not enough because the x position divides by count - 1. Once lo is set, hi is
    // set too, so both can be read below.
    if (count <= 1 || !lo) return out;
    const double span = *hi - *lo;
    // Starts as true so that the first value opens a run; without that, runs.back() would be
    // called on an empty list.
    bool broken = true;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<double>& v = values[i];
        if (!v || !std::isfinite(*v)) {
            broken = true;
            continue;
        }
        // When all values are equal there is no span to divide by, so the line is drawn at half
        // height.
        const double frac = span > 0 ? (*v - *lo) / span : 0.5;
        // y grows downwards, so the highest value gets the smallest y. The 4 taken off the height
        // and the 2 added back leave a margin of 2 above and below.
        const QPointF p(width * double(i) / double(count - 1), (height - 4) * (1 - frac) + 2);
        if (broken) out.runs.emplace_back();
        out.runs.back().push_back(p);
        broken = false;
        out.dot = p;
    }
    return out;
}

// ---- Model actions and kept replies ----

QString explainTitle(bool waiting, bool kept) {
    if (waiting) return QStringLiteral("Explaining\u2026");
    return kept ? QStringLiteral("Explain again") : QStringLiteral("Explain this");
}

QString citedHtml(const QString& reply) {
    QString out;
    for (const LabReceipt::Piece& piece : LabReceipt::pieces(reply)) {
        // Escaping has to come before the line breaks are put in, or the inserted br tags would be
        // escaped as well and show up as text.
        out += piece.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (piece.id)
            out += QStringLiteral(" <span style=\"font-family:monospace; font-size:small; color:#007AFF\">") +
                   piece.id->toHtmlEscaped() + QStringLiteral("</span>");
    }
    return out;
}

QString citedPlain(const QString& reply) {
    QString out;
    // Uses the same pieces and the same space before an id as citedHtml, so both read alike; a
    // change to one belongs in the other.
    for (const LabReceipt::Piece& piece : LabReceipt::pieces(reply)) {
        out += piece.text;
        if (piece.id) out += QLatin1Char(' ') + *piece.id;
    }
    return out;
}

QString replyTitle(LabReply::Kind kind) {
    switch (kind) {
    case LabReply::Kind::compare:
        return QStringLiteral("Compare these");
    case LabReply::Kind::days:
        return QStringLiteral("Ask about the days so far");
    case LabReply::Kind::context:
        return QStringLiteral("Read my notes");
    case LabReply::Kind::explain:
        break;
    }
    return QStringLiteral("Explain this");
}

QString replyCheck(bool shown) {
    return shown ? QStringLiteral("Shown \u00B7 numbers checked")
                 : QStringLiteral("Not shown \u00B7 a number was not on the receipt");
}

QString replyMeta(const LabReply& reply) {
    return QStringList{reply.model,
                       reply.cloud ? QStringLiteral("cloud") : QStringLiteral("on this computer"),
                       reply.prompt, when(reply.at)}
        .join(kDot);
}

QString when(const QString& iso) {
    const std::optional<QDateTime> t = parseInstant(iso, Fraction::Refused);
    if (!t) return iso;
    const QDateTime local = t->toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("d MMM")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// ---- The receipt sheet ----

QString receiptHeader(const std::optional<LabReceiptRecord>& current) {
    if (!current) return QStringLiteral("Worked out now. It is kept as it is once the test ends or its days are full.");
    QString out = QStringLiteral("Kept since ") + when(current->computedAt);
    if (current->dataUpTo) out += QStringLiteral(" \u00B7 data up to ") + when(*current->dataUpTo);
    return out + QStringLiteral(" \u00B7 receipt v") + n(current->schema);
}

std::vector<HistoryRow> history(const LabExperiment& test) {
    // Records kept under another plan are passed over, so the rows compare results of the same
    // plan.
    const QString key = LabFreeze::planKey(test);
    std::vector<HistoryRow> out;
    for (const LabReceiptRecord& r : test.receipts) {
        if (r.planKey != key) continue;
        const LabMetricResult& p = r.result.primary;
        // With minus without, so a plus sign means the number was higher on the days with the
        // part.
        const QString diff = p.medianWith && p.medianWithout
                                 ? formatDifference(test.metric, *p.medianWith - *p.medianWithout)
                                 : QStringLiteral("\u2014");
        out.push_back(HistoryRow{r.id, when(r.computedAt), diff + kDot + p.strength()});
    }
    // A single record has nothing to be compared with, so the list is left empty.
    if (out.size() < 2) return {};
    // Nothing here sorts by time: newest first holds as long as the test's receipts are stored in
    // the order they were kept.
    std::reverse(out.begin(), out.end());
    return out;
}

// ---- Other tries ----

bool isThisTry(const LabRepeat::Try& t, const QString& testID) {
    // A try also stands for the versions listed under it, so a test that is one of those versions
    // matches too.
    return t.id == testID || t.versions.contains(testID);
}

QString tryLine(const LabRepeat::Try& t, LabMetric metric) {
    const LabMetricResult& m = t.metric;
    if (!m.medianWithout || !m.medianWith) return m.strength();
    QString out = format(metric, *m.medianWithout) + QStringLiteral(" \u2192 ") + format(metric, *m.medianWith) +
                  kDot + m.strength();
    // The device is added only here, after the medians; a try without both medians has already
    // returned its verdict word.
    if (t.device) out += kDot + *t.device;
    return out;
}

QString tryName(const LabRepeat::Group& group, const QString& id) {
    // The number is the place in the group counted from 1 and is not stored, so a different order
    // of tries changes the names.
    for (size_t i = 0; i < group.tries.size(); ++i)
        if (group.tries[i].id == id) return QStringLiteral("Try ") + n(qint64(i) + 1);
    return QStringLiteral("A try");
}

QString pairLine(const LabRepeat::Group& group, const LabRepeat::Pair& pair) {
    return tryName(group, pair.a) + QStringLiteral(" and ") + tryName(group, pair.b) + QStringLiteral(": ") +
           n(pair.shared) + QStringLiteral(" of ") + n(pair.of) + QStringLiteral(" days shared, ") + n(pair.between) +
           QStringLiteral(" days apart.");
}

bool pairOverlaps(const LabRepeat::Pair& pair) {
    // The first test keeps a pair without counted days from dividing by zero. Sharing 4 of 14 days
    // is about 0.29 and does not overlap; 5 of 14 is about 0.36 and does.
    return pair.of >= 1 && double(pair.shared) / double(pair.of) >= 0.3;
}

QString trySpan(const LabRepeat::Try& t) {
    return shortDay(t.firstDay) + QStringLiteral(" \u2013 ") + shortDay(t.lastDay);
}

QString versionsLine(qsizetype count) {
    return n(count) + QStringLiteral(" leave-out ") + (count == 1 ? QStringLiteral("copy") : QStringLiteral("copies")) +
           QStringLiteral(" of this try");
}

// ---- The context sheet ----

QString sideTag(const LabResult& result, const QString& day) {
    const auto it =
        std::find_if(result.days.begin(), result.days.end(), [&](const LabDay& d) { return d.date == day; });
    if (it == result.days.end()) return QStringLiteral("outside the test");
    // Checked before the part, so break days and days still to come are "not counted" whichever
    // part they belong to.
    if (it->state.state != LabDayState::Case::counted) return QStringLiteral("not counted");
    return it->part == LabPart::with ? QStringLiteral("with-day") : QStringLiteral("without-day");
}

std::vector<LabNote> notesByDay(const std::vector<LabNote>& notes) {
    std::vector<LabNote> out = notes;
    // The id settles the order within a day, so the result does not depend on how the notes were
    // stored, unlike notesNewestFirst, which keeps the stored order within a day.
    std::sort(out.begin(), out.end(), [](const LabNote& a, const LabNote& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    return out;
}

QString readTitle(bool reading, bool hasProposal) {
    if (reading) return QStringLiteral("Reading\u2026");
    return hasProposal ? QStringLiteral("Read again") : QStringLiteral("Read the ticked notes");
}

} // namespace vitrel::LabDetailText
