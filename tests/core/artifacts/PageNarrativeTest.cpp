/*
 * Covers the words of a page from request to result. The prompt and narrativeQuestion form the
 * request, parseNarrative reads the reply leniently, and checked then strictly refuses bad shapes
 * and numbers without a source. When nothing usable remains, fallback writes the words from the
 * reply or from the series. Helpers for numbers, titles and sentences are tested by themselves,
 * because the larger steps depend on their exact cuts.
 */
#include "artifacts/PageNarrative.h"

#include "common/Text.h"
#include "core/artifacts/PagesTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::PageBuilder;
using test::qs;

namespace {

// Longer than the minimum of 40 characters and free of digits, so it passes the checks and a
// refusal can be put down to the one thing a case changes.
const QString kSummary = qs("Your sleep held steady across the fortnight with few late nights.");

Narrative words(const char* title, const QString& summary = kSummary, QStringList points = {},
                QStringList next = {}) {
    return {qs(title), summary, std::move(points), std::move(next)};
}

// These points give the figures used below: average 7h 8m, lowest 6h 54m, highest 7h 30m.
const QList<ArtifactSeries> kSleep = {test::series(
    "Sleep", "h", "bar", 1, test::points({{"2025-03-01", 7}, {"2025-03-02", 7.5}, {"2025-03-03", 6.9}}))};

// The default reply holds no number, so with it a figure must come from the slice or the series,
// or be a small whole number.
std::optional<Narrative> check(const Narrative& n, const char* slice = "2025-03-01 | Sleep 7.0 | Steps 8432",
                               const char* reply = "You slept well.") {
    return checked(n, qs(slice), qs(reply), kSleep);
}

} // namespace

TEST(PageNarrative, PromptAndQuestion) {
    // The exact length makes an accidental edit anywhere in the prompt show up, even in the parts
    // the checks below do not quote.
    EXPECT_EQ(narrativePrompt.size(), 670);
    EXPECT_FALSE(narrativePrompt.contains(u'\n'));
    EXPECT_TRUE(
        narrativePrompt.startsWith(qs("You write the words for a one-page health summary. The app draws")));
    EXPECT_TRUE(narrativePrompt.contains(qs(
        R"(Return only JSON, no code fence: {"title": "...", "summary": "...", "points": ["..."], "next": ["..."]}. title:)")));
    EXPECT_TRUE(narrativePrompt.endsWith(qs("not medical advice. Do not suggest medication changes.")));

    EXPECT_EQ(narrativeQuestion(qs("How?"), qs("Fine.")),
              qs("Write the page for this question: How?\nThe answer already given was: Fine."));
    // 1500 characters of the answer pass whole. One more and it is cut to 1500 with an ellipsis
    // added, which then comes on top of the limit.
    const QString q1500 = narrativeQuestion(qs("Q"), QString(1500, u'a'));
    EXPECT_TRUE(q1500.endsWith(QString(1500, u'a')));
    const QString q1501 = narrativeQuestion(qs("Q"), QString(1500, u'a') + qs("b"));
    EXPECT_TRUE(q1501.endsWith(QString(1500, u'a') + qs("\u2026")));
}

TEST(PageNarrative, ReadsTheReplyLeniently) {
    // The object is found between chatter and a code fence. Strings are trimmed, the blank entry
    // and the number 3 are dropped from the points, and a "next" that is no list becomes an empty
    // one. "Fine" stays here; its length is judged later, by checked.
    const auto wrapped =
        parseNarrative(qs("Here you go:\n```json\n{\"title\":\" Sleep \",\"summary\":\"S\","
                          "\"points\":[\" \",\"Fine\",3,\"Your deep sleep rose on weekends.\"],"
                          "\"next\":\"x\"}\n```\nBye"));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(*wrapped,
              (Narrative{qs("Sleep"), qs("S"), {qs("Fine"), qs("Your deep sleep rose on weekends.")}, {}}));

    // A title of the wrong type does not fail the parse but turns into an empty string, which the
    // check then refuses as too short.
    const auto numberTitle = parseNarrative(qs(R"({"title":5,"summary":"x"})"));
    ASSERT_TRUE(numberTitle);
    EXPECT_EQ(numberTitle->title, qs(""));
    EXPECT_EQ(check(*numberTitle), std::nullopt);

    // Without a readable object there is no narrative, including when the closing brace stands
    // before the opening one.
    for (const char* bad : {"no json here", "} oops {", "[1,2]", "{\"title\": }", ""})
        EXPECT_EQ(parseNarrative(qs(bad)), std::nullopt) << bad;
}

