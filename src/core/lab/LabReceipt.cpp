/*
 * Writes a test and its result as short text, one line per field with an id in square brackets,
 * and reads such text back by id. Field lists come in a full, a compact and a counts-only form;
 * `render` joins them with a marker and a footer, and `cap` then shortens the text by dropping
 * lines from the end. Each field is built by `field`, which keeps it on one line, because the
 * parsers take a line that starts with a bracketed id as a field.
 */
#include "lab/LabReceipt.h"
#include "common/Dates.h"
#include "common/Days.h"
#include "common/Text.h"
#include "lab/LabTiming.h"

#include <algorithm>
#include <utility>

namespace vitrel::LabReceipt {

namespace {

// `cap` recognises this footer by comparing it with the text's last line, so it must not contain a
// line break.
const QString windowFooter =
    QStringLiteral("These figures were worked out on this Mac. Say coincided with, or was higher or lower. "
                   "Do not say caused, improved, or that the person should start or stop anything. ") +
    cite;
const QString countsFooter =
    QStringLiteral("Do not mention the watched number. These counts were worked out on this Mac. ") + cite;

// Limits are counted in graphemes over the whole text, with marker, footer and line breaks
// included.
constexpr qsizetype shortLimit = 400;
constexpr qsizetype longLimit = 1200;
constexpr qsizetype timingLimit = 2000;

// The id is used as given. `fieldLine` ends it at the first "]", so an id must not hold one.
LabField field(const QString& id, const QString& label, const QString& value) {
    return {id, oneLine(label), oneLine(value)};
}

QString number(qint64 n) {
    return QString::number(n);
}

// Ascending by day key; the sort is stable, so notes of one day keep their order.
std::vector<const LabNote*> notesInOrder(const LabExperiment& experiment) {
    std::vector<const LabNote*> notes;
    for (const LabNote& n : experiment.notes)
        notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const LabNote* a, const LabNote* b) { return scalarLess(a->date, b->date); });
    return notes;
}

// Numbers start at 1 for the earliest day, so adding a note for an earlier day shifts the ids of
// later ones.
void appendNotes(std::vector<LabField>& out, const LabExperiment& experiment, const QString& prefix) {
    qint64 n = 0;
    for (const LabNote* note : notesInOrder(experiment))
        out.push_back(field(prefix + QStringLiteral("note.") + number(++n),
                            QStringLiteral("Note ") + day(note->date), note->text));
}

// Gives for example "A 3, B 1", or nothing when no day was left out, so callers add no blank
// field.
std::optional<QString> reasonLine(const LabResult& result) {
    const std::vector<ReasonCount> counts = reasonCounts(result);
    if (counts.empty()) return std::nullopt;
    QStringList parts;
    for (const ReasonCount& c : counts)
        parts.append(c.reason + u' ' + number(c.count));
    return parts.join(QStringLiteral(", "));
}

LabField rivalField(const QString& id, const LabRival& rival) {
    return field(id, rival.change.label,
                 number(rival.without) + QStringLiteral(" days without, ") + number(rival.with) +
                     QStringLiteral(" days with"));
}

