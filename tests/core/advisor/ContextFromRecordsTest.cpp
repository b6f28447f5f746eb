// The chat context's library parts read from a snapshot's records must be the
// texts the Qt JSON readers wrote before, byte for byte: the standing block,
// the activity log, the prose excerpt, and every road of a question.

#include "ContextCases.h"
#include "advisor/CompanionLibrary.h"
#include "advisor/ProseSearch.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::context::kNow;

// Decodes a narrow literal as UTF-8. A null pointer gives a null QString, so code handling a
// switches entry tests the pointer first, which keeps "nothing stored" apart from "an empty text
// stored".
QString utf8(const char* s) {
    return QString::fromUtf8(s);
}

// Builds the gate from a library that holds at most the category switches, so nothing else in the
// library under test can influence it. With a null argument the settings key is absent, not
// present with an empty value.
AIGate gateWith(const char* switches) {
    PhoneLibrary lib;
    if (switches) lib[QStringLiteral("@settings/aiEnabledCategories")] = utf8(switches);
    return AIGate(lib, kNow);
}

// The null entry means no stored switches and shows up in the traces as "all on". The other two
// close categories by name, one and then three, so the same input also runs with parts of it
// closed.
const char* const kSwitches[] = {nullptr, R"({"sleep":false})",
                                 R"({"activityEnergy":false,"nutrition":false,"environment":false})"};

// gtest builds a new fixture object for each test, so the guard exists before the body starts and
// goes after it ends. Warsaw is one hour ahead of UTC in December: a stamp of 2026-12-13T23:30:00Z
// already belongs to the 14th there, so results that depend on local days need a fixed zone.
class ContextFromRecords : public ::testing::Test {
protected:
    test::ZoneGuard zone{"Europe/Warsaw"};
};

