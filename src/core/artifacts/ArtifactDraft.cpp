/*
 * Splits a chat answer into prose and a page, and turns the fenced JSON body into a checked
 * ArtifactSpec. Reading runs in two stages: readBlock first turns the elements into RawBlocks,
 * where one wrongly typed member rejects the whole body; toBlock then cleans them, where an
 * unusable block only drops out. split hands the fenced body to parse, which can also be called
 * alone. The result holds only headings, paragraphs, checks, tables and charts, since toBlock
 * builds no other case.
 */
#include "artifacts/ArtifactDraft.h"

#include "common/Json.h"
#include "common/Regex.h"
#include "common/Text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace vitrel::ArtifactDraft {

namespace {

// One block object as the model wrote it: every member optional but "type".
struct RawBlock {
    // Kept as written and matched exactly in toBlock, so "Heading" with a capital is dropped as an
    // unknown type.
    QString type;
    std::optional<QString> text;
    std::optional<QStringList> items;
    std::optional<QStringList> headers;
    std::optional<QList<QStringList>> rows;
    std::optional<QString> title;
    std::optional<QString> kind;
    std::optional<QList<ArtifactPoint>> points;
};

// A member that is missing or null is absent; any other type than expected
// makes the whole body unreadable (`ok` goes false).
template <typename T, typename Read>
std::optional<T> optional(const QJsonObject& o, const QString& key, bool& ok, Read read) {
    // A missing member and a failed read both return nullopt and differ only in `ok`: {"text":
    // null} leaves it alone, {"text": 5} clears it. It is not set back to true here, so one flag
    // can serve all members of a block.
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    std::optional<T> r = read(v);
    if (!r) ok = false;
    return r;
}

std::optional<QString> readText(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QStringList> readTexts(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

std::optional<QList<QStringList>> readRows(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QList<QStringList> out;
    for (const QJsonValue& e : v.toArray()) {
        auto row = readTexts(e);
        if (!row) return std::nullopt;
        out.append(*row);
    }
    return out;
}

std::optional<QList<ArtifactPoint>> readPoints(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QList<ArtifactPoint> out;
    for (const QJsonValue& e : v.toArray()) {
        auto p = artifact_json::point(e);
        if (!p) return std::nullopt;
        out.append(*p);
    }
    return out;
}

std::optional<RawBlock> readBlock(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue type = o.value(QStringLiteral("type"));
    if (!type.isString()) return std::nullopt;
    bool ok = true;
    // The initialisers fill the members by position, so their order must follow RawBlock's
    // declaration; `ok` is tested once all of them are read.
    RawBlock b{type.toString(),
               optional<QString>(o, QStringLiteral("text"), ok, readText),
               optional<QStringList>(o, QStringLiteral("items"), ok, readTexts),
               optional<QStringList>(o, QStringLiteral("headers"), ok, readTexts),
               optional<QList<QStringList>>(o, QStringLiteral("rows"), ok, readRows),
               optional<QString>(o, QStringLiteral("title"), ok, readText),
               optional<QString>(o, QStringLiteral("kind"), ok, readText),
               optional<QList<ArtifactPoint>>(o, QStringLiteral("points"), ok, readPoints)};
    if (!ok) return std::nullopt;
    return b;
}

QStringList trimmedNonEmpty(const QStringList& list) {
    QStringList out;
    for (const QString& s : list) {
        const QString t = s.trimmed();
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

std::optional<ArtifactBlock> toBlock(const RawBlock& raw) {
    if (raw.type == QStringLiteral("heading") || raw.type == QStringLiteral("paragraph")) {
        const auto text = cleaned(raw.text);
        if (!text) return std::nullopt;
        if (raw.type == QStringLiteral("heading")) return block::Heading{*text};
        return block::Paragraph{*text};
    }
    if (raw.type == QStringLiteral("checks")) {
        const QStringList items = trimmedNonEmpty(raw.items.value_or(QStringList()));
        if (items.isEmpty()) return std::nullopt;
        return block::Checks{items};
    }
    if (raw.type == QStringLiteral("table")) {
        const QStringList headers = trimmedNonEmpty(raw.headers.value_or(QStringList()));
        QList<QStringList> rows;
        for (const QStringList& row : raw.rows.value_or(QList<QStringList>())) {
            QStringList cells;
            bool any = false;
            // Blank cells stay as empty strings so that later cells keep their column: [" ", "5"]
            // becomes ["", "5"], while ["", " "] is dropped as a row.
            for (const QString& cell : row) {
                cells.append(cell.trimmed());
                any = any || !cells.last().isEmpty();
            }
            if (any) rows.append(cells);
        }
        if (headers.isEmpty() && rows.isEmpty()) return std::nullopt;
        return block::Table{headers, rows};
    }
    if (raw.type == QStringLiteral("chart")) {
        // A blank label or a value that is infinite or NaN drops its point alone, not the chart.
        // Trimming only serves the test; the label is kept as written.
        QList<ArtifactPoint> points;
        for (const ArtifactPoint& p : raw.points.value_or(QList<ArtifactPoint>()))
            if (!p.label.trimmed().isEmpty() && std::isfinite(p.value)) points.append(p);
        if (points.isEmpty()) return std::nullopt;
        return block::Chart{raw.title.value_or(QString()), raw.kind.value_or(QStringLiteral("bar")), points};
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> cleaned(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

std::optional<ArtifactSpec> parse(const QString& body) {
    const auto parsed = json::parse(body.toUtf8());
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonObject o = parsed->toObject();
    const QJsonValue title = o.value(QStringLiteral("title"));
    const QJsonValue blocks = o.value(QStringLiteral("blocks"));
    if (!title.isString() || !blocks.isArray()) return std::nullopt;

    // The whole document must read before any block is used.
    QList<RawBlock> raw;
    for (const QJsonValue& v : blocks.toArray()) {
        auto b = readBlock(v);
        if (!b) return std::nullopt;
        raw.append(std::move(*b));
    }
    ArtifactSpec spec;
    // The limit counts blocks as written, before any are dropped: of 45 blocks whose first 10 are
    // blank, at most 30 remain.
    for (qsizetype i = 0; i < std::min<qsizetype>(40, raw.size()); ++i)
        if (auto b = toBlock(raw.at(i))) spec.blocks.append(std::move(*b));
    if (spec.blocks.isEmpty()) return std::nullopt;
    const QString t = title.toString().trimmed();
    // A blank title falls back to a fixed one, but a missing or non-string title has already
    // failed the parse above.
    spec.title = t.isEmpty() ? QStringLiteral("Page") : graphemePrefix(t, 80);
    return spec;
}

Split split(const QString& answer) {
    // The lazy group ends the body at the first ``` after the opening line, and further words on
    // that line are allowed. Without a closing fence nothing matches and the answer stays whole.
    // The expression is compiled once per thread, so threads share no object.
    thread_local const QRegularExpression fence = regex(QStringLiteral("```vitrel[^\\n]*\\n([\\s\\S]*?)```"));
    if (!fence.isValid()) return {answer.trimmed(), std::nullopt};
    const QRegularExpressionMatch m = fence.match(answer);
    if (!m.hasMatch() || m.capturedStart(1) < 0) return {answer.trimmed(), std::nullopt};
    // Both cut points take in the fences: "Hi\n```vitrel\n{}\n```\nBye" leaves "Hi\n\nBye". The
    // spec is absent in that case, as {} has no title, but the block is gone from the prose all
    // the same.
    const QString prose = (answer.left(m.capturedStart(0)) + answer.mid(m.capturedEnd(0))).trimmed();
    return {prose, parse(m.captured(1))};
}

} // namespace vitrel::ArtifactDraft
