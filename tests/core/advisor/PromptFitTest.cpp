/*
 * Pins how a prompt is shortened to a character budget. PromptFit::fit takes the message apart
 * into health data, earlier chat turns and question, trims each by its own rule and joins them
 * again. The helpers in PromptFit::detail do the trimming and are also tested directly. Lengths
 * are counted in user-perceived characters, not code units, and many budgets are chosen so that
 * one more line would not fit. Other tests cover the ladder of budgets, the context size and the
 * reading of error texts.
 */
#include "advisor/PromptFit.h"

#include "common/Text.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// Has 27 characters with its line break, a number that returns in most of the sums below.
const QString kMarker = QStringLiteral("\n[trimmed to fit the model]");

// QString's own fill constructor repeats a single code unit, which is not enough for clusters made
// of several.
QString repeated(const QString& piece, int n) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// Day lines "2026-01-0N | <tail>" for N = 1...count.
QStringList dayLines(int count, const QString& tail) {
    QStringList out;
    // The day is padded to two digits, so every prefix has 13 characters and the line length
    // follows from the tail alone. The tail is added after arg has run, so a percent sign in it
    // would be left alone.
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("2026-01-%1 | ").arg(i, 2, 10, QLatin1Char('0')) + tail;
    return out;
}

TEST(PromptFitLimits, LaddersOfTheKnownWindows) {
    // The first step is the window less 1024 tokens, times the characters per token, with the
    // fraction cut: 3072 * 2.4 gives 7372. Its half and quarter follow, then the fixed steps 1600
    // and 700. The gap of 243 between 1843 and 1600 is wide enough to keep both.
    EXPECT_EQ(PromptFit::limits(4096, 2.4), (std::vector<qint64>{7372, 3686, 1843, 1600, 700}));
    EXPECT_EQ(PromptFit::limits(100000, 3.5), (std::vector<qint64>{346416, 173208, 86604, 1600, 700}));
    // 1600 is only 89 below 1689.
    EXPECT_EQ(PromptFit::limits(4096, 2.2), (std::vector<qint64>{6758, 3379, 1689, 700}));
    // 1400 is 200 below 1600 and 700 is 100 below 800.
    EXPECT_EQ(PromptFit::limits(2048, 2.2), (std::vector<qint64>{2252, 1600, 800}));
    // Below 1536 tokens the window counts as 512 tokens.
    EXPECT_EQ(PromptFit::limits(1000, 2.0), (std::vector<qint64>{1600, 1024, 800}));
}

TEST(PromptFitNumCtx, RoundsUpToWholePagesWithinTheModel) {
    // Even an empty prompt gets 2048 tokens, but the model's own window overrides that minimum, as
    // the last case with 1024 shows. The 20000 characters need 10240 tokens and are held to 4096
    // on the smaller model.
    EXPECT_EQ(PromptFit::numCtx(1, 4096), 2048);
    EXPECT_EQ(PromptFit::numCtx(0, 4096), 2048);
    EXPECT_EQ(PromptFit::numCtx(3000, 4096), 2560);
    EXPECT_EQ(PromptFit::numCtx(20000, 4096), 4096);
    EXPECT_EQ(PromptFit::numCtx(20000, 100000), 10240);
    EXPECT_EQ(PromptFit::numCtx(1, 1024), 1024);
}

TEST(PromptFitClassifiers, ReadErrorTextsInAnyCase) {
    struct Case {
        const char* text;
        bool contextWindow;
        bool timeout;
    };
    // "too long" alone can't decide between the two: "took too long" is a timeout, while "prompt
    // is too long" is about the context. A refused connection and an empty text belong to neither.
    const std::vector<Case> cases{
        {"The request TIMED OUT.", false, true},
        {"operation timeout", false, true},
        {"Generation took too long", false, true},
        {"GenerationError.ExceededContextWindowSize", true, false},
        {"prompt is too long: 210000 tokens > 200000 maximum", true, false},
        {"The input exceeds the context of this model", true, false},
        {"Too many tokens in the request", true, false},
        {"Only 100 tokens of available context remain", true, false},
        {"Could not connect to the server. Connection refused", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PromptFit::isContextWindow(QString::fromUtf8(c.text)), c.contextWindow) << c.text;
        EXPECT_EQ(PromptFit::isTimeout(QString::fromUtf8(c.text)), c.timeout) << c.text;
    }
}