TEST(PageNarrative, NumbersOfAText) {
    // Numbers are kept as text for comparison. A comma counts as a decimal point, a minus sign is
    // left out, and one ending ".0" is removed so that 7.0 matches 7. "7.00" stays as written and
    // would not match.
    struct Case {
        const char* in;
        QStringList want;
    } cases[] = {
        {"7.0 and 7 and 7,0", {qs("7"), qs("7"), qs("7")}},
        {"7,5 then 12,345", {qs("7.5"), qs("12.345")}},
        {"SpO2 at -3.25 and 10.", {qs("2"), qs("3.25"), qs("10")}},
        {"1.2.3", {qs("1.2"), qs("3")}},
        {"7.00", {qs("7.00")}},
        {"none", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbers(qs(c.in)), c.want) << c.in;
}

TEST(PageNarrative, ChecksRefuseWrongShapesAndPlaceholders) {
    const QString summary39 = QString(39, u'a');
    // Lengths are tested on both sides of a limit: 60 against 61 for the title, 39 against 40 for
    // the summary. A placeholder or marker refuses the whole narrative even when it stands in a
    // single point or next step.
    struct Case {
        const char* what;
        Narrative n;
        bool accepted;
    } cases[] = {
        {"plain", words("Sleep this fortnight"), true},
        {"title of 2", words("Hi"), false},
        {"title of 60", words(QString(60, u't').toUtf8().constData()), true},
        {"title of 61", words(QString(61, u't').toUtf8().constData()), false},
        {"title with dots", words("Your sleep..."), false},
        {"title with brace", words("Sleep {data}"), false},
        {"summary of 39", words("Sleep", summary39), false},
        {"summary of 40", words("Sleep", QString(40, u'a')), true},
        {"summary of 701", words("Sleep", QString(701, u'a')), false},
        {"angle bracket", words("Sleep", kSummary + qs(" HRV < 50.")), false},
        {"todo in a point", words("Sleep", kSummary, {qs("TODO: fill this in")}), false},
        {"as an AI", words("Sleep", kSummary, {}, {qs("As an AI I cannot say.")}), false},
        {"lorem", words("Lorem ipsum"), false},
        {"code fence", words("Sleep", kSummary + qs(" ```")), false},
        {"insert", words("Sleep", kSummary + qs(" [Insert name]")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.n).has_value(), c.accepted) << c.what;
}

TEST(PageNarrative, ChecksKeepShortListsAndRefuseUnknownNumbers) {
    // Points: the first three only, each 8 to 220 characters; the others dropped without refusing.
    const auto trimmed = check(
        words("Sleep", kSummary,
              {qs("Fine"), qs("Your deep sleep rose on weekends."), qs("Short"), qs("Fourth point here.")},
              {QString(221, u'n'), qs("Keep the same wake time.")}));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->points, QStringList{qs("Your deep sleep rose on weekends.")});
    EXPECT_EQ(trimmed->next, QStringList{qs("Keep the same wake time.")});
    EXPECT_EQ(trimmed->title, qs("Sleep"));

    // A number passes if it is a whole number up to 31 or appears in the slice, the reply or a
    // stat tile. In "7h 8m ... 6h 54m" it is the 54 that needs the tile. 6.5 is below 31 but not
    // whole, and no source holds it, so it is refused.
    struct Case {
        const char* summary;
        bool accepted;
    } cases[] = {
        {"Your HRV averaged 52 ms over the last two weeks of data.", false},
        {"Your sleep was steady over 14 nights, and it was fine.", true},   // small whole number
        {"Your sleep was steady over 32 nights, and it was fine.", false},  // above 31
        {"You walked 8432 steps on the first day of the stretch.", true},   // in the slice
        {"You walked 8,432 steps on the first day of the stretch.", false}, // reads as 8.432
        {"You slept 7.0 hours on the first night of the stretch.", true},   // "7" is in the slice
        {"You slept 7.5 hours on the second night, then less.", true},      // "7,5" is in the slice
        {"You averaged 7h 8m with a latest night of 6h 54m.", true},        // the stat tile's numbers
        {"You slept 6.5 hours on one night of the fortnight here.", false},
    };
    for (const Case& c : cases) {
        // The added "x 7,5" belongs to no measure: allowed numbers are read from the raw text of
        // the slice, not from the parsed series.
        const auto got =
            checked(words("Sleep", qs(c.summary)), qs("2025-03-01 | Sleep 7.0 | Steps 8432 | x 7,5"),
                    qs("You slept well."), kSleep);
        EXPECT_EQ(got.has_value(), c.accepted) << c.summary;
    }
    // A number only the reply holds is allowed too.
    EXPECT_TRUE(checked(words("Sleep", qs("About 40 steps more than usual on most of the days.")), qs(""),
                        qs("You took about 40 more steps."), kSleep));
    EXPECT_FALSE(checked(words("Sleep", qs("About 40 steps more than usual on most of the days.")), qs(""),
                         qs("You took more steps."), kSleep));
}

TEST(PageNarrative, TitlesFromQuestions) {
    // One opening phrase is removed, not several: "Can you" goes but the "show me" after it stays,
    // while "Plot" at the start goes. End marks are cut and the first letter is raised. What is
    // left must be neither too short, as "hrv" is, nor too long.
    struct Case {
        const char* question;
        std::optional<QString> want;
    } cases[] = {
        {"Can you show me my sleep this month?", qs("Show me my sleep this month")},
        {"Plot HRV trend", qs("HRV trend")},
        {"  please chart my resting heart rate!!? ", qs("Chart my resting heart rate")},
        {"Sleep?", std::nullopt},
        {"plot hrv", std::nullopt},
        {"how is my \u00e9nergie lately", qs("How is my \u00e9nergie lately")},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titleFrom(qs(c.question)), c.want) << c.question;
    // Here "Show me" opens the question and is removed, leaving 64 + 1 + 1 characters.
    EXPECT_EQ(titleFrom(qs("Show me ") + QString(64, u'x') + qs(" y")), std::nullopt); // 66 characters left
}

TEST(PageNarrative, FallbackWritesTheWordsItself) {
    EXPECT_EQ(sentence(kSleep[0]), qs("Sleep averaged 7h 8m over 3 days, from 6h 54m to 7h 30m."));

    const Narrative doubt =
        fallback(qs("Sleep?"), qs("I don't have enough data to say."), kSleep, qs("Sleep"));
    // The reply is long enough to quote, but it says that data is lacking, so the sentence
    // computed from the series takes its place.
    EXPECT_EQ(doubt, (Narrative{qs("Sleep"), sentence(kSleep[0]), {}, {}}));

    const QString reply = qs("Your sleep was steady. Most nights ran past seven hours! Weekends were longer. "
                             "A fourth sentence is left out.");
    // The question is long enough to give the title, without its question mark. An exclamation
    // mark ends a sentence like a full stop, so the third one taken is "Weekends were longer."
    const Narrative fromReply = fallback(qs("How did I sleep lately?"), reply, kSleep, std::nullopt);
    EXPECT_EQ(fromReply.title, qs("How did I sleep lately"));
    EXPECT_EQ(fromReply.summary,
              qs("Your sleep was steady. Most nights ran past seven hours! Weekends were longer."));
    EXPECT_TRUE(fromReply.points.isEmpty() && fromReply.next.isEmpty());

    // Too short a reply, and the names of at most three series as the title.
    QList<ArtifactSeries> four = kSleep;
    // The points 1, 2 and 3 average 2, the figure expected in the HRV sentence below.
    for (const char* name : {"HRV", "Steps", "Weight"})
        four.append(test::series(name, "", "line", 0, test::points({{"a", 1}, {"b", 2}, {"c", 3}})));
    // "?" leaves nothing for a title and "Ok." is too short for a summary, so both are made from
    // the series, with one sentence after another.
    const Narrative names = fallback(qs("?"), qs("Ok."), four, std::nullopt);
    EXPECT_EQ(names.title, qs("Sleep, HRV, Steps"));
    EXPECT_TRUE(names.summary.startsWith(sentence(kSleep[0]) + qs(" HRV averaged 2 over 3 days")));

    // An answer written in Markdown gives its words, not its marks; the same
    // sentences and the same rules as a plain one.
    const QString markdown =
        qs("## Sleep this fortnight\n**Your sleep was _steady_.** Most nights ran past `7` hours!\n"
           "- Weekends were longer\n- A fourth line is left out.");
    const Narrative plain = fallback(qs("How did I sleep lately?"), markdown, kSleep, std::nullopt);
    // The heading line counts as the first of three sentences, so the list items are left out.
    // Pieces are joined with a space, and no full stop is added where the line had none.
    EXPECT_EQ(plain.summary, qs("Sleep this fortnight Your sleep was steady. Most nights ran past 7 hours!"));
    for (const QChar mark : {u'*', u'_', u'#', u'`', u'-'})
        EXPECT_FALSE(plain.summary.contains(mark)) << QString(mark).toStdString();
    const Narrative listed =
        fallback(qs("How did I sleep lately?"),
                 qs("Looking at your nights:\n\n- **Deep sleep** rose on weekends\n- REM held at 90 min\n"
                    "- Awake time fell"),
                 kSleep, std::nullopt);
    EXPECT_EQ(listed.summary, qs("Looking at your nights: Deep sleep rose on weekends REM held at 90 min"));
    // The doubt words count in the words, whatever marks sit between them.
    EXPECT_EQ(fallback(qs("Sleep?"), qs("I **do not** have enough data to say much about your sleep."),
                       kSleep, std::nullopt)
                  .summary,
              sentence(kSleep[0]));

    // An empty text gives an empty result, and asking for fewer sentences than there are keeps the
    // end mark of the last one.
    EXPECT_EQ(firstSentences(qs(""), 3), qs(""));
    EXPECT_EQ(firstSentences(qs("One. Two. Three."), 2), qs("One. Two."));
}
