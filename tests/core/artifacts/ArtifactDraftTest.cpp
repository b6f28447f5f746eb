/*
 * Checks how a page spec is taken from a chat answer: split finds the fenced block and removes it
 * from the prose, and parse reads a JSON body into an optional ArtifactSpec. Two kinds of bad
 * input are kept apart. A block that is empty or of an unsupported type is dropped while its
 * neighbours survive, but a known field with the wrong JSON type makes the whole body unreadable.
 * A body left with no blocks gives no spec at all.
 */
#include "artifacts/ArtifactDraft.h"

#include "core/artifacts/PagesTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::ArtifactDraft;
using test::qs;

namespace {

const char* kBody = R"({"title":"Sleep plan","blocks":[{"type":"heading","text":"Nights"}]})";

// With its default title this is what kBody has to parse to, so the two must be changed together.
ArtifactSpec headingSpec(const char* title = "Sleep plan") {
    return {qs(title), {block::Heading{qs("Nights")}}};
}

// Both arguments are raw JSON pasted into the body: a title must bring its own quotes, and the
// list its brackets.
std::optional<ArtifactSpec> blocks(const char* list, const char* title = "\"T\"") {
    return parse(qs("{\"title\":") + qs(title) + qs(",\"blocks\":") + qs(list) + qs("}"));
}

} // namespace

TEST(ArtifactDraft, SplitsTheFirstVitrelBlockOffAChatAnswer) {
    const QString fenced = qs("```vitrel\n") + qs(kBody) + qs("\n```");
    // Prose and spec are separate results. A properly fenced block leaves the prose even if its
    // body cannot be read, as in "A  B", where the spaces from both sides remain. A fence that is
    // not recognised stays in the prose untouched. The tag may be followed by more text on its
    // line, but a line break must come before the body; the closing fence may follow the body
    // directly.
    struct Case {
        const char* what;
        QString answer;
        QString prose;
        std::optional<ArtifactSpec> spec;
    } cases[] = {
        {"no block", qs("  Just words.\n"), qs("Just words."), std::nullopt},
        {"block between sentences", qs("First.\n") + fenced + qs("\nSecond."), qs("First.\n\nSecond."),
         headingSpec()},
        {"more text after the tag", qs("A\n```vitrel json\n") + qs(kBody) + qs("```"), qs("A"),
         headingSpec()},
        {"a hyphen and a word after the tag", qs("```vitrel-page x\n") + qs(kBody) + qs("```B"), qs("B"),
         headingSpec()},
        {"capitalised tag", qs("A\n```Vitrel\n") + qs(kBody) + qs("\n```"),
         qs("A\n```Vitrel\n") + qs(kBody) + qs("\n```"), std::nullopt},
        {"json tag", qs("```json\n") + qs(kBody) + qs("\n```"), qs("```json\n") + qs(kBody) + qs("\n```"),
         std::nullopt},
        {"no closing fence", qs("A\n```vitrel\n") + qs(kBody) + qs("\n"), qs("A\n```vitrel\n") + qs(kBody),
         std::nullopt},
        {"body not JSON", qs("A ```vitrel\nnot json\n``` B"), qs("A  B"), std::nullopt},
        {"body an array", qs("```vitrel\n[1,2]\n```"), qs(""), std::nullopt},
        {"tag and body on one line", qs("```vitrel {}```"), qs("```vitrel {}```"), std::nullopt},
    };
    for (const Case& c : cases) {
        const Split s = split(c.answer);
        EXPECT_EQ(s.prose, c.prose) << c.what;
        EXPECT_EQ(s.spec, c.spec) << c.what;
    }

    // Two blocks: the first is read and removed, the second stays in the prose.
    const QString second =
        qs("```vitrel\n{\"title\":\"Other\",\"blocks\":[{\"type\":\"paragraph\",\"text\":\"p\"}]}\n```");
    // The line break left in front by the removed block is trimmed, so the prose starts at
    // "Middle". The second fence is neither read nor altered.
    const Split two = split(fenced + qs("\nMiddle\n") + second);
    EXPECT_EQ(two.spec, headingSpec());
    EXPECT_EQ(two.prose, qs("Middle\n") + second);
}

