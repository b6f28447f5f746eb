/*
 * Holds a report's wording to the findings that passed: a text may say that something rose, fell,
 * got better or got worse only when a finding supports it. The text is split into words, which are
 * compared with lists of verdict words and with a table linking topic words to finding keys.
 * Headlines, cover lines, takeaways and chart notes go through this check and are replaced by the
 * rules' own text or dropped when they fail, with an issue recorded for each change. The same
 * findings and tones also produce the one-line tone instruction. The overloads at the end supply
 * the tone from the report templates.
 */
#include "report/checks/ReportDirection.h"

#include "common/Text.h"
#include "report/records/ReportContract.h"
#include "report/rulemade/ReportTemplates.h"

#include <QSet>

namespace vitrel::ReportDirection {

namespace {

const QString kBackToUsual = QStringLiteral(".back_to_usual");

// Such a finding supports no claim of change, so the checks below leave it out and treat a list
// made up only of these as nothing new.
bool backToUsual(const ReportCandidate& c) {
    return c.key.endsWith(kBackToUsual);
}

// A finding that ties two measures together rather than moving one.
bool isLink(const ReportCandidate& c) {
    return c.key.startsWith(QLatin1String("caffeine.")) || c.key.contains(QLatin1String(".link.")) ||
           c.key.endsWith(QLatin1String(".mismatch"));
}

// Matches anywhere in the key, so one finding can belong to several areas: a key containing
// "sleep.deep" belongs to the sleep area through "sleep." and to the deep area as well.
bool belongs(const ReportCandidate& c, const Area& area) {
    for (const QString& k : area.keys)
        if (c.key.contains(k)) return true;
    return false;
}

// Judges a grapheme by its first code point after composition, so a letter with accents counts as
// a letter. Digits and the subscript two count too, which keeps "vo2" and "vo₂max" whole for the
// topic table.
bool wordChar(const QString& grapheme) {
    const QList<uint> scalars = nfc(grapheme).toUcs4();
    if (scalars.isEmpty()) return false;
    const char32_t c = scalars.front();
    return QChar::isLetter(c) || QChar::isNumber(c) || c == U'\u2082';
}

// The text's words found in a list, in text order, repeats kept.
QStringList matching(const QStringList& textWords, const QStringList& list) {
    // Text order matters because the messages quote the first word found.
    QStringList out;
    for (const QString& w : textWords)
        if (list.contains(w)) out << w;
    return out;
}

// A caller that gives no tone judges every finding neutral.
QString toneOf(const ToneOf& tone, const ReportCandidate& c) {
    return tone ? tone(c) : QStringLiteral("neutral");
}

ReportIssue lint(qsizetype block, const QString& message, const char* outcome) {
    return ReportIssue{ReportIssue::Stage::lint, block, message, QString::fromLatin1(outcome)};
}

} // namespace

const QStringList& upWords() {
    static const QStringList list =
        QStringLiteral("grew grow grows growing grown rose rise rises rising risen more higher "
                       "increase increased increases increasing gain gains gained climb climbed "
                       "climbs jumped surged boosted longer")
            .split(u' ');
    return list;
}

const QStringList& downWords() {
    static const QStringList list =
        QStringLiteral("fell fall falls falling fallen drop drops dropped dropping less lower "
                       "fewer decline declined declines declining decrease decreased decreases "
                       "decreasing dip dips dipped dipping slipped shrank shorter")
            .split(u' ');
    return list;
}

const QStringList& praiseWords() {
    // "gains" is also in the list of upward words, so a text using it needs both a finding that
    // went up and one with a positive tone.
    static const QStringList list =
        QStringLiteral("stronger better improve improved improves improving improvement gains").split(u' ');
    return list;
}

const QStringList& blameWords() {
    static const QStringList list = QStringLiteral("weaker worse worsen worsened worsening").split(u' ');
    return list;
}

const std::vector<Area>& areas() {
    // Both strings are split at spaces, so a topic is always a single word. The first word of a
    // row is also the name shown in messages.
    auto row = [](const char* words, const char* keys) {
        return Area{QString::fromUtf8(words).split(u' '), QString::fromUtf8(keys).split(u' ')};
    };
    // Topics are compared with lower-cased words, so they must be written in lower case. A word
    // may stand in several rows, and then names all of those areas.
    static const std::vector<Area> table{
        row("sleep slept", "sleep. month.sleep caffeine.onboard.sleep"),
        row("bedtime bedtimes", "sleep.bedtime"),
        row("wake", "sleep.wake"),
        row("timing regular regularity weekend weekends",
            "sleep.regularity sleep.weekend sleep.wake sleep.bedtime"),
        row("deep", "sleep.deep"),
        row("hrv", ".hrv"),
        row("resting pulse", "resting .rhr"),
        row("steps", "steps"),
        row("load training",
            "training.load training.ramp training.monotony training.intensity training.load_recovery"),
        row("recovery", "recovery"),
        row("workout workouts", "month.workouts zone2"),
        row("zone", "zone2 intensity"),
        row("vo\u2082max vo2max vo2", "vo2"),
        row("walking pace", "walking"),
        row("strength", "strength."),
        row("protein", "protein"),
        row("fiber", "fiber"),
        row("meal dinner", "timing.close"),
        row("stack", "stack."),
        row("caffeine coffee", "caffeine."),
        row("awake", "awake"),
    };
    return table;
}

QStringList words(const QString& text) {
    QString plain = text;
    const QRegularExpression& token = ReportContract::tokenRegex();
    // Without this the parts of a fact id would count as words of the text and could name an area
    // or claim a change.
    if (token.isValid()) plain.replace(token, QStringLiteral(" "));
    QStringList out;
    QString current;
    for (const QString& g : graphemes(plain.toLower())) {
        if (wordChar(g)) {
            current += g;
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    // Stores a word that runs up to the end of the text.
    if (!current.isEmpty()) out << current;
    return out;
}

// Returns the first objection to a text, or nothing if it may stand. The steps depend on their
// order: later ones assume that the text has a verdict word, that some finding is moving and that
// an area is named.
std::optional<QString> problem(const QString& text, const std::vector<ReportCandidate>& passed,
                               const ToneOf& tone) {
    const QStringList w = words(text);
    const QStringList up = matching(w, upWords());
    const QStringList down = matching(w, downWords());
    const QStringList praise = matching(w, praiseWords());
    const QStringList blame = matching(w, blameWords());
    const QStringList verdict = up + down + praise + blame;
    // A text that claims no change is accepted whatever the findings are.
    if (verdict.isEmpty()) return std::nullopt;
    const QStringList judging = praise + blame;

    // These pointers refer into the passed list, which must not change while they are in use.
    std::vector<const ReportCandidate*> moving;
    for (const ReportCandidate& c : passed)
        if (!backToUsual(c)) moving.push_back(&c);
    if (moving.empty())
        return inQuotes(verdict.front()) + QStringLiteral(" claims a change, but no finding passed.");

    const QSet<QString> textWords(w.cbegin(), w.cend());
    std::vector<const Area*> named;
    // Leaving the inner loop at the first hit lists an area once, even if the text uses several of
    // its words.
    for (const Area& a : areas())
        for (const QString& topic : a.words)
            if (textWords.contains(topic)) {
                named.push_back(&a);
                break;
            }
    if (named.empty())
        return inQuotes(verdict.front()) + QStringLiteral(" claims a change without naming what changed.");

    // A link in one of the named areas settles the whole text here, and the area and direction
    // checks below are not run. Words for up and down are accepted, since a link describes two
    // measures together, but praise or blame is refused.
    for (const ReportCandidate* c : moving)
        if (isLink(*c))
            for (const Area* a : named)
                if (belongs(*c, *a)) {
                    if (judging.isEmpty()) return std::nullopt;
                    return inQuotes(judging.front()) + QStringLiteral(" passes a verdict on a link.");
                }

    // One supported area does not cover for another. "Deep sleep rose" names both sleep and deep;
    // if the only finding has the key "sleep.bedtime", sleep is covered but deep is not, and the
    // text is refused.
    for (const Area* a : named) {
        bool any = false;
        for (const ReportCandidate* c : moving)
            any = any || belongs(*c, *a);
        if (!any)
            return inQuotes(verdict.front()) + QStringLiteral(" next to ") + a->words.front() +
                   QStringLiteral(", but no finding passed for it.");
    }

    // Only findings in the named areas can back the words, so a rise elsewhere does not justify
    // "rose" here.
    std::vector<const ReportCandidate*> relevant;
    for (const ReportCandidate* c : moving)
        for (const Area* a : named)
            if (belongs(*c, *a)) {
                relevant.push_back(c);
                break;
            }
    auto anyRelevant = [&](auto&& test) {
        for (const ReportCandidate* c : relevant)
            if (test(*c)) return true;
        return false;
    };
    using D = ReportCandidate::Direction;
    // One relevant finding in the claimed direction is enough. A text with both "rose" and "fell"
    // needs at least one of each.
    if (!up.isEmpty() && !anyRelevant([](const ReportCandidate& c) { return c.direction == D::up; }))
        return inQuotes(up.front()) + QStringLiteral(" says up, but the finding went down.");
    if (!down.isEmpty() && !anyRelevant([](const ReportCandidate& c) { return c.direction == D::down; }))
        return inQuotes(down.front()) + QStringLiteral(" says down, but the finding went up.");
    // Without a tone function all findings are neutral, so praise and blame words are both refused
    // at this point.
    if (!praise.isEmpty() &&
        !anyRelevant([&](const ReportCandidate& c) { return toneOf(tone, c) == QLatin1String("positive"); }))
        return inQuotes(praise.front()) + QStringLiteral(" praises a finding that is not good news.");
    if (!blame.isEmpty() &&
        !anyRelevant([&](const ReportCandidate& c) { return toneOf(tone, c) == QLatin1String("attention"); }))
        return inQuotes(blame.front()) + QStringLiteral(" calls a finding bad that is not.");
    return std::nullopt;
}

Applied apply(const QList<ReportBlock>& blocks, const std::vector<ReportCandidate>& passed,
              const RulesText& rules, const ToneOf& tone) {
    // Stays true for an empty list as well as for one holding only back-to-usual findings.
    bool nothingNew = true;
    for (const ReportCandidate& c : passed)
        nothingNew = nothingNew && backToUsual(c);
    const QString prefix = QStringLiteral("direction: ");

    Applied out;
    // Issues carry the index in the incoming list. After a dropped takeaway the later blocks sit
    // one place earlier in the output, so the two no longer line up.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        ReportBlock block = blocks.at(i);
        // A headline and a cover line take the rules' headline; only the text changes.
        auto lineCheck = [&](QString& text, const char* what) {
            // When nothing new passed, a differing line is replaced even if it claims no change at
            // all.
            if (nothingNew && text != rules.headline) {
                text = rules.headline;
                out.issues << lint(i,
                                   prefix + QStringLiteral("nothing new passed, so the rules wrote the ") +
                                       QString::fromLatin1(what) + QStringLiteral("."),
                                   "replaced");
            } else if (const std::optional<QString> p = problem(text, passed, tone)) {
                text = rules.headline;
                out.issues << lint(i, prefix + *p, "replaced");
            }
        };
        if (auto* h = block.as<ReportBlock::Headline>()) {
            lineCheck(h->text, "headline");
        } else if (auto* c = block.as<ReportBlock::Cover>()) {
            lineCheck(c->text, "cover line");
        } else if (const auto* t = block.as<ReportBlock::Takeaway>()) {
            std::optional<QString> message;
            if (nothingNew) {
                // Compares the whole block, not just its text. If the rules have no takeaway, the
                // condition holds for any takeaway and it is dropped.
                if (!(rules.takeaway && *rules.takeaway == block))
                    message = prefix + QStringLiteral("nothing new passed, so the rules wrote the takeaway.");
            } else if (const std::optional<QString> p = problem(t->text, passed, tone)) {
                message = prefix + *p;
            }
            // The message is finished before the block is overwritten, because t points into that
            // block.
            if (message) {
                out.issues << lint(i, *message, rules.takeaway ? "replaced" : "dropped");
                // Skips the append at the end of the loop, which is what removes the block from
                // the page.
                if (!rules.takeaway) continue;
                block = *rules.takeaway;
            }
        } else if (auto* chart = block.as<ReportBlock::Chart>(); chart && chart->annotation) {
            if (const std::optional<QString> p = problem(chart->annotation->text, passed, tone)) {
                // Only the note goes; the chart itself stays on the page.
                chart->annotation.reset();
                out.issues << lint(i, prefix + *p + QStringLiteral(" (chart note)"), "dropped");
            }
        }
        out.blocks << block;
    }
    return out;
}

QString toneLine(const std::vector<ReportCandidate>& passed, const ToneOf& tone) {
    if (passed.empty())
        return QStringLiteral(
            "TONE: steady. Nothing changed past its threshold: claim no change, no gains, no falls.");
    const ReportCandidate* first = nullptr;
    // The first finding that is not back to usual sets the tone for the whole line, so the order
    // of the list decides between mixed findings.
    for (const ReportCandidate& c : passed)
        if (!backToUsual(c)) {
            first = &c;
            break;
        }
    if (!first)
        return QStringLiteral("TONE: back to usual. Say it is back in the usual range; claim no gains.");
    using D = ReportCandidate::Direction;
    const QString direction = first->direction == D::up     ? QStringLiteral("up")
                              : first->direction == D::down ? QStringLiteral("down")
                                                            : QStringLiteral("steady");
    const QString t = toneOf(tone, *first);
    if (t == QLatin1String("attention"))
        return QStringLiteral("TONE: attention, direction ") + direction +
               QStringLiteral(". This is a shortfall or a fall: say it plainly, no praise, no gains.");
    if (t == QLatin1String("positive"))
        return QStringLiteral("TONE: positive, direction ") + direction +
               QStringLiteral(". Say what went well, plainly.");
    return QStringLiteral("TONE: neutral, direction ") + direction +
           QStringLiteral(
               ". Describe it plainly; no praise, no verdict words such as better, worse or stronger.");
}

namespace {

// Adapts the templates' tone function, which takes a pointer, to the reference that the checks
// pass.
QString rulesTone(const ReportCandidate& c) {
    return ReportTemplates::tone(&c);
}

} // namespace

std::optional<QString> problem(const QString& text, const std::vector<ReportCandidate>& passed) {
    return problem(text, passed, rulesTone);
}

Applied apply(const QList<ReportBlock>& blocks, const ReportRoutine& routine, const ReportInput& input,
              const GateOutcome& outcome) {
    // The first passed finding counts as the top one. With none passed, the headline is asked for
    // with a null pointer.
    const ReportCandidate* top = outcome.passed.empty() ? nullptr : &outcome.passed.front();
    RulesText rules{ReportTemplates::headline(top, routine), std::nullopt};
    // Builds the full page the rules would write and takes its first takeaway. If the page has
    // none, the field stays empty and a refused takeaway is dropped instead of replaced.
    for (const ReportBlock& b : ReportTemplates::page(routine, input, outcome).blocks)
        if (b.as<ReportBlock::Takeaway>()) {
            rules.takeaway = b;
            break;
        }
    return apply(blocks, outcome.passed, rules, rulesTone);
}

QString toneLine(const std::vector<ReportCandidate>& passed) {
    return toneLine(passed, rulesTone);
}

} // namespace vitrel::ReportDirection
