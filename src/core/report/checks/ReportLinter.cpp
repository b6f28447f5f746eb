/*
 * Takes the pairs of fact id and text that a page part puts on screen, compares them with the
 * registry's display texts, and looks for each one again in the part's spoken text. lint() gets
 * the pairs from shown() and the spoken text from accessibleText(), so those two must change
 * together when a block kind changes. passing() runs lint() and drops the parts that have a hard
 * finding. The remaining functions turn facts and series into words, gap-free line segments and
 * axis ranges; summary() builds on coverage(), and accessibleText() on summary(). No state is kept
 * between calls.
 */
#include "report/checks/ReportLinter.h"

#include "common/Numbers.h"
#include "common/Overloaded.h"
#include "common/Text.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportPolarity.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vitrel::ReportLinter {

namespace {

using H = HydratedBlock;
using ReportPolarity::Polarity;
using ReportPolarity::polarity;

// The second modulo is needed because % keeps the sign of a negative number: -30 gives -30, then
// 1410, and reads 23:30. A minute past midnight wraps the other way, so 1500 reads 01:00. A minute
// that cannot be rounded to an integer reads 00:00.
QString clockOf(double minute) {
    const qint64 m = roundedInt(minute).value_or(0);
    const qint64 wrapped = ((m % 1440) + 1440) % 1440;
    return QString::asprintf("%02d:%02d", int(wrapped / 60), int(wrapped % 60));
}

// A day without a display still says "no data", so a gap in the timeline is spoken and not
// skipped. An event without a minute is named by its label alone.
QString dayText(const H::Day& d) {
    QString out = ReportFormat::day(d.date) + QLatin1Char(' ') + d.display.value_or(QStringLiteral("no data"));
    if (!d.events.empty()) {
        QStringList events;
        for (const ReportEvent& e : d.events)
            events << (e.minute ? e.label + QLatin1Char(' ') + clockOf(*e.minute) : e.label);
        out += QStringLiteral(", ") + events.join(QStringLiteral(", "));
    }
    return out;
}

// The lower edge alone decides that there is a band to explain. A missing label and an empty one
// count the same.
bool hasBandWithoutLabel(const ReportSeries& s) {
    return s.bandLow && (!s.bandLabel || s.bandLabel->isEmpty());
}

// The block kinds that lint() refuses when their spoken text is empty. A new kind that draws
// something must be added here and in accessibleText(), or its missing text goes unnoticed.
bool drawn(const H& b) {
    return b.as<H::Chart>() || b.as<H::Cover>() || b.as<H::ThenVsNow>() || b.as<H::Timeline>() ||
           b.as<H::Table>() || b.as<H::Record>() || b.as<H::Ring>() || b.as<H::OnePicture>();
}

} // namespace

QString rawValue(Tone t) {
    switch (t) {
    case Tone::good: return QStringLiteral("good");
    case Tone::bad: return QStringLiteral("bad");
    // Neutral leaves the switch for the shared return below, which also gives a value outside the
    // three enumerators a defined result.
    case Tone::neutral: break;
    }
    return QStringLiteral("neutral");
}

// Kinds without their own lambda, such as charts and timelines, fall to the catch-all and give no
// pairs, so lint() reconciles nothing for them. A new kind that shows facts compiles without a
// lambda here, and its numbers then go unchecked.
std::vector<Shown> shown(const HydratedBlock& block) {
    std::vector<Shown> out;
    // Ids and texts are matched by position, and the longer list's tail is ignored. Two ids with
    // one text give one pair.
    auto pairUp = [&out](const QStringList& ids, const QStringList& texts) {
        for (qsizetype i = 0; i < std::min(ids.size(), texts.size()); ++i) out.push_back({ids[i], texts[i]});
    };
    std::visit(Overloaded{
                   [&](const H::Tiles& b) {
                       for (const H::Tile& t : b.tiles) {
                           // The order must follow factIDs: the value first, then the change.
                           // Swapping the two would compare the value with the change's fact.
                           QStringList texts{t.value};
                           if (t.delta) texts << *t.delta;
                           pairUp(t.factIDs, texts);
                       }
                   },
                   [&](const H::Comparison& b) {
                       out.push_back({b.left.id, b.left.value});
                       out.push_back({b.right.id, b.right.value});
                       out.push_back({b.delta.id, b.delta.value});
                   },
                   [&](const H::Cover& b) {
                       if (b.hero) out.push_back({b.hero->id, b.hero->display});
                   },
                   [&](const H::Table& b) {
                       for (const H::Row& r : b.rows) pairUp(r.ids, r.cells);
                   },
                   [&](const H::Record& b) {
                       out.push_back({b.record.id, b.record.display});
                       out.push_back({b.previous.id, b.previous.display});
                   },
                   [&](const H::Ring& b) {
                       out.push_back({b.value.id, b.value.display});
                       out.push_back({b.target.id, b.target.display});
                   },
                   [](const auto&) {},
               },
               block.payload);
    return out;
}