// Runs 13 libraries through 3 switch settings, 2 questions and 2 packs, 156 checks in all, against
// one Golden object and under one name. Keep the loop order and the row order steady when adding
// cases, as the name passed to the check does not tell them apart.
TEST_F(ContextFromRecords, StandingBlockOnHostileLibraries) {
    test::Golden golden;
    // The insight keys separate orderings that agree on plain ASCII. U+00E9 and e plus U+0301 look
    // alike but are different strings. The surrogate pair D83D DE00 sorts before U+FFFD by UTF-16
    // unit and after it by code point or UTF-8 byte, so a reader that sorts keys by bytes would
    // emit the findings in another order.
    const struct {
        const char* name;
        // Some values sit at an edge on purpose: 1e400 is valid JSON grammar but beyond the range
        // of a double, and the long message puts a combining mark after 300 plain characters,
        // where a cut by length could part it from its base letter. Repeated members test which of
        // the duplicates is read.
        PhoneLibrary library;
    } table[] = {
        {"memory with every shape",
         {{"@ai/memory_v1",
           R"({"lastUpdated":"2026-12-01","userProfile":{"goals":[" a ","","b","c","d","e","f"],"preferences":["p",1],)"
           R"("conditions":"x","concerns":[" worry "]},"discoveredPatterns":["1","2","3","4","5","6"],)"
           R"("conversationSummaries":[{"keyTopics":[" k ","",1]},{"keyTopics":[],"summary":" s ","date":""},)"
           R"({"summary":"   "},{"keyTopics":["x"],"date":"d"},{"summary":"five"},{"summary":"six"}]})"}}},
        {"memory not an object", {{"@ai/memory_v1", R"([{"lastUpdated":"x"}])"}}},
        {"memory without a date", {{"@ai/memory_v1", R"({"lastUpdated":"","userProfile":{"goals":["g"]}})"}}},
        {"memory date not a text", {{"@ai/memory_v1", R"({"lastUpdated":1,"userProfile":{"goals":["g"]}})"}}},
        {"duplicate members",
         {{"@ai/memory_v1",
           R"({"lastUpdated":"a","userProfile":{"goals":["first"]},"userProfile":{"goals":["last"],"goals":["b",2]},)"
           R"("discoveredPatterns":["p"],"discoveredPatterns":["q"],"conversationSummaries":[{"summary":"s"}],)"
           R"("conversationSummaries":[{"summary":"t"},3]})"}}},
        {"unreadable memory", {{"@ai/memory_v1", R"({"lastUpdated":"a","x":1e400})"}}},
        {"insight keys in every script",
         {{"@insights/memory_v1",
           "{\"findings\":{\"\\u00e9\":[{\"finding\":\"composed\"}],\"e\\u0301\":[{\"finding\":\"decomposed\"}],"
           "\"Z\":[{\"finding\":\"upper\"}],\"a\":[{\"finding\":\" lower \"},{\"finding\":\"second\"},"
           "{\"finding\":\"third\"}],\"\\ud83d\\ude00\":[{\"finding\":\"astral\"}],\"\\ufffd\":[{\"finding\":\"bmp\"}]}}"}}},
        {"insight findings of every type",
         {{"@insights/memory_v1",
           R"({"findings":{"b":[{"finding":3},{"finding":"  "},{"finding":"kept"}],"c":[1],"d":{},)"
           R"("e":[{"finding":"x"}],"e":5,"f":5,"f":[{"finding":"f"}]}})"},
          {"@ai/memory_v1", R"({"lastUpdated":"x","userProfile":{"goals":["g"]}})"}}},
        {"insight findings replaced", {{"@insights/memory_v1", R"({"findings":{"a":[{"finding":"x"}]},"findings":[]})"}}},
        {"chats of every shape",
         {{"@chat/sessions_v1",
           R"([{"title":" Knee ","messages":[{"role":"user","content":"a"},7]},{"messages":[3,{"text":" t ","role":" r "}]},)"
           R"({"title":"","messages":{"role":"user","content":"no array"}},{"title":5,"messages":[{"content":"","text":"t"}]},)"
           R"({"title":"Nap talk","messages":[{"content":7,"text":"fallback"}]},{"title":"Insomnia","messages":[]},)"
           R"({"title":"x","title":"last","messages":[{"content":"one"}],"messages":[{"content":"two","content":"three"}]}])"},
          {"@health/messages_v1", "  [{\"text\":\"now\"}]  "}}},
        {"chats holding a non-object", {{"@chat/sessions_v1", R"([{"title":"a"},1])"}}},
        {"a long message",
         {{"@chat/sessions_v1", QStringLiteral(R"([{"title":"Long","messages":[{"role":"user","content":")") +
                                    QString(300, u'y') + QStringLiteral("\u0301\"}]}]")}}},
        {"goals, check-ins and the current chat",
         {{"@goals/list_v1", "null"}, {"@goals/checkins_v1", QString(900, u'c')}, {"@health/messages_v1", "{}"},
          {"@commitments/list_v1", " [1] "}}},
    };
    for (const auto& row : table)
        for (const char* switches : kSwitches)
            for (const char* question : {"How did I sleep?", "What did we discuss last time?"})
                for (ContextPack pack : {ContextPack::Window, ContextPack::Compact}) {
                    // The ternary is needed because adding a null char pointer to a std::string is
                    // undefined behaviour, and the first switches entry is null.
                    SCOPED_TRACE(std::string(row.name) + " / " + question + " / " + (switches ? switches : "all on"));
                    // Works on a copy, so switches written in one turn do not stay in the row for
                    // the next, where a null entry must mean that the key is absent.
                    PhoneLibrary lib = row.library;
                    if (switches) lib[QStringLiteral("@settings/aiEnabledCategories")] = utf8(switches);
                    const QString q = utf8(question);
                    // No gate is passed here: the switches reach standingOf just as one more entry
                    // of the library that was read. The activity log and excerpt tests below hand
                    // over a separate gate instead.
                    const QString want = CompanionLibrary::standingOf(q, PhoneData::read(lib), pack);
                    EXPECT_TRUE(golden.check(QStringLiteral("standing"), want));
                }
}

