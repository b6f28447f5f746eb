/*
 * Turns Markdown into styled runs of text, or into bare words, in three steps. prepare mends the
 * lines so that the parser sees the intended blocks, parse runs cmark-gfm and lets Collector
 * gather a flat list of blocks with text, and blocked joins these with separators, indents and
 * markers. attributed takes all three steps, while words stops after parse and joins the block
 * texts itself. Collector keeps the open lists, items, links and style counters, which enter
 * raises and exit lowers, so cmark's paired events must reach it in order.
 */
#include "advisor/ChatMarkdown.h"

#include "common/Text.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace vitrel::ChatMarkdown {

namespace {

// "12. text" in any script's digits; the number must not be empty.
bool isOrderedItem(const QString& trimmed) {
    // A line without a dot, or with one at its start, is rejected before the costlier split into
    // graphemes.
    const qsizetype firstDot = trimmed.indexOf(u'.');
    if (firstDot <= 0) return false;
    const QStringList chars = graphemes(trimmed);
    qsizetype dot = -1;
    for (qsizetype i = 0; i < chars.size(); ++i)
        if (chars[i] == QLatin1String(".")) {
            dot = i;
            break;
        }
    // "12. text" splits into "1", "2", ".", " " and so on: dot is 2, the character at 3 is a
    // space, and those at 0 and 1 are then tested as numbers. "12." fails because nothing follows
    // the dot.
    if (dot <= 0 || dot + 1 >= chars.size() || chars[dot + 1] != QLatin1String(" ")) return false;
    for (qsizetype i = 0; i < dot; ++i)
        if (!isNumericCharacter(chars[i])) return false;
    return true;
}

bool isBlockLine(const QString& line) {
    const QString t = trimSpacesAndTabs(line);
    return t.startsWith(u'#') || t.startsWith(QLatin1String("- ")) || t.startsWith(QLatin1String("* ")) ||
           t.startsWith(QLatin1String("+ ")) || isOrderedItem(t);
}

bool isFence(const QString& line) {
    return trimSpacesAndTabs(line).startsWith(QLatin1String("```"));
}

// RFC 3986 scheme characters before the first ":"; only these three survive.
bool allowedLink(const QString& url) {
    const qsizetype colon = url.indexOf(u':');
    if (colon <= 0) return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const char16_t c = url.at(i).unicode();
        const bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        // A scheme starts with a letter; digits, "+", "-" and "." may only follow.
        if (!alpha && !(i > 0 && other)) return false;
    }
    const QString scheme = url.left(colon).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

// Keeps neighbouring runs different in style or link: text that matches the last run in both is
// added to it. Empty text adds no run, which lets finish tell a block without text by its empty
// list.
void appendRun(std::vector<Run>& runs, Run run) {
    if (run.text.isEmpty()) return;
    if (!runs.empty() && runs.back().style == run.style && runs.back().link == run.link) {
        runs.back().text += run.text;
        return;
    }
    runs.push_back(std::move(run));
}

struct ParserDeleter {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct IterDeleter {
    void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

QString literal(cmark_node* node) {
    const char* s = cmark_node_get_literal(node);
    return s ? QString::fromUtf8(s) : QString();
}

// Walks the parsed document with cmark's iterator (no recursion, so deeply
// nested input cannot exhaust the stack) and collects the leaf blocks.
class Collector {
public:
    std::vector<Block> blocks;

