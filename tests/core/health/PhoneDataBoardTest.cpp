/*
 * Checks that PhoneData gives back texts unaltered, and that a HealthBoard built from it equals
 * one built directly from the same library. The board test chains snapshots, narrowing each from
 * the one before, and repeats the comparison for the following day.
 */
#include "phone/PhoneData.h"
#include "health/HealthBoard.h"
#include "support/TestSupport.h"

#include "Fortnight.h"
#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace vitrel;
using test::qs;

TEST(PhoneDataTexts, KeepEachKeyAsSent) {
    const PhoneData data = PhoneData::read(
        PhoneLibrary{{qs("a"), qs(R"({"x":1})")}, {qs("b"), qs("not json")}, {qs("c"), qs("5")}});
    EXPECT_EQ(data.text(qs("a")), qs(R"({"x":1})"));
    EXPECT_EQ(data.text(qs("b")), qs("not json"));
    EXPECT_EQ(data.text(qs("c")), qs("5"));
    // Absence is distinct from unreadable content, which is still returned as text.
    EXPECT_EQ(data.text(qs("missing")), std::nullopt);
}

TEST(PhoneDataTexts, ABoardFromAKeptSnapshotIsTheSameBoard) {
    test::ZoneGuard zone("Europe/Warsaw");
    const AdvisorCorpus corpus = test::fortnightCorpus();
    const QDateTime now(QDate(2026, 3, 29), QTime(20, 0), QTimeZone(QByteArrayLiteral("Europe/Warsaw")));
    const PhoneData first = PhoneData::read(test::fortnightLibrary());
    const HealthBoard old = HealthBoard::make(corpus, first, now);
    EXPECT_EQ(old, HealthBoard::make(corpus, test::fortnightLibrary(), now));

    // The earlier snapshot came from a different library, so anything stale carried over that
    // affects the board would break the equality.
    PhoneLibrary richer = test::fortnightBoardLibrary();
    const PhoneDataPtr second = PhoneData::narrowed(first, richer, {});
    EXPECT_EQ(HealthBoard::make(corpus, *second, now), HealthBoard::make(corpus, richer, now));
    // The next day, from the same texts.
    const QDateTime tomorrow = now.addDays(1);
    EXPECT_EQ(HealthBoard::make(corpus, *PhoneData::narrowed(*second, richer, {}), tomorrow),
              HealthBoard::make(corpus, richer, tomorrow));
}