// Empty text counts as absent: it adds no line and does not raise the limit in `text`.
bool given(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Metric raw values such as "restingHeartRate" hold capitals, which the
// citation pattern does not admit; the id is written in lower case so a reply
// can cite the line.
QString alsoId(LabMetric metric) {
    return QStringLiteral("also.") + rawValue(metric).toLower();
}

// Writes its three lines together or not at all, since the gap needs both medians.
void appendMedians(std::vector<LabField>& out, const QString& prefix, LabMetric metric,
                   const LabMetricResult& primary) {
    if (!primary.medianWithout || !primary.medianWith) return;
    out.push_back(field(prefix + QStringLiteral("m.without"), QStringLiteral("Middle value without"),
                        format(metric, *primary.medianWithout)));
    out.push_back(field(prefix + QStringLiteral("m.with"), QStringLiteral("Middle value with"),
                        format(metric, *primary.medianWith)));
    // formatDifference drops the sign, so 48 to 55 and 55 to 48 both show 7; the direction is read
    // from the two lines above.
    out.push_back(field(prefix + QStringLiteral("m.gap"), QStringLiteral("Difference"),
                        formatDifference(metric, *primary.medianWith - *primary.medianWithout)));
}

void appendAlso(std::vector<LabField>& out, const QString& prefix, const LabResult& result) {
    for (const LabMetricResult& a : result.also) {
        if (a.verdict == LabVerdict::tooFew || !a.medianWithout || !a.medianWith) continue;
        out.push_back(field(prefix + alsoId(a.metric), QStringLiteral("Also watched ") + label(a.metric),
                            format(a.metric, *a.medianWithout) + QStringLiteral(" without, ") +
                                format(a.metric, *a.medianWith) + QStringLiteral(" with, ") + a.strength()));
    }
}

void appendTiming(std::vector<LabField>& out, const QString& prefix, LabMetric metric,
                  const LabResult& result) {
    if (!result.timing || result.timing->empty()) return;
    for (const LabWindow& w : *result.timing)
        out.push_back(field(prefix + QStringLiteral("t.") + number(w.index),
                            QStringLiteral("Timing ") + number(w.index) + QStringLiteral(", ") + w.title,
                            LabTiming::summary(w, metric)));
    out.push_back(field(prefix + QStringLiteral("t.rule"), QStringLiteral("Timing"), LabTiming::line));
}

// The order of the lines matters, as `cap` cuts from the end: in a long receipt the notes are lost
// first and the headline last. Optional parts add a line only when they have something to say.
std::vector<LabField> fullFields(const LabExperiment& experiment, const LabResult& result,
                                 const std::optional<LabSource>& source, const std::optional<QString>& rule,
                                 const std::optional<QString>& repeatLine, const QString& p) {
    const LabMetric metric = experiment.metric;
    const LabMetricResult& primary = result.primary;
    std::vector<LabField> out{
        field(p + QStringLiteral("headline"), QStringLiteral("Result"), result.headline),
        field(p + QStringLiteral("detail"), QStringLiteral("In more words"), result.detail),
        field(p + QStringLiteral("change"), QStringLiteral("Change"), experiment.change.label),
        field(
            p + QStringLiteral("metric"), QStringLiteral("Number"),
            label(metric) + QStringLiteral(", read ") +
                (lagDays(metric) > 0 ? QStringLiteral("the morning after") : QStringLiteral("the same day"))),
        field(p + QStringLiteral("dates"), QStringLiteral("Days"),
              day(result.firstDay) + QStringLiteral(" to ") + day(result.lastDay)),
        field(p + QStringLiteral("n.without"), QStringLiteral("Days without with a number"),
              number(primary.nWithout)),
        field(p + QStringLiteral("n.with"), QStringLiteral("Days with, with a number"),
              number(primary.nWith)),
    };
    appendMedians(out, p, metric, primary);
    out.push_back(field(p + QStringLiteral("size"), QStringLiteral("Size"), primary.strength()));
    if (given(rule))
        out.push_back(field(p + QStringLiteral("rule"), QStringLiteral("How the size was set"), *rule));
    appendAlso(out, p, result);
    qint64 n = 0;
    for (const LabRival& r : result.rivals)
        out.push_back(rivalField(p + QStringLiteral("rival.") + number(++n), r));
    if (given(repeatLine))
        out.push_back(field(p + QStringLiteral("repeat.label"), QStringLiteral("Same question, other tries"),
                            *repeatLine));
    appendTiming(out, p, metric, result);
    if (const auto reasons = reasonLine(result))
        out.push_back(field(p + QStringLiteral("left.out"), QStringLiteral("Not counted"), *reasons));
    if (source) {
        // The source is told how many days have a number on both sides together: 14 without and 12
        // with give 26.
        const QString line = source->line(metric, primary.nWithout + primary.nWith);
        if (!line.isEmpty())
            out.push_back(
                field(p + QStringLiteral("source"), QStringLiteral("Where the number came from"), line));
    }
    appendNotes(out, experiment, p);
    return out;
}

// At most four lines, without medians, size or notes. The ids match those of the full form, but
// n.without and n.with hold the counted days here, where the full form gives the days with a
// number.
std::vector<LabField> compactFields(const LabResult& result, const QString& p) {
    std::vector<LabField> out{
        field(p + QStringLiteral("headline"), QStringLiteral("Result"), result.headline)};
    if (!result.rivals.empty())
        out.push_back(rivalField(p + QStringLiteral("rival.1"), result.rivals.front()));
    out.push_back(field(p + QStringLiteral("n.without"), QStringLiteral("Days without"),
                        number(result.countedWithout)));
    out.push_back(
        field(p + QStringLiteral("n.with"), QStringLiteral("Days with"), number(result.countedWith)));
    return out;
}

// A field line's id and everything after its "]"; the marker, headings and
// footer are no field lines.
std::optional<std::pair<QString, QString>> fieldLine(const QString& line) {
    // In "[m.with] Middle: 55" the "]" is at index 7, so the id is the 6 characters from index 1
    // and the rest is " Middle: 55", leading space included. A later "]" stays in the rest.
    const qsizetype close = line.indexOf(u']');
    if (!line.startsWith(u'[') || close < 0) return std::nullopt;
    return std::pair{line.mid(1, close - 1), line.mid(close + 1)};
}

} // namespace