TEST(PromptFitLines, SplitAtEveryLineBreakWithCrLfAsOne) {
    // The blank line between e and f survives as an empty entry, since dropping it would merge
    // paragraphs. An empty text is one empty line, not an empty list.
    EXPECT_EQ(PromptFit::detail::lines(QStringLiteral("a\r\nb\nc\rd\u2028e\n\nf")),
              (QStringList{"a", "b", "c", "d", "e", "", "f"}));
    EXPECT_EQ(PromptFit::detail::lines(QString()), QStringList{QString()});
}

TEST(PromptFitFit, AMessageThatFitsIsKeptWhole) {
    const QString user =
        QStringLiteral("Health data:\nPROFILE: 41, male\n2026-01-01 | sleep 7.2 h\n\nEarlier in "
                       "this chat:\nUser: hi\nVitrel: hello\n\nQuestion: How did I sleep?");
    EXPECT_EQ(PromptFit::fit(user, 1000), user);
    // The health text ends where the earlier chat begins, and its heading is not part of it.
    EXPECT_EQ(PromptFit::healthText(user), QStringLiteral("PROFILE: 41, male\n2026-01-01 | sleep 7.2 h"));
}

TEST(PromptFitFit, SplitsAtTheLastQuestionAndReadsAMessageWithoutOneAsHealthData) {
    // The health data itself contains the question marker. Splitting at the first one would move
    // part of the data into the question.
    const QString nested = QStringLiteral("Health data:\nH\n\nQuestion: a\n\nQuestion: b");
    EXPECT_EQ(PromptFit::healthText(nested), QStringLiteral("H\n\nQuestion: a"));
    EXPECT_EQ(PromptFit::fit(nested, 1000), nested);

    const QString bare = QStringLiteral("2026-01-01 | steps 900");
    EXPECT_EQ(PromptFit::healthText(bare), bare);
    // The message is far below the budget and still changes: without the usual headings it is
    // taken as health data and gets the frame with an empty question.
    EXPECT_EQ(PromptFit::fit(bare, 1000),
              QStringLiteral("Health data:\n2026-01-01 | steps 900\n\nQuestion: "));
}

TEST(PromptFitFit, EarlierTurnsKeepOnlyWholeNewestLinesWithinAQuarter) {
    const QString older = QStringLiteral("User: ") + QString(60, u'a');    // 66
    const QString middle = QStringLiteral("Vitrel: ") + QString(40, u'b'); // 48
    const QString newest = QStringLiteral("User: abc");                    // 9
    const QString history = older + u'\n' + middle + u'\n' + newest;       // 125 > 400 / 4
    const QString user = QStringLiteral("Health data:\nH\n\nEarlier in this chat:\n") + history +
                         QStringLiteral("\n\nQuestion: Q");
    // The whole message has only 176 characters, so it is the quarter for earlier turns, 100 here,
    // that forces the cut. Newest and middle take 9 + 1 + 48 = 58; the oldest turn would bring
    // that to 125. It is left out whole rather than cut in the middle.
    EXPECT_EQ(PromptFit::fit(user, 400), QStringLiteral("Health data:\nH\n\nEarlier in this chat:\n") +
                                             middle + u'\n' + newest + QStringLiteral("\n\nQuestion: Q"));

    // A newest turn longer than the quarter on its own takes the block with it.
    const QString tooLong = QStringLiteral("Health data:\nH\n\nEarlier in this chat:\nUser: ") +
                            QString(150, u'x') + QStringLiteral("\n\nQuestion: Q");
    // The turn has 156 characters against a limit of 100. The heading goes too, so no empty chat
    // block remains.
    EXPECT_EQ(PromptFit::fit(tooLong, 400), QStringLiteral("Health data:\nH\n\nQuestion: Q"));
}

TEST(PromptFitFit, QuestionDataAloneTooBigKeepsItsFirstLines) {
    const QStringList data = dayLines(10, QString(37, u'q')); // 50 characters each
    // The ten data lines take 524 characters with their heading, more than the room of 200, so the
    // profile and the standing note both go. A fourth line would need 14 + 4 * 51 = 218.
    const QString health = QStringLiteral("PROFILE: p\n2026-02-01 | a\nQUESTION DATA\n") + data.join(u'\n') +
                           QStringLiteral("\nSTANDING\nstanding note");
    const QString user = QStringLiteral("Health data:\n") + health + QStringLiteral("\n\nQuestion: Q");
    // room = 226 - 13 - 12 - 1 = 200; heading 14, then 51 per line: three lines fit.
    EXPECT_EQ(PromptFit::fit(user, 226), QStringLiteral("Health data:\nQUESTION DATA\n") +
                                             data.mid(0, 3).join(u'\n') + kMarker +
                                             QStringLiteral("\n\nQuestion: Q"));
}

