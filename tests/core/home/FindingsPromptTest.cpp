/*
 * Checks the text block of findings that goes into a prompt: which questions count as asking about
 * patterns, how such a question moves and lengthens the patterns line, and which lines are dropped
 * when the block grows too long. Findings::block is called in two forms. One reads stored phone
 * JSON together with a question and a clock; the other takes ready-made findings, so that trimming
 * can be measured with lines of exact length. The header constant is shared by the expected texts,
 * and its 34 characters are part of the budget sums.
 */
#include "home/FindingsPrompt.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace vitrel;
using Severity = Finding::Severity;

namespace {

const QString kHeader = QStringLiteral("FINDINGS (the phone's own results)");

// A finding whose prompt line is `length` copies of `c`.
Finding sized(const char* id, Severity severity, qsizetype length, const QString& c = QStringLiteral("x")) {
    Finding f;
    f.id = QString::fromLatin1(id);
    f.severity = severity;
    f.line = c.repeated(length);
    return f;
}

QString joined(std::initializer_list<QString> lines) {
    return QStringList(lines).join(u'\n');
}

// Five labels are enough to tell the usual list, cut to A; B; C, from the complete one that a
// pattern question brings.
const QString kFivePatterns =
    QStringLiteral(R"({"patterns":[{"label":"A"},{"label":"B"},{"label":"C"},{"label":"D"},{"label":"E"}]})");

} // namespace

TEST(FindingsPrompt, PatternQuestions) {
    // Words match whole and in either case: "PATTERNS" counts, while "whyever" does not, although
    // it starts with "why". An empty question asks for nothing.
    const struct {
        const char* question;
        bool asks;
    } cases[] = {
        {"why did my hrv drop", true},
        {"Any PATTERNS lately?", true},
        {"is coffee linked to sleep", true},
        {"what affected my sleep", true},
        {"how did I sleep", false},
        {"whyever not", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Findings::asksAboutPatterns(QString::fromUtf8(c.question)), c.asks) << c.question;
}

TEST(FindingsPrompt, APatternQuestionListsEveryPatternLast) {
    const test::ZoneGuard zone("UTC");
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());
    // The stored dates have to agree with `now`: 4 March 2026 lies in ISO week 10 (2 to 8 March),
    // so the commitment's record is read as this week's, and 420 minutes become 7 h.
    const PhoneLibrary library{
        {QStringLiteral("@health/correlations_v1"), kFivePatterns},
        {QStringLiteral("@sentinel/results_v1"), QStringLiteral(R"({"2026-03-04":{"state":"clear"}})")},
        {QStringLiteral("@nights/derived_v1"),
         QStringLiteral(R"({"nights":{"2026-03-04":{"asleepMinutes":420}}})")},
        {QStringLiteral("@commitments/list_v1"),
         QStringLiteral(R"([{"id":"c","name":"C","isActive":true}])")},
        {QStringLiteral("@commitments/compliance_v1"),
         QStringLiteral(R"({"x":{"week":"2026-W10","commitmentId":"c","logged":1,"target":2}})")},
    };
    const QString commitment = QStringLiteral("Commitment \"C\": 1 of 2 this week.");
    EXPECT_EQ(Findings::block(library, QStringLiteral("how did I sleep"), false, now),
              joined({kHeader, QStringLiteral("Body signals 2026-03-04: clear."),
                      QStringLiteral("Last night (2026-03-04): 7 h asleep, need 7 h."),
                      QStringLiteral("Patterns the phone found: A; B; C."), commitment}));
    // Only the patterns line differs from the block above: it moves below the commitment and names
    // five labels instead of three.
    EXPECT_EQ(Findings::block(library, QStringLiteral("Why did my HRV drop?"), false, now),
              joined({kHeader, QStringLiteral("Body signals 2026-03-04: clear."),
                      QStringLiteral("Last night (2026-03-04): 7 h asleep, need 7 h."), commitment,
                      QStringLiteral("Patterns the phone found: A; B; C; D; E.")}));

    // Without correlations a pattern question changes nothing.
    PhoneLibrary without = library;
    without.erase(QStringLiteral("@health/correlations_v1"));
    EXPECT_EQ(Findings::block(without, QStringLiteral("why?"), false, now),
              Findings::block(without, QStringLiteral("how?"), false, now));
    // With nothing stored there is no header either, even though the question is about patterns.
    EXPECT_EQ(Findings::block(PhoneLibrary{}, QStringLiteral("why?"), true, now), QString());
}

