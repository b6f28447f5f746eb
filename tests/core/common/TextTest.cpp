/*
 * Pins down the text, regex and id helpers with small inputs and exact results. The cases lean on
 * characters where UTF-16 code units, Unicode scalars and visible characters disagree, since a
 * simpler implementation would give another answer there. The tests share no state between them.
 */
#include "common/Text.h"
#include "common/Ids.h"
#include "common/Regex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vitrel;

TEST(Text, GraphemesCountWhatAPersonSees) {
    // Three emoji and two joiners take eight UTF-16 units, yet count as one.
    EXPECT_EQ(graphemeCount(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")), 1);
    EXPECT_EQ(graphemeCount(QStringLiteral("e\u0301")), 1);
    EXPECT_EQ(graphemeCount(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(graphemeCount(QStringLiteral("\U0001F1F5\U0001F1F1")), 1);
    EXPECT_EQ(graphemeCount(QStringLiteral("abc")), 3);
    // The limit counts graphemes, so 2 returns three code units here and the accent stays with its
    // letter.
    EXPECT_EQ(graphemePrefix(QStringLiteral("ae\u0301b"), 2), QStringLiteral("ae\u0301"));
    EXPECT_EQ(graphemePrefix(QStringLiteral("a\r\nb"), 2), QStringLiteral("a\r\n"));
    EXPECT_EQ(graphemePrefix(QStringLiteral("ab"), 5), QStringLiteral("ab"));
}

TEST(Text, TrimSets) {
    EXPECT_EQ(QStringLiteral("\u00A0 x\n").trimmed(), QStringLiteral("x"));
    // Unlike QString::trimmed(), this helper leaves line breaks in place.
    EXPECT_EQ(trimWhitespace(QStringLiteral(" x\n")), QStringLiteral("x\n"));
    EXPECT_EQ(trimWhitespace(QStringLiteral("\t\u00A0x\u2003")), QStringLiteral("x"));
    EXPECT_EQ(trimWhitespace(QStringLiteral("\u200Bx")), QStringLiteral("\u200Bx"));
}

TEST(Text, OrderAndCase) {
    // The emoji starts with the surrogate 0xD83D, which is below 0xFF5E, so QString's own order
    // puts it first; by scalar, 0x1F600 is the larger.
    EXPECT_TRUE(scalarLess(QStringLiteral("\uFF5E"), QStringLiteral("\U0001F600")));
    EXPECT_FALSE(QStringLiteral("\uFF5E") < QStringLiteral("\U0001F600"));
    EXPECT_EQ(nfc(QStringLiteral("e\u0301")), QStringLiteral("\u00E9"));
    // Upper-casing can lengthen a text: one sharp s becomes two letters.
    EXPECT_EQ(firstUpper(QStringLiteral("\u00DFa")), QStringLiteral("SSa"));
    EXPECT_EQ(firstLower(QStringLiteral("\u00C9")), QStringLiteral("\u00E9"));
    EXPECT_EQ(firstLower(QStringLiteral("Magnesium")), QStringLiteral("magnesium"));
}

// The one-pass order against the plain rule it stands for: two ASCII texts
// by code unit, anything else by the scalars of the canonical forms.
TEST(Text, TextLessMatchesTheCanonicalRule) {
    auto reference = [](const QString& a, const QString& b) {
        auto ascii = [](const QString& s) {
            return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
        };
        return ascii(a) && ascii(b) ? a < b : scalarLess(a, b);
    };
    // U+007F is the last character on the ASCII side of the reference's split.
    const QString pieces[] = {QStringLiteral("2024-01-0"), QStringLiteral("1"),      QStringLiteral("2"),
                              QStringLiteral("a"),         QStringLiteral("B"),      QStringLiteral("e\u0301"),
                              QStringLiteral("\u00E9"),    QStringLiteral("\uFF5E"), QStringLiteral("\U0001F600"),
                              QStringLiteral("\u007F"),    QString()};
    std::vector<QString> texts{QString(), QStringLiteral("")};
    for (const QString& x : pieces)
        for (const QString& y : pieces)
            for (const QString& z : {QString(), QStringLiteral("1"), QStringLiteral("\u00E9")})
                texts.push_back(x + y + z);
    // 11 × 11 × 3 combinations plus the two empty texts make 365 texts. Each is compared with all
    // of them, itself included, so both directions and equality are covered.
    for (const QString& a : texts)
        for (const QString& b : texts)
            ASSERT_EQ(textLess(a, b), reference(a, b)) << a.toStdString() << " / " << b.toStdString();
}

TEST(Text, StrictUtf8) {
    // 0xC3 opens a two-byte sequence that ends too early; the result is empty instead of holding a
    // replacement character.
    EXPECT_FALSE(decodeUtf8Strict(QByteArray("A\xC3")));
    EXPECT_EQ(decodeUtf8Strict(QByteArray("A\xC3\xA9")), QStringLiteral("A\u00E9"));
    EXPECT_FALSE(decodeUtf8Strict(QByteArray("\xFF")));
}

TEST(Text, RegexIsUnicodeAware) {
    EXPECT_FALSE(regex(QStringLiteral("\\bto\\b")).match(QStringLiteral("to\u017C")).hasMatch());
    // The accented letter must count as a word character, or a boundary would appear before
    // "cure".
    EXPECT_FALSE(regex(QStringLiteral("\\bcure\\w*")).match(QStringLiteral("s\u00E9cure")).hasMatch());
    EXPECT_TRUE(regex(QStringLiteral("\\d")).match(QStringLiteral("\u0667")).hasMatch());
    EXPECT_TRUE(regex(QStringLiteral("\\s")).match(QStringLiteral("\u00A0")).hasMatch());
    EXPECT_TRUE(regex(QStringLiteral("SLEEP"), Case::Insensitive).match(QStringLiteral("sleep")).hasMatch());
}

TEST(Ids, NewIdsAreUpperCaseAndBare) {
    const QString id = newId();
    EXPECT_TRUE(regex(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(id).hasMatch())
        << id.toStdString();
    const auto lower = parseId(QStringLiteral("7bc2014a-e971-4305-84fb-8b5a8720cab9"));
    ASSERT_TRUE(lower);
    EXPECT_EQ(*lower, *parseId(QStringLiteral("7BC2014A-E971-4305-84FB-8B5A8720CAB9")));
    EXPECT_FALSE(parseId(QStringLiteral("{7bc2014a-e971-4305-84fb-8b5a8720cab9}")));
}

TEST(Ids, Fnv1a) {
    EXPECT_EQ(fnv1aHex(QString()), QStringLiteral("cbf29ce484222325"));
    EXPECT_EQ(fnv1aHex(QStringLiteral("a")), QStringLiteral("af63dc4c8601ec8c"));
    EXPECT_EQ(fnv1aHex(QStringLiteral("foobar")), QStringLiteral("85944171f73967e8"));
    // This hash has 15 digits: a leading zero is not padded, so the length is not fixed at 16.
    EXPECT_EQ(fnv1aHex(QStringLiteral("\u00B7")), QStringLiteral("ac58107b71b07f6"));
}
