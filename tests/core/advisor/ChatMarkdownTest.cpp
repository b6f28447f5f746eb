/*
 * Checks how a chat reply in Markdown becomes text for display. One step, prepare, repairs the
 * source so that blocks and line breaks survive parsing; attributed turns Markdown into runs with
 * a style and a link; words strips it to bare text. The tests compare plain text first and look up
 * single runs where style or link matters. Later cases cover links, raw HTML and very deep
 * nesting, which a model's reply can contain.
 */
#include "advisor/ChatMarkdown.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::ChatMarkdown;

namespace {

// Drops styles and links, so a comparison through this helper covers only the characters, the
// bullets and the spacing between blocks.
QString shown(const QString& markdown) {
    return attributed(markdown).plainText();
}

// The runs of a result that carry a style or a link, as "text" -> run.
const Run* runWith(const RichText& t, const QString& text) {
    // The text must equal a whole run, so a word merged into a longer run is not found. The
    // pointer refers into t.runs, so the RichText must be a named object that outlives it, not a
    // temporary.
    for (const Run& r : t.runs)
        if (r.text == text) return &r;
    return nullptr;
}

InlineStyle strong() {
    InlineStyle s;
    s.strong = true;
    return s;
}

} // namespace

TEST(ChatMarkdown, RepairSeparatesBlocksAndKeepsLineBreaks) {
    // Two trailing spaces are Markdown's hard line break, which is how a single newline between
    // plain lines is kept. A list or fence directly after text gets a blank line instead. A number
    // with a dot starts an item whatever its digits mean, so 2025. counts and so does an
    // Arabic-Indic three, but .5 has no digit before the dot and stays text.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Intro\n- a\n- b", "Intro\n\n- a\n- b"},
        {"Line one\nLine two", "Line one  \nLine two"},
        {"# Title\nText", "# Title\nText"},
        {"Text\n```\ncode\nmore\n```", "Text\n\n```\ncode\nmore\n```"},
        // Nothing inside a fence is touched.
        {"```\nA\n- b\nC\n```", "```\nA\n- b\nC\n```"},
        {"See:\n2025. A year", "See:\n\n2025. A year"},
        {"See:\n\u0663. Arabic-Indic three", "See:\n\n\u0663. Arabic-Indic three"},
        {"Price.\n.5 is not an item", "Price.  \n.5 is not an item"},
        {"Line\r\nNext", "Line  \nNext"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prepare(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ChatMarkdown, ListsParagraphsAndHeadings) {
    EXPECT_EQ(shown("Intro\n- a\n- b"), "Intro\n\n\u2022 a\n\u2022 b");
    EXPECT_EQ(shown("Line one\nLine two"), "Line one\nLine two");
    EXPECT_EQ(shown("1. first\n2. second"), "1. first\n2. second");
    // The list keeps the numbers it was written with.
    EXPECT_EQ(shown("Steps:\n3. warm up\n4. run\n5. stretch\n\nDone."),
              "Steps:\n\n3. warm up\n4. run\n5. stretch\n\nDone.");
    // Each nesting level is shown by four spaces before the marker, and a bulleted list inside a
    // numbered one keeps its own kind of marker.
    EXPECT_EQ(shown("- outer\n    - inner\n    - inner two\n- next"),
              "\u2022 outer\n    \u2022 inner\n    \u2022 inner two\n\u2022 next");
    EXPECT_EQ(shown("1. one\n    - sub\n2. two"), "1. one\n    \u2022 sub\n2. two");
    // Two lists one after another are two blocks.
    EXPECT_EQ(shown("- a\n\ntext\n\n- b"), "\u2022 a\n\ntext\n\n\u2022 b");
    EXPECT_EQ(shown("> quoted\n\nafter"), "quoted\n\nafter");
    EXPECT_EQ(shown(""), "");
    // Windows line endings must give the same result as plain newlines, also where a list follows
    // text.
    EXPECT_EQ(shown("Line\r\nNext\r\n- a"), shown("Line\nNext\n- a"));

    // The emphasis inside the heading disappears into the heading's style: the whole title is one
    // strong run, which is why it can be looked up as a single text.
    const RichText heading = attributed("# Title *here*\nText **bold**");
    EXPECT_EQ(heading.plainText(), "Title here\n\nText bold");
    // A missing run gives a null pointer, so this is asserted before the next line reads its
    // style.
    ASSERT_NE(runWith(heading, "Title here"), nullptr);
    EXPECT_EQ(runWith(heading, "Title here")->style, strong());
    ASSERT_NE(runWith(heading, "bold"), nullptr);
    EXPECT_EQ(runWith(heading, "bold")->style, strong());
}

TEST(ChatMarkdown, InlineStylesAndCode) {
    const RichText t = attributed("Plain *em* **strong** `x < 1` ~~gone~~");
    EXPECT_EQ(t.plainText(), "Plain em strong x < 1 gone");
    // Each expected style sets one flag and leaves the others at their defaults, so the
    // comparisons also fail if a run picks up a second style.
    InlineStyle em, code, strike;
    em.emphasized = true;
    code.code = true;
    strike.strikethrough = true;
    EXPECT_EQ(runWith(t, "em")->style, em);
    EXPECT_EQ(runWith(t, "strong")->style, strong());
    EXPECT_EQ(runWith(t, "x < 1")->style, code);
    EXPECT_EQ(runWith(t, "gone")->style, strike);

    // The fenced block keeps its lines, loses its last line break and is set
    // apart from the paragraphs around it.
    EXPECT_EQ(shown("Run this:\n```\nlet a = 1\n  indented\n```\nThen rest."),
              "Run this:\n\nlet a = 1\n  indented\n\nThen rest.");
}

TEST(ChatMarkdown, TablesGiveOneBlockPerCell) {
    // Cells are separated like paragraphs, by a blank line, and the delimiter row is not shown.
    // The empty last cell leaves no trailing separator after Tue.
    EXPECT_EQ(shown("| Night | Hours |\n|---|---|\n| Mon | 7.5 |\n| Tue |  |"),
              "Night\n\nHours\n\nMon\n\n7.5\n\nTue");
}

TEST(ChatMarkdown, OnlyWebAndMailLinksStayLinks) {
    // The entity &#58; is a colon, so bad2 becomes a javascript link in mixed case once entities
    // are read. The scheme therefore has to be judged on the decoded address and without regard to
    // case. The relative link has no scheme and is refused as well.
    const RichText t =
        attributed("[safe](https://example.org/a?b=1) [mail](mailto:me@example.org) "
                   "[bad](javascript:alert(1)) [bad2](JaVaScRiPt&#58;alert(1)) [rel](/etc/passwd) "
                   "[file](file:///etc/passwd) <http://example.com>");
    EXPECT_EQ(t.plainText(), "safe mail bad bad2 rel file http://example.com");
    EXPECT_EQ(runWith(t, "safe")->link, "https://example.org/a?b=1");
    EXPECT_EQ(runWith(t, "mail")->link, "mailto:me@example.org");
    EXPECT_EQ(runWith(t, "http://example.com")->link, "http://example.com");
    // Goes over the runs that kept a link, so an unexpected address is caught even if its text is
    // not one of those looked up above.
    for (const ChatMarkdown::Run& r : t.runs) {
        if (r.link.isEmpty()) continue;
        EXPECT_TRUE(r.link.startsWith("https:") || r.link.startsWith("mailto:") || r.link.startsWith("http:"))
            << r.link.toStdString();
    }
    // The text of a refused link is plain text, merged with its neighbours.
    EXPECT_EQ(runWith(t, "bad"), nullptr);
}

TEST(ChatMarkdown, RawHtmlStaysLiteral) {
    // Inline tags and, in the next case, a block of HTML take different paths through a Markdown
    // parser, so both are checked to come out character for character.
    EXPECT_EQ(shown("Hi <b onclick=\"x()\">there</b> <script>alert(1)</script>"),
              "Hi <b onclick=\"x()\">there</b> <script>alert(1)</script>");
    EXPECT_EQ(shown("<div>\n<img src=x onerror=alert(1)>\n</div>\n\nAfter"),
              "<div>\n<img src=x onerror=alert(1)>\n</div>\n\nAfter");
    // Entities are read, never turned into markup.
    EXPECT_EQ(shown("a &lt;b&gt; &amp; c"), "a <b> & c");
}

TEST(ChatMarkdown, DeepNestingDoesNotRecurse) {
    // Twenty thousand quote marks open as many nested quotes. Code that called itself once per
    // level could run out of stack here, so the walk over the document has to keep its depth
    // elsewhere.
    const QString quotes = QString(20000, u'>') + QStringLiteral(" deep");
    EXPECT_EQ(shown(quotes), "deep");
    QString lists;
    // Each item is indented two spaces more than the one before, up to 598 for the last. Only the
    // start of the result is compared: the first bullet, then a second line that is indented.
    for (int i = 0; i < 300; ++i)
        lists += QString(2 * i, u' ') + QStringLiteral("- x\n");
    EXPECT_TRUE(shown(lists).startsWith(QStringLiteral("\u2022 x\n  ")));
}

// The words alone, for places that show plain text: every mark goes, every
// word stays, and each block is a line of its own.
TEST(ChatMarkdown, WordsWithoutTheMarks) {
    // Blocks are joined by one newline here, not by the blank line that attributed puts between
    // them. List markers go, numbers included, so 1. Rest more becomes Rest more, and a horizontal
    // rule leaves no empty line behind. An escaped star loses its backslash but stays, giving 5 *
    // 3.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"**Sleep** held *steady*, with `7.5` h on _most_ nights.",
         "Sleep held steady, with 7.5 h on most nights."},
        {"## Your week\nIt went well.", "Your week\nIt went well."},
        {"Here is what I see:\n- Deep sleep rose\n- REM fell\n* HRV held\n1. Rest more",
         "Here is what I see:\nDeep sleep rose\nREM fell\nHRV held\nRest more"},
        {"See [the guide](https://example.org) or ~~not~~ this.", "See the guide or not this."},
        {"Run:\n```\nsleep 8\n```\nDone.", "Run:\nsleep 8\nDone."},
        {"> A quote\n\n---\n\nAfter the rule.", "A quote\nAfter the rule."},
        {"Line one\nLine two", "Line one\nLine two"},
        // What is not a mark stays: an escaped star, a lone underscore, raw HTML.
        {"5 \\* 3 and snake_case <b>x</b>", "5 * 3 and snake_case <b>x</b>"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(words(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