    // Handles cmark's enter events. Code blocks, HTML blocks and text nodes are leaves, for which
    // the iterator sends no exit event, so the two leaf blocks are begun and finished right here.
    // Paragraphs, headings and table cells stay open until exit.
    void enter(cmark_node* node) {
        const cmark_node_type type = cmark_node_get_type(node);
        switch (type) {
        case CMARK_NODE_LIST: {
            const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            // An ordered list counts from its own first number: one that starts at 3 gives its
            // items 3, 4 and so on. A bullet list counts from 1.
            m_lists.push_back({ordered, ++m_identity, ordered ? cmark_node_get_list_start(node) : 1});
            break;
        }
        case CMARK_NODE_ITEM:
            m_items.push_back(m_lists.empty() ? 1 : m_lists.back().next++);
            break;
        case CMARK_NODE_PARAGRAPH:
            begin(false);
            break;
        case CMARK_NODE_HEADING:
            begin(true);
            break;
        case CMARK_NODE_CODE_BLOCK:
            begin(false);
            m_block->code = true;
            appendRun(m_block->runs, Run{literal(node), {}, {}});
            finish();
            break;
        case CMARK_NODE_HTML_BLOCK: {
            // Raw HTML is shown as the characters the model wrote, less the
            // line-end spaces that the repair may have added.
            QStringList lines = literal(node).split(u'\n');
            for (QString& line : lines)
                while (line.endsWith(u' '))
                    line.chop(1);
            QString text = lines.join(u'\n');
            while (text.endsWith(u'\n'))
                text.chop(1);
            begin(false);
            appendRun(m_block->runs, Run{text, {}, {}});
            finish();
            break;
        }
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            add(literal(node), false);
            break;
        case CMARK_NODE_CODE:
            add(literal(node), true);
            break;
        case CMARK_NODE_SOFTBREAK:
            add(QStringLiteral(" "), false);
            break;
        case CMARK_NODE_LINEBREAK:
            add(QStringLiteral("\n"), false);
            break;
        case CMARK_NODE_EMPH:
            ++m_emphasis;
            break;
        case CMARK_NODE_STRONG:
            ++m_strong;
            break;
        case CMARK_NODE_LINK: {
            const char* url = cmark_node_get_url(node);
            const QString u = url ? QString::fromUtf8(url) : QString();
            // A refused address is pushed as an empty string instead of being skipped, so that the
            // pop in exit takes off this entry and not another one. The link's words stay, without
            // a link.
            m_links.push_back(allowedLink(u) ? u : QString());
            break;
        }
        // Extension nodes get their type numbers at run time, so they cannot be case labels and
        // are matched by name. Images match neither name: their alt text arrives as child text
        // nodes and stays, while the address is dropped.
        default:
            if (isType(node, "table_cell"))
                begin(false);
            else if (isType(node, "strikethrough"))
                ++m_strike;
            break;
        }
    }

    void exit(cmark_node* node) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_LIST:
            if (!m_lists.empty()) m_lists.pop_back();
            break;
        case CMARK_NODE_ITEM:
            if (!m_items.empty()) m_items.pop_back();
            break;
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            finish();
            break;
        case CMARK_NODE_EMPH:
            --m_emphasis;
            break;
        case CMARK_NODE_STRONG:
            --m_strong;
            break;
        case CMARK_NODE_LINK:
            if (!m_links.empty()) m_links.pop_back();
            break;
        default:
            if (isType(node, "table_cell"))
                finish();
            else if (isType(node, "strikethrough"))
                --m_strike;
            break;
        }
    }

private:
    struct ListFrame {
        bool ordered;
        int identity;
        qint64 next;
    };

    static bool isType(cmark_node* node, const char* name) {
        const char* t = cmark_node_get_type_string(node);
        return t && qstrcmp(t, name) == 0;
    }

    // Starts a block with the item number and the lists open at this moment. m_lists grows
    // inwards, so the reverse walk puts the innermost list first.
    void begin(bool heading) {
        m_block = Block{};
        m_block->heading = heading;
        if (!m_items.empty()) m_block->ordinal = m_items.back();
        for (auto it = m_lists.rbegin(); it != m_lists.rend(); ++it)
            m_block->lists.push_back({it->ordered, it->identity});
    }

    // A block without text leaves no trace, as an empty list item or table cell.
    void finish() {
        if (m_block && !m_block->runs.empty()) blocks.push_back(std::move(*m_block));
        m_block.reset();
    }

    void add(const QString& text, bool code) {
        if (!m_block) return;
        InlineStyle style;
        style.emphasized = m_emphasis > 0;
        style.strong = m_strong > 0;
        style.strikethrough = m_strike > 0;
        style.code = code;
        appendRun(m_block->runs, Run{text, style, m_links.empty() ? QString() : m_links.back()});
    }

    std::optional<Block> m_block;
    std::vector<ListFrame> m_lists;
    std::vector<qint64> m_items;
    std::vector<QString> m_links;
    int m_identity = 0;
    // Counters instead of flags, so that leaving an inner emphasis does not end an outer one.
    int m_emphasis = 0;
    int m_strong = 0;
    int m_strike = 0;
};

void appendPlain(RichText& out, const QString& text) {
    appendRun(out.runs, Run{text, {}, {}});
}

} // namespace

QString RichText::plainText() const {
    QString s;
    for (const Run& r : runs)
        s += r.text;
    return s;
}