// lint() searches this text for each string from shown(), so a displayed value must appear here
// letter for letter; rewording or rounding it would hide the part. Kinds without a lambda return
// an empty string, which switches that search off.
QString accessibleText(const HydratedBlock& block) {
    return std::visit(
        Overloaded{
            [](const H::Tiles& b) {
                QStringList parts;
                for (const H::Tile& t : b.tiles)
                    parts << t.label + QStringLiteral(": ") + t.value +
                                 (t.delta ? QStringLiteral(", change ") + *t.delta : QString());
                return parts.join(QStringLiteral(". "));
            },
            [](const H::Chart& b) {
                QStringList parts;
                for (const ReportSeries& s : b.series) parts << summary(s, b.range);
                return parts.join(QLatin1Char(' '));
            },
            [](const H::Comparison& b) {
                return b.label + QStringLiteral(": ") + b.left.label + QLatin1Char(' ') + b.left.value +
                       QStringLiteral(", ") + b.right.label + QLatin1Char(' ') + b.right.value +
                       QStringLiteral(", change ") + b.delta.value;
            },
            [](const H::Cover& b) {
                return b.hero ? b.text + QStringLiteral(". ") + b.hero->label + QStringLiteral(": ") + b.hero->display
                              : b.text;
            },
            [](const H::ThenVsNow& b) {
                QStringList parts;
                for (const H::Panel& p : b.panels) {
                    // Points stand for days with and without a reading, so only those holding a
                    // value are counted: three points with one gap are spoken as "2 values".
                    const auto n = std::count_if(p.points.begin(), p.points.end(),
                                                 [](const ReportPoint& pt) { return pt.value.has_value(); });
                    parts << p.title + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" values");
                }
                return b.label + QStringLiteral(". ") + parts.join(QStringLiteral(". "));
            },
            [](const H::Timeline& b) {
                QStringList parts;
                for (const H::Day& d : b.days) parts << dayText(d);
                return b.label + QStringLiteral(". ") + parts.join(QStringLiteral("; "));
            },
            [](const H::Table& b) {
                QStringList rows;
                for (const H::Row& r : b.rows) {
                    QStringList pairs;
                    // Stops at the shorter list, so a row whose cells do not match the columns is
                    // never read past its end.
                    for (qsizetype i = 0; i < std::min(b.columns.size(), r.cells.size()); ++i)
                        pairs << b.columns[i] + QLatin1Char(' ') + r.cells[i];
                    rows << r.label + QStringLiteral(": ") + pairs.join(QStringLiteral(", "));
                }
                return rows.join(QStringLiteral(". "));
            },
            [](const H::Record& b) {
                return b.label + QStringLiteral(". Now ") + b.record.display + QStringLiteral(", before ") +
                       b.previous.display;
            },
            [](const H::Ring& b) {
                return b.label + QStringLiteral(": ") + b.value.display + QStringLiteral(" of ") + b.target.display;
            },
            [](const H::OnePicture& b) { return summary(b.series, QStringLiteral("full")); },
            [](const auto&) { return QString(); },
        },
        block.payload);
}

