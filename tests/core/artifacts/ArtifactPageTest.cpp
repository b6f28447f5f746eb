/*
 * Renders page specs into complete HTML documents and checks the resulting strings. Stored
 * documents are compared byte for byte, and narrower tests cover headers, checkbox numbering, size
 * caps, drawing heights and colour contrast. Checkbox state makes a round trip: saved ticks enter
 * the page as a JSON object in its script, and changes come back as messages that checkChange
 * reads. The tests of escaping and of malformed messages cover both directions of that trip.
 */
#include "artifacts/ArtifactPage.h"
#include "artifacts/HtmlText.h"

#include "core/artifacts/PagesTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

using namespace vitrel;
using namespace vitrel::ArtifactPage;
using test::qs;

namespace {

QString goldenPath(const char* name) {
    // An unset variable and an empty one both read as an empty string and lead to the fallback.
    QString root = qEnvironmentVariable("VITREL_TEST_DATA");
    // Run by hand, outside ctest, the program still finds the checked-in files.
    if (root.isEmpty()) root = QStringLiteral(QT_TESTCASE_SOURCEDIR "/data");
    return QDir(root).filePath(qs("artifacts/") + qs(name));
}

// Compares with the checked-in document byte for byte. VITREL_WRITE_GOLDEN=1
// rewrites it instead (review the diff before committing).
void expectGolden(const QString& html, const char* name) {
    const QString path = goldenPath(name);
    const QByteArray bytes = html.toUtf8();
    // In this mode nothing is compared, so a passing run says nothing about whether the page still
    // matches.
    if (qEnvironmentVariableIntValue("VITREL_WRITE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(test::writeAll(path, bytes));
        return;
    }
    const QByteArray golden = test::readAll(path);
    // An empty read is reported as a missing file. ASSERT leaves this helper alone, not the
    // calling test, so a second document in the same test is still compared.
    ASSERT_FALSE(golden.isEmpty()) << "missing " << path.toStdString();
    EXPECT_EQ(bytes, golden) << "differs from " << path.toStdString();
}

qsizetype count(const QString& html, const QString& what) {
    return html.count(what);
}

QString savedObject(const QString& html) {
    // The dot does not match a line break, so the greedy group stays on the line of the
    // assignment. Without a match the result is an empty string.
    const QRegularExpression re(qs("var saved = (.*);\n"));
    return re.match(html).captured(1);
}

// The contrast of two opaque "#RRGGBB" colours, 1 to 21.
double contrast(const QString& a, const QString& b) {
    // Relative luminance: each channel is first made linear, then weighted, with green counting
    // most. The offsets 1, 3 and 5 step over the "#" to the three pairs of hex digits.
    const auto luminance = [](const QString& hex) {
        const auto channel = [&hex](int at) {
            const double v = hex.mid(at, 2).toInt(nullptr, 16) / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The custom properties `block` declares that are plain colours.
QHash<QString, QString> colours(const QString& block) {
    QHash<QString, QString> out;
    const QRegularExpression re(qs("--([a-z0-9-]+):\\s*(#[0-9A-Fa-f]{6});"));
    for (auto it = re.globalMatch(block); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

} // namespace

// Each ink the page's words take (its text, fills of chart labels) reads
// 4.5:1 on the page's ground in both looks: its own colour where that
// reads, else a shade of it.
TEST(ArtifactPage, EveryInkOfThePageReadsOnItsGroundInBothLooks) {
    const QString doc = html(test::everyBlockSpec(), {});
    const qsizetype dark = doc.indexOf(qs("@media (prefers-color-scheme: dark)"));
    // indexOf gives -1 when the query is missing, and the split into two looks below would then be
    // meaningless.
    ASSERT_GT(dark, 0);
    const QHash<QString, QString> light = colours(doc.left(dark));
    // The dark look starts as a copy of the light one, because a property that the media query
    // does not redeclare keeps its light value and still has to be readable on the dark ground.
    QHash<QString, QString> night = light;
    // The dark part ends at the first "}\n}", where the inner rule and then the query close.
    // Anything after that applies to both looks.
    const QHash<QString, QString> darkOnes = colours(doc.mid(dark, doc.indexOf(qs("}\n}"), dark) - dark));
    for (auto it = darkOnes.cbegin(); it != darkOnes.cend(); ++it)
        night.insert(it.key(), it.value());
    // Every property a word is drawn in.
    QSet<QString> inks;
    // The group in front keeps longer names out: in "background-color" the word color follows a
    // hyphen, so a ground is not taken for an ink.
    const QRegularExpression used(qs("(?:^|[ ;{])(?:color|fill): var\\(--([a-z0-9-]+)\\)"));
    for (auto it = used.globalMatch(doc); it.hasNext();)
        inks.insert(it.next().captured(1));
    // Guards the pattern itself: if it matched nothing, the loop below would pass without checking
    // a single colour.
    ASSERT_TRUE(inks.contains(qs("ink3")));
    for (const auto& [look, values] : {std::pair{"light", light}, std::pair{"dark", night}}) {
        ASSERT_TRUE(values.contains(qs("bg"))) << look;
        for (const QString& ink : inks) {
            if (!values.contains(ink)) continue; // a see-through one is a mark's fill
            EXPECT_GE(contrast(values[ink], values[qs("bg")]), 4.5)
                << look << " --" << ink.toStdString() << " " << values[ink].toStdString() << " on "
                << values[qs("bg")].toStdString();
        }
    }
    // Where a colour reads, it is kept as it was.
    EXPECT_EQ(night[qs("ink3")], qs("#8B9096"));
    EXPECT_EQ(light[qs("ink2")], qs("#4A4F55"));
    // The faint ink of the small words on the white page aims past their
    // need, as small captions do: their thin strokes land lighter.
    EXPECT_GE(contrast(light[qs("ink3")], light[qs("bg")]), 4.5 * 1.3) << light[qs("ink3")].toStdString();
}

TEST(ArtifactPage, EveryBlockTypeMatchesTheGoldenDocument) {
    // One box is saved as ticked and one as unticked, so the stored document covers both.
    expectGolden(html(test::everyBlockSpec(), {{qs("c1"), true}, {qs("c2"), false}}), "every-block.html");
    // With no intro block the page makes its own header from the title.
    expectGolden(html({qs("Plain"), {block::Heading{qs("Only a heading")}}}, {}), "default-header.html");
}

TEST(ArtifactPage, DocumentFrame) {
    // An empty title and no blocks leave the bare frame: the header is still written around an
    // empty h1, and an empty line stands where the blocks would be.
    const QString doc = html({qs(""), {}}, {});
    EXPECT_TRUE(doc.startsWith(
        qs("<!doctype html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<style>:root {")));
    EXPECT_TRUE(doc.contains(
        qs("</style>\n</head>\n<body>\n<main>\n<header><h1></h1></header>\n\n</main>\n<footer>")));
    EXPECT_TRUE(doc.contains(
        qs("<footer>Generated with <a href=\"") + siteAddress +
        qs("\">Vitrel</a>. Not a health record.</footer>\n<script>\n(function () {\n  var saved = {};\n")));
    EXPECT_TRUE(doc.endsWith(qs("})();\n</script>\n</body>\n</html>")));
    EXPECT_FALSE(doc.contains(qs("<title>")));
    // Each step of the bridge is tested before the next is read, so the script does not throw in a
    // browser that has no window.webkit.
    EXPECT_TRUE(doc.contains(
        qs("window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vitrel")));
    // These two names are the ones checkChange reads, so they have to be changed on both sides at
    // once.
    EXPECT_TRUE(doc.contains(qs("postMessage({ id: el.id, checked: el.checked })")));
}

TEST(ArtifactPage, IntroHeadersReplaceTheDefaultOne) {
    // An empty eyebrow is left out, but an empty lead still gets its paragraph. The extra line
    // break after main is where the default header would have been.
    const QString one = html({qs("T"), {block::Intro{qs(""), qs("")}, block::Heading{qs("H")}}}, {});
    EXPECT_EQ(count(one, qs("<header>")), 1);
    EXPECT_TRUE(
        one.contains(qs("<main>\n\n<header><h1>T</h1><p class=\"lead\"></p></header>\n<h2>H</h2>\n</main>")));

    // Each intro repeats the page title, so two of them give two h1 elements.
    const QString two = html({qs("T"), {block::Intro{qs("E"), qs("S")}, block::Intro{qs(""), qs("")}}}, {});
    EXPECT_EQ(count(two, qs("<h1>T</h1>")), 2);
    EXPECT_TRUE(
        two.contains(qs("<header><p class=\"eyebrow\">E</p><h1>T</h1><p class=\"lead\">S</p></header>")));
}

TEST(ArtifactPage, CheckboxesAreNumberedAcrossTheDocumentAndRestored) {
    QStringList items;
    for (int i = 0; i < 35; ++i)
        items.append(qs("item %1").arg(i));
    // Of the 35 items 30 are shown, as c0 to c29, and the to-do list goes on with c30 to c32,
    // making 33 boxes. Numbers go to boxes that are drawn, not to items that are cut. Saved ticks
    // are matched by these ids, so any change in the numbering would restore them to the wrong
    // boxes.
    const QString doc =
        html({qs("T"), {block::Checks{items}, block::Todo{qs("Next"), {qs("a"), qs("b"), qs("c")}}}},
             {{qs("c1"), true}, {qs("c2"), false}, {qs("c31"), true}});
    EXPECT_EQ(count(doc, qs("type=\"checkbox\"")), 33);
    EXPECT_TRUE(doc.contains(qs("id=\"c29\"><span>item 29</span>")));
    EXPECT_FALSE(doc.contains(qs("item 30")));
    EXPECT_TRUE(doc.contains(qs("<section><h2>Next</h2><ul class=\"todo\"><li><label><input "
                                "type=\"checkbox\" id=\"c30\"><span>a</span>")));
    EXPECT_TRUE(doc.contains(qs("id=\"c1\" checked><span>item 1</span>")));
    EXPECT_TRUE(doc.contains(qs("id=\"c2\"><span>item 2</span>")));
    EXPECT_TRUE(doc.contains(qs("id=\"c31\" checked><span>b</span>")));
    EXPECT_EQ(count(doc, qs(" checked>")), 2);
    // States saved as false are passed on too. Comparing parsed objects makes the order of keys
    // irrelevant.
    EXPECT_EQ(QJsonDocument::fromJson(savedObject(doc).toUtf8()).object(),
              (QJsonObject{{qs("c1"), true}, {qs("c2"), false}, {qs("c31"), true}}));
}

TEST(ArtifactPage, TablesAndChartsAreCapped) {
    QList<QStringList> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({qs("r%1").arg(i), qs("1"), qs("2"), qs("3"), qs("4"), qs("5"), qs("6"), qs("7"), qs("8"),
                     qs("9")});
    QStringList headers;
    for (int i = 0; i < 9; ++i)
        headers.append(qs("h%1").arg(i));
    QList<ArtifactPoint> points;
    for (int i = 0; i < 40; ++i)
        points.append({qs("p%1").arg(i), double(i)});

    // The rows have ten cells and there are nine headers, but eight columns are drawn: two header
    // rows give 16 cells, and "9" never appears. The table keeps 12 of its 15 rows, the days 31 of
    // 40, and the chart 31 of its 40 bars. The last table's empty row has no cell, so it is not
    // counted among the 12 + 31.
    const QString doc = html({qs("T"),
                              {block::Table{headers, rows.mid(0, 15)}, block::Days{headers, rows},
                               block::Chart{qs("C"), qs("bar"), points}, block::Table{{}, {{}}}}},
                             {});
    EXPECT_EQ(count(doc, qs("<th>")), 16);
    EXPECT_FALSE(doc.contains(qs("<th>h8</th>")));
    EXPECT_EQ(count(doc, qs("<tr><td>")), 12 + 31);
    EXPECT_FALSE(doc.contains(qs("<td>9</td>")));
    EXPECT_TRUE(doc.contains(qs("<details><summary>Every day</summary><table><thead><tr><th>h0</th>")));
    // Counting from r0, the 31st row is r30.
    EXPECT_TRUE(doc.contains(qs("<td>r30</td>")) && !doc.contains(qs("<td>r31</td>")));
    EXPECT_EQ(count(doc, qs("<rect ")), 31);
    EXPECT_TRUE(doc.contains(qs("<table><thead><tr></tr></thead><tbody><tr></tr></tbody></table>")));
}

TEST(ArtifactPage, OnlyTheFirstSeriesBlockIsPrimary) {
    const ArtifactSeries s =
        test::series("S", "", "line", 0, test::points({{"2025-03-01", 1}, {"2025-03-02", 2}}));
    // The chart comes first on purpose: it must not use up the primary place, so the first series
    // still gets the height of 200 and the second one 150.
    const QString doc = html(
        {qs("T"),
         {block::Chart{qs("C"), qs("bar"), test::points({{"a", 1}})}, block::Series{s}, block::Series{s}}},
        {});
    EXPECT_EQ(count(doc, qs("viewBox=\"0 0 640 200\"")), 2); // the chart and the first series
    EXPECT_EQ(count(doc, qs("viewBox=\"0 0 640 150\"")), 1);
    EXPECT_EQ(count(doc, qs(">1 Mar</text>")), 2); // series labels are day keys; the chart's are not
}

TEST(ArtifactPage, ModelTextIsRenderedInert) {
    const QString attack = qs("<script>alert(1)</script><img src=x onerror=\"alert(2)\"> & 'quote'");
    ArtifactSpec spec{attack,
                      {block::Heading{attack}, block::Paragraph{attack}, block::Checks{{attack}},
                       block::Table{{attack}, {{attack}}}, block::Chart{attack, qs("bar"), {{attack, 1}}},
                       block::Stats{{{attack, attack, attack}}},
                       block::Series{test::series("x", "", "line", 0, {{attack, 1}, {qs("2025-03-02"), 2}})},
                       block::Notes{attack, {attack}}, block::Todo{attack, {attack}},
                       block::Days{{attack}, {{attack}}}}};
    spec.blocks.prepend(block::Intro{attack, attack});
    // Prepending the intro moved the series from index 6 to 7, and it is replaced here by one that
    // carries the markup in its first argument as well. The index depends on the order of the list
    // above; inserting a block earlier would overwrite something else.
    spec.blocks[7] = block::Series{test::series(attack.toUtf8().constData(), "", "line", 0, {{attack, 1}})};
    // Saved states hold a key meant to close the script element; it never reaches the page.
    const QString doc =
        html(spec, {{qs("</script><script>alert(3)//"), true}, {qs("c0"), true}, {qs("c1<"), true}});

    // Single quotes stay as they are, since they cannot end an attribute written in double quotes.
    const QString escaped = qs(
        "&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=&quot;alert(2)&quot;&gt; &amp; 'quote'");
    // A floor that shows the text is really on the page. If it had been dropped instead of
    // escaped, the zero counts below would pass just the same.
    EXPECT_GE(count(doc, escaped), 20);
    // The single script element is the page's own.
    EXPECT_EQ(count(doc, qs("<script>")), 1);
    EXPECT_EQ(count(doc, qs("</script>")), 1);
    EXPECT_EQ(count(doc, qs("<img")), 0);
    EXPECT_EQ(count(doc, qs("onerror=\"")), 0);
    EXPECT_FALSE(doc.contains(qs("alert(3)")));
    // Of the three saved keys one has the form of a checkbox id. "c1<" is dropped whole, not
    // shortened to c1.
    EXPECT_EQ(savedObject(doc), qs("{\"c0\":true}"));
}

TEST(ArtifactPage, ScriptJsonCannotCloseTheElement) {
    EXPECT_EQ(HtmlText::scriptSafeJson(R"({"</script>":true,"a&b":false})"),
              qs(R"({"\u003c/script\u003e":true,"a\u0026b":false})"));
    // JSON reads the escapes back as the same characters.
    const auto back =
        QJsonDocument::fromJson(HtmlText::scriptSafeJson(R"({"<!--&>":true})").toUtf8()).object();
    EXPECT_TRUE(back.value(qs("<!--&>")).toBool());
}

TEST(ArtifactPage, ReadsOnlyWellFormedCheckboxMessages) {
    // An id is the letter c followed by digits, and checked has to be a real boolean: neither 1
    // nor "true" is converted. Extra fields are ignored.
    struct Case {
        const char* json;
        std::optional<std::pair<QString, bool>> want;
    } cases[] = {
        {R"({"id":"c3","checked":true})", std::make_pair(qs("c3"), true)},
        {R"({"id":"c0","checked":false,"extra":1})", std::make_pair(qs("c0"), false)},
        {R"({"id":"c3","checked":"true"})", std::nullopt},
        {R"({"id":"c3","checked":1})", std::nullopt},
        {R"({"id":"</script>","checked":true})", std::nullopt},
        {R"({"id":"c","checked":true})", std::nullopt},
        {R"({"id":"c-1","checked":true})", std::nullopt},
        {R"({"id":3,"checked":true})", std::nullopt},
        {R"({"checked":true})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkChange(QJsonDocument::fromJson(c.json).object()), c.want) << c.json;
    // A message that is not an object at all gives no change either.
    EXPECT_EQ(checkChange(QJsonValue(qs("c3"))), std::nullopt);
}
