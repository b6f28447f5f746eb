/*
 * Checks the plain functions behind the chat's wording: when a draft may be sent, which note and
 * menu entries go with the models, the empty chat's text and how session dates read. Each takes
 * its whole state as arguments, so the tests need no widgets or model and compare results
 * directly.
 */
#include "app/chat/ConversationText.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::ConversationText;

TEST(ConversationText, SendRules) {
    struct Case {
        const char* draft;
        bool waiting;
        bool can;
    };
    // A draft needs at least one character that is not white space, and a waiting chat refuses
    // even a good one. Spaces around the text do no harm, as \" x \" shows.
    const Case cases[] = {{"How did I sleep?", false, true},
                          {"How did I sleep?", true, false},
                          {"", false, false},
                          {"  \n\t \n", false, false},
                          {" x ", false, true}};
    for (const auto& c : cases)
        EXPECT_EQ(canSend(QString::fromUtf8(c.draft), c.waiting), c.can) << c.draft;
}

TEST(ConversationText, ModelNoteAndMenu) {
    const auto apple = std::optional<QString>(QStringLiteral("Not on this machine."));
    const auto ollama = std::optional<QString>(QStringLiteral("Ollama is not running."));
    // The note is picked by the kind of model alone: Ollama gives the same note with a model name
    // or with an empty one.
    EXPECT_EQ(modelNote(AdvisorModelKind::apple(), true, apple, ollama), apple);
    EXPECT_EQ(modelNote(AdvisorModelKind::ollama(QStringLiteral("llama3")), true, apple, ollama), ollama);
    EXPECT_EQ(modelNote(AdvisorModelKind::ollama(QString()), true, apple, ollama), ollama);
    EXPECT_EQ(modelNote(AdvisorModelKind::anthropic(), true, apple, ollama), std::nullopt);
    // Where this computer has no on-device model, nothing names it: the menu asks for a model.
    EXPECT_EQ(modelNote(AdvisorModelKind::apple(), false, apple, ollama), std::nullopt);
    EXPECT_EQ(modelNote(AdvisorModelKind::ollama(QString()), false, apple, ollama), ollama);

    const auto none = modelChoices({}, true);
    // Apple, one Ollama entry with no model name, and three hosted models make 5. The separator
    // goes before the first hosted one.
    ASSERT_EQ(none.size(), 5u);
    EXPECT_EQ(none[0].title, QStringLiteral("Apple Intelligence"));
    EXPECT_EQ(none[1].title, QStringLiteral("Ollama"));
    EXPECT_EQ(none[1].kind, AdvisorModelKind::ollama(QString()));
    EXPECT_TRUE(none[2].separatorBefore);
    EXPECT_EQ(none[2].kind, AdvisorModelKind::anthropic());
    EXPECT_EQ(none[4].kind, AdvisorModelKind::gemini());

    const auto two = modelChoices({QStringLiteral("llama3"), QStringLiteral("qwen")}, true);
    // Two served models replace the single Ollama entry: 1 + 2 + 3 = 6.
    ASSERT_EQ(two.size(), 6u);
    EXPECT_EQ(two[1].title, QStringLiteral("llama3"));
    EXPECT_EQ(two[2].kind, AdvisorModelKind::ollama(QStringLiteral("qwen")));
    for (const auto& c : two)
        EXPECT_NE(c.title, QStringLiteral("Ollama"));

    // Without an on-device model it is no choice: the local server's models come first.
    for (const QStringList& served : {QStringList{}, QStringList{QStringLiteral("llama3")}}) {
        const auto linux = modelChoices(served, false);
        // Both rounds give 4: one Ollama entry, named or not, and three hosted models. The
        // separator therefore moves from index 2 to 1.
        ASSERT_EQ(linux.size(), 4u);
        EXPECT_EQ(linux[0].kind.kind(), AdvisorModelKind::Case::Ollama);
        EXPECT_TRUE(linux[1].separatorBefore);
        for (const auto& c : linux)
            EXPECT_NE(c.kind, AdvisorModelKind::apple());
    }
}

TEST(ConversationText, EmptyExplanation) {
    EXPECT_EQ(emptyExplanation(false),
              QStringLiteral(
                  "Nothing from the iPhone yet. Needs Vitrel 2.11.21 or later on iPhone. Open Vitrel, go to "
                  "Settings \u2192 Mac, and enter the code shown in the sidebar."));
    EXPECT_TRUE(emptyExplanation(true).startsWith(QStringLiteral("Each question sends only")));
}

TEST(ConversationText, RelativeSessionDates) {
    // A fixed time in UTC keeps the results the same on each run and in each time zone.
    const QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(formattedSessionDate(QStringLiteral("not a date"), now), QString());
    EXPECT_EQ(formattedSessionDate(QStringLiteral("2026-03-05T11:59:00Z"), now),
              QStringLiteral("1 minute ago"));
    EXPECT_EQ(formattedSessionDate(QStringLiteral("2026-03-05T11:30:00Z"), now),
              QStringLiteral("30 minutes ago"));
    // From 1 February to 5 March 2026 is 32 days, which reads as one month.
    EXPECT_EQ(formattedSessionDate(QStringLiteral("2026-02-01T12:00:00Z"), now),
              QStringLiteral("1 month ago"));
    // For a day's distance only some text is required; the wording is left open.
    EXPECT_FALSE(formattedSessionDate(QStringLiteral("2026-03-04T12:00:00Z"), now).isEmpty());
}