std::vector<Finding> lint(const QList<HydratedBlock>& blocks, const ReportRegistry& registry) {
    std::vector<Finding> out;
    // The text under which each fact id was last seen reading as the registry has it, kept across
    // all parts of the page.
    QHash<QString, QString> seen;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const HydratedBlock& b = blocks[i];
        // Built once per part, since the pair checks and the accessibility check at the end both
        // need it.
        const QString spoken = accessibleText(b);
        auto add = [&](const char* rule, const QString& message, bool hard) {
            out.push_back(Finding{QString::fromLatin1(rule), i, message, hard});
        };
        for (const Shown& s : shown(b)) {
            const ReportFact* f = registry.fact(s.id);
            if (!f) {
                add("reconcile", s.id + QStringLiteral(" is not in the registry."), true);
                // Without a registry fact there is no display to compare with, so the remaining
                // checks for this pair are skipped.
                continue;
            }
            if (s.text != f->display)
                add("reconcile",
                    s.id + QStringLiteral(" shows ") + inQuotes(s.text) + QStringLiteral(", the registry has ") +
                        inQuotes(f->display) + QLatin1Char('.'),
                    true);
            // Catches one fact written two ways on a page. If part 0 shows "52" as the registry
            // does and part 1 shows "53", part 1 gets this finding on top of the registry one.
            if (const auto it = seen.constFind(s.id); it != seen.constEnd() && *it != s.text)
                add("reconcile",
                    s.id + QStringLiteral(" reads ") + inQuotes(s.text) + QStringLiteral(" here and ") + inQuotes(*it) +
                        QStringLiteral(" earlier."),
                    true);
            // Remembers correct texts alone. If a wrong text were stored, a later part that shows
            // the right one would be reported as differing from it, and hidden too.
            if (s.text == f->display) seen.insert(s.id, s.text);
            // An empty spoken text is left to the accessibility check below, which gives one
            // finding in place of one for each number.
            if (!spoken.isEmpty() && !spoken.contains(s.text))
                add("reconcile", QStringLiteral("The spoken text of the part does not carry ") + s.id +
                                     QLatin1Char('.'),
                    true);
        }
        auto band = [&](const ReportSeries& s) {
            if (hasBandWithoutLabel(s))
                add("provenance", s.id + QStringLiteral(" draws a band without saying what it is."), true);
        };
        if (const auto* p = b.as<H::OnePicture>()) band(p->series);
        if (const auto* r = b.as<H::Ring>()) {
            const QString label = r->target.label.toLower();
            static const QStringList named{QStringLiteral("goal"), QStringLiteral("usual"), QStringLiteral("guide"),
                                           QStringLiteral("period"), QStringLiteral("floor")};
            // One of these words anywhere in the lower-cased label is enough, so "Your usual
            // range" passes while "Target" does not.
            if (std::none_of(named.begin(), named.end(), [&](const QString& w) { return label.contains(w); }))
                add("provenance",
                    QStringLiteral(
                        "The ring's target does not say whether it is your goal, your usual or a general guide."),
                    true);
        }
        if (const auto* c = b.as<H::Chart>()) {
            // A soft finding: the part stays on the page, because coverage() leaves out whatever
            // is missing and still gives the count of days. Either a source or an aggregation is
            // enough.
            for (const ReportSeries& s : c->series)
                if (!s.source && !s.aggregation)
                    add("coverage", s.id + QStringLiteral(" has no source or aggregation for its coverage line."),
                        false);
            for (const ReportSeries& s : c->series) band(s);
        }
        if (drawn(b) && spoken.isEmpty()) add("accessibility", QStringLiteral("No text alternative."), true);
    }
    return out;
}

// Finding::part is an index into the list passed in, not into the returned blocks. When part 1 of
// three is hidden, the returned block 1 is the former part 2, so the findings must be matched
// against the input list. Soft findings are returned too but hide nothing.
Passing passing(const QList<HydratedBlock>& blocks, const ReportRegistry& registry) {
    Passing out;
    out.findings = lint(blocks, registry);
    QSet<qint64> hidden;
    for (const Finding& f : out.findings)
        if (f.hard) hidden.insert(f.part);
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (!hidden.contains(i)) out.blocks << blocks[i];
    return out;
}

