/*
 * Works out what a report chart shows, from marks, axes and ticks to legends, tips and spoken
 * text, and leaves the drawing to the chart kit. Day charts run from date keys through date() and
 * points() into spec(), and tips() uses the same domain() so that tips sit at the height of the
 * marks. Scatter charts take a path of their own from dots() to scatterSpec() and scatterTips(),
 * and do not filter by range. Nothing is kept between calls, so the functions can be called in any
 * order with the same chart.
 */
#include "app/pages/reports/ReportChart.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "common/Dates.h"
#include "common/Numbers.h"
#include "report/checks/ReportLinter.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportAxis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace vitrel::ReportChart {

namespace {

bool isBars(const QString& kind) {
    return kind == u"bars";
}

// "band_panel" is the kind that panels() gives to the single charts it cuts from a "range_band",
// so both are drawn alike.
bool isBand(const QString& kind) {
    return kind == u"range_band" || kind == u"band_panel";
}

QColor secondary(const QPalette& palette, double opacity) {
    return kit::Design::withOpacity(kit::Design::secondary(palette), opacity);
}

// The first series' format, "count" when there is no series: the value text
// of tips and lists.
QString compactOf(const ReportSeries& series, double value) {
    // Uses the format of the series passed in, so two series listed in one tip can each keep their
    // own unit.
    return ReportFormat::compact(value, series.format);
}

std::optional<int> readNumber(const QString& piece) {
    const QByteArray text = piece.toLatin1();
    if (text.isEmpty() || piece.size() != text.size()) return std::nullopt;
    int n = 0;
    const char* end = text.constData() + text.size();
    // from_chars stops at the first character it cannot use, so the end must be checked too: "12a"
    // would otherwise read as 12. A number too large for int comes back as an error.
    const auto [ptr, ec] = std::from_chars(text.constData(), end, n, 10);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return n;
}

// Whether a point is among `ReportSeries::pointsIn(range)`, without copying
// years of points to ask.
bool inRange(const ReportSeries& s, const QString& range, const ReportPoint& p) {
    // Keys are compared as text, which matches date order as long as they are zero-padded. A
    // series without a start for the current period counts wholly as current, and one without an
    // end for the previous period has no previous days. Any other range word means all days.
    if (range == u"current") return !s.currentFrom || p.date >= *s.currentFrom;
    if (range == u"previous") return s.previousTo && p.date <= *s.previousTo;
    return true;
}

// Every key the chart's x axis spans: the range's days of every series, in
// series order, valued or not.
QStringList axisKeys(const Chart& chart) {
    // Days are not merged: two series over the same 7 days give 14 keys. That does no harm, as the
    // axis code sorts the keys and uses the first and the last.
    QStringList keys;
    for (const ReportSeries& s : chart.series)
        for (const ReportPoint& p : s.points)
            if (inRange(s, chart.range, p)) keys << p.date;
    return keys;
}

std::optional<std::pair<QDate, QDate>> daySpan(QStringList keys) {
    if (keys.isEmpty()) return std::nullopt;
    std::sort(keys.begin(), keys.end());
    const auto first = date(keys.front());
    const auto last = date(keys.back());
    // Text order and date order can differ for keys without padding. "2024-10-01" sorts before
    // "2024-9-30", so the last day would come before the first, and no span is returned.
    if (!first || !last || *last < *first) return std::nullopt;
    return std::pair{*first, *last};
}

// Makes sure the scale has a height above zero. A flat range such as 5 to 5 becomes 5 to 6, and
// bounds that are NaN or infinite become 0 to 1.
kit::Range mended(double lower, double upper) {
    if (!std::isfinite(lower) || !std::isfinite(upper)) return {0, 1};
    if (!(upper > lower)) return {lower, lower + 1};
    return {lower, upper};
}

QColor seriesColor(int index, const QPalette& palette) {
    // Two colours take turns, so a third series has the colour of the first.
    return index % 2 == 0 ? kit::Design::accent(palette) : kit::Design::heart();
}

// The colour index of each series label, in the order labels are first met.
std::map<QString, int> labelOrder(const Chart& chart) {
    std::map<QString, int> order;
    // emplace leaves an existing entry alone, so series that share a label share a colour. Labels
    // A, B, A, C get A = 0, B = 1 and C = 2.
    for (const ReportSeries& s : chart.series)
        order.emplace(s.label, int(order.size()));
    return order;
}

void addLines(const Chart& chart, const std::vector<Point>& pts, const QPalette& palette,
              std::vector<kit::Mark>& marks) {
    const auto order = labelOrder(chart);
    const bool band = isBand(chart.kind);
    // Runs of one series and segment, split where the period changes colour.
    size_t i = 0;
    // Relies on the order points() gives: all points of a series together, segment by segment.
    // With segments 0, 0, 1 this makes a line through two points and a second line with one,
    // leaving the gap between them open.
    while (i < pts.size()) {
        size_t j = i;
        const auto sameRun = [&](const Point& a, const Point& b) {
            return a.index == b.index && a.segment == b.segment;
        };
        // Only band charts split a run by period, because only they colour the line by it. If days
        // 1 to 3 are earlier and 4 to 5 current, the first line runs from 1 to 4 and the second
        // from 4 to 5.
        while (j + 1 < pts.size() && sameRun(pts[j + 1], pts[i]) &&
               (!band || pts[j + 1].current == pts[i].current))
            ++j;
        kit::LineMark line;
        for (size_t k = i; k <= j; ++k)
            line.points.emplace_back(kit::dayValue(pts[k].date), pts[k].value);
        // A period change inside a run: the earlier part reaches the first
        // current day, so the line stays whole.
        if (band && j + 1 < pts.size() && sameRun(pts[j + 1], pts[i]))
            line.points.emplace_back(kit::dayValue(pts[j + 1].date), pts[j + 1].value);
        if (band) {
            line.color = pts[i].current ? kit::Design::accent(palette) : kit::Design::secondary(palette);
            line.curve = kit::Curve::monotone;
        } else {
            // at() finds the label because the points were made from this same chart; points from
            // another chart could throw here.
            line.color = seriesColor(order.at(pts[i].series), palette);
        }
        line.lineWidth = 2;
        marks.emplace_back(std::move(line));
        // The borrowed joining point is not skipped: it is also the first point of the next line.
        i = j + 1;
    }
    // Dots are added after all the lines. A single day between two gaps gives a line of one point,
    // so its dot is what makes it visible.
    for (const Point& p : pts) {
        kit::PointMark dot;
        dot.x = kit::dayValue(p.date);
        dot.y = p.value;
        if (band) {
            dot.size = 14;
            dot.color = p.current ? kit::Design::accent(palette) : kit::Design::secondary(palette);
        } else {
            dot.size = 18;
            dot.color = seriesColor(order.at(p.series), palette);
        }
        marks.emplace_back(dot);
    }
}

void addBars(const std::vector<Point>& pts, const QPalette& palette, std::vector<kit::Mark>& marks) {
    for (const Point& p : pts) {
        kit::BarMark bar;
        bar.x = kit::dayValue(p.date);
        bar.yStart = 0;
        bar.yEnd = p.value;
        bar.cornerRadius = 3;
        bar.widthRatio = 0.7;
        if (p.current) {
            bar.color = kit::Design::accent(palette);
        } else {
            bar.color = kit::Design::secondary(palette);
            // The same 0.35 is used for the "Before" swatch in header(); change both together or
            // the legend no longer matches the bars.
            bar.opacity = 0.35;
        }
        marks.emplace_back(bar);
    }
}

} // namespace