TEST(ArtifactDraft, TitlesAndBlockLimits) {
    // A blank title is replaced by "Page", whereas a missing one makes the body unreadable, as a
    // later test shows.
    EXPECT_EQ(blocks(R"([{"type":"heading","text":"H"}])", "\"   \"")->title, qs("Page"));
    const QString hundred = QString(100, u'x');
    EXPECT_EQ(
        blocks(R"([{"type":"heading","text":"H"}])", ("\"" + hundred.toStdString() + "\"").c_str())->title,
        QString(80, u'x'));
    // Characters as a reader sees them: 81 flags keep 80.
    QString flags;
    // One flag is two code points of two UTF-16 units each, hence 80 * 4 = 320 units below. A cut
    // after 80 units would leave just 20 flags.
    for (int i = 0; i < 81; ++i)
        flags += qs("\U0001F1F5\U0001F1F1");
    const auto flagged =
        blocks(R"([{"type":"heading","text":"H"}])", ("\"" + flags.toStdString() + "\"").c_str());
    EXPECT_EQ(flagged->title, flags.left(80 * 4));

    QString many = qs("[");
    // The headings run from H0 to H44; keeping the first 40 makes H39 the last.
    for (int i = 0; i < 45; ++i)
        many += (i ? qs(",") : qs("")) + qs(R"({"type":"heading","text":"H%1"})").arg(i);
    const auto kept = parse(qs("{\"title\":\"T\",\"blocks\":") + many + qs("]}"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->blocks.size(), 40);
    EXPECT_EQ(kept->blocks.last(), ArtifactBlock(block::Heading{qs("H39")}));

    // Dropped blocks still count toward the 40 looked at.
    QString padded = qs("[");
    for (int i = 0; i < 40; ++i)
        padded += qs(R"({"type":"intro"},)");
    padded += qs(R"({"type":"heading","text":"late"}])");
    // The valid heading is the 41st entry and is never reached. The 40 before it are all dropped,
    // so no blocks remain and there is no spec.
    EXPECT_EQ(parse(qs("{\"title\":\"T\",\"blocks\":") + padded + qs("}")), std::nullopt);
}

TEST(ArtifactDraft, ReadsTheFiveSimpleBlockTypesLeniently) {
    using B = ArtifactBlock;
    // An empty want means that the block is dropped. Headings are trimmed, but chart titles and
    // labels keep their spaces, and a label is tested for being blank without being changed. In a
    // table, a wholly blank row goes, while the empty cell before "7" stays so that the value
    // keeps its column. A chart without a kind becomes "bar"; "pie" is passed through as given.
    struct Case {
        const char* what;
        const char* json;
        std::optional<B> want;
    } cases[] = {
        {"heading trimmed", R"({"type":"heading","text":"  Nights \n"})", B(block::Heading{qs("Nights")})},
        {"blank heading", R"({"type":"heading","text":"   "})", std::nullopt},
        {"heading without text", R"({"type":"heading"})", std::nullopt},
        {"null text", R"({"type":"paragraph","text":null})", std::nullopt},
        {"paragraph", R"({"type":"paragraph","text":"Body","items":null,"extra":5})",
         B(block::Paragraph{qs("Body")})},
        {"checks", R"({"type":"checks","items":[""," ","Walk"]})", B(block::Checks{{qs("Walk")}})},
        {"no checks", R"({"type":"checks"})", std::nullopt},
        {"table headers", R"({"type":"table","headers":["","Hours"]})", B(block::Table{{qs("Hours")}, {}})},
        {"table rows", R"({"type":"table","rows":[[""," "],["","7"],[]]})",
         B(block::Table{{}, {{qs(""), qs("7")}}})},
        {"empty table", R"({"type":"table","headers":[" "],"rows":[[""]]})", std::nullopt},
        {"chart without kind",
         R"({"type":"chart","points":[{"label":" a ","value":1},{"label":" ","value":2}]})",
         B(block::Chart{qs(""), qs("bar"), {{qs(" a "), 1}}})},
        {"chart with kind",
         R"({"type":"chart","title":" T ","kind":"pie","points":[{"label":"a","value":-1.5}]})",
         B(block::Chart{qs(" T "), qs("pie"), {{qs("a"), -1.5}}})},
        {"chart of blank labels", R"({"type":"chart","points":[{"label":"","value":1}]})", std::nullopt},
        {"capital type", R"({"type":"Heading","text":"H"})", std::nullopt},
        {"builder type", R"({"type":"stats","text":"H"})", std::nullopt},
    };
    for (const Case& c : cases) {
        // A valid heading keeps the spec alive so the case's own block can be seen.
        const auto spec =
            blocks((std::string("[") + c.json + R"(,{"type":"heading","text":"end"}])").c_str());
        // ASSERT leaves the test here, since the spec is dereferenced below.
        ASSERT_TRUE(spec) << c.what;
        QList<B> want;
        if (c.want) want.append(*c.want);
        want.append(block::Heading{qs("end")});
        EXPECT_EQ(spec->blocks, want) << c.what;
    }
    // Without the helper heading nothing survives: intro and stats exist as block types, but are
    // not accepted from a parsed body.
    EXPECT_EQ(blocks(R"([{"type":"intro","eyebrow":"x"},{"type":"stats"}])"), std::nullopt);
}

TEST(ArtifactDraft, AWrongTypeAnywhereMakesTheBodyUnreadable) {
    // Several bodies also carry a valid heading, which shows that the rest is not rescued. Types
    // are checked even where the field has no use: "items" on a paragraph, or "rows" on an unknown
    // block. A chart point without a value fails as well, and so does 1e400, which is beyond the
    // range of a double.
    const char* bodies[] = {
        R"({"blocks":[{"type":"heading","text":"H"}]})",
        R"({"title":"T"})",
        R"({"title":5,"blocks":[{"type":"heading","text":"H"}]})",
        R"({"title":"T","blocks":{}})",
        R"({"title":"T","blocks":[{"text":"H"}]})",
        R"({"title":"T","blocks":[{"type":"heading","text":"H"},{"type":"paragraph","text":"P","items":"x"}]})",
        R"({"title":"T","blocks":[{"type":"heading","text":"H"},{"type":"other","rows":[["a",1]]}]})",
        R"({"title":"T","blocks":[{"type":"chart","points":[{"label":"a"}]}]})",
        R"({"title":"T","blocks":[{"type":"heading","text":"H"},5]})",
        R"({"title":"T","blocks":[{"type":"chart","points":[{"label":"a","value":1e400}]}]})",
    };
    for (const char* body : bodies)
        EXPECT_EQ(parse(qs(body)), std::nullopt) << body;
}
