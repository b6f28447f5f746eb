// The listener's memory of addresses is bounded: however many addresses come,
// the book keeps its capacity's worth, forgetting the one heard from least
// recently, and an address heard from again keeps its entry.
#include "link/AddressBook.h"

#include <gtest/gtest.h>

#include <QString>

using namespace vitrel;

namespace {

QString address(int n) {
    return QStringLiteral("10.%1.%2.%3").arg((n >> 16) & 255).arg((n >> 8) & 255).arg(n & 255);
}

} // namespace

TEST(AddressBook, KeepsItsCapacityForgettingTheLeastRecentlyHeard) {
    AddressBook<int> book(3);
    book.touch(address(1)) = 1;
    book.touch(address(2)) = 2;
    book.touch(address(3)) = 3;
    // Heard from again: now the newest, so the next newcomer takes 2's place.
    EXPECT_EQ(book.touch(address(1)), 1);
    book.touch(address(4)) = 4;
    EXPECT_EQ(book.size(), 3u);
    EXPECT_FALSE(book.contains(address(2)));
    ASSERT_NE(book.find(address(1)), nullptr);
    EXPECT_EQ(*book.find(address(1)), 1);
    EXPECT_EQ(*book.find(address(3)), 3);
    EXPECT_EQ(*book.find(address(4)), 4);
    // Looking an entry up leaves the order as it is: 3 is still the oldest.
    book.touch(address(5));
    EXPECT_FALSE(book.contains(address(3)));
    // A forgotten address comes back fresh.
    EXPECT_EQ(book.touch(address(2)), 0);
}

TEST(AddressBook, AHundredThousandAddressesLeaveItAtItsCapacity) {
    AddressBook<int> book(4096);
    for (int n = 0; n < 100'000; ++n) {
        ++book.touch(address(n));
        ASSERT_LE(book.size(), book.capacity()) << n;
    }
    EXPECT_EQ(book.size(), 4096u);
    // The newest are the ones kept.
    EXPECT_TRUE(book.contains(address(99'999)));
    EXPECT_TRUE(book.contains(address(100'000 - 4096)));
    EXPECT_FALSE(book.contains(address(100'000 - 4097)));
}

TEST(AddressBook, ErasesWhatItIsToldTo) {
    AddressBook<int> book(8);
    for (int n = 0; n < 6; ++n)
        book.touch(address(n)) = n;
    book.erase(address(0));
    book.erase(address(42)); // none: nothing happens
    book.eraseIf([](int value) { return value % 2 == 1; });
    EXPECT_EQ(book.size(), 2u);
    EXPECT_TRUE(book.contains(address(2)));
    EXPECT_TRUE(book.contains(address(4)));
    // What was erased gave its room back.
    for (int n = 10; n < 16; ++n)
        book.touch(address(n));
    EXPECT_EQ(book.size(), 8u);
    EXPECT_TRUE(book.contains(address(2)));
}