// Labels and values carry outside text (supplement and tag names, notes, the
// test's name). A line break inside one would start a line of its own that
// parse() reads as a field, so a name could forge "[m.with] ...: 99" and have a
// reply citing it pass. Every character that anyone might read as a line break
// becomes a space.
QString oneLine(QString text) {
    // Characters are replaced one for one, so the length stays the same and a CR LF pair becomes
    // two spaces.
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0085:
        case 0x2028:
        case 0x2029:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return text;
}

// The compact form ignores the experiment, source, rule and repeat line. A prefix keeps ids apart
// when two receipts share one text.
std::vector<LabField> fields(const LabExperiment& experiment, const LabResult& result, ContextPack pack,
                             const std::optional<LabSource>& source, const std::optional<QString>& rule,
                             const std::optional<QString>& repeatLine, const QString& prefix) {
    if (pack == ContextPack::Compact) return compactFields(result, prefix);
    return fullFields(experiment, result, source, rule, repeatLine, prefix);
}

// Reports progress without the outcome: counted against planned days, such as "9 of 14", the
// reasons for days left out, and the notes. No headline, median or strength is taken from the
// result, and the counts-only text relies on that.
std::vector<LabField> stewardFields(const LabExperiment& experiment, const LabResult& result) {
    std::vector<LabField> out{
        field(QStringLiteral("test"), QStringLiteral("Test"),
              QStringLiteral("Days so far for ") + experiment.name),
        field(QStringLiteral("n.without"), QStringLiteral("Without-days counted"),
              number(result.countedWithout) + QStringLiteral(" of ") + number(result.plannedWithout)),
        field(QStringLiteral("n.with"), QStringLiteral("With-days counted"),
              number(result.countedWith) + QStringLiteral(" of ") + number(result.plannedWith)),
    };
    if (const auto reasons = reasonLine(result))
        out.push_back(field(QStringLiteral("left.out"), QStringLiteral("Not counted"), *reasons));
    appendNotes(out, experiment, QString());
    return out;
}

QString render(const std::vector<LabField>& fields, const std::optional<QString>& footer, bool withMarker) {
    QStringList lines;
    if (withMarker) lines.append(marker);
    for (const LabField& f : fields)
        lines.append(f.line());
    if (footer) lines.append(*footer);
    return lines.join(u'\n');
}

// Shortens by whole lines. With a limit of 100 and an end line of 30, the budget is 100 - 30 - 1 =
// 69, the 1 being the line break before the end line. Lines of 40 and 28 use 40 + 1 + 28 = 69 and
// stay; what follows is dropped. Text within the limit comes back unchanged.
QString cap(const QString& text, qsizetype limit, const std::optional<QString>& keepingEnd) {
    if (graphemeCount(text) <= limit) return text;
    QStringList lines = text.split(u'\n');
    qsizetype budget = limit;
    if (keepingEnd) {
        // Taken off here because it is added back below; otherwise it could use up budget and
        // appear twice.
        if (!lines.isEmpty() && lines.last() == *keepingEnd) lines.removeLast();
        // An end line longer than the limit leaves nothing for the rest, never
        // less than nothing.
        budget = std::max<qsizetype>(0, limit - graphemeCount(*keepingEnd) - 1);
    }
    QStringList kept;
    qsizetype used = 0;
    for (const QString& line : lines) {
        const qsizetype next = used + (kept.isEmpty() ? 0 : 1) + graphemeCount(line);
        // Stops at the first line that does not fit, even if a shorter one follows, so the kept
        // part has no gaps.
        if (next > budget) break;
        kept.append(line);
        used = next;
    }
    // If not even the first line fits, its beginning is kept, cut between graphemes so that no
    // combined character is split.
    if (kept.isEmpty() && !lines.isEmpty()) kept.append(graphemePrefix(lines.first(), budget));
    if (keepingEnd) kept.append(*keepingEnd);
    return kept.join(u'\n');
}

