/*
 * Checks the texts that describe an archive's size and age, and how an archive is put together and
 * read back. An archive is the encoded form of a map from string to string, so the compose test
 * decodes the result and looks up single keys. Compose starts from the phone's map and lays the
 * report entries and Lab tests over it; labTests then reads the tests out of such a map.
 */
#include "app/model/ArchiveFile.h"

#include "OpsFixtures.h"
#include "stores/Archive.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

TEST(ArchiveFile, ByteCounts) {
    // Units step by 1000, and rounding can carry into the next one: 999'400 stays 999 KB, while
    // 999'600 would round to 1000 KB and becomes 1 MB. MB shows at most one decimal and GB two,
    // with a trailing zero dropped, as in 10 MB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "Zero KB"},        {1, "1 byte"},
        {999, "999 bytes"},    {1000, "1 KB"},
        {12'345, "12 KB"},     {999'400, "999 KB"},
        {999'600, "1 MB"},     {1'234'567, "1.2 MB"},
        {10'000'000, "10 MB"}, {3'456'000'000, "3.46 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ArchiveFile::byteCount(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(ArchiveFile, Summary) {
    EXPECT_EQ(ArchiveFile::summary(12'000, std::nullopt), QStringLiteral("Nothing kept yet (12 KB)."));
    EXPECT_EQ(ArchiveFile::summary(1'234'567, QStringLiteral("2025-03-03")),
              QStringLiteral("Kept on this computer since 3 Mar 2025 \u00B7 1.2 MB."));
}

TEST(ArchiveFile, ComposeAddsLabOnlyWithTestsAndReportsWin) {
    // The phone's map already has a book and a Lab entry, so the test can see which side wins for
    // a key both have.
    const QByteArray phone =
        *encodeStringMap({{QStringLiteral("@nights/derived_v1"), QStringLiteral("{}")},
                          {QStringLiteral("@reports/book_v1"), QStringLiteral("phone's")},
                          {QStringLiteral("@lab/tests_v1"), QStringLiteral("phone's")}});
    const std::map<QString, QString> reports = {{ArchiveFile::reportBookKey, QStringLiteral("{\"runs\":[]}")},
                                                {ArchiveFile::reportMemoryKey, QStringLiteral("{}")}};

    const auto withTests = ArchiveFile::compose(phone, {test::labTest(QStringLiteral("E1"))}, reports);
    ASSERT_TRUE(withTests.ok()) << withTests.error().toStdString();
    const PhoneLibrary map = *decodeStringMap(*withTests);
    EXPECT_EQ(map.at(QStringLiteral("@nights/derived_v1")), QStringLiteral("{}"));
    EXPECT_EQ(map.at(ArchiveFile::reportBookKey), QStringLiteral("{\"runs\":[]}"));
    EXPECT_EQ(map.at(ArchiveFile::reportMemoryKey), QStringLiteral("{}"));
    const auto tests = ArchiveFile::labTests(map);
    ASSERT_TRUE(tests);
    ASSERT_EQ(tests->size(), 1u);
    EXPECT_EQ(tests->front(), test::labTest(QStringLiteral("E1")));

    // Without tests the phone archive's own entry of that name stays as it was.
    const auto noTests = ArchiveFile::compose(phone, {}, {});
    ASSERT_TRUE(noTests.ok());
    EXPECT_EQ(decodeStringMap(*noTests)->at(ArchiveFile::labTestsKey), QStringLiteral("phone's"));
    // With no tests on either side the key is absent, rather than present with an empty list.
    const auto bare = ArchiveFile::compose(*encodeStringMap({}), {}, {});
    EXPECT_FALSE(decodeStringMap(*bare)->contains(ArchiveFile::labTestsKey));

    // The input is valid JSON but an array, not a map, so compose fails even though the reports
    // are fine.
    EXPECT_FALSE(ArchiveFile::compose(QByteArray("[1,2]"), {}, reports).ok());
}

TEST(ArchiveFile, LabTestsThatDoNotReadAreNone) {
    EXPECT_FALSE(ArchiveFile::labTests({}));
    EXPECT_FALSE(ArchiveFile::labTests({{ArchiveFile::labTestsKey, QStringLiteral("not json")}}));
    EXPECT_FALSE(ArchiveFile::labTests({{ArchiveFile::labTestsKey, QStringLiteral("[{\"id\":1}]")}}));
    // An empty list is a value with 0 tests, unlike the cases above, which give no value. One
    // unreadable element is enough to refuse the whole list.
    EXPECT_EQ(ArchiveFile::labTests({{ArchiveFile::labTestsKey, QStringLiteral("[]")}})->size(), 0u);
}

} // namespace
} // namespace vitrel
