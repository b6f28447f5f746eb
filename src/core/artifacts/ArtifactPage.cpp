/*
 * Turns a page spec and its saved checkbox states into one HTML document with style and script
 * inline, and reads back the messages that script posts when a box changes. html renders the
 * blocks in display order, passing one Counters through all of them, then sets the result between
 * the fixed head and the script. Checkbox ids come from that running count, so they tie together
 * the markup, the saved states and checkChange. Helpers escape plain text at the point where it
 * enters the markup.
 */
#include "artifacts/ArtifactPage.h"

#include "artifacts/HtmlText.h"
#include "common/Json.h"

#include <QJsonObject>

#include <algorithm>
#include <initializer_list>

namespace vitrel::ArtifactPage {

const QString siteAddress = QStringLiteral("https://vitrel.app");
// kScript spells this name out in window.webkit.messageHandlers.vitrel, so the two must change
// together or the page's messages find no handler.
const QString messageHandler = QStringLiteral("vitrel");

namespace {

// Ends inside an open style element: the stylesheet must follow directly, and html writes the
// closing tag.
const QString kHead =
    QStringLiteral("<!doctype html>\n"
                   "<html>\n"
                   "<head>\n"
                   "<meta charset=\"utf-8\">\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                   "<style>");

// The faint ink of captions, labels, the charts' axes and the footer, all
// small type (11 and 12 px, less where a chart narrows with the window):
// its thin strokes land lighter than their ink, most of all dark on the
// white page. #8A9096 reads 3.2:1 on the light page, so the light look takes
// the shade of its hue that reads as small captions aim to (5.85:1, a third
// past the 4.5:1 they need), so that what is painted reads too; the dark one
// reads as it is.
const QString kStylesheet = QStringLiteral(
    ":root {\n"
    "  color-scheme: light dark;\n"
    "  --bg: #FFFFFF;\n"
    "  --ink: #16181A;\n"
    "  --ink2: #4A4F55;\n"
    "  --ink3: #61656A;\n"
    "  --line: rgba(0,0,0,0.08);\n"
    "  --accent: #1E6B3F;\n"
    "  --accent-soft: rgba(30,107,63,0.10);\n"
    "}\n"
    "@media (prefers-color-scheme: dark) {\n"
    "  :root {\n"
    "    --bg: #1C1D1F;\n"
    "    --ink: #F2F3F4;\n"
    "    --ink2: #C3C7CB;\n"
    "    --ink3: #8B9096;\n"
    "    --line: rgba(255,255,255,0.09);\n"
    "    --accent: #4CB27A;\n"
    "    --accent-soft: rgba(76,178,122,0.16);\n"
    "  }\n"
    "}\n"
    "* { box-sizing: border-box; }\n"
    "body { margin: 0; background: var(--bg); color: var(--ink); "
    "font: 15px/1.55 -apple-system, BlinkMacSystemFont, \"SF Pro Text\", sans-serif; "
    "-webkit-font-smoothing: antialiased; }\n"
    "main { max-width: 720px; margin: 0 auto; padding: 44px 36px 8px; }\n"
    "header { margin-bottom: 28px; }\n"
    ".eyebrow { margin: 0 0 10px; color: var(--ink3); font-size: 12px; font-weight: 600; "
    "letter-spacing: 0.02em; }\n"
    "h1 { margin: 0 0 12px; font: 600 30px/1.15 -apple-system, \"SF Pro Display\", sans-serif; "
    "letter-spacing: -0.02em; }\n"
    ".lead { margin: 0; color: var(--ink2); font-size: 17px; line-height: 1.55; max-width: 62ch; }\n"
    "h2 { margin: 36px 0 12px; font-size: 15px; font-weight: 600; }\n"
    "p { margin: 8px 0 14px; }\n"
    ".stats { display: grid; grid-template-columns: repeat(auto-fit, minmax(170px, 1fr)); gap: 1px; "
    "background: var(--line); border: 1px solid var(--line); border-radius: 12px; overflow: hidden; "
    "margin: 0 0 32px; }\n"
    ".stat { background: var(--bg); padding: 16px 18px; }\n"
    ".stat .label { color: var(--ink3); font-size: 12px; font-weight: 500; }\n"
    ".stat .value { font: 600 26px/1.2 -apple-system, \"SF Pro Display\", sans-serif; letter-spacing: "
    "-0.01em; "
    "margin: 4px 0 2px; font-variant-numeric: tabular-nums; }\n"
    ".stat .detail { color: var(--ink3); font-size: 12px; }\n"
    "figure { margin: 0 0 30px; }\n"
    "figcaption { display: flex; justify-content: space-between; align-items: baseline; margin-bottom: 8px; "
    "}\n"
    "figcaption .name { font-weight: 600; }\n"
    "figcaption .meta { color: var(--ink3); font-size: 12px; font-variant-numeric: tabular-nums; }\n"
    "svg { display: block; width: 100%; height: auto; overflow: visible; }\n"
    "svg text { font: 11px -apple-system, sans-serif; fill: var(--ink3); font-variant-numeric: tabular-nums; "
    "}\n"
    "svg .grid { stroke: var(--line); stroke-width: 1; }\n"
    "svg .avg { stroke: var(--ink3); stroke-width: 1; stroke-dasharray: 3 4; }\n"
    "svg .line { fill: none; stroke: var(--accent); stroke-width: 2; stroke-linejoin: round; "
    "stroke-linecap: round; }\n"
    "svg .area { fill: var(--accent-soft); stroke: none; }\n"
    "svg .dot { fill: var(--accent); stroke: var(--bg); stroke-width: 2; }\n"
    "svg .bar { fill: var(--accent); opacity: 0.32; }\n"
    "svg .bar.last { opacity: 1; }\n"
    ".notes { margin: 0; padding: 0; list-style: none; }\n"
    ".notes li { position: relative; padding: 10px 0 10px 18px; border-top: 1px solid var(--line); "
    "color: var(--ink2); }\n"
    ".notes li:first-child { border-top: 0; }\n"
    ".notes li::before { content: \"\"; position: absolute; left: 2px; top: 19px; width: 6px; height: 6px; "
    "border-radius: 3px; background: var(--accent); }\n"
    ".todo { margin: 0; padding: 0; list-style: none; }\n"
    ".todo li { border-top: 1px solid var(--line); }\n"
    ".todo li:first-child { border-top: 0; }\n"
    ".todo label { display: flex; gap: 12px; align-items: flex-start; padding: 10px 0; cursor: pointer; }\n"
    ".todo input { appearance: none; -webkit-appearance: none; flex: none; width: 18px; height: 18px; "
    "margin: 2px 0 0; border: 1.5px solid var(--ink3); border-radius: 5px; display: grid; "
    "place-content: center; cursor: pointer; }\n"
    ".todo input:checked { background: var(--accent); border-color: var(--accent); }\n"
    ".todo input:checked::after { content: \"\"; width: 5px; height: 9px; border: solid #fff; "
    "border-width: 0 2px 2px 0; transform: translateY(-1px) rotate(45deg); }\n"
    ".todo input:checked + span { color: var(--ink3); text-decoration: line-through; }\n"
    "details { margin: 32px 0 0; border-top: 1px solid var(--line); padding-top: 14px; }\n"
    "summary { cursor: pointer; color: var(--ink2); font-weight: 600; font-size: 13px; }\n"
    "table { width: 100%; border-collapse: collapse; margin: 12px 0 8px; font-variant-numeric: tabular-nums; "
    "font-size: 13px; }\n"
    "th, td { text-align: right; padding: 7px 8px; border-bottom: 1px solid var(--line); }\n"
    "th:first-child, td:first-child { text-align: left; }\n"
    "th { color: var(--ink3); font-weight: 500; font-size: 12px; }\n"
    "footer { max-width: 720px; margin: 36px auto 0; padding: 16px 36px 36px; color: var(--ink3); "
    "font-size: 12px; }\n"
    "footer a { color: inherit; }");

// Relies on `saved`, which html declares just before it in the same function. Only a stored true
// changes a box; otherwise the state from the markup stands. Where the WebKit bridge is absent
// `handler` is falsy: boxes still toggle, but nothing is posted. The posted object has the two
// members that checkChange reads.
const QString kScript =
    QStringLiteral("  document.querySelectorAll(\"input[type=checkbox]\").forEach(function (el) {\n"
                   "    if (saved[el.id] === true) el.checked = true;\n"
                   "    el.addEventListener(\"change\", function () {\n"
                   "      var handler = window.webkit && window.webkit.messageHandlers && "
                   "window.webkit.messageHandlers.vitrel;\n"
                   "      if (handler) handler.postMessage({ id: el.id, checked: el.checked });\n"
                   "    });\n"
                   "  });\n");

QString footer() {
    return QStringLiteral("<footer>Generated with <a href=\"") + siteAddress +
           QStringLiteral("\">Vitrel</a>. Not a health record.</footer>");
}

// Pieces go straight onto one text: a table or a list is many short pieces.
void put(QString& out, std::initializer_list<QStringView> pieces) {
    // The views may point into temporaries such as the result of toHtmlEscaped(), which live until
    // the calling statement ends. Appending at once is fine; a view stored for later would dangle.
    for (QStringView p : pieces)
        out += p;
}

// Headers and rows are cut to 8 columns independently, and a short row is not padded: 3 cells
// under 5 headers stay 3 cells. Rows past `limit` are left out without a notice. Cells are escaped
// here, so callers pass plain text.
QString table(const QStringList& headers, const QList<QStringList>& rows, qsizetype limit) {
    QString out = QStringLiteral("<table><thead><tr>");
    for (qsizetype i = 0; i < std::min<qsizetype>(8, headers.size()); ++i)
        put(out, {u"<th>", headers.at(i).toHtmlEscaped(), u"</th>"});
    out += u"</tr></thead><tbody>";
    for (qsizetype r = 0; r < std::min(limit, rows.size()); ++r) {
        out += u"<tr>";
        const QStringList& row = rows.at(r);
        for (qsizetype i = 0; i < std::min<qsizetype>(8, row.size()); ++i)
            put(out, {u"<td>", row.at(i).toHtmlEscaped(), u"</td>"});
        out += u"</tr>";
    }
    out += u"</tbody></table>";
    return out;
}

// The renderer's running state across the blocks of one document.
struct Counters {
    int series = 0;
    int checkbox = 0;
};

QString checkboxItems(const QStringList& items, const ArtifactChecks& checks, Counters& c) {
    QString out;
    // Only items that are drawn use up a number: a first list of 40 items takes c0 to c29 and the
    // next list starts at c30. Because the id is a position, adding or moving an item, or changing
    // this limit, attaches saved states to other items.
    for (qsizetype i = 0; i < std::min<qsizetype>(30, items.size()); ++i) {
        const QString id = QStringLiteral("c") + QString::number(c.checkbox++);
        // The saved state is written into the markup too, so boxes show it before the script runs;
        // an id with no entry is unchecked.
        put(out, {u"<li><label><input type=\"checkbox\" id=\"", id, u"\"",
                  checks.value(id, false) ? u" checked" : u"", u"><span>", items.at(i).toHtmlEscaped(),
                  u"</span></label></li>"});
    }
    return out;
}

QString titled(const QString& title, const QString& list) {
    // `list` is finished markup and goes in as it stands; only the title is escaped, so callers
    // must have escaped the items.
    return QStringLiteral("<section><h2>") + title.toHtmlEscaped() + QStringLiteral("</h2>") + list +
           QStringLiteral("</section>");
}

QString render(const ArtifactBlock& b, const ArtifactSpec& spec, const ArtifactChecks& checks, Counters& c) {
    // The lambda is instantiated for every case of the variant, which is why the branches use if
    // constexpr: a plain if would have to compile x.text for types without that member.
    return std::visit(
        [&](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, block::Heading>) {
                return QStringLiteral("<h2>") + x.text.toHtmlEscaped() + QStringLiteral("</h2>");
            } else if constexpr (std::is_same_v<T, block::Paragraph>) {
                return QStringLiteral("<p>") + x.text.toHtmlEscaped() + QStringLiteral("</p>");
            } else if constexpr (std::is_same_v<T, block::Checks>) {
                return QStringLiteral("<ul class=\"todo\">") + checkboxItems(x.items, checks, c) +
                       QStringLiteral("</ul>");
            } else if constexpr (std::is_same_v<T, block::Table>) {
                return table(x.headers, x.rows, 12);
            } else if constexpr (std::is_same_v<T, block::Chart>) {
                // A chart is recast as a series so that both share one drawing function: no unit,
                // one decimal and at most the first 31 points. A shorter list is taken whole.
                const ArtifactSeries s{x.title, QString(), x.kind, 1, x.points.mid(0, 31)};
                return seriesFigure(s, true, false);
            } else if constexpr (std::is_same_v<T, block::Intro>) {
                QString out = QStringLiteral("<header>");
                // An empty eyebrow leaves no element behind, whereas the lead paragraph is written
                // even when the summary is empty. The heading comes from the spec, since Intro
                // holds no title.
                if (!x.eyebrow.isEmpty())
                    out += QStringLiteral("<p class=\"eyebrow\">") + x.eyebrow.toHtmlEscaped() +
                           QStringLiteral("</p>");
                return out + QStringLiteral("<h1>") + spec.title.toHtmlEscaped() +
                       QStringLiteral("</h1><p class=\"lead\">") + x.summary.toHtmlEscaped() +
                       QStringLiteral("</p></header>");
            } else if constexpr (std::is_same_v<T, block::Stats>) {
                QString out = QStringLiteral("<section class=\"stats\">");
                for (const ArtifactStat& s : x.stats)
                    put(out, {u"<div class=\"stat\"><div class=\"label\">", s.label.toHtmlEscaped(),
                              u"</div><div class=\"value\">", s.value.toHtmlEscaped(),
                              u"</div><div class=\"detail\">", s.detail.toHtmlEscaped(), u"</div></div>"});
                out += u"</section>";
                return out;
            } else if constexpr (std::is_same_v<T, block::Series>) {
                // Raised before the comparison, so the second argument is true for the first
                // Series block alone. A Chart drawn earlier does not take that place, as it leaves
                // the counter untouched.
                ++c.series;
                return seriesFigure(x.series, c.series == 1, true);
            } else if constexpr (std::is_same_v<T, block::Notes>) {
                QString list = QStringLiteral("<ul class=\"notes\">");
                for (const QString& item : x.items)
                    list += QStringLiteral("<li>") + item.toHtmlEscaped() + QStringLiteral("</li>");
                return titled(x.title, list + QStringLiteral("</ul>"));
            } else if constexpr (std::is_same_v<T, block::Todo>) {
                return titled(x.title, QStringLiteral("<ul class=\"todo\">") +
                                           checkboxItems(x.items, checks, c) + QStringLiteral("</ul>"));
            } else {
                // Days is the one remaining case; a case added to ArtifactBlock without a branch
                // above stops the build here instead of being drawn as a day table.
                static_assert(std::is_same_v<T, block::Days>);
                // Folded until the reader opens it, and allowed 31 rows against the 12 of a plain
                // table.
                return QStringLiteral("<details><summary>Every day</summary>") +
                       table(x.headers, x.rows, 31) + QStringLiteral("</details>");
            }
        },
        b);
}

// Only the page's own ids with Boolean states reach the script, written so that
// nothing in them can end the <script> element.
QString savedJson(const ArtifactChecks& checks) {
    QJsonObject o;
    // A key of another form, say "x1", is skipped. "c12" passes even when the page has fewer
    // boxes; the script then never looks it up.
    for (auto it = checks.begin(); it != checks.end(); ++it)
        if (isCheckboxId(it.key())) o.insert(it.key(), it.value());
    const auto bytes = json::writeCompact(o);
    // The result lands right after `var saved =`, so it must be a valid expression; an empty
    // object keeps the script running with no saved states.
    if (!bytes) return QStringLiteral("{}");
    return HtmlText::scriptSafeJson(*bytes);
}

} // namespace

QString html(const ArtifactSpec& spec, const ArtifactChecks& checks) {
    // An Intro prints the page title itself, so its presence anywhere in the list, not just in
    // front, suppresses the plain header below.
    const bool hasIntro = std::any_of(spec.blocks.begin(), spec.blocks.end(), [](const ArtifactBlock& b) {
        return std::holds_alternative<block::Intro>(b);
    });
    QStringList blocks;
    Counters counters;
    // Blocks must be rendered once each and in display order, because the counters give out
    // checkbox ids and find the first series as they go. A second pass with the same counters
    // would continue the numbering and lose the match with the saved states.
    for (const ArtifactBlock& b : spec.blocks)
        blocks.append(render(b, spec, checks, counters));

    const QString body = blocks.join(u'\n');
    QString out;
    // A size hint that saves regrowing the text; the 1024 is room for the pieces not counted, and
    // if they need more the string simply grows.
    out.reserve(kHead.size() + kStylesheet.size() + kScript.size() + body.size() + 1024);
    put(out, {kHead, kStylesheet, u"</style>\n</head>\n<body>\n<main>\n"});
    if (!hasIntro) put(out, {u"<header><h1>", spec.title.toHtmlEscaped(), u"</h1></header>"});
    // The script comes after the blocks because it looks up the checkboxes as soon as it runs, and
    // they must already be in the document. The surrounding function keeps `saved` out of the
    // global scope.
    put(out, {u"\n", body, u"\n</main>\n", footer(), u"\n<script>\n(function () {\n  var saved = ",
              savedJson(checks), u";\n", kScript, u"})();\n</script>\n</body>\n</html>"});
    return out;
}

std::optional<std::pair<QString, bool>> checkChange(const QJsonValue& message) {
    // Takes the object the script posts: id "c3" with checked true gives ("c3", true). A number in
    // place of the Boolean, a missing member or an id of another form gives nothing; a missing
    // member reads as Undefined, which fails the type tests.
    if (!message.isObject()) return std::nullopt;
    const QJsonObject o = message.toObject();
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue checked = o.value(QStringLiteral("checked"));
    if (!id.isString() || !checked.isBool() || !isCheckboxId(id.toString())) return std::nullopt;
    return std::make_pair(id.toString(), checked.toBool());
}

} // namespace vitrel::ArtifactPage
