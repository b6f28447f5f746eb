/*
 * Checks the text that accompanies a question: remembered facts, insight findings, goal and
 * commitment records and, when the question refers back, earlier chats. Most tests fill a library
 * of keys and JSON texts, have it read through PhoneData and compare the whole result, so the
 * order of sections, the separators and the silent omission of empty parts are all fixed here. The
 * length helpers bounded and clip are also called directly, with sizes on either side of a cut.
 */
#include "advisor/CompanionLibrary.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::CompanionLibrary;

namespace {

// The standing text of a library's records, as the context selector asks for it.
QString standingOfLibrary(const QString& question, PhoneLibrary library, ContextPack pack) {
    // The library arrives by value and is moved on, so a test can change its own map between
    // calls.
    return standingOf(question, PhoneData::read(std::move(library)), pack);
}

// Holds entries that must fall away: the blank goal goes before the list is cut to five, which is
// why "c" is still in and "d" is out. A conversation without topics falls back on its trimmed
// summary, and an empty date adds no parentheses.
const QString kMemory = QStringLiteral(R"({
  "lastUpdated": "2026-12-01",
  "userProfile": {"goals": [" Run a 10k ", "", "Sleep 8h", "a", "b", "c", "d"],
                  "preferences": ["Short answers"], "conditions": [], "concerns": "not a list"},
  "discoveredPatterns": ["Late meals cut deep sleep", "Sauna helps HRV"],
  "conversationSummaries": [
    {"keyTopics": ["knee", "running"], "summary": "ignored", "date": "2026-11-20"},
    {"keyTopics": [], "summary": "  Talked about travel  "},
    {"summary": "   "},
    {"keyTopics": ["x"], "date": ""}
  ]})");

// One finding per area reaches the expected text: the blank second one is not made up for by
// "third".
const QString kInsights = QStringLiteral(
    R"({"findings": {"sleep": [{"finding": "Short nights after 23:00"}, {"finding": " "}, {"finding": "third"}],
                     "training": [{"finding": "Long runs lower HRV"}]}})");

} // namespace

TEST(StandingBlock, MemoryGoalsAndCommitments) {
    PhoneLibrary lib{
        {"@ai/memory_v1", kMemory},
        {"@insights/memory_v1", kInsights},
        {"@goals/list_v1", "  [\"10k in May\"]  "},
        {"@goals/checkins_v1", "null"},
        {"@commitments/list_v1", "[]"},
        {"@chat/sessions_v1", R"([{"title":"Old","messages":[{"role":"user","content":"hi"}]}])"}};
    // The stored chat is absent because the question does not refer back to one. An empty array
    // still counts as a record and prints as [], whereas the null check-ins vanish along with
    // their key.
    const QString expected =
        QStringLiteral("USER MEMORY (from prior conversations):\n"
                       "Goals: Run a 10k, Sleep 8h, a, b, c\n"
                       "Preferences: Short answers\n"
                       "Discovered patterns: Late meals cut deep sleep; Sauna helps HRV\n"
                       "Recent topics: knee, running (2026-11-20); Talked about travel; x\n"
                       "Insight findings: Short nights after 23:00; Long runs lower HRV\n"
                       "@goals/list_v1\n[\"10k in May\"]\n"
                       "@commitments/list_v1\n[]");
    EXPECT_EQ(standingOfLibrary("How did I sleep?", lib, ContextPack::Window), expected);

    // Without a usable memory object the insight findings stand alone.
    lib["@ai/memory_v1"] = R"({"lastUpdated": "", "userProfile": {"goals": ["x"]}})";
    // With both records gone nothing but the findings may appear, so the goal "x" from the memory
    // with an empty lastUpdated would show up as a mismatch.
    lib.erase("@goals/list_v1");
    lib.erase("@commitments/list_v1");
    EXPECT_EQ(standingOfLibrary("How did I sleep?", lib, ContextPack::Window),
              "USER MEMORY (from prior conversations):\n"
              "Insight findings: Short nights after 23:00; Long runs lower HRV");
    EXPECT_EQ(standingOfLibrary("hello", {}, ContextPack::Window), "");
}

TEST(StandingBlock, CompactMemoryIsCut) {
    QString goals;
    for (int i = 0; i < 5; ++i)
        goals += QStringLiteral("\"") + QString(150, QChar(u'a' + i)) + QStringLiteral("\",");
    // JSON allows no comma after the last array element.
    goals.chop(1);
    const PhoneLibrary lib{
        {"@ai/memory_v1", QStringLiteral(R"({"lastUpdated":"x","userProfile":{"goals":[)") + goals + "]}}"}};
    const QString compact = standingOfLibrary("q", lib, ContextPack::Compact);
    // Five goals of 150 letters exceed both limits, 300 characters for Compact and 600 for Window.
    // The 300 includes the ellipsis.
    EXPECT_EQ(compact.size(), 300);
    EXPECT_TRUE(compact.endsWith(QStringLiteral("\u2026")));
    EXPECT_EQ(standingOfLibrary("q", lib, ContextPack::Window).size(), 600);
}