// Each of the 12 logs meets 6 questions, 3 switch settings, 2 spans and 2 window lengths, 72 calls
// a log and 864 in total. An absent result is compared too, so the golden also fixes when no log
// is written.
TEST_F(ContextFromRecords, ActivityLogOnHostileLogs) {
    test::Golden golden;
    // The first entries are texts with no usable list, from empty to an array with a stray number.
    // The later ones put wrong types and extreme numbers in otherwise plausible records: 1e20
    // minutes does not fit a 64-bit integer, 18446744073709551616 is one past the largest unsigned
    // one, and -0.0 has a sign that formatting may keep or drop.
    const char* logs[] = {
        "",
        "not json",
        "{}",
        "[]",
        R"([{"kind":"event"},1])",
        R"([{"timestamp":"2026-12-13T07:00:00Z","kind":"session","subtype":"sauna","ratings":{"\u00e9":4,"e\u0301":3,)"
        R"("Z":true,"a":"5","\ud83d\ude00":2.5,"\ufffd":1.5,"n":null,"o":{},"big":1e300}}])",
        R"([{"timestamp":"2026-12-13T08:00:00Z","kind":"session","subtype":"sauna","temperatureC":84.5},)"
        R"({"timestamp":"2026-12-13T09:00:00Z","kind":"session","temperatureC":"85"},)"
        R"({"timestamp":"2026-12-13T10:00:00Z","kind":"session","temperatureC":true,"temperatureC":1e300}])",
        R"([{"timestamp":"2026-12-12T07:00:00Z","kind":"workout","subtype":"running","durationMinutes":1e20},)"
        R"({"timestamp":"2026-12-12T08:00:00Z","kind":"workout","durationMinutes":"40","customName":"  "},)"
        R"({"timestamp":"2026-12-12T09:00:00Z","kind":"workout","durationMinutes":true,"customName":" Hills "},)"
        R"({"timestamp":"2026-12-12T10:00:00Z","kind":" workout ","subtype":"yoga","durationMinutes":30.5}])",
        R"([{"timestamp":"2026-12-11T09:00:00Z","kind":"event","subtype":"caffeine","quantity":2.25,"unit":"mg"},)"
        R"({"timestamp":"2026-12-11T10:00:00Z","kind":"event","subtype":"caffeine","quantity":-0.0,"unit":5},)"
        R"({"timestamp":"2026-12-11T11:00:00Z","kind":"event","subtype":"caffeine","quantity":true,"unit":""},)"
        R"({"timestamp":"2026-12-11T12:00:00Z","kind":"event","subtype":"caffeine","quantity":18446744073709551616}])",
        R"([{"timestamp":"2026-12-10T07:00:00Z","kind":"checkin","label":" L ","notes":{},"customName":7},)"
        R"({"timestamp":"2026-12-10T08:00:00Z","kind":"checkin","notes":" felt ok ","label":"  "},)"
        R"({"timestamp":5,"kind":"checkin","notes":"stamp no text"},{"kind":"checkin","notes":"no stamp"},)"
        R"({"timestamp":"garbage","kind":"checkin"},{"timestamp":"2026-12-09 noon","kind":"checkin"}])",
        R"([{"timestamp":"2026-12-08T07:00:00Z","kind":"event","kind":"workout","subtype":"a","subtype":7},)"
        R"({"timestamp":"2026-12-08T08:00:00Z","timestamp":"2026-12-08T09:00:00Z","kind":"event","subtype":"sunlight"},)"
        R"({"timestamp":"2026-12-08T10:00:00Z","kind":"session","subtype":"nap","durationMinutes":20},)"
        R"({"timestamp":"2026-12-08T11:00:00Z","kind":5,"subtype":"x"},{"timestamp":"2026-12-08T12:00:00Z","kind":""}])",
        R"([{"timestamp":"2026-12-07T07:00:00Z","kind":"event","subtype":"supplement","label":"Mg","x":1e400}])",
    };
    // The dated entries run from 7 to 13 December, so this span has entries before it, inside it
    // and after it. The null span leaves the choice of days to the `days` argument.
    const std::optional<QuestionRouter::Span> spans[] = {
        std::nullopt, QuestionRouter::Span{QStringLiteral("2026-12-08"), QStringLiteral("2026-12-12")}};
    int found = 0;
    for (const char* log : logs) {
        const QString text = utf8(log);
        // Read once per log and shared by its 72 calls. The switches are not in this data, so they
        // can act only through the gate argument.
        const PhoneData data = PhoneData::read({{PhoneData::eventsKey, text}});
        for (const char* question : {"what happened?", "my training", "sauna?", "coffee", "mood and soreness",
                                     "my supplements"})
            for (const char* switches : kSwitches)
                for (const auto& span : spans)
                    for (qint64 days : {7, 30}) {
                        SCOPED_TRACE(std::string(log) + " / " + question + " / " + (switches ? switches : "all on"));
                        const AIGate gate = gateWith(switches);
                        const QString q = utf8(question);
                        const auto want = CompanionLibrary::activityLogOf(data, q, days, gate, span, kNow);
                        // Adds 1 when a log was written and 0 when the optional is empty; the
                        // total is checked after the loops.
                        found += want.has_value();
                        EXPECT_TRUE(golden.check(QStringLiteral("activity log"), want));
                    }
    }
    // Empty results can match a golden as well as full ones, so this floor makes sure that a good
    // share of the 864 calls wrote something.
    EXPECT_GT(found, 100);
}