TEST(PromptFitFit, SectionsGiveUpTheStandingPartFirstThenTheOldestDays) {
    const QString lead =
        QStringLiteral("PROFILE: p\n") + dayLines(9, QStringLiteral("steps 1000")).join(u'\n');
    const QString question = QStringLiteral("QUESTION DATA\n2026-01-09 | hrv 52 ms");
    const QString standing = QStringLiteral("STANDING\n") + QString(100, u's');
    const ContextSections::Parts parts{lead, QStringLiteral("2026-01-09 | hrv 52 ms"), QString(100, u's')};
    // The parts come back without their headings and without the final line break. This must hold
    // before the checks below, which pass the same parts on and expect the headings to be put
    // back.
    ASSERT_EQ(ContextSections::split(lead +
                                     QStringLiteral("\nQUESTION DATA\n2026-01-09 | hrv 52 ms\nSTANDING\n") +
                                     QString(100, u's') + u'\n'),
              parts);

    // Each 2 is the blank line between two sections. This is the exact length of the full text, so
    // the first check sits right on the limit.
    const qint64 all = graphemeCount(lead) + 2 + graphemeCount(question) + 2 + graphemeCount(standing);
    EXPECT_EQ(PromptFit::detail::fitSections(parts, all),
              lead + QStringLiteral("\n\n") + question + QStringLiteral("\n\n") + standing);
    // One character short: the standing part goes, the days stay.
    EXPECT_EQ(PromptFit::detail::fitSections(parts, all - 1), lead + QStringLiteral("\n\n") + question);
    // Room for the question data and 180 characters of lead: the newest days.
    const qint64 room = graphemeCount(question) + 2 + 180;
    const QString shrunk = PromptFit::detail::fitSections(parts, room);
    // The lead is shortened by newestDays within its share of 180, which keeps the profile line
    // and the latest days.
    EXPECT_EQ(shrunk, PromptFit::detail::newestDays(lead, 180) + QStringLiteral("\n\n") + question);
    EXPECT_TRUE(shrunk.contains(QLatin1String("2026-01-09 | steps")));
    EXPECT_FALSE(shrunk.contains(QLatin1String("2026-01-01 | steps")));
    // Below 160 characters of room the lead goes altogether.
    EXPECT_EQ(PromptFit::detail::fitSections(parts, graphemeCount(question) + 2 + 150), question);
}

TEST(PromptFitFit, NoSectionsKeepsAShortPreambleAndTheNewestDays) {
    const QString preamble = QStringLiteral("PROFILE: abc\nCoverage: 10 days"); // 30
    const QStringList days = dayLines(9, QStringLiteral("steps 1000"));         // 23 each
    // Four lines would take 96 of the 92 characters left, so the last three days stay, still in
    // date order. The marker's 27 characters are set aside before the days are counted: 150 - 27 =
    // 123.
    const QString text = preamble + u'\n' + days.join(u'\n');
    // avail 123, head 30, day room 92: three lines of 24.
    EXPECT_EQ(PromptFit::detail::newestDays(text, 150), preamble + u'\n' + days.mid(6).join(u'\n') + kMarker);
    // Without a question data heading, shrinkHealth hands the text to the same rule.
    EXPECT_EQ(PromptFit::detail::shrinkHealth(text, 150), PromptFit::detail::newestDays(text, 150));
}

