/*
 * Checks the parsed-value cache of PhoneJson: how it treats loose input, what a new instance may
 * take over from an earlier one, and that boards built through it equal those built directly from
 * the library. Values are requested from the earlier instance first, so that there are results to
 * carry over when the next is constructed.
 */
#include "phone/PhoneJson.h"
#include "health/HealthBoard.h"
#include "support/TestSupport.h"

#include "Fortnight.h"
#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace vitrel;
using test::jv;
using test::qs;

TEST(PhoneJson, ParsesEachKeyOnceAndLoosely) {
    const PhoneJson json(
        PhoneLibrary{{qs("a"), qs(R"({"x":1})")}, {qs("b"), qs("not json")}, {qs("c"), qs("5")}});
    const QJsonValue& a = json.value(qs("a"));
    EXPECT_EQ(a, jv(R"({"x":1})"));
    EXPECT_EQ(&json.value(qs("a")), &a); // the same parsed value, not a second parse
    EXPECT_TRUE(json.value(qs("b")).isUndefined());
    EXPECT_TRUE(json.value(qs("c")).isUndefined()); // a bare number is no JSON text here
    EXPECT_TRUE(json.value(qs("missing")).isUndefined());
    EXPECT_EQ(json.text(qs("b")), qs("not json"));
    EXPECT_EQ(json.text(qs("missing")), std::nullopt);
}

TEST(PhoneJson, ANewLibraryKeepsOnlyWhatDidNotChange) {
    const PhoneJson before(
        PhoneLibrary{{qs("same"), qs("[1]")}, {qs("changed"), qs("[2]")}, {qs("gone"), qs("[3]")}});
    // Requesting "absent" too makes the earlier instance answer for a key it lacks; that undefined
    // result must not hide the [4] which arrives later.
    for (const char* key : {"same", "changed", "gone", "absent"})
        before.value(qs(key));
    const PhoneJson after(
        PhoneLibrary{{qs("same"), qs("[1]")}, {qs("changed"), qs("[20]")}, {qs("absent"), qs("[4]")}},
        before);
    EXPECT_EQ(after.value(qs("same")), jv("[1]"));
    EXPECT_EQ(after.value(qs("changed")), jv("[20]"));
    // A key dropped from the new library must not survive through the earlier instance.
    EXPECT_TRUE(after.value(qs("gone")).isUndefined());
    EXPECT_EQ(after.value(qs("absent")), jv("[4]"));
}

TEST(PhoneJson, ABoardFromAKeptLibraryIsTheSameBoard) {
    test::ZoneGuard zone("Europe/Warsaw");
    const AdvisorCorpus corpus = test::fortnightCorpus();
    const QDateTime now(QDate(2026, 3, 29), QTime(20, 0), QTimeZone(QByteArrayLiteral("Europe/Warsaw")));
    const PhoneJson first(test::fortnightLibrary());
    const HealthBoard old = HealthBoard::make(corpus, first, now);
    EXPECT_EQ(old, HealthBoard::make(corpus, test::fortnightLibrary(), now));

    PhoneLibrary richer = test::fortnightBoardLibrary();
    // Built on top of an instance that has already served a board, so a value wrongly kept from
    // the smaller library could show up as a difference.
    const PhoneJson second(richer, first);
    EXPECT_EQ(HealthBoard::make(corpus, second, now), HealthBoard::make(corpus, richer, now));
    // The next day, from the same texts.
    const QDateTime tomorrow = now.addDays(1);
    EXPECT_EQ(HealthBoard::make(corpus, PhoneJson(richer, second), tomorrow),
              HealthBoard::make(corpus, richer, tomorrow));
}