// Four libraries, 3 questions, 3 switch settings and 2 values of `already` give 72 checks. The
// chats and notes repeat the asked words in titles, in `content`, in the `text` fallback and in
// records with wrong types, so the golden shows which of these places count as a match.
TEST_F(ContextFromRecords, ProseExcerptOnHostileChatsAndNotes) {
    test::Golden golden;
    // The second library places a combining mark after "knee " and 200 letters, to test shortening
    // near a character of two code units. The last two hold a stray number in an array, a text
    // that is not JSON and an object in place of a list.
    const PhoneLibrary table[] = {
        {{"@chat/sessions_v1",
          R"([{"title":" Knee pain ","messages":[{"role":" user ","content":" my knee hurts "},{"role":5,"text":"knee again"}]},)"
          R"({"title":"Wedding","messages":[{"content":"","text":"the wedding was long"},{"content":7,"text":"knees"},)"
          R"({"content":"   ","text":"   "}]},{"messages":[{"content":"knee"},3]},{"title":"Knee","messages":"x"},)"
          R"({"title":"Sleep and knees","messages":[{"content":"knee at night"}]},)"
          R"({"title":"t","title":"knee last","messages":[{"content":"x"}],"messages":[{"content":"wedding","content":"knee"}]}])"},
         {"@events/log_v1",
          R"([{"timestamp":" 2026-12-13T07:00:00Z ","kind":" workout ","subtype":"running","notes":" knee fine "},)"
          R"({"timestamp":"2026-12-12T07:00:00Z","kind":"event","subtype":"caffeine","label":"knee coffee","customName":" c "},)"
          R"({"kind":"checkin","notes":"knee no stamp"},{"timestamp":"2026-12-11T07:00:00Z","kind":"session","subtype":"nap",)"
          R"("notes":"knee nap"},{"timestamp":7,"notes":5,"label":"knee label"}])"}},
        {{"@chat/sessions_v1",
          QStringLiteral(R"([{"title":"Long","messages":[{"role":"assistant","content":"knee )") + QString(200, u'k') +
              QStringLiteral("\u0301 end\"}]}]")}},
        {{"@chat/sessions_v1", "[1]"}, {"@events/log_v1", R"([{"notes":"knee"},2])"}},
        {{"@chat/sessions_v1", "not json"}, {"@events/log_v1", R"({"notes":"knee"})"}},
    };
    for (const PhoneLibrary& lib : table) {
        const auto data = PhoneData::make(lib);
        for (const char* question : {"my knee", "did I mention the wedding?", "knees and coffee at night"})
            for (const char* switches : kSwitches)
                for (const QString& already : {QString(), QStringLiteral("knee coffee c")}) {
                    SCOPED_TRACE(std::string(question) + " / " + (switches ? switches : "all on"));
                    const AIGate gate = gateWith(switches);
                    const QString q = utf8(question);
                    const auto want = ProseSearch::excerpt(q, *data, gate, already);
                    EXPECT_TRUE(golden.check(QStringLiteral("excerpt"), want));
                }
    }
}

// The parts of every question from the gated snapshot, in order: the standing
// blocks, the prose excerpt and the activity logs.
std::vector<std::optional<QString>> partsOf(const test::context::NamedLibrary& named) {
    // Each question adds five entries in a fixed order: two standing blocks, one excerpt and two
    // activity logs. A new part or another order shifts the whole sequence and so changes the
    // stored result.
    std::vector<std::optional<QString>> parts;
    // This trace ends when the function returns, before the caller's golden check is evaluated,
    // which is why the callers append the library's name to their own message.
    SCOPED_TRACE(named.name);
    const AIGate gate(named.library, kNow);
    // The gate has to come from the ungated library, where the switches are stored. It then
    // filters that library, and the snapshot is made from what remains, so the later calls see
    // gated data as well as the gate.
    const PhoneLibrary gated = gate.library(named.library);
    const auto data = PhoneData::make(gated);
    for (const char* question : test::context::questions()) {
        SCOPED_TRACE(question);
        const QString q = utf8(question);
        for (ContextPack pack : {ContextPack::Window, ContextPack::Compact}) {
            // The plain QString becomes an optional that holds a value even when the text is
            // empty, so an empty standing block stays distinct from an excerpt or log that was not
            // written.
            parts.push_back(CompanionLibrary::standingOf(q, *data, pack));
        }
        parts.push_back(ProseSearch::excerpt(q, *data, gate, QString()));
        for (qint64 days : {7, 365}) {
            parts.push_back(CompanionLibrary::activityLogOf(*data, q, days, gate, std::nullopt, kNow));
        }
    }
    return parts;
}