// Strips leading signs first and then the spaces around the rest, so "+ 12 min" becomes "12 min";
// the order matters because a space may follow the sign. The view points into fact.display, and
// toString() makes the copy that is returned.
QString magnitude(const ReportFact& fact) {
    QStringView v(fact.display);
    while (!v.isEmpty() && (v.front() == u'+' || v.front() == u'\u2212' || v.front() == u'-' || v.front() == u'\u00B1'))
        v = v.mid(1);
    while (!v.isEmpty() && (v.front() == u' ' || v.front() == u'\t')) v = v.mid(1);
    while (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t')) v.chop(1);
    return v.toString();
}

Delta delta(const ReportFact& fact) {
    const double v = fact.value.value_or(0);
    // A change whose figure reads zero is none too, whatever the unrounded
    // value: "↑ 0.0 km/h higher" beside two equal paces would contradict them.
    if (ReportFormat::countsAsNone(v, fact.unit) || ReportFormat::readsZero(magnitude(fact)))
        return Delta{QStringLiteral("\u2192"), QStringLiteral("no change"), Tone::neutral};
    const QString id = fact.id.toLower();
    const bool up = v > 0;
    QString word;
    // The id is tested before the unit, because a spread or a shift may also be measured in
    // minutes: +12 min on an id with "spread" reads "wider", not "more". Moving the unit test up
    // would lose these words.
    if (id.contains(QLatin1String("spread"))) word = up ? QStringLiteral("wider") : QStringLiteral("narrower");
    else if (id.contains(QLatin1String("shift")) || id.contains(QLatin1String("bedtime_gap")))
        word = up ? QStringLiteral("later") : QStringLiteral("earlier");
    else if (fact.unit == QLatin1String("min") || fact.unit == QLatin1String("h"))
        word = up ? QStringLiteral("more") : QStringLiteral("less");
    else word = up ? QStringLiteral("higher") : QStringLiteral("lower");
    Tone tone = Tone::neutral;
    // The arrow gives the direction and the tone gives the judgement, so the two can disagree: a
    // rise in a measure where lower is better points up and is bad. A neutral polarity keeps the
    // neutral tone set above.
    switch (polarity(fact.id)) {
    case Polarity::higherIsBetter: tone = up ? Tone::good : Tone::bad; break;
    case Polarity::lowerIsBetter: tone = up ? Tone::bad : Tone::good; break;
    case Polarity::neutral: break;
    }
    return Delta{up ? QStringLiteral("\u2191") : QStringLiteral("\u2193"), magnitude(fact) + QLatin1Char(' ') + word,
                 tone};
}

// Goes by the end of the id, case included: "pace_delta" is a change, "pace_delta_note" is not.
bool isDelta(const ReportFact& fact) {
    return fact.id.endsWith(QLatin1String("_delta")) || fact.id.endsWith(QLatin1String("_change")) ||
           fact.id.endsWith(QLatin1String("_gap")) || fact.id.endsWith(QLatin1String("_shift"));
}

// The total is the number of points in the range, gaps included, so seven points with two gaps
// read "5 of 7 days". An absent or empty source or aggregation is left out together with its
// separator.
QString coverage(const ReportSeries& series, const QString& range) {
    const std::vector<ReportPoint> points = series.pointsIn(range);
    const auto n = std::count_if(points.begin(), points.end(), [](const ReportPoint& p) { return p.value.has_value(); });
    const QString unit = series.format == QLatin1String("hours") || series.id.contains(QLatin1String("sleep_nights"))
                             ? QStringLiteral("nights")
                             : QStringLiteral("days");
    QStringList parts{QString::number(n) + QStringLiteral(" of ") + QString::number(points.size()) +
                      QLatin1Char(' ') + unit};
    if (series.source && !series.source->isEmpty()) parts << *series.source;
    if (series.aggregation && !series.aggregation->isEmpty()) parts << *series.aggregation;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString summary(const ReportSeries& series, const QString& range) {
    std::vector<ReportPoint> valued;
    for (const ReportPoint& p : series.pointsIn(range))
        if (p.value) valued.push_back(p);
    // Must come before front() below, which is undefined on an empty vector.
    if (valued.empty()) return series.label + QStringLiteral(": no data in this period.");
    // These pointers go into the vector, which must not grow from here on, since growth could move
    // the points.
    const ReportPoint* low = &valued.front();
    const ReportPoint* high = &valued.front();
    for (const ReportPoint& p : valued) {
        // Strict comparisons keep the first of equal points: for 6, 5, 5 the lowest is dated to
        // the first 5.
        if (*p.value < *low->value) low = &p;
        if (*p.value > *high->value) high = &p;
    }
    return series.label + QStringLiteral(". ") + coverage(series, range) + QStringLiteral(". Lowest ") +
           ReportFormat::compact(*low->value, series.format) + QStringLiteral(" on ") + ReportFormat::day(low->date) +
           QStringLiteral(", highest ") + ReportFormat::compact(*high->value, series.format) + QStringLiteral(" on ") +
           ReportFormat::day(high->date) + QLatin1Char('.');
}

// Gives one row per point, gaps included, so the list has the same length as the points in the
// range. A paired point adds its x in brackets, even when its value is missing.
std::vector<DayValue> values(const ReportSeries& series, const QString& range) {
    std::vector<DayValue> out;
    for (const ReportPoint& p : series.pointsIn(range)) {
        QString value = p.value ? ReportFormat::compact(*p.value, series.format) : QStringLiteral("no data");
        if (p.x)
            value += QStringLiteral(" (") + series.xLabel.value_or(QStringLiteral("x")) + QLatin1Char(' ') +
                     ReportFormat::compact(*p.x, series.xFormat.value_or(QStringLiteral("count"))) + QLatin1Char(')');
        out.push_back({ReportFormat::day(p.date), value});
    }
    return out;
}

// Splits the points at gaps so that a line is not drawn across missing days: 1, 2, gap, 4 gives
// {1, 2} and {4}. Several gaps in a row add no empty segment, because a run is stored only when it
// holds something.
std::vector<std::vector<ReportPoint>> segments(const std::vector<ReportPoint>& points) {
    std::vector<std::vector<ReportPoint>> out;
    std::vector<ReportPoint> run;
    for (const ReportPoint& p : points) {
        if (p.value) {
            run.push_back(p);
        } else if (!run.empty()) {
            out.push_back(std::move(run));
            // A moved-from vector is valid but its content is unspecified, so it is cleared before
            // the next run starts.
            run.clear();
        }
    }
    // The last run has no gap after it to close it, so it is stored here.
    if (!run.empty()) out.push_back(std::move(run));
    return out;
}

// Band edges count as well as values, so the band fits on the axis. Returns nothing when there is
// neither a value nor a band edge.
std::optional<std::pair<double, double>> lineDomain(const std::vector<ReportSeries>& series) {
    std::vector<double> all;
    for (const ReportSeries& s : series) {
        if (s.bandLow) all.push_back(*s.bandLow);
        for (const ReportPoint& p : s.points)
            if (p.value) all.push_back(*p.value);
        if (s.bandHigh) all.push_back(*s.bandHigh);
    }
    if (all.empty()) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
    // The larger of half the spread and a tenth of the top value. For 50 to 60 that is max(5, 6) =
    // 6, giving an axis of 44 to 66. The second term keeps room around a flat line: a constant 60
    // has no spread but still gets 54 to 66.
    const double pad = std::max((*hi - *lo) * 0.5, std::abs(*hi) * 0.1);
    return std::pair{std::max(0.0, *lo - pad), *hi + pad};
}

std::optional<QString> axisNote(const ReportSeries& series, double low, double high) {
    // Written as a negation so that NaN gives no note either, as zero and negative lows do.
    if (!(low > 0)) return std::nullopt;
    return QStringLiteral("Axis from ") + ReportFormat::compact(low, series.format) + QStringLiteral(" to ") +
           ReportFormat::compact(high, series.format) + QStringLiteral(", not from zero.");
}

} // namespace vitrel::ReportLinter
