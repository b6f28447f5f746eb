/*
 * Turns the text of a data slice into a page: lines are read into points per label, cleaned into
 * series, ranked against the question and the reply, and cut to three. The page's blocks are then
 * laid out from those series alone, with words from a narrative that passes the checks or from the
 * fallback. The catalog drives both reading and ranking, so a label absent from it never reaches a
 * page. Compiled patterns are kept per thread, while the catalog is shared and constant.
 */
#include "artifacts/PageBuilder.h"

#include "common/Numbers.h"
#include "common/Regex.h"
#include "common/Text.h"
#include "artifacts/PageFormat.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vitrel::PageBuilder {

namespace {

// Name and unit are decoded as UTF-8 because some hold characters beyond ASCII, such as the degree
// sign.
Meta meta(const char* name, const char* unit, const char* kind, qint64 decimals, QStringList words) {
    return {QString::fromUtf8(name), QString::fromUtf8(unit), QString::fromLatin1(kind), decimals,
            std::move(words)};
}

// Each key must equal the label in a cell, case included, and fit the cell pattern in read, so a
// key with a space would never match. Names must stay unique, because score finds a measure by its
// name. The unit "h" makes format write hours and minutes, so the decimals given for Sleep play no
// part there.
std::map<QString, Meta> makeCatalog() {
    using S = QString;
    std::map<QString, Meta> c;
    c[S("Sleep")] = meta("Sleep", "h", "bar", 1, {S("sleep"), S("slept"), S("night")});
    c[S("Deep")] = meta("Deep sleep", "min", "bar", 0, {S("deep")});
    c[S("REM")] = meta("REM sleep", "min", "bar", 0, {S("rem")});
    c[S("Core")] = meta("Core sleep", "min", "bar", 0, {S("core")});
    c[S("Awake")] = meta("Awake", "min", "bar", 0, {S("awake"), S("woke")});
    c[S("HRV")] = meta("HRV", "ms", "line", 0, {S("hrv"), S("variability")});
    c[S("RHR")] = meta("Resting heart rate", "bpm", "line", 0, {S("resting"), S("rhr")});
    c[S("HR")] = meta("Heart rate", "bpm", "line", 0, {S("heart rate"), S("pulse"), S("bpm")});
    c[S("Steps")] = meta("Steps", "", "bar", 0, {S("step"), S("walk")});
    c[S("Pushes")] = meta("Pushes", "", "bar", 0, {S("push")});
    c[S("Active")] = meta("Active energy", "kcal", "bar", 0, {S("active"), S("energy"), S("burn")});
    c[S("VO2")] =
        meta("VO\u2082max", "ml/kg/min", "line", 1, {S("vo2"), QStringLiteral("vo\u2082"), S("fitness")});
    c[S("Weight")] = meta("Weight", "", "line", 1, {S("weight"), S("weigh")});
    c[S("BMI")] = meta("BMI", "", "line", 1, {S("bmi")});
    c[S("Fat")] = meta("Body fat", "%", "line", 1, {S("fat")});
    c[S("Temp")] = meta("Temperature", "\u00b0", "line", 1, {S("temp")});
    c[S("SpO2")] = meta("Blood oxygen", "%", "line", 0, {S("spo2"), S("oxygen")});
    c[S("Food")] = meta("Food", "kcal", "bar", 0, {S("food"), S("calorie"), S("eat"), S("ate"), S("diet")});
    return c;
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

QStringList lines(const QString& text) {
    QStringList out;
    qsizetype start = 0;
    // The loop runs one step past the end so that a last line without a break is still added.
    // Empty pieces are dropped, so "\r\n" adds no blank line.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i))) continue;
        if (i > start) out.append(text.mid(start, i - start));
        start = i + 1;
    }
    return out;
}

QStringList graphemes(const QString& s) {
    QStringList out;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    for (qsizetype end = f.toNextBoundary(); end != -1; end = f.toNextBoundary()) {
        if (end > start) out.append(s.mid(start, end - start));
        start = end;
    }
    return out;
}

// "yyyy-MM-dd" in shape only: ten characters, four numeric ones and a hyphen.
bool isDayCell(const QString& cell) {
    // Ten characters need at least ten code units, so shorter cells are refused before the
    // costlier split.
    if (cell.size() < 10) return false;
    const QStringList g = graphemes(cell);
    if (g.size() != 10 || g.at(4) != QStringLiteral("-")) return false;
    for (int i = 0; i < 4; ++i)
        if (!QChar::isNumber(nfc(g.at(i)).toUcs4().value(0))) return false;
    return true;
}

struct Reading {
    QStringList labels; // in the order first met
    std::map<QString, QList<ArtifactPoint>> points;
};

// In "2025-03-07 | Sleep 7.2 | Steps 8000" the first cell gives the day and the other two give one
// point each. Lines without a bar or a day, and cells without a known label and a number, are
// skipped without failing the rest.
Reading read(const QString& slice) {
    // Anchored only at the front, so text after the number is ignored: "Sleep 7.2 h" reads as 7.2.
    thread_local const QRegularExpression cellPattern =
        regex(QStringLiteral("^([A-Za-z0-9\u2082]+)\\s+(-?\\d+(?:\\.\\d+)?)"));
    const auto& known = catalog();
    Reading r;
    for (const QString& line : lines(slice)) {
        const QStringList raw = line.split(u'|');
        if (raw.size() < 2) continue;
        const QString day = trimWhitespace(raw.at(0));
        if (!isDayCell(day)) continue;
        for (qsizetype i = 1; i < raw.size(); ++i) {
            const QRegularExpressionMatch m = cellPattern.match(trimWhitespace(raw.at(i)));
            if (!m.hasMatch()) continue;
            const QString label = m.captured(1);
            const auto value = parseDouble(m.captured(2));
            if (!value || !std::isfinite(*value) || !known.contains(label)) continue;
            // The label list and the map grow together, which lets measures look up every listed
            // label with at().
            auto [it, isNew] = r.points.try_emplace(label);
            if (isNew) r.labels.append(label);
            it->second.append({day, *value});
        }
    }
    return r;
}

// Sorting brings equal days together, and because it is stable the point read first stays in
// front. The loop after it keeps that one and drops the later points of the same day.
std::optional<ArtifactSeries> seriesOf(const Meta& m, QList<ArtifactPoint> points) {
    std::stable_sort(points.begin(), points.end(), [](const ArtifactPoint& a, const ArtifactPoint& b) {
        return scalarLess(a.label, b.label);
    });
    QList<ArtifactPoint> kept;
    for (const ArtifactPoint& p : points)
        if (kept.isEmpty() || kept.last().label != p.label) kept.append(p);
    // Counted after duplicates are gone: four points spread over two days leave two, so there is
    // no series.
    if (kept.size() < 3) return std::nullopt;
    if (std::all_of(kept.begin(), kept.end(), [](const ArtifactPoint& p) { return p.value == 0; }))
        return std::nullopt;
    return ArtifactSeries{m.name, m.unit, m.kind, m.decimals, kept};
}

struct KeywordPatterns {
    QString name;
    std::vector<QRegularExpression> patterns;
};

const std::vector<KeywordPatterns>& keywordPatterns() {
    thread_local const std::vector<KeywordPatterns> all = [] {
        std::vector<KeywordPatterns> out;
        for (const auto& [label, m] : catalog()) {
            KeywordPatterns k{m.name, {}};
            for (const QString& w : m.words) {
                // Keywords under four letters must be whole words, with an optional "s": "fat"
                // finds "fats" but not "fatigue". Longer ones need only start a word, so "walk"
                // also finds "walking".
                const QString tail = w.size() < 4 ? QStringLiteral("s?\\b") : QString();
                k.patterns.push_back(regex(QStringLiteral("\\b") + QRegularExpression::escape(w) + tail));
            }
            out.push_back(std::move(k));
        }
        return out;
    }();
    return all;
}

// Expects both texts in lower case, like the keywords; rank lowers them once for all series. The
// question is tried first, so a measure named in both texts scores 2. A name the catalog does not
// hold scores 0.
int score(const ArtifactSeries& s, const QString& question, const QString& reply) {
    for (const KeywordPatterns& k : keywordPatterns()) {
        if (k.name != s.name) continue;
        auto anyIn = [&](const QString& text) {
            return std::any_of(k.patterns.begin(), k.patterns.end(),
                               [&](const QRegularExpression& p) { return p.match(text).hasMatch(); });
        };
        if (anyIn(question)) return 2;
        if (anyIn(reply)) return 1;
        return 0;
    }
    return 0;
}

// Keeps what stands before the first separator: "Sleep · 7 days" gives "Sleep". The result can be
// empty, which build checks before using it.
QString cleanChip(const QString& chip) {
    const qsizetype cut = chip.indexOf(QStringLiteral(" \u00b7 "));
    return cut < 0 ? chip : chip.left(cut);
}

QStringList dayKeys(const QList<ArtifactSeries>& series) {
    QStringList keys;
    for (const ArtifactSeries& s : series)
        for (const ArtifactPoint& p : s.points)
            keys.append(p.label);
    // std::unique removes only neighbours that are equal, so the keys must be sorted first. The
    // sorted order also lets build take the first and last key as the date range.
    std::stable_sort(keys.begin(), keys.end(), scalarLess);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

} // namespace

// Built on the first call and never changed, so references into it stay valid while the program
// runs.
const std::map<QString, Meta>& catalog() {
    static const std::map<QString, Meta> c = makeCatalog();
    return c;
}

QList<ArtifactSeries> measures(const QString& slice) {
    const Reading r = read(slice);
    QList<ArtifactSeries> out;
    for (const QString& label : r.labels)
        if (auto s = seriesOf(catalog().at(label), r.points.at(label))) out.append(std::move(*s));
    return out;
}

// Runs the same reading as build, so the two agree on whether a slice gives a page.
bool canBuild(const QString& slice) {
    return !measures(slice).isEmpty();
}

QList<ArtifactSeries> rank(const QList<ArtifactSeries>& series, const QString& question,
                           const QString& reply) {
    const QString q = question.toLower();
    const QString a = reply.toLower();
    std::vector<std::pair<int, ArtifactSeries>> scored;
    for (const ArtifactSeries& s : series)
        scored.emplace_back(score(s, q, a), s);
    // Only the score is compared, and the stable sort leaves equals in slice order: Steps 0, HRV
    // 1, Sleep 2 becomes Sleep, HRV, Steps.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    QList<ArtifactSeries> out;
    for (auto& [sc, s] : scored)
        out.append(std::move(s));
    return out;
}

// Rows cover the union of the days of all series, so a day that only one of them has still gets a
// row. Days are ordered by their full key before shortDate shortens them for display.
block::Days daysTable(const QList<ArtifactSeries>& series) {
    QStringList days = dayKeys(series);
    std::reverse(days.begin(), days.end());
    block::Days table;
    table.headers.append(QStringLiteral("Day"));
    // One lookup per series, at the same index as its column. try_emplace keeps the first value if
    // a day occurs twice.
    std::vector<std::map<QString, double>> firstValue(std::size_t(series.size()));
    for (qsizetype i = 0; i < series.size(); ++i) {
        table.headers.append(series.at(i).name);
        for (const ArtifactPoint& p : series.at(i).points)
            firstValue[std::size_t(i)].try_emplace(p.label, p.value);
    }
    for (const QString& day : days) {
        QStringList row{shortDate(day)};
        for (qsizetype i = 0; i < series.size(); ++i) {
            const auto& values = firstValue[std::size_t(i)];
            const auto it = values.find(day);
            // A day the series lacks still gets a cell, so each row has as many cells as there are
            // headers.
            row.append(it == values.end() ? QStringLiteral("\u2014") : format(it->second, series.at(i)));
        }
        table.rows.append(row);
    }
    return table;
}

std::optional<ArtifactSpec> build(const QString& question, const QString& reply, const QString& slice,
                                  const std::optional<QString>& chip,
                                  const std::optional<Narrative>& narrative) {
    // The cut comes after ranking, so the measures dropped are the least relevant. Everything
    // below works on the kept ones only, including the date range and the check of the narrative's
    // numbers.
    QList<ArtifactSeries> kept = rank(measures(slice), question, reply);
    if (kept.isEmpty()) return std::nullopt;
    if (kept.size() > 3) kept.resize(3);

    const QStringList days = dayKeys(kept);
    const auto range = days.isEmpty() ? std::nullopt : dateRange(days.first(), days.last());
    QStringList eyebrow;
    if (chip && !cleanChip(*chip).isEmpty()) eyebrow.append(cleanChip(*chip));
    if (range && !range->isEmpty()) eyebrow.append(*range);

    std::optional<Narrative> words;
    if (narrative) words = checked(*narrative, slice, reply, kept);
    // The fallback always returns a narrative, so words is set from here on, whether the given one
    // was absent or refused.
    if (!words) words = fallback(question, reply, kept, chip);

    ArtifactSpec spec{words->title, {}};
    spec.blocks.append(block::Intro{eyebrow.join(QStringLiteral(" \u00b7 ")), words->summary});
    block::Stats stats;
    for (const ArtifactSeries& s : kept)
        stats.stats.append(stat(s));
    spec.blocks.append(stats);
    for (const ArtifactSeries& s : kept)
        spec.blocks.append(block::Series{s});
    // The fallback leaves points and next empty, so its pages carry neither of these two sections.
    if (!words->points.isEmpty())
        spec.blocks.append(block::Notes{QStringLiteral("What stands out"), words->points});
    if (!words->next.isEmpty()) spec.blocks.append(block::Todo{QStringLiteral("Worth trying"), words->next});
    spec.blocks.append(daysTable(kept));
    return spec;
}

} // namespace vitrel::PageBuilder
