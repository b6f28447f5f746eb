/*
 * Checks the wording of one report block and, where it can, repairs it. A block first has its
 * texts searched for digits, then goes through the rewrites, and the result is searched for banned
 * patterns; the verdict carries either a message, the rewritten block with notes, or nothing to
 * change. Fact tokens are blanked out for the digit and banned-word searches but stay in place
 * during rewriting, so the finished text still holds them.
 */
#include "report/checks/ReportCopy.h"

#include "common/Regex.h"
#include "common/Text.h"
#include "report/records/ReportContract.h"

#include <QRegularExpressionMatchIterator>

#include <vector>

namespace vitrel::ReportCopy {

namespace {

struct Compiled {
    QRegularExpression pattern;
    QString replacement;
};

// Compiled once per thread; a pattern that does not compile never matches.
const std::vector<Compiled>& compiledRewrites() {
    thread_local const std::vector<Compiled> list = [] {
        std::vector<Compiled> out;
        for (const Rewrite& r : rewrites())
            out.push_back({regex(r.first, Case::Insensitive), r.second});
        return out;
    }();
    return list;
}

const std::vector<QRegularExpression>& compiledBanned() {
    thread_local const std::vector<QRegularExpression> list = [] {
        std::vector<QRegularExpression> out;
        for (const QString& p : banned())
            out.push_back(regex(p));
        return out;
    }();
    return list;
}

// A space takes the token's place so that the words on either side of it do not run together.
QString withoutTokens(const QString& text) {
    const QRegularExpression& token = ReportContract::tokenRegex();
    if (!token.isValid()) return text;
    return QString(text).replace(token, QStringLiteral(" "));
}

// Any script's decimal digits count, looked at code point by code point.
bool hasDigit(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (QChar::isDigit(c)) return true;
    return false;
}

} // namespace

const QList<Rewrite>& rewrites() {
    // Longer phrases must stand before the shorter ones they contain. With "caused" first, "was
    // caused by" would turn into "was coincided with by".
    static const QList<Rewrite> list{
        {QStringLiteral(R"(\bwas caused by\b)"), QStringLiteral("coincided with")},
        {QStringLiteral(R"(\bwere caused by\b)"), QStringLiteral("coincided with")},
        {QStringLiteral(R"(\bcaused\b)"), QStringLiteral("coincided with")},
        {QStringLiteral(R"(\bbecause of\b)"), QStringLiteral("alongside")},
        {QStringLiteral(R"(\bdue to\b)"), QStringLiteral("alongside")},
        {QStringLiteral(R"(\bled to\b)"), QStringLiteral("came with")},
        {QStringLiteral(R"(\bresulted in\b)"), QStringLiteral("came with")},
        {QStringLiteral(R"(\bimproved\b)"), QStringLiteral("rose")},
        {QStringLiteral(R"(\bworsened\b)"), QStringLiteral("fell")},
    };
    return list;
}

const QStringList& banned() {
    // The past tense "caused" is not matched here, because the rewrites have already replaced it
    // by the time check tries this list.
    static const QStringList list{
        QStringLiteral(R"(\bcaus(e|es|ing)\b)"),
        QStringLiteral(R"(\bdiagnos\w*)"),
        QStringLiteral(R"(\btreat(s|ed|ing|ment|ments)?\b)"),
        QStringLiteral(R"(\bprevent\w*)"),
        QStringLiteral(R"(\byou have\b)"),
        QStringLiteral(R"(\byou've got\b)"),
        QStringLiteral(R"(\brisks?\b)"),
        QStringLiteral(R"(\bdisease\w*)"),
        QStringLiteral(R"(\bdisorder\w*)"),
        QStringLiteral(R"(\bcure\w*)"),
        QStringLiteral(R"(\bsymptom\w*)"),
        QStringLiteral(R"(\binsomnia\b)"),
        QStringLiteral(R"(\bapnea\b)"),
        QStringLiteral(R"(\bproves?\b)"),
        QStringLiteral(R"(\bstop taking\b)"),
        QStringLiteral(R"(\bstart taking\b)"),
        QStringLiteral(R"(\bdos(e|es|age|ing)\b)"),
        QStringLiteral(R"(\binjur\w*)"),
    };
    return list;
}

QStringList tokens(const QString& text) {
    QStringList out;
    const QRegularExpression& token = ReportContract::tokenRegex();
    if (!token.isValid()) return out;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    // Capture 1 is the id without the braces around it.
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

std::optional<QString> bannedWord(const QString& text) {
    // Tokens go first, so a fact id that contains a banned word does not count against the text.
    // The word returned is in lower case, whatever the text had.
    const QString lowered = withoutTokens(text).toLower();
    for (const QRegularExpression& re : compiledBanned()) {
        if (!re.isValid()) continue;
        const QRegularExpressionMatch m = re.match(lowered);
        if (m.hasMatch()) return m.captured(0);
    }
    return std::nullopt;
}

Verdict check(const ReportBlock& block) {
    // This runs over the original texts before any rewriting. "Sleep rose 12 minutes" is rejected,
    // while a token in place of the 12 lets it through, even if the token's id has digits in it.
    for (const QString& text : block.texts())
        if (hasDigit(withoutTokens(text)))
            return Rejected{QStringLiteral("A number written out instead of a {{fact_id}} token: ") +
                            inQuotes(graphemePrefix(text, 60)) + QStringLiteral(".")};

    QStringList notes;
    const ReportBlock rewritten = block.mapTexts([&](const QString& text) {
        QString out = text;
        // Notes follow the order of the rewrite list, not of the text. "Deep sleep improved due to
        // rest" becomes "Deep sleep rose alongside rest", with "due to" noted before "improved".
        for (const Compiled& r : compiledRewrites()) {
            if (!r.pattern.isValid()) continue;
            const QRegularExpressionMatch m = r.pattern.match(out);
            if (!m.hasMatch()) continue;
            notes << inQuotes(m.captured(0).toLower());
            // Replaces all matches of the pattern at once, so a phrase repeated in one text leaves
            // a single note.
            out.replace(r.pattern, r.replacement);
        }
        return out;
    });

    // Searching the rewritten texts means a phrase that a rewrite has already softened does not
    // reject the block.
    for (const QString& text : rewritten.texts())
        if (const std::optional<QString> word = bannedWord(text))
            return Rejected{QStringLiteral("Wording not allowed: ") + inQuotes(*word) + QStringLiteral(".")};

    // No notes means no pattern matched, so the block can be used as it was.
    if (notes.isEmpty()) return Ok{};
    return Rewritten{rewritten, notes};
}

} // namespace vitrel::ReportCopy
