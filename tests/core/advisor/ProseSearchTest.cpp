/*
 * Checks how ProseSearch turns words into stems, sorts logged events into categories, and picks
 * the chats and notes that answer a question. The small builders make JSON objects in the form the
 * phone stores, and text() turns an array of them into the string kept under a library key.
 * search() then takes the whole path: it reads the library into PhoneData, builds a gate from the
 * switches and asks for the excerpt. Expected excerpts are compared as whole strings, so order,
 * separators, cuts and limits are all fixed here.
 */
#include "advisor/ProseSearch.h"

#include "AdvisorTestSupport.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

const QDateTime kProseSearchNow = QDateTime(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());

QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// A null title leaves the key out, while an empty but non-null one would still be stored. The
// ranking test uses QString() to get a chat without a title.
QJsonObject chat(const QString& title, const QJsonArray& messages) {
    QJsonObject o{{"messages", messages}};
    if (!title.isNull()) o["title"] = title;
    return o;
}

QJsonObject message(const QString& role, const QString& content) {
    return QJsonObject{{"role", role}, {"content", content}};
}

// An empty stamp or subtype is left out of the entry; kind and notes are written in every case.
QJsonObject note(const QString& stamp, const QString& kind, const QString& subtype, const QString& notes) {
    QJsonObject o{{"kind", kind}, {"notes", notes}};
    if (!stamp.isEmpty()) o["timestamp"] = stamp;
    if (!subtype.isEmpty()) o["subtype"] = subtype;
    return o;
}

AIGate gateWith(const char* switches) {
    PhoneLibrary lib;
    if (switches) lib["@settings/aiEnabledCategories"] = QString::fromLatin1(switches);
    return AIGate(lib, kProseSearchNow);
}

// An empty optional means that nothing was found. Without switches the gate is built from an empty
// library, and already holds text whose notes must not be repeated.
std::optional<QString> search(const QString& question, const PhoneLibrary& library,
                              const char* switches = nullptr, const QString& already = {}) {
    return ProseSearch::excerpt(question, PhoneData::read(library), gateWith(switches), already);
}

} // namespace

TEST(ProseSearch, StemsOfQuestionsAndTexts) {
    using ProseSearch::stem;
    EXPECT_EQ(stem("studies"), "study");
    EXPECT_EQ(stem("walking"), "walk");
    // Taking ing off would leave just s here and th in the next case, so such short words stay
    // whole, unlike walking.
    EXPECT_EQ(stem("sing"), "sing");
    EXPECT_EQ(stem("thing"), "thing");
    EXPECT_EQ(stem("visited"), "visit");
    // The ending es goes as a whole, so knees gives kne and not knee. The query below therefore
    // holds both forms, and a text with either word can match.
    EXPECT_EQ(stem("knees"), "kne");
    EXPECT_EQ(stem("boxes"), "box");
    EXPECT_EQ(stem("hours"), "hour");
    EXPECT_EQ(stem("class"), "class");

    // The curly apostrophe becomes a straight one and stays inside the word, the hyphen splits,
    // capitals are lowered and numbers are kept.
    EXPECT_EQ(ProseSearch::tokens("Sister\u2019s knee-pain, 2024!"),
              (QStringList{"sister's", "knee", "pain", "2024"}));
    // No word of this question survives as a stem, so a search for it finds nothing, as the notes
    // test expects.
    EXPECT_TRUE(ProseSearch::queryStems("what did I do in 2024?").empty());
    EXPECT_EQ(ProseSearch::queryStems("my knees hurt"), (std::set<QString>{"knee", "kne", "hurt"}));
    // The possessive ending is dropped, and sibl joins as a related stem that the question itself
    // does not contain.
    EXPECT_EQ(ProseSearch::queryStems("my sister's visit"), (std::set<QString>{"sister", "sibl", "visit"}));
    EXPECT_EQ(ProseSearch::tokenStems({"Knee pain after the run"}),
              (std::set<QString>{"knee", "pain", "after", "the", "run"}));
}

TEST(ProseSearch, CategoriesOfLoggedEvents) {
    using C = AIGate::Category;
    // Kind and subtype decide together: caffeine is nutrition as an event but has no category as a
    // check-in. A session can likewise have a category, as nap does, or none, as sauna does.
    EXPECT_EQ(ProseSearch::category("workout", "running"), C::activityEnergy);
    EXPECT_EQ(ProseSearch::category("event", "caffeine"), C::nutrition);
    EXPECT_EQ(ProseSearch::category("event", "late_meal"), C::nutrition);
    EXPECT_EQ(ProseSearch::category("event", "sunlight"), C::environment);
    EXPECT_EQ(ProseSearch::category("session", "nap"), C::sleep);
    EXPECT_EQ(ProseSearch::category("session", "sauna"), std::nullopt);
    EXPECT_EQ(ProseSearch::category("checkin", "caffeine"), std::nullopt);
}