std::optional<QDate> date(const QString& key) {
    // The stored form, "yyyy-MM-dd", read without splitting: charts read
    // every day of years of points.
    if (key.size() == 10 && key[4] == u'-' && key[7] == u'-') {
        // Position tables for year, month and day, so "2024-03-05" fills n with 2024, 3 and 5. A
        // character that is not a digit ends both loops and leaves the key to the slower reading
        // below.
        int n[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        bool digits = true;
        for (int part = 0; part < 3 && digits; ++part)
            for (int i = starts[part]; i < starts[part] + lengths[part]; ++i) {
                const char16_t c = key[i].unicode();
                if (c < u'0' || c > u'9') {
                    digits = false;
                    break;
                }
                n[part] = n[part] * 10 + (c - u'0');
            }
        if (digits) {
            const QDate plain(n[0], n[1], n[2]);
            // composeDay is asked only when QDate refuses the three numbers, as it does for 30
            // February, which keeps the common case quick.
            const QDate d = plain.isValid() ? plain : composeDay(n[0], n[1], n[2]);
            return d.isValid() ? std::optional(d) : std::nullopt;
        }
    }
    // Handles keys without padding, such as "2024-3-5". Pieces that are not numbers are dropped
    // before the count, and exactly three numbers must remain, so "2024-3" gives no date.
    std::vector<int> numbers;
    for (const QString& piece : key.split(QLatin1Char('-'), Qt::SkipEmptyParts))
        if (const auto n = readNumber(piece)) numbers.push_back(*n);
    if (numbers.size() != 3) return std::nullopt;
    const QDate d = composeDay(numbers[0], numbers[1], numbers[2]);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::vector<Point> points(const Chart& chart) {
    std::vector<Point> out;
    for (size_t index = 0; index < chart.series.size(); ++index) {
        const ReportSeries& s = chart.series[index];
        // Runs of consecutive valued days, as the linter's segments count them.
        int run = -1;
        bool inRun = false;
        for (const ReportPoint& p : s.points) {
            // Days outside the range are passed over before the run is touched, so they neither
            // end a run nor start one.
            if (!inRange(s, chart.range, p)) continue;
            if (!p.value) {
                inRun = false;
                continue;
            }
            // Counted before the date is read: a valued day with an unreadable key yields no point
            // but still belongs to its run, so the numbering does not depend on which keys can be
            // read.
            if (!inRun) {
                ++run;
                inRun = true;
            }
            const auto d = date(p.date);
            if (!d) continue;
            // The position of the series goes along with its label, because two series may share a
            // label and must still not be joined into one line.
            out.push_back(
                Point{s.label, *d, p.date, *p.value, !s.currentFrom || p.date >= *s.currentFrom, run, int(index)});
        }
    }
    return out;
}

std::vector<QDate> missing(const Chart& chart) {
    // A day that lacks a value in two series is listed twice, once for each.
    std::vector<QDate> out;
    for (const ReportSeries& s : chart.series)
        for (const ReportPoint& p : s.points)
            if (!p.value && inRange(s, chart.range, p))
                if (const auto d = date(p.date)) out.push_back(*d);
    return out;
}

QString format(const QString& format, double value) {
    const auto whole = [](double v) {
        // roundedInt may give nothing for a value it cannot turn into a whole number; the text for
        // missing data is shown then.
        const auto n = roundedInt(v);
        return n ? QString::number(*n) : ReportFormat::missing();
    };
    if (format == u"hours") {
        // Rounds to whole minutes before splitting off the hours. 7.999 hours are 480 minutes and
        // show as "8 h", where splitting first could give 7 h 60. 7.5 shows as "7 h 30".
        const auto m = roundedInt(value * 60);
        if (!m) return ReportFormat::missing();
        const qint64 h = *m / 60;
        const qint64 r = *m - 60 * h;
        if (r == 0) return QString::number(h) + QStringLiteral(" h");
        return QString::number(h) + QStringLiteral(" h ") + QString::asprintf("%02lld", static_cast<long long>(r));
    }
    if (format == u"count") {
        // Checked first because infinity would pass the test for 1000 and above.
        if (!std::isfinite(value)) return ReportFormat::missing();
        if (value >= 1000) return fixed(value / 1000, 1) + QLatin1Char('k');
        // Counts are cut, not rounded, so 999.9 shows as 999. Rounding would put 1000 on the axis
        // in a form that the thousands branch never uses.
        return whole(std::trunc(value));
    }
    if (format == u"share") {
        // Shares are stored as parts of one: 0.42 shows as "42 %".
        const auto n = roundedInt(value * 100);
        return n ? QString::number(*n) + QStringLiteral(" %") : ReportFormat::missing();
    }
    if (format == u"clock") return ReportFormat::clock(value);
    return whole(value);
}

QString format(const Chart& chart, double value) {
    // The first series sets the unit for the whole axis and for the band in the legend.
    return format(chart.series.empty() ? QString() : chart.series.front().format, value);
}

// The vertical range of a day chart. Bars start at zero so that their lengths can be compared, and
// line charts take their range from the linter. Both look at the whole series and not at the
// chart's range, so the scale is the same for the current period and the full one.
kit::Range domain(const Chart& chart) {
    if (isBars(chart.kind)) {
        double top = 1;
        bool any = false;
        double band = 0;
        for (const ReportSeries& s : chart.series) {
            for (const ReportPoint& p : s.points) {
                if (!p.value || !std::isfinite(*p.value)) continue;
                // The first value replaces the starting 1, so charts of small numbers are not
                // squashed: a largest value of 0.4 without a band gives a top of 0.432.
                top = any ? std::max(top, *p.value) : *p.value;
                any = true;
            }
            if (s.bandHigh && std::isfinite(*s.bandHigh)) band = std::max(band, *s.bandHigh);
        }
        // The extra 8 % leaves room above the tallest bar or the band. Values up to 100 with a
        // band up to 120 give 129.6. If everything is zero, mended() makes the range 0 to 1.
        return mended(0, 1.08 * std::max(top, band));
    }
    const auto line = ReportLinter::lineDomain(chart.series);
    if (!line) return {0, 1};
    return mended(line->first, line->second);
}

Header header(const Chart& chart, const QPalette& palette) {
    Header h;
    QStringList labels;
    for (const ReportSeries& s : chart.series)
        labels << s.label;
    h.title = labels.join(QStringLiteral(" and "));
    if (chart.series.empty()) return h;
    const ReportSeries& first = chart.series.front();
    // Bars have two colours only when both periods are in view, so the swatches need the full
    // range and a series with an earlier period.
    if (isBars(chart.kind) && first.previousTo && chart.range == u"full") {
        h.legend.push_back({QStringLiteral("Before"), secondary(palette, 0.35)});
        h.legend.push_back({QStringLiteral("This period"), kit::Design::accent(palette)});
    }
    // A band needs both of its ends, here and in spec(), so the legend never names one that is not
    // drawn.
    if (first.bandLow && first.bandHigh) {
        const QString name = first.bandLabel.value_or(QStringLiteral("Band"));
        h.legend.push_back({name + QLatin1Char(' ') + format(chart, *first.bandLow) + QChar(0x2013) +
                                format(chart, *first.bandHigh),
                            kit::Design::withOpacity(kit::HomeColor::ok(), 0.4)});
    }
    return h;
}

std::vector<LegendItem> seriesLegend(const Chart& chart, const QPalette& palette) {
    std::vector<LegendItem> out;
    // One series is already named by the title, so a legend starts at two.
    if (chart.kind != u"trend_line" || chart.series.size() < 2) return out;
    // The same order as in addLines(), which keeps swatches and lines in matching colours. A
    // repeated label is listed once.
    const auto order = labelOrder(chart);
    for (const ReportSeries& s : chart.series)
        if (std::none_of(out.begin(), out.end(), [&](const LegendItem& i) { return i.text == s.label; }))
            out.push_back({s.label, seriesColor(order.at(s.label), palette)});
    return out;
}

std::vector<kit::Tick> dayTicks(QStringList keys, int maxLabels) {
    if (keys.isEmpty()) return {};
    std::sort(keys.begin(), keys.end());
    std::vector<kit::Tick> out;
    // The ticks depend on the first and the last key alone; days in between need not be present.
    for (const ReportAxis::Tick& t : ReportAxis::ticks(keys.front(), keys.back(), maxLabels))
        if (const auto d = date(t.date)) out.push_back(kit::Tick{kit::dayValue(*d), t.label});
    return out;
}

kit::Scale dayScale(QStringList keys) {
    const auto span = daySpan(std::move(keys));
    // Without a readable span the scale is left empty.
    if (!span) return kit::SlotScale{};
    return kit::SlotScale::days(span->first, span->second);
}

View view(const QString& kind) {
    if (kind == u"scatter") return View::scatter;
    if (kind == u"calendar_heatmap") return View::heatMap;
    if (kind == u"range_band") return View::panels;
    // Also the answer for "band_panel", so a chart made by panels() is shown as one and not split
    // again.
    return View::single;
}

int height(const Chart& chart) {
    return chart.kind == u"scatter" ? 260 : 220;
}

int panelHeight(size_t panels) {
    // Two or more panels share the page at 140 each, while a lone panel gets the 220 of an
    // ordinary chart.
    return panels >= 2 ? 140 : 220;
}

QString spoken(const Chart& chart) {
    // Scatter charts plot all days whatever the range says, so the spoken text has to cover all of
    // them too.
    const QString range = chart.kind == u"scatter" ? QStringLiteral("full") : chart.range;
    QStringList parts;
    for (const ReportSeries& s : chart.series)
        parts << ReportLinter::summary(s, range);
    return parts.join(QLatin1Char(' '));
}

std::vector<Chart> panels(const Chart& chart) {
    std::vector<Chart> out;
    // With one series to a panel, domain() gives each its own vertical scale, so a series of small
    // values is not flattened by a larger one.
    for (const ReportSeries& s : chart.series) {
        Chart panel;
        panel.kind = QStringLiteral("band_panel");
        panel.series = {s};
        panel.range = chart.range;
        panel.noteSeries = chart.noteSeries;
        // The note goes to the panel whose series it names. A note that names no series is not
        // shown on any panel.
        if (chart.noteSeries && *chart.noteSeries == s.id) {
            panel.note = chart.note;
            panel.noteDate = chart.noteDate;
        }
        out.push_back(std::move(panel));
    }
    return out;
}

double dayX(const QString& key) {
    // Today only for a key that does not read: asking the clock reads the zone.
    const std::optional<QDate> d = date(key);
    return kit::dayValue(d ? *d : QDate::currentDate());
}

std::vector<kit::ChartTip> pointTips(const std::vector<ReportPoint>& points, double missingY,
                                     const std::function<QString(double)>& text, const QString& prefix,
                                     const QColor& color) {
    std::vector<kit::ChartTip> out;
    out.reserve(points.size());
    for (const ReportPoint& p : points) {
        const auto d = date(p.date);
        if (!d) continue;
        kit::ChartTip tip;
        // The position is added because a list may hold the same day twice and the id should still
        // tell the tips apart. It counts the tips made so far, so skipped points leave no holes.
        tip.id = p.date + QLatin1Char('#') + QString::number(out.size());
        tip.x = kit::dayValue(*d);
        // A day without a value has no height of its own, so the caller chooses where its tip
        // sits.
        tip.y = p.value.value_or(missingY);
        tip.title = ReportFormat::day(p.date);
        tip.lines << prefix + (p.value ? text(*p.value) : QStringLiteral("no data"));
        tip.color = color;
        out.push_back(std::move(tip));
    }
    return out;
}

std::vector<kit::Tick> valueTicks(const kit::Range& domain, int desired,
                                  const std::function<QString(double)>& label) {
    std::vector<kit::Tick> ticks = kit::linearTicks(domain.lower, domain.upper, desired);
    // The tick positions are kept and their labels are written with the caller's format.
    for (kit::Tick& t : ticks)
        t.label = std::isfinite(t.value) ? label(t.value) : QString();
    return ticks;
}

// Puts a day chart together. The marks are added in a fixed order: band, then bars or lines with
// dots, then the crosses for missing days, then the note.
kit::ChartSpec spec(const Chart& chart, const QPalette& palette) {
    kit::ChartSpec s;
    const QStringList keys = axisKeys(chart);
    const kit::Range y = domain(chart);
    // Saves regrowing the list; it is not a limit, and the list may end up shorter or longer.
    s.marks.reserve(3 * keys.size() + 2);
    // The scale takes all days in range, valued or not, so that gaps keep their width and the
    // crosses have a place to stand.
    s.x = dayScale(keys);
    s.y = kit::LinearScale{y.lower, y.upper};
    s.xAxis = kit::Axis{true, dayTicks(keys, 6), true, true};
    s.yAxis = kit::Axis{true, valueTicks(y, 5, [&](double v) { return format(chart, v); }), true, true};

    if (!chart.series.empty()) {
        const ReportSeries& first = chart.series.front();
        if (first.bandLow && first.bandHigh) {
            kit::RectangleMark band;
            band.yStart = *first.bandLow;
            band.yEnd = *first.bandHigh;
            band.color = kit::HomeColor::ok();
            band.opacity = 0.25;
            s.marks.emplace_back(band);
        }
    }
    const std::vector<Point> pts = points(chart);
    if (isBars(chart.kind))
        addBars(pts, palette, s.marks);
    else
        addLines(chart, pts, palette, s.marks);

    // A missing day is marked at the bottom of the scale with a cross and the words "no data", so
    // it cannot be taken for a day with a value of zero.
    for (const QDate& d : missing(chart)) {
        kit::PointMark cross;
        cross.x = kit::dayValue(d);
        cross.y = y.lower;
        cross.symbol = kit::PointMark::Symbol::Cross;
        cross.size = 30;
        cross.color = kit::Design::secondary(palette);
        cross.opacity = 0.6;
        s.marks.emplace_back(cross);
        kit::TextMark label;
        label.x = cross.x;
        label.y = y.lower;
        label.text = QStringLiteral("no data");
        label.color = kit::Design::secondary(palette);
        label.pixelSize = 8;
        label.alignment = Qt::AlignHCenter | Qt::AlignBottom;
        // Negative is upward, so the words sit just above the cross.
        label.offset = QPointF(0, -5);
        s.marks.emplace_back(label);
    }

    // The line needs a text and a date that can be read; with either one lacking, no note is
    // drawn.
    if (chart.note && chart.noteDate)
        if (const auto d = date(*chart.noteDate)) {
            kit::RuleMark rule;
            rule.orientation = kit::RuleMark::Orientation::Vertical;
            rule.value = kit::dayValue(*d);
            rule.color = kit::Design::primary(palette);
            rule.opacity = 0.5;
            rule.lineWidth = 1;
            rule.dash = {3, 3};
            rule.label = *chart.note;
            rule.labelEdge = kit::RuleMark::LabelEdge::Trailing;
            s.marks.emplace_back(rule);
        }
    return s;
}

std::vector<kit::ChartTip> tips(const Chart& chart, const QPalette& palette) {
    // One tip per day, in day order, listing every series on that day.
    std::map<QString, kit::ChartTip> byDay;
    const kit::Range y = domain(chart);
    for (const ReportSeries& s : chart.series) {
        for (const ReportPoint& p : s.points) {
            if (!inRange(s, chart.range, p)) continue;
            const auto d = date(p.date);
            if (!d) continue;
            // Finds the day's tip or starts one. The map is ordered by key, which puts the
            // finished tips in day order for padded keys.
            auto [it, fresh] = byDay.try_emplace(p.date);
            kit::ChartTip& tip = it->second;
            if (fresh) {
                tip.id = p.date;
                tip.x = kit::dayValue(*d);
                // The height starts at the bottom of the scale and stays there if no series has a
                // value for the day.
                tip.y = y.lower;
                tip.title = ReportFormat::day(p.date);
                tip.color = kit::Design::accent(palette);
            }
            const QString text = p.value ? compactOf(s, *p.value) : QStringLiteral("no data");
            // With a single series the label would repeat the title, so just the value is shown.
            tip.lines << (chart.series.size() > 1 ? s.label + QStringLiteral(": ") + text : text);
            // Lifts the tip to the highest value of the day: with 62 and 75 it sits at 75. The
            // first series to reach the day sets the height directly, even below the starting one.
            if (p.value && std::isfinite(*p.value) && (fresh || *p.value > tip.y)) tip.y = *p.value;
        }
    }
    std::vector<kit::ChartTip> out;
    out.reserve(byDay.size());
    // The loop variable is not const, since the tips are moved out; the map is thrown away right
    // after.
    for (auto& [key, tip] : byDay)
        out.push_back(std::move(tip));
    return out;
}

std::vector<Dot> dots(const Chart& chart) {
    std::vector<Dot> out;
    if (chart.series.empty()) return out;
    for (const ReportPoint& p : chart.series.front().points) {
        // A dot needs both numbers, so days that lack either one are left out without a mark.
        if (!p.x || !p.value) continue;
        // Just the exact word "Weekend" counts as such. Any other group, or none, becomes
        // "Weekday", so the colour tests further down have two cases to handle.
        out.push_back(Dot{*p.x, *p.value,
                          p.group && *p.group == u"Weekend" ? QStringLiteral("Weekend") : QStringLiteral("Weekday"),
                          p.date});
    }
    return out;
}

std::optional<std::pair<QPointF, QPointF>> trend(const Chart& chart) {
    if (chart.series.empty()) return std::nullopt;
    const ReportSeries& s = chart.series.front();
    const std::vector<Dot> all = dots(chart);
    if (!s.trendSlope || !s.trendIntercept || all.empty()) return std::nullopt;
    // The line is drawn between the smallest and the largest x that have a dot, so it does not
    // reach beyond the data.
    const auto [lo, hi] =
        std::minmax_element(all.begin(), all.end(), [](const Dot& a, const Dot& b) { return a.x < b.x; });
    // One dot, or several with the same x, cannot carry a line. The negated test also turns away
    // NaN.
    if (!(lo->x < hi->x)) return std::nullopt;
    const double a = *s.trendIntercept;
    const double b = *s.trendSlope;
    // With intercept 2 and slope 0.5, dots from x = 4 to x = 10 give a line from (4, 4) to (10,
    // 7).
    return std::pair{QPointF(lo->x, a + b * lo->x), QPointF(hi->x, a + b * hi->x)};
}

std::vector<LegendItem> scatterLegend(const QPalette& palette) {
    // These colours are chosen again in scatterSpec() and scatterTips(); all three places must
    // change together.
    return {{QStringLiteral("Weekday"), kit::Design::accent(palette)},
            {QStringLiteral("Weekend"), kit::HomeColor::lowStrong()}};
}

kit::ChartSpec scatterSpec(const Chart& chart, const QPalette& palette) {
    kit::ChartSpec s;
    const std::vector<Dot> all = dots(chart);
    const auto t = trend(chart);
    const ReportSeries* first = chart.series.empty() ? nullptr : &chart.series.front();
    const QString xFormat = first && first->xFormat ? *first->xFormat : QStringLiteral("count");
    const QString yFormat = first ? first->format : QStringLiteral("count");

    double xLo = 0, xHi = 1, yLo = 0, yHi = 1;
    if (!all.empty()) {
        // The bounds start from the first dot and not from 0 to 1, so the frame closes in on the
        // data and need not include zero.
        xLo = xHi = all.front().x;
        yLo = yHi = all.front().y;
        for (const Dot& d : all) {
            xLo = std::min(xLo, d.x);
            xHi = std::max(xHi, d.x);
            yLo = std::min(yLo, d.y);
            yHi = std::max(yHi, d.y);
        }
        // The ends of the trend line can lie above or below all dots, so they widen the range as
        // well; otherwise the line could leave the frame.
        if (t) {
            yLo = std::min({yLo, t->first.y(), t->second.y()});
            yHi = std::max({yHi, t->first.y(), t->second.y()});
        }
    }
    const kit::LinearScale x = kit::niceDomain(xLo, xHi, 5, false);
    const kit::LinearScale y = kit::niceDomain(yLo, yHi, 5, false);
    s.x = x;
    s.y = y;
    // Ticks are worked out from the ends of the finished scales, not from the raw bounds, so that
    // labels and marks share one range.
    s.xAxis = kit::Axis{
        true, valueTicks({x.lower, x.upper}, 5, [&](double v) { return ReportFormat::compact(v, xFormat); }),
        true, true};
    s.yAxis = kit::Axis{
        true, valueTicks({y.lower, y.upper}, 5, [&](double v) { return ReportFormat::compact(v, yFormat); }),
        true, true};
    for (const Dot& d : all) {
        kit::PointMark dot;
        dot.x = d.x;
        dot.y = d.y;
        dot.size = 40;
        dot.color = d.group == u"Weekend" ? kit::HomeColor::lowStrong() : kit::Design::accent(palette);
        s.marks.emplace_back(dot);
    }
    if (t) {
        kit::LineMark line;
        line.points = {t->first, t->second};
        line.color = kit::Design::secondary(palette);
        line.lineWidth = 1.5;
        // Qt counts dash lengths in pen widths. Dividing by the width of 1.5 gives dashes of 4
        // pixels and gaps of 3.
        line.dash = {4 / 1.5, 3 / 1.5};
        s.marks.emplace_back(line);
    }
    return s;
}

std::vector<kit::ChartTip> scatterTips(const Chart& chart, const QPalette& palette) {
    std::vector<kit::ChartTip> out;
    if (chart.series.empty()) return out;
    const ReportSeries& s = chart.series.front();
    const QString xName = s.xLabel.value_or(QStringLiteral("x"));
    const QString xFormat = s.xFormat.value_or(QStringLiteral("count"));
    // One tip per dot, not per day as in tips(): two dots stand apart even when their day is the
    // same, and the position in the id keeps them distinct.
    for (const Dot& d : dots(chart)) {
        kit::ChartTip tip;
        tip.id = d.key + QLatin1Char('#') + QString::number(out.size());
        tip.x = d.x;
        tip.y = d.y;
        tip.title = ReportFormat::day(d.key) + QStringLiteral(" · ") + d.group;
        // The vertical value comes first, in the format of the series, and the horizontal one
        // second, in its own format.
        tip.lines << s.label + QStringLiteral(": ") + ReportFormat::compact(d.y, s.format)
                  << xName + QStringLiteral(": ") + ReportFormat::compact(d.x, xFormat);
        tip.color = d.group == u"Weekend" ? kit::HomeColor::lowStrong() : kit::Design::accent(palette);
        out.push_back(std::move(tip));
    }
    return out;
}

} // namespace vitrel::ReportChart