TEST(StandingBlock, GoalTextsAreClippedAt800) {
    const QString exact(800, u'g');
    EXPECT_EQ(standingOfLibrary("q", {{"@goals/list_v1", exact}}, ContextPack::Window), "@goals/list_v1\n" + exact);
    // Here the ellipsis comes on top of the limit: 801 characters are cut to 800 plus the mark,
    // and the key line is not counted.
    EXPECT_EQ(standingOfLibrary("q", {{"@goals/list_v1", exact + "h"}}, ContextPack::Window),
              "@goals/list_v1\n" + exact + QStringLiteral("\u2026"));
    // A record without content takes its key line with it, leaving no bare heading.
    for (const char* empty : {"null", "{}", "  \n "})
        EXPECT_EQ(standingOfLibrary("q", {{"@goals/list_v1", empty}}, ContextPack::Window), "") << empty;
}

TEST(StandingBlock, EarlierChatsOnlyWhenAskedFor) {
    const QString longText(200, u'x');
    // Six sessions, of which the last five are listed, so "One" drops out. An untitled session is
    // called "Chat", and of the three messages in "Four" the last two are shown, the final one
    // read from "text" instead of "content". Blank messages add no line, and the 200-letter
    // message is cut to 180.
    const PhoneLibrary lib{
        {"@chat/sessions_v1",
         QStringLiteral(R"([{"title":"One","messages":[]},{"title":"Two","messages":[]},{"messages":[]},)"
                        R"({"title":"Four","messages":[{"role":"user","content":"first"},)"
                        R"({"role":"user","content":"second"},{"role":"assistant","text":" third "}]},)"
                        R"({"title":"Five","messages":[{"content":""},{"role":"user","content":"   "}]},)"
                        R"({"title":"Six","messages":[{"role":"user","content":")") +
             longText + R"("}]}])"},
        {"@health/messages_v1", "[{\"text\":\"now\"}]"}};
    EXPECT_EQ(standingOfLibrary("How did I sleep?", lib, ContextPack::Window), "");
    EXPECT_EQ(standingOfLibrary("What did we discuss LAST TIME?", lib, ContextPack::Window),
              "PHONE CHATS\n"
              "- Two\n"
              "- Chat\n"
              "- Four\n  user: second\n  assistant: third\n"
              "- Five\n"
              "- Six\n  user: " +
                  QString(180, u'x') +
                  QStringLiteral("\u2026\n"
                                 "CURRENT PHONE CHAT\n"
                                 "[{\"text\":\"now\"}]"));
}

TEST(StandingBlock, BoundedStopsOrCuts) {
    auto block = [](int n) { return QString(n, u'b'); };
    // 2169 + 1 used: room 30 is under 41, so nothing more is started.
    EXPECT_EQ(bounded({block(2169), block(100)}, 2200), block(2169));
    // 2099 + 1 used: the next block is cut to 99 characters and "…", and ends the list.
    EXPECT_EQ(bounded({block(2099), block(200), block(10)}, 2200),
              block(2099) + "\n" + block(99) + QStringLiteral("\u2026"));
    // Empty blocks are skipped before joining, so they leave no blank lines.
    EXPECT_EQ(bounded({"", "a", "", "b"}, 100), "a\nb");
    EXPECT_EQ(bounded({}, 100), "");
    EXPECT_EQ(clip(std::nullopt, 5), std::nullopt);
    // Trimming comes before counting: the eight characters shrink to six, of which five are kept.
    EXPECT_EQ(clip(QStringLiteral(" abcdef "), 5), QStringLiteral("abcde\u2026"));
    EXPECT_EQ(clip(QStringLiteral("abcde"), 5), QStringLiteral("abcde"));
}

TEST(StandingBlock, SleepChatsStayHomeWhenSleepIsOff) {
    PhoneLibrary lib{{"@chat/sessions_v1",
                      R"([{"title":"Knee","messages":[]},{"title":"Insomnia again","messages":[]},)"
                      R"({"title":"Naps","messages":[]}])"}};
    EXPECT_EQ(standingOfLibrary("you said last time", lib, ContextPack::Window),
              "PHONE CHATS\n- Knee\n- Insomnia again\n- Naps");
    // The switch works on titles: "Insomnia again" and "Naps" go although neither contains the
    // word sleep.
    lib["@settings/aiEnabledCategories"] = R"({"sleep":false})";
    EXPECT_EQ(standingOfLibrary("you said last time", lib, ContextPack::Window), "PHONE CHATS\n- Knee");
    // The setting from above still holds in this map. When the last session is filtered out, the
    // heading goes too.
    lib["@chat/sessions_v1"] = R"([{"title":"Sleep","messages":[]}])";
    EXPECT_EQ(standingOfLibrary("you said last time", lib, ContextPack::Window), "");
}