TEST(ProseSearch, ChatsRankedByScore) {
    // 305 characters in all. The excerpt keeps the first 180, which is "knee " and 175 times k,
    // and then adds an ellipsis.
    const QString longText = QString(300, u'k').prepend("knee ");
    PhoneLibrary lib;
    lib["@chat/sessions_v1"] = text(QJsonArray{
        chat("Knee", QJsonArray{message("user", "hello")}),                           // 1 (knee)
        chat("Wedding plans", QJsonArray{message("user", "knee and ceremony"),        // wedding, knee,
                                         message("assistant", "sister will visit")}), // sister, visit: 5
        chat(QString(), QJsonArray{message("user", "my sister visited for the wedding, knee ok"), // 5
                                   message("user", "nothing"), message("user", longText)}),
        chat("Trip", QJsonArray{message("user", "sister")}),                // 1
        chat("Sleep trouble", QJsonArray{message("user", "knee woke me")}), // 1
        chat("Other", QJsonArray{message("user", "unrelated")}),            // 0
    });
    const auto found = search("Did my sister visit for the wedding? knee", lib);
    // Five chats match but three are shown. The two with 5 points come first in stored order, then
    // Knee, the first stored of those with 1 point. The message "nothing" is left out because
    // others in its chat match, whereas Knee matches by title and still shows its "hello". A chat
    // without a title is headed Chat.
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "PHONE CHATS\n"
                      "- Wedding plans\n  user: knee and ceremony\n  assistant: sister will visit\n"
                      "- Chat\n  user: my sister visited for the wedding, knee ok\n  user: knee " +
                          QString(175, u'k') + QStringLiteral("\u2026\n") + "- Knee\n  user: hello");

    // Off: the sleep chat goes, whatever it says.
    lib["@chat/sessions_v1"] =
        text(QJsonArray{chat("Sleep trouble", QJsonArray{message("user", "knee woke me")})});
    // Shows that the chat matches while all is on, so the empty result on the next line is due to
    // the switch alone.
    EXPECT_TRUE(search("knee", lib));
    EXPECT_FALSE(search("knee", lib, R"({"sleep":false})"));
}

TEST(ProseSearch, NotesNewestFirstSkippingWhatIsThere) {
    PhoneLibrary lib;
    // Stored out of date order on purpose. Six of the seven notes match a knee question; the
    // newest, "nothing here", does not.
    lib["@events/log_v1"] = text(QJsonArray{
        note("2026-12-01T08:00:00Z", "checkin", "", "knee pain after the run"),
        note("2026-12-05T08:00:00Z", "event", "caffeine", "espresso before the knee"),
        note("2026-12-03T08:00:00Z", "checkin", "", "knees fine"),
        note("", "checkin", "mood", "knee stiff"),
        note("2026-12-04T08:00:00Z", "session", "sauna", "knee warm"),
        note("2026-12-06T08:00:00Z", "checkin", "", "nothing here"),
        note("2026-12-02T08:00:00Z", "checkin", "", "knee again"),
    });
    // Needed before the searches, because the stamps are written in UTC and the expected lines
    // carry clock times.
    test::ZoneGuard zone("UTC");
    // At most four notes are given, so 5 to 2 December fill the list. In the second search two of
    // these drop out, and 1 December and the note without a stamp move up. That note comes last,
    // and its line starts with the bare separator.
    EXPECT_EQ(*search("my knees hurt", lib),
              "NOTES\n"
              "2026-12-05 08:00 \u00B7 event \u00B7 caffeine \u00B7 espresso before the knee\n"
              "2026-12-04 08:00 \u00B7 session \u00B7 sauna \u00B7 knee warm\n"
              "2026-12-03 08:00 \u00B7 checkin \u00B7 knees fine\n"
              "2026-12-02 08:00 \u00B7 checkin \u00B7 knee again");
    // Nutrition off drops the caffeine note; a note already in the text is skipped.
    EXPECT_EQ(*search("my knees hurt", lib, R"({"nutrition":false})", "x knee warm y"),
              "NOTES\n"
              "2026-12-03 08:00 \u00B7 checkin \u00B7 knees fine\n"
              "2026-12-02 08:00 \u00B7 checkin \u00B7 knee again\n"
              "2026-12-01 08:00 \u00B7 checkin \u00B7 knee pain after the run\n"
              " \u00B7 checkin \u00B7 mood \u00B7 knee stiff");
    // Neither the subtype nor the text contains the word coffee; the note is found through related
    // words.
    EXPECT_EQ(*search("coffee", lib),
              "NOTES\n2026-12-05 08:00 \u00B7 event \u00B7 caffeine \u00B7 espresso before the knee");
    EXPECT_FALSE(search("what did I do in 2024?", lib));
    EXPECT_FALSE(search("hotel", lib));
    // A log that does not parse and a chat list holding a number both count as no data and raise
    // no error.
    EXPECT_FALSE(search("knee", PhoneLibrary{{"@events/log_v1", "not json"}, {"@chat/sessions_v1", "[1]"}}));
}
