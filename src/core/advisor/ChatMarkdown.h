#pragma once

#include <QString>

#include <optional>
#include <vector>

// A model's chat answer, written in Markdown, as the formatted text the
// conversation shows. The model's text is untrusted: the result is plain runs of
// text with a few inline styles and vetted links, never HTML; raw HTML in the
// answer stays literal text.
namespace vitrel::ChatMarkdown {

struct InlineStyle {
    bool emphasized = false;
    bool strong = false;
    bool code = false;
    bool strikethrough = false;
    bool operator==(const InlineStyle&) const = default;
};

// A stretch of text with one style. `link` is an http, https or mailto address,
// or empty: links with any other scheme are kept as their text alone.
struct Run {
    QString text;
    InlineStyle style;
    QString link;
    bool operator==(const Run&) const = default;
};

// The formatted answer: runs in order, neighbours always differing in style or link.
struct RichText {
    std::vector<Run> runs;
    QString plainText() const;
    bool operator==(const RichText&) const = default;
};

// One parsed block: a paragraph, heading, code block or table cell, with the
// lists it stands in.
struct Block {
    struct List {
        bool ordered = false;
        int identity = 0; // unique per list of one parse
        bool operator==(const List&) const = default;
    };
    bool heading = false;
    bool code = false;
    std::optional<qint64> ordinal; // the number of the innermost list item
    std::vector<List> lists;       // innermost first
    std::vector<Run> runs;
    bool operator==(const Block&) const = default;
};

// The entry point: repair, parse and lay out. Never fails.
RichText attributed(const QString& text);

// Line repair before parsing: list items, headings and code fences start blocks
// of their own, and a single line break inside a paragraph becomes a hard break.
QString prepare(const QString& text);

// The blocks of the text in document order (GitHub tables and strikethrough
// included); nothing only when the parser itself fails.
std::optional<std::vector<Block>> parse(const QString& text);

// The blocks laid out as one text: line breaks between blocks, list indents and
// markers, and headings in strong emphasis.
RichText blocked(const std::vector<Block>& blocks);

// The words of the text without its marks: no emphasis or code marks, heading
// signs, list markers, fences or link addresses; one line per block, so each
// block ends a sentence. Raw HTML stays literal, as in the conversation.
QString words(const QString& text);

} // namespace vitrel::ChatMarkdown