QString prepare(const QString& text) {
    const QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    QStringList out;
    bool inFence = false;
    // The last line written counts as open text when it is neither empty nor a block line. A
    // closing fence counts too, so text right after it adds the two spaces to the fence, where
    // Markdown allows them.
    auto lastIsOpenText = [&] { return !out.isEmpty() && !out.last().isEmpty() && !isBlockLine(out.last()); };
    for (const QString& line : lines) {
        if (isFence(line)) {
            if (!inFence && !out.isEmpty() && !out.last().isEmpty()) out << QString();
            out << line;
            inFence = !inFence;
        } else if (inFence || trimSpacesAndTabs(line).isEmpty()) {
            out << line;
        } else if (isBlockLine(line)) {
            // Without the blank line, an ordered list that does not start at 1 could not interrupt
            // a paragraph and would be read as part of it.
            if (lastIsOpenText()) out << QString();
            out << line;
        } else {
            // Two spaces at a line's end are Markdown's hard break: "a", "b" becomes "a  ", "b"
            // and is shown on two lines. A list item line gets none, so "- a", "b" reads as one
            // item, "a b".
            if (lastIsOpenText()) out.last() += QStringLiteral("  ");
            out << line;
        }
    }
    return out.join(u'\n');
}

std::optional<std::vector<Block>> parse(const QString& text) {
    static const bool registered = (cmark_gfm_core_extensions_ensure_registered(), true);
    Q_UNUSED(registered);

    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    if (!parser) return std::nullopt;
    // Extensions have to be attached before any text is fed in. One that is not found is left out,
    // and its syntax stays ordinary text.
    for (const char* name : {"table", "strikethrough"})
        if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), ext);

    const QByteArray utf8 = text.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    if (!document) return std::nullopt;

    // The three owners are destroyed in reverse order: the iterator first, then the tree it walks,
    // then the parser.
    std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document.get()));
    if (!iter) return std::nullopt;
    Collector collector;
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_ENTER)
            collector.enter(node);
        else if (event == CMARK_EVENT_EXIT)
            collector.exit(node);
    }
    return std::move(collector.blocks);
}

RichText blocked(const std::vector<Block>& blocks) {
    RichText out;
    bool written = false;
    std::optional<int> previousList;
    for (const Block& block : blocks) {
        std::vector<Run> piece = block.runs;
        // A code block's text ends with a line break of its own, which would add to the separator
        // after it. Runs left empty by the trimming go too.
        if (block.code) {
            while (!piece.empty()) {
                QString& t = piece.back().text;
                while (t.endsWith(u'\n'))
                    t.chop(1);
                if (!t.isEmpty()) break;
                piece.pop_back();
            }
        }
        std::optional<int> list;
        // The lists run from the innermost outwards, so back() is the outermost one. Items of
        // nested lists therefore share one identity and are set apart by a single line break,
        // while other neighbours get an empty line between them.
        if (!block.lists.empty()) list = block.lists.back().identity;

        if (written) {
            const bool sameList = block.ordinal && list && previousList && *list == *previousList;
            appendPlain(out, sameList ? QStringLiteral("\n") : QStringLiteral("\n\n"));
        }
        if (block.ordinal && !block.lists.empty()) {
            // The indent follows the depth, the marker the innermost list. A numbered item "a"
            // with a bullet "b" nested in it gives "1. a", then on the next line four spaces and
            // the bullet before "b".
            const QString indent(4 * (qsizetype(block.lists.size()) - 1), u' ');
            const QString marker = block.lists.front().ordered
                                       ? QString::number(*block.ordinal) + QStringLiteral(". ")
                                       : QStringLiteral("\u2022 ");
            appendPlain(out, indent + marker);
        }
        for (Run& r : piece) {
            // A heading's own inline styles give way to strong alone; its links stay.
            if (block.heading) r.style = InlineStyle{false, true, false, false};
            appendRun(out.runs, std::move(r));
        }
        // Stays false while leading blocks come out empty, so the text does not open with a
        // separator.
        if (!out.runs.empty()) written = true;
        previousList = block.ordinal ? list : std::nullopt;
    }
    return out;
}

QString words(const QString& text) {
    const std::optional<std::vector<Block>> parsed = parse(prepare(text));
    if (!parsed) return text;
    QStringList lines;
    for (const Block& block : *parsed) {
        QString line;
        for (const Run& r : block.runs)
            line += r.text;
        // A fenced block's last line break, as in the conversation.
        while (line.endsWith(u'\n'))
            line.chop(1);
        if (!line.isEmpty()) lines.append(line);
    }
    return lines.join(u'\n');
}

RichText attributed(const QString& text) {
    const std::optional<std::vector<Block>> parsed = parse(prepare(text));
    if (!parsed) {
        RichText plain;
        appendRun(plain.runs, Run{text, {}, {}});
        return plain;
    }
    return blocked(*parsed);
}

} // namespace vitrel::ChatMarkdown