TEST(PromptFitFit, CountsUserPerceivedCharacters) {
    // The same shapes as above, with clusters of several code units: a family
    // emoji and a decomposed "é" in the preamble, flags on the day lines.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString eAcute = QStringLiteral("e\u0301");
    const QString flags = QStringLiteral("\U0001F1F5\U0001F1F1");
    const QString preamble =
        QStringLiteral("PROFILE: ") + family + u' ' + eAcute + QStringLiteral("\nCoverage: 10 days");
    const QStringList days =
        dayLines(9, QStringLiteral("mood ") + flags + flags + flags + QStringLiteral("ok"));
    // These counts repeat those of the plain test above, so the same three days must survive. By
    // code units the preamble and the lines would be longer and fewer days would fit.
    ASSERT_EQ(graphemeCount(preamble), 30);
    ASSERT_EQ(graphemeCount(days.first()), 23);
    const QString text = preamble + u'\n' + days.join(u'\n');
    EXPECT_EQ(PromptFit::detail::newestDays(text, 150), preamble + u'\n' + days.mid(6).join(u'\n') + kMarker);

    // A long preamble is cut to a third of the room at a cluster boundary.
    const QString longPreamble = QStringLiteral("PROFILE: ") + repeated(eAcute, 100);
    // A third of the 123 available is 41 characters: 9 for "PROFILE: " and 32 accented letters.
    // Counting code units would keep about half as many letters or split one from its accent.
    const QString cut = PromptFit::detail::newestDays(longPreamble + u'\n' + days.last(), 150);
    EXPECT_EQ(cut, QStringLiteral("PROFILE: ") + repeated(eAcute, 32) + u'\n' + days.last() + kMarker);

    // A question cut to what is left keeps whole clusters: 300 - 13 - 1 - 12 = 274.
    const QString user = QStringLiteral("Health data:\nH\n\nQuestion: ") + repeated(eAcute, 400);
    const QString fitted = PromptFit::fit(user, 300);
    EXPECT_EQ(fitted, QStringLiteral("Health data:\nH\n\nQuestion: ") + repeated(eAcute, 274));
    // The cut question gets no marker, so the result fills the budget exactly.
    EXPECT_EQ(graphemeCount(fitted), 300);

    // "\r\n" is one character and one line break.
    EXPECT_EQ(PromptFit::detail::dropTail(QStringLiteral("ab\r\ncd\r\nef"), 6),
              QStringLiteral("ab\ncd") + kMarker);
}

TEST(PromptFitFit, QuestionKeepsAtLeastEightyCharacters) {
    // Each line has 53 characters. Within the floor of 160, 133 remain after the marker, enough
    // for two lines of 54 with their breaks but not for three.
    const QString health = dayLines(30, QString(40, u'd')).join(u'\n');
    const QString user =
        QStringLiteral("Health data:\n") + health + QStringLiteral("\n\nQuestion: ") + QString(500, u'?');
    // The health text keeps its floor of 160 characters (two day lines and the
    // marker: 134), the question its 80, and the whole is over budget.
    const QString fitted = PromptFit::fit(user, 200);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("\n\nQuestion: ") + QString(80, u'?')));
    // The sum is 239 against a budget of 200: the two floors take precedence over the budget, so a
    // caller can get back more than was asked for.
    EXPECT_EQ(graphemeCount(fitted), 13 + 134 + 12 + 80);
    // With more room the question takes what the health text leaves: 300 - 13 - 134 - 12.
    EXPECT_TRUE(PromptFit::fit(user, 300).endsWith(QStringLiteral("\n\nQuestion: ") + QString(141, u'?')));
}

TEST(PromptFitFit, PhoneLibraryTailIsCutFromTheEnd) {
    const QString head = QStringLiteral("PROFILE: x\n2026-01-01 | a"); // 25
    QStringList library{QStringLiteral("PHONE LIBRARY")};
    for (int i = 0; i < 10; ++i)
        library << QString(40, QChar(u'a' + i));
    const QString health = head + QStringLiteral("\n\n") + library.join(u'\n');
    // rest = 200 - 25 - 2 = 173: the heading (14) and three lines (41 each).
    EXPECT_EQ(PromptFit::detail::shrinkHealth(health, 200),
              head + QStringLiteral("\n\n") + library.mid(0, 4).join(u'\n') + kMarker);
    // Less than 81 characters left over: the head alone.
    EXPECT_EQ(PromptFit::detail::shrinkHealth(health, 100), head);
}

TEST(PromptFitFit, DropTailAndKeepNewestAtTheirEdges) {
    EXPECT_EQ(PromptFit::detail::dropTail(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    // The first line is already too long, so nothing is kept, not even the marker. The short
    // second line is not taken in its place.
    EXPECT_EQ(PromptFit::detail::dropTail(QStringLiteral("abcdef\nx"), 5), QString());
    EXPECT_EQ(PromptFit::detail::keepNewest(QStringLiteral("a\n\nb"), 4), QStringLiteral("a\n\nb"));
    // Lines are taken from the end, and the result starts at "bb" without the blank line before
    // it.
    EXPECT_EQ(PromptFit::detail::keepNewest(QStringLiteral("aaa\n\nbb\ncc"), 6), QStringLiteral("bb\ncc"));
    // A heading must match exactly: the colon makes it ordinary text, so no sections are found.
    EXPECT_FALSE(ContextSections::split(QStringLiteral("2026-01-01 | a\nQUESTION DATA:")).has_value());
}

} // namespace
} // namespace vitrel