TEST(FindingsPrompt, TrimmingDropsTheLeastSevereFirst) {
    // A block's length is the header's 34 plus, for each line, its own length and one newline; the
    // compact limit is 450. In "watch lines last" that makes 34 + 401 + 61 + 11 + 61 = 568, and
    // dropping i, n1 and n2 in turn gives 558, 498 and 438. In the too tight case 34 + 1 + 421 =
    // 456 is still over, so the watch line goes too. The full form's two lines come to 34 + 401 +
    // 464 = 899.
    const struct {
        const char* name;
        std::vector<Finding> findings;
        bool compact;
        std::vector<const char*> kept; // ids, in list order; none: the empty text
    } cases[] = {
        // 34 + 101 + 101 + 224 = 460: the info line goes and 360 fits.
        {"one drop is enough",
         {sized("watch", Severity::watch, 223), sized("info", Severity::info, 100),
          sized("notice", Severity::notice, 100)},
         true,
         {"watch", "notice"}},
        // Every info and notice line goes before the watch line.
        {"watch lines last",
         {sized("w", Severity::watch, 400), sized("n1", Severity::notice, 60), sized("i", Severity::info, 10),
          sized("n2", Severity::notice, 60)},
         true,
         {"w"}},
        // Among equals the earlier line goes first.
        {"earlier first among equals",
         {sized("a", Severity::notice, 200), sized("b", Severity::notice, 200),
          sized("c", Severity::notice, 200)},
         true,
         {"b", "c"}},
        // A dropped line still counts one: 34 + 1 + 415 = 450 fits exactly.
        {"a dropped line counts one",
         {sized("i", Severity::info, 10), sized("w", Severity::watch, 414)},
         true,
         {"w"}},
        {"too tight for the most severe line",
         {sized("i", Severity::info, 10), sized("w", Severity::watch, 420)},
         true,
         {}},
        {"the full form holds 900",
         {sized("i", Severity::info, 400), sized("n", Severity::notice, 463)},
         false,
         {"i", "n"}},
        {"nothing to say", {}, false, {}},
    };
    for (const auto& c : cases) {
        QStringList want;
        // The wanted lines follow the order of `kept`, so its ids must stand in list order, and an
        // id used twice in one case would be wanted twice.
        for (const char* id : c.kept)
            for (const Finding& f : c.findings)
                if (f.id == QLatin1String(id)) want.append(f.line);
        // When no line survives, the header goes as well.
        const QString expected = want.isEmpty() ? QString() : kHeader + u'\n' + want.join(u'\n');
        EXPECT_EQ(Findings::block(c.findings, c.compact), expected) << c.name;
    }
}

TEST(FindingsPrompt, LengthsCountUserPerceivedCharacters) {
    // 414 thumbs (828 UTF-16 units) fit the compact budget once the info line goes.
    const QString thumb = QStringLiteral("\U0001F44D");
    // The sum is 34 + 1 for the dropped line + 415 = 450, exactly the limit. Counted in UTF-16
    // units the thumbs line would take 829 and be dropped.
    const std::vector<Finding> findings{sized("i", Severity::info, 10),
                                        sized("w", Severity::watch, 414, thumb)};
    EXPECT_EQ(Findings::block(findings, true), kHeader + u'\n' + thumb.repeated(414));
}
