/*
 * Writes notes files, good and damaged, to a temporary folder and checks what the store makes of
 * them. A missing or good file loads without an error. One that cannot be read or decoded gives
 * the empty or fallback value, and is renamed in its folder with the time of the store's clock in
 * the new name. That clock is fixed, so the name and the error text can be compared whole.
 */
#include "common/JsonFileStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <vector>

using namespace vitrel;

namespace {

using Notes = std::vector<QString>;

// Without the type check toString() would turn a number into an empty text and hide the damage;
// nullopt fails the whole list instead.
std::optional<QString> note(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// The size limit is a parameter so that a case can make a small file too large for the store.
JsonFileStore<Notes> notesStore(const QString& path, qint64 maxBytes = StoreFile::defaultMaxBytes) {
    return JsonFileStore<Notes>(
        path, fixedClock(QDateTime(QDate(2026, 12, 14), QTime(7, 46, 19), Qt::UTC)),
        [](const QByteArray& bytes) { return json::decodeRecords<Notes>(bytes, &note); }, maxBytes);
}

// The stamp is the fixed clock's 07:46:19 UTC, so this text and the clock in notesStore must
// change together.
const QString kSetAside =
    QStringLiteral("Could not read notes.json; it was kept as notes.json.unreadable-20261214T074619Z.");

} // namespace

TEST(JsonFileStore, LoadsOrSetsAsideEachKindOfFile) {
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes; // absent: no file
        qint64 maxBytes;
        Notes value;
        QString error;
    };
    const qint64 whole = StoreFile::defaultMaxBytes;
    // The limit of 6 refuses nine bytes of otherwise good JSON. An empty file counts as damage,
    // unlike a missing one, and one bad record costs the whole list: from ["a",1] not even "a" is
    // kept.
    const Case cases[] = {
        {"missing", std::nullopt, whole, {}, {}},
        {"unreadable (larger than the store takes)", QByteArray(R"(["a","b"])"), 6, {}, kSetAside},
        {"not JSON", QByteArray(R"(["a",)"), whole, {}, kSetAside},
        {"empty file", QByteArray(), whole, {}, kSetAside},
        {"an object where a list belongs", QByteArray(R"({"a":"b"})"), whole, {}, kSetAside},
        {"one record of the wrong type", QByteArray(R"(["a",1])"), whole, {}, kSetAside},
        {"a null record", QByteArray(R"(["a",null])"), whole, {}, kSetAside},
        {"good", QByteArray(R"(["a","b/c"])"), whole, {QStringLiteral("a"), QStringLiteral("b/c")}, {}},
        {"good and empty", QByteArray("[]"), whole, {}, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.json"));
        if (c.bytes) {
            ASSERT_TRUE(test::writeAll(path, *c.bytes)) << c.what;
        }
        JsonFileStore<Notes> store = notesStore(path, c.maxBytes);

        const Loaded<Notes> loaded = store.load();

        EXPECT_EQ(loaded.value, c.value) << c.what;
        EXPECT_EQ(loaded.error, c.error) << c.what;
        const QString aside = path + QStringLiteral(".unreadable-20261214T074619Z");
        if (c.error.isEmpty()) {
            // A file that read stays where it is; nothing is moved.
            EXPECT_EQ(QFile::exists(path), c.bytes.has_value()) << c.what;
            EXPECT_FALSE(QFile::exists(aside)) << c.what;
            EXPECT_TRUE(store.file().setAsidePath().isEmpty()) << c.what;
        } else {
            // What the person had is kept, byte for byte, out of the next save's way.
            EXPECT_FALSE(QFile::exists(path)) << c.what;
            EXPECT_EQ(store.file().setAsidePath(), aside) << c.what;
            // The bytes are there to compare because the missing file, the one case without any,
            // expects no error. A new case that expects an error must give bytes.
            EXPECT_EQ(test::readAll(aside), *c.bytes) << c.what;
            ASSERT_TRUE(store.file().write(R"(["n"])")) << c.what;
            EXPECT_EQ(test::readAll(aside), *c.bytes) << c.what;
            EXPECT_EQ(store.load().value, Notes{QStringLiteral("n")}) << c.what;
        }
    }
}

TEST(JsonFileStore, AMissingOrUnreadableFileGivesTheStoresOwnEmptyValue) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.json"));
    const Notes fallback{QStringLiteral("built in")};
    // This has to run before the file is written, while the path is still missing.
    EXPECT_EQ(notesStore(path).load(fallback).value, fallback);
    ASSERT_TRUE(test::writeAll(path, "{"));
    const Loaded<Notes> loaded = notesStore(path).load(fallback);
    EXPECT_EQ(loaded.value, fallback);
    EXPECT_EQ(loaded.error, kSetAside);
}

TEST(JsonFileStore, ADocumentIsReadByTheStoresReader) {
    const auto number = [](const QJsonValue& v) -> std::optional<double> {
        if (!v.isObject() || !v.toObject().value(QStringLiteral("n")).isDouble()) return std::nullopt;
        return v.toObject().value(QStringLiteral("n")).toDouble();
    };
    // A document that parses still gives nullopt when the reader refuses it, as with the text
    // "2.5" in place of a number.
    EXPECT_EQ(json::decodeDocument<double>(R"({"n":2.5})", number), 2.5);
    EXPECT_EQ(json::decodeDocument<double>(R"({"n":"2.5"})", number), std::nullopt);
    EXPECT_EQ(json::decodeDocument<double>("{", number), std::nullopt);
    EXPECT_EQ(json::decodeDocument<double>("5", number), std::nullopt);
}
