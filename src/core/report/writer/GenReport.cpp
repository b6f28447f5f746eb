/*
 * Turns a model's generated JSON into typed report blocks, and those into a report document.
 * `read` passes the elements of "blocks" to `readBlock`, which finds the block's type name in
 * ReportContract::blockTypes and lets `payload` read the record for that position. A failed read
 * travels back up as a Result with its error text unchanged. `draft` is a separate later step that
 * tidies optional references, so a GenReport still shows what the model wrote. The property names
 * and the optional or required choice here must agree with the schema built by `generationSchema`.
 */
#include "report/writer/GenReport.h"

#include "report/records/ReportContract.h"

namespace vitrel {

namespace {

using B = ReportBlock;

// Reads one property into `var`, or ends the enclosing reader with its error.
#define GEN_READ(var, expr)                                                                                   \
    auto var##Read = (expr);                                                                                   \
    if (!var##Read) return Result<R>::failure(var##Read.error());                                            \
    auto var = std::move(var##Read).value()

// GEN_READ needs a local alias `R` for the function's result type, since its early return builds a
// Result<R>. It expands to several statements that declare variables, so it can't be the body of
// an unbraced `if`. Properties are read top to bottom, and the first bad one decides the error.
Result<B::Tile> tile(const GeneratedContent& c) {
    using R = B::Tile;
    GEN_READ(label, c.text(QStringLiteral("label")));
    GEN_READ(valueRef, c.text(QStringLiteral("value_ref")));
    // Kept as written, so it can still hold a text such as "none"; `draft` turns that into an
    // absent reference.
    GEN_READ(deltaRef, c.optionalText(QStringLiteral("delta_ref")));
    return R{label, valueRef, deltaRef};
}

Result<B::Annotation> annotation(const GeneratedContent& c) {
    using R = B::Annotation;
    GEN_READ(text, c.text(QStringLiteral("text")));
    GEN_READ(anchorRef, c.text(QStringLiteral("anchor_ref")));
    return R{text, anchorRef};
}

Result<B::Item> item(const GeneratedContent& c) {
    using R = B::Item;
    GEN_READ(actionID, c.text(QStringLiteral("action_id")));
    GEN_READ(label, c.text(QStringLiteral("label")));
    GEN_READ(priority, c.text(QStringLiteral("priority")));
    return R{actionID, label, priority};
}

Result<B::TableRow> row(const GeneratedContent& c) {
    using R = B::TableRow;
    GEN_READ(label, c.text(QStringLiteral("label")));
    // The number of cells isn't compared with the table's columns here; the row reader sees only
    // its own record.
    GEN_READ(cells, c.texts(QStringLiteral("cells")));
    return R{label, cells};
}

// Reads the record of block `index` (in ReportContract::blockTypes order).
Result<B> payload(qsizetype index, const GeneratedContent& c) {
    using R = B;
    // The case numbers are positions in ReportContract::blockTypes, and `payloads` in the schema
    // lists its records in the same order. Adding or moving a block type means changing the three
    // together; otherwise a block is read with another type's properties.
    switch (index) {
    // The braces are required: GEN_READ declares initialized variables, which a jump to a later
    // case label may not cross, and names such as `label` recur between cases.
    case 0: {
        GEN_READ(text, c.text(QStringLiteral("text")));
        GEN_READ(tone, c.text(QStringLiteral("tone")));
        return R(B::Headline{text, tone});
    }
    case 1: {
        // The element type is spelled out because it can't be deduced from a plain function passed
        // where a std::function is expected.
        GEN_READ(tiles, c.list<B::Tile>(QStringLiteral("tiles"), tile));
        return R(B::MetricTiles{tiles});
    }
    case 2: {
        GEN_READ(kind, c.text(QStringLiteral("chart_kind")));
        GEN_READ(series, c.texts(QStringLiteral("series_refs")));
        GEN_READ(range, c.text(QStringLiteral("range")));
        GEN_READ(note, c.optionalProperty(QStringLiteral("annotation")));
        // A missing or null annotation leaves this empty, while one that is present but malformed
        // fails the whole chart. The inner read is written out by hand because GEN_READ would
        // declare its variable inside the `if`, out of reach of the return below.
        std::optional<B::Annotation> read;
        if (note) {
            Result<B::Annotation> a = annotation(*note);
            if (!a) return Result<R>::failure(a.error());
            read = *a;
        }
        return R(B::Chart{kind, series, range, read});
    }
    case 3: {
        GEN_READ(label, c.text(QStringLiteral("label")));
        GEN_READ(left, c.text(QStringLiteral("left_ref")));
        GEN_READ(right, c.text(QStringLiteral("right_ref")));
        GEN_READ(delta, c.text(QStringLiteral("delta_ref")));
        return R(B::Comparison{label, left, right, delta});
    }
    case 4: {
        GEN_READ(text, c.text(QStringLiteral("text")));
        GEN_READ(evidence, c.texts(QStringLiteral("evidence_refs")));
        GEN_READ(confidence, c.text(QStringLiteral("confidence")));
        return R(B::Takeaway{text, evidence, confidence});
    }
    case 5: {
        GEN_READ(items, c.list<B::Item>(QStringLiteral("items"), item));
        return R(B::Checklist{items});
    }
    case 6: {
        GEN_READ(prompt, c.text(QStringLiteral("prompt")));
        GEN_READ(kind, c.text(QStringLiteral("answer_kind")));
        // Absent and empty stay distinct: a missing "choices" gives no list, and [] gives a list
        // with no entries.
        GEN_READ(choices, c.optionalTexts(QStringLiteral("choices")));
        return R(B::FollowUp{prompt, kind, choices});
    }
    case 7: {
        GEN_READ(label, c.text(QStringLiteral("label")));
        GEN_READ(facts, c.texts(QStringLiteral("fact_refs")));
        return R(B::Disclosure{label, facts});
    }
    case 8: {
        GEN_READ(text, c.text(QStringLiteral("text")));
        GEN_READ(scene, c.text(QStringLiteral("scene")));
        GEN_READ(hero, c.text(QStringLiteral("hero_ref")));
        GEN_READ(tone, c.text(QStringLiteral("tone")));
        return R(B::Cover{text, scene, hero, tone});
    }
    case 9: {
        GEN_READ(label, c.text(QStringLiteral("label")));
        GEN_READ(series, c.texts(QStringLiteral("series_refs")));
        return R(B::ThenVsNow{label, series});
    }
    case 10: {
        GEN_READ(label, c.text(QStringLiteral("label")));
        GEN_READ(series, c.optionalText(QStringLiteral("series_ref")));
        GEN_READ(kinds, c.texts(QStringLiteral("event_kinds")));
        return R(B::WeekTimeline{label, series, kinds});
    }
    case 11: {
        GEN_READ(columns, c.texts(QStringLiteral("columns")));
        GEN_READ(rows, c.list<B::TableRow>(QStringLiteral("rows"), row));
        return R(B::SmallTable{columns, rows});
    }
    case 12: {
        GEN_READ(label, c.text(QStringLiteral("label")));
        GEN_READ(record, c.text(QStringLiteral("record_ref")));
        GEN_READ(previous, c.text(QStringLiteral("previous_ref")));
        return R(B::RecordBadge{label, record, previous});
    }
    case 13: {
        GEN_READ(label, c.text(QStringLiteral("label")));
        GEN_READ(value, c.text(QStringLiteral("value_ref")));
        GEN_READ(target, c.text(QStringLiteral("target_ref")));
        return R(B::ProgressRing{label, value, target});
    }
    // Position 14 lands here, as would a higher one, so a type appended to blockTypes needs its
    // own case before this. Negative positions are refused by `readBlock`.
    default: {
        GEN_READ(series, c.text(QStringLiteral("series_ref")));
        return R(B::OnePicture{series});
    }
    }
}

} // namespace

Result<GenBlock> GenReport::readBlock(const GeneratedContent& content) {
    using R = GenBlock;
    GEN_READ(type, content.text(QStringLiteral("type")));
    // The match is exact, including case; an unknown name gives -1. The type is settled before
    // "value" is read, so an unknown type is the error reported even when "value" is missing too.
    const qsizetype index = ReportContract::blockTypes.indexOf(type);
    if (index < 0) return Result<R>::failure(QStringLiteral("Unexpected type \"%1\" for GenBlock").arg(type));
    GEN_READ(value, content.property(QStringLiteral("value")));
    return payload(index, value);
}

Result<GenReport> GenReport::read(const GeneratedContent& content) {
    using R = GenReport;
    // Blocks keep their generated order. Presence and kind are what is checked; the 1 to 11 count
    // in the schema isn't tested again, so an empty list reads as a report without blocks.
    GEN_READ(blocks, content.list<GenBlock>(QStringLiteral("blocks"), readBlock));
    GEN_READ(style, content.text(QStringLiteral("style")));
    GEN_READ(mood, content.text(QStringLiteral("mood")));
    return R{blocks, style, mood};
}

#undef GEN_READ

std::optional<QString> GenReport::optional(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // Spaces and tabs only: a line break at either end is kept.
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    // Narrows [start, end) from both sides. For a tab, a space, "fact_1" and a space (9
    // characters), start stops at 2 and end at 8, so six characters are kept. In an all-blank text
    // start meets end and the result is empty.
    qsizetype start = 0;
    qsizetype end = text->size();
    while (start < end && blank(text->at(start))) ++start;
    while (end > start && blank(text->at(end - 1))) --end;
    const QString trimmed = text->mid(start, end - start);
    // The lowered copy serves the comparison only, so a real reference keeps its case: " None "
    // becomes absent, while "Fact_A" is returned as "Fact_A". The whole text must match, so
    // "none_1" is kept.
    const QString lower = trimmed.toLower();
    if (trimmed.isEmpty() || lower == QLatin1String("null") || lower == QLatin1String("none")) return std::nullopt;
    return trimmed;
}

ReportDraft GenReport::draft() const {
    ReportDraft d;
    d.schema = ReportContract::schemaID;
    d.style = style;
    d.mood = mood;
    // Taken by value on purpose: the edits below change the copy, which is then moved into the
    // draft, and this report's own blocks stay as generated.
    for (GenBlock block : blocks) {
        // The tiles' delta and the week's series are the references read with `optionalText`,
        // hence the ones normalized. A comparison's "delta_ref" is required and passes through
        // untouched.
        if (auto* tiles = block.as<B::MetricTiles>())
            for (B::Tile& t : tiles->tiles) t.deltaRef = optional(t.deltaRef);
        if (auto* week = block.as<B::WeekTimeline>()) week->seriesRef = optional(week->seriesRef);
        d.blocks.append(std::move(block));
    }
    return d;
}

} // namespace vitrel
