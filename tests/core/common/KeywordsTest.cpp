#include "common/Keywords.h"

#include <QString>

#include <ostream>

#include <gtest/gtest.h>

#include "support/Printers.h"

using namespace vitrel;

namespace {

struct KeywordCase {
    const char* text;
    const char* keyword;
    bool found;
};

} // namespace

TEST(KeywordMatch, ShortWordsStandAloneLongWordsStartAWord) {
    const KeywordCase cases[] = {
        // Fewer than four characters: a whole word, with an optional plural "s".
        {"min", "min", true},
        {"10 mins of sleep", "min", true},
        {"my minimum", "min", false},
        {"max", "max", true},
        {"maxs", "max", true},
        {"maximum", "max", false},
        {"how to", "to", true},
        {"today", "to", false},
        {"top", "to", false},
        {"remember", "rem", false},
        {"rems", "rem", true},
        // Four or more: a prefix of a word, never the middle of one.
        {"sleeping badly", "sleep", true},
        {"asleep", "sleep", false},
        {"bestie", "best", true},
        {"every night", "ever", true},
        {"peaked", "peak", true},
        {"how far backwards", "how far back", true},
        // Spacing is literal.
        {"break  down", "break down", false},
        {"break down", "break down", true},
        // Case is not folded: callers lower-case first.
        {"SLEEP", "sleep", false},
        // Punctuation in a keyword is literal.
        {"a.b", "a.b", true},
        {"axb", "a.b", false},
    };
    for (const KeywordCase& c : cases)
        EXPECT_EQ(KeywordMatch::contains(QString::fromUtf8(c.text), QString::fromUtf8(c.keyword)), c.found)
            << c.text << " / " << c.keyword;
}

TEST(KeywordMatch, PolishLettersAreWordCharacters) {
    const KeywordCase cases[] = {
        {"a to\u017C", "to", false},  // "to" inside "toż"
        {"to\u017C to", "to", true},  // ... but the word "to" after it
        {"ten\u017Ce", "ten", false}, // "ten" inside "tenże"
        {"najstarszy wpis", "najstarsz", true},
        {"najstarsze", "najstarsz", true},
        {"najwy\u017Cszy puls", "najwy\u017Cszy", true},
        {"najwyzszy puls", "najwy\u017Cszy", false}, // diacritics are not removed
        {"bia\u0142ko", "bia\u0142ko", true},
        {"ca\u0142a historia", "ca\u0142a", true},
        {"od kiedy mam", "od kiedy", true},
        {"\u017Ato", "to", false}, // a letter with a diacritic before it
        {"t\u0119tno spoczynkowe", "t\u0119tno", true},
    };
    for (const KeywordCase& c : cases)
        EXPECT_EQ(KeywordMatch::contains(QString::fromUtf8(c.text), QString::fromUtf8(c.keyword)), c.found)
            << c.text << " / " << c.keyword;
}

TEST(KeywordMatch, ALeadingNonWordCharacterNeedsAWordBefore) {
    // "\b" before "+" holds only after a word character.
    EXPECT_TRUE(KeywordMatch::contains(QStringLiteral("c+1"), QStringLiteral("+1")));
    EXPECT_FALSE(KeywordMatch::contains(QStringLiteral("a +1"), QStringLiteral("+1")));
}

TEST(KeywordMatch, AnyStopsAtTheFirstHit) {
    EXPECT_FALSE(KeywordMatch::any(QStringLiteral("anything"), {}));
    EXPECT_TRUE(
        KeywordMatch::any(QStringLiteral("my best run"), {QStringLiteral("worst"), QStringLiteral("best")}));
    EXPECT_FALSE(
        KeywordMatch::any(QStringLiteral("my run"), {QStringLiteral("worst"), QStringLiteral("best")}));
}

TEST(KeywordMatch, QuestionsAreNormalisedOneWay) {
    EXPECT_EQ(normalizedQuestion(QStringLiteral("My VO\u2082 max lately")),
              QStringLiteral("my vo2max lately"));
    EXPECT_EQ(normalizedQuestion(QStringLiteral("vo2 \t max and VO2MAX")),
              QStringLiteral("vo2max and vo2max"));
    EXPECT_EQ(normalizedQuestion(QStringLiteral("SpO\u2082")), QStringLiteral("spo2"));
    EXPECT_EQ(normalizedQuestion(QStringLiteral("\u0141\u00D3D\u0179")),
              QStringLiteral("\u0142\u00F3d\u017A"));
}