QString text(const LabExperiment& experiment, const LabResult& result, ContextPack pack, bool countsOnly,
             const std::optional<LabSource>& source, const std::optional<QString>& rule,
             const std::optional<QString>& repeatLine) {
    // Tested before the pack, so a counts-only request gets no outcome fields in either size; the
    // pack then sets only the limit.
    if (countsOnly)
        return cap(render(stewardFields(experiment, result), countsFooter, true),
                   pack == ContextPack::Compact ? shortLimit : longLimit);
    if (pack == ContextPack::Compact)
        return cap(render(compactFields(result, QString()), cite, true), shortLimit);
    // These match the conditions under which fullFields adds timing and repeat lines, so the
    // larger limit applies just when they are present.
    const bool longer = (result.timing && !result.timing->empty()) || given(repeatLine);
    return cap(
        render(fullFields(experiment, result, source, rule, repeatLine, QString()), windowFooter, true),
        longer ? timingLimit : longLimit, windowFooter);
}

// The compact form reads nothing of the tests themselves; they stay in the
// signature so callers pass what the comparison is about.
QString comparison(const LabExperiment& /*parent*/, const LabResult& parentResult,
                   const LabExperiment& /*child*/, const LabResult& childResult, ContextPack pack) {
    QStringList lines{marker, QStringLiteral("With those days in")};
    // Both halves use the same field ids. The prefixes "a." and "b." keep them apart, since
    // `parse` holds one value per id.
    for (const LabField& f : compactFields(parentResult, QStringLiteral("a.")))
        lines.append(f.line());
    lines.append(QString());
    lines.append(QStringLiteral("With those days left out"));
    for (const LabField& f : compactFields(childResult, QStringLiteral("b.")))
        lines.append(f.line());
    lines.append(cite);
    return cap(lines.join(u'\n'), pack == ContextPack::Compact ? shortLimit : longLimit);
}

// Keeps the order of the lines and repeated ids. The second part is label and value together,
// trimmed of spaces and tabs.
std::vector<Line> parseLines(const QString& text) {
    std::vector<Line> out;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (const auto f = fieldLine(line)) out.push_back({f->first, trimSpacesAndTabs(f->second)});
    return out;
}

// Unlike parseLines, this sorts by id, lets the last line of a repeated id win, and keeps the
// space after the bracket.
std::map<QString, QString> parse(const QString& text) {
    std::map<QString, QString> out;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (auto f = fieldLine(line)) out[f->first] = std::move(f->second);
    return out;
}

// A key that cannot be read as a date is shown as it stands, so the line still names the day.
QString day(const QString& key) {
    const std::optional<QDateTime> date = Days::date(key);
    return date ? britishDay(date->date()) : key;
}

std::vector<ReasonCount> reasonCounts(const LabResult& result) {
    std::vector<ReasonCount> out;
    for (const LabDay& d : result.days) {
        if (d.state.state != LabDayState::Case::notCounted) continue;
        // Reasons that textEqual takes as equal are counted together under the first one met.
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const ReasonCount& c) { return textEqual(c.reason, d.state.reason); });
        if (it == out.end())
            out.push_back({d.state.reason, 1});
        else
            ++it->count;
    }
    // Most frequent first, then by text, so the order of days does not decide ties: B 2, A 2, C 5
    // becomes C, A, B.
    std::stable_sort(out.begin(), out.end(), [](const ReasonCount& a, const ReasonCount& b) {
        if (a.count != b.count) return a.count > b.count;
        return scalarLess(a.reason, b.reason);
    });
    return out;
}

} // namespace vitrel::LabReceipt