TEST_F(ContextFromRecords, FixturePartsAsTheTextPath) {
    test::Golden golden;
    for (const auto& named : test::context::fixtureLibraries())
        EXPECT_TRUE(golden.check(QStringLiteral("parts"), partsOf(named))) << named.name;
}

// 3 * 365 + 1 is 1096, the number of days in three years that include one leap day. The parts are
// built in full as in the other tests; the difference is that the check goes through a digest.
TEST_F(ContextFromRecords, SlowThreeGeneratedYearsPartsAsTheirDigest) {
    test::Golden golden;
    for (const auto& named : test::context::generatedLibraries(3 * 365 + 1))
        EXPECT_TRUE(golden.checkDigest(QStringLiteral("parts"), partsOf(named))) << named.name;
}

TEST_F(ContextFromRecords, GeneratedLibraryPartsAsTheTextPath) {
    test::Golden golden;
    // Held in a local because `lib` below refers into its first element and must not outlive it.
    // front() also needs the list to be non-empty.
    const auto libraries = test::context::generatedLibraries();
    for (const auto& named : libraries)
        EXPECT_TRUE(golden.check(QStringLiteral("parts"), partsOf(named))) << named.name;
    // The generated library holds what these parts read.
    const PhoneLibrary& lib = libraries.front().library;
    const QString q = QStringLiteral("What did we discuss last time about my knee?");
    // Read straight from the library, without the filtering that partsOf does, because these
    // checks ask whether the generated content exists at all. Without them the golden could match
    // texts that lack the sections it is meant to cover.
    const PhoneData data = PhoneData::read(lib);
    const QString standing = CompanionLibrary::standingOf(q, data, ContextPack::Window);
    EXPECT_TRUE(standing.contains(QLatin1String("Insight findings: ")));
    EXPECT_TRUE(standing.contains(QLatin1String("PHONE CHATS\n")));
    EXPECT_TRUE(standing.contains(QLatin1String("@goals/checkins_v1")));
    // Tests that the optional holds a value, not what the excerpt says.
    EXPECT_TRUE(ProseSearch::excerpt(q, data, AIGate(data, kNow), QString()));
}

// Compares two live results, the selection from the stored texts and the one from a snapshot, with
// no golden in between. `every` is handed on to requests() to choose the set of questions.
void expectRoadsOf(const test::context::NamedLibrary& named, bool every) {
    SCOPED_TRACE(named.name);
    const AdvisorCorpus corpus = test::context::corpus();
    // Made once, outside the loop, so whatever the snapshot keeps from one request is still there
    // for the following ones. Making it inside the loop would test fresh snapshots alone.
    const auto data = PhoneData::make(named.library);
    for (const ContextSelector::Request& r : test::context::requests(every)) {
        SCOPED_TRACE(r.question.toStdString() + (r.span ? " / ranged" : "") +
                     (r.pack == ContextPack::Compact ? " / compact" : ""));
        const SelectedContext want = ContextSelector::select(r, corpus, named.library, kNow);
        EXPECT_EQ(ContextSelector::selectFromSnapshot(r, corpus, *data, kNow), want);
        // A second question of the same snapshot reads what the first kept.
        EXPECT_EQ(ContextSelector::selectFromSnapshot(r, corpus, *data, kNow), want);
    }
}

TEST_F(ContextFromRecords, EveryRoadOfTheFixturesFromTheSnapshotAsFromTheTexts) {
    for (const auto& named : test::context::fixtureLibraries())
        expectRoadsOf(named, true);
}

// Passes false where the fixtures pass true, so the generated libraries run the request set that
// requests() gives for that flag.
TEST_F(ContextFromRecords, EveryRoadOfAGeneratedLibraryFromTheSnapshotAsFromTheTexts) {
    for (const auto& named : test::context::generatedLibraries())
        expectRoadsOf(named, false);
}

} // namespace
} // namespace vitrel
