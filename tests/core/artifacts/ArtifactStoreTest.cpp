/*
 * Exercises the page store from both sides: pages built in memory are saved and read back, and
 * hand-written bytes are put on disk and loaded, so the writer and the reader are tested apart. A
 * temporary directory per case keeps the files separate, and a second store on the same directory
 * shows that the result comes from the file. Load failures must leave the old bytes under another
 * name, and save failures must leave the current file as it was. The block reader and the page
 * constructor are also called directly.
 */
#include "artifacts/ArtifactStore.h"

#include "core/artifacts/PagesTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <limits>

using namespace vitrel;
using test::qs;

namespace {

// The random ids make two pages differ even with equal specs, while the fixed stamp and the title
// copied from the spec keep the rest predictable. Checks start empty; a test that needs them sets
// them afterwards.
AdvisorArtifact page(ArtifactSpec spec) {
    return {QUuid::createUuid(), QUuid::createUuid(), spec.title, spec, {}, qs("2026-03-05T07:30:00Z")};
}

// One stored page whose spec is the given JSON block list.
QByteArray fileWithBlocks(const char* blocks, const char* checks = "{}") {
    // Both ids are the same UUID, once in upper and once in lower case, so a successful load also
    // shows that either case is read. The block and check texts are pasted in unescaped and must
    // be valid JSON themselves.
    return QByteArray(
               R"([{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB9","sessionID":"7bc2014a-e971-4305-84fb-8b5a8720cab8",)"
               R"("title":"T","spec":{"title":"T","blocks":)") +
           blocks + R"(},"checks":)" + checks + R"(,"createdAt":"2026-03-05T07:30:00Z"}])";
}

// Text that does not parse gives an empty object, which is refused like "{}". A typo in a refused
// sample would therefore go unnoticed, so check the JSON when adding one.
std::optional<ArtifactBlock> readBlock(const char* json) {
    return artifact_json::block(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(ArtifactStore, RoundTripsEveryBlockTypeIdsAndChecks) {
    QTemporaryDir dir;
    ArtifactStore store(dir.path(), systemClock());
    EXPECT_EQ(store.filePath(), QDir(dir.path()).filePath(qs("artifacts.json")));

    // The unticked "c2" matters as much as the ticked "c0": a false entry must come back as an
    // entry and not vanish as a default.
    AdvisorArtifact full = page(test::everyBlockSpec());
    full.checks = {{qs("c0"), true}, {qs("c2"), false}};
    // The emptiest values, a blank title and a table without headers or rows, must survive as they
    // are and not be taken for missing members.
    AdvisorArtifact empty = page({qs(""), {block::Table{{}, {}}}});
    ASSERT_TRUE(store.save({full, empty}));

    // A fresh store object has nothing in memory from the save, so these pages can come only from
    // the file.
    const auto loaded = ArtifactStore(dir.path(), systemClock()).load();
    EXPECT_TRUE(loaded.error.isEmpty());
    ASSERT_EQ(loaded.pages.size(), 2);
    EXPECT_EQ(loaded.pages[0], full);
    EXPECT_EQ(loaded.pages[1], empty);

    // Compact, ids upper-case, blocks under their case name with "_0" for unlabelled payloads,
    // a whole value written as a whole number.
    const QByteArray bytes = test::readAll(store.filePath());
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains(full.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    EXPECT_TRUE(bytes.contains(R"({"label":"2025-03-01","value":7})"));
    // The indexes below rely on the block order in everyBlockSpec: intro at 0, series at 3,
    // heading at 4. Reordering that spec breaks these checks although the store still works.
    const QJsonArray blocks = QJsonDocument::fromJson(bytes).array()[0][qs("spec")][qs("blocks")].toArray();
    EXPECT_EQ(QJsonDocument(blocks[4].toObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"heading":{"_0":"Nights"}})"));
    EXPECT_TRUE(blocks[3].toObject()[qs("series")][qs("_0")][qs("decimals")].isDouble());
    // An intro has named fields, so they sit directly under the case name, with no "_0" between.
    EXPECT_TRUE(blocks[0].toObject()[qs("intro")].toObject().contains(qs("eyebrow")));
}

TEST(ArtifactStore, BlockObjectsNeedExactlyOneCaseMember) {
    // Unknown members are not counted as cases. "summary" beside "heading" still leaves exactly
    // one case, whereas "summary" alone, in the list below, leaves none.
    EXPECT_EQ(readBlock(R"({"heading":{"_0":"A"},"summary":{"_0":"x"}})"),
              ArtifactBlock(block::Heading{qs("A")}));
    EXPECT_EQ(readBlock(R"({"table":{"headers":[],"rows":[]}})"), ArtifactBlock(block::Table{}));
    EXPECT_EQ(readBlock(R"({"series":{"_0":{"name":"S","unit":"","kind":"bar","decimals":2,"points":[]}}})"),
              ArtifactBlock(block::Series{test::series("S", "", "bar", 2, {})}));
    // Values are not converted to fit: a number as heading text, a string as chart value and 1.5
    // as a count of decimals each refuse the whole block. So does one wrong entry in a list, or an
    // intro without its summary.
    const char* refused[] = {
        R"({"heading":{"_0":"A"},"paragraph":{"_0":"B"}})", // two cases
        R"({"summary":{"_0":"x"}})",                        // no case
        R"({})",
        R"({"heading":{}})", // payload missing
        R"({"heading":{"_0":null}})",
        R"({"heading":{"_0":5}})",
        R"({"heading":"A"})",
        R"({"checks":{"_0":["a",1]}})",
        R"({"chart":{"title":"t","kind":"bar","points":[{"label":"a","value":"1"}]}})",
        R"({"series":{"_0":{"name":"S","unit":"","kind":"bar","decimals":1.5,"points":[]}}})",
        R"({"intro":{"eyebrow":"e"}})",
    };
    for (const char* json : refused)
        EXPECT_EQ(readBlock(json), std::nullopt) << json;
}

TEST(ArtifactStore, NewPagesTakeTheSpecsTitleAndAUtcStamp) {
    const QUuid chat = QUuid::createUuid();
    const ArtifactSpec spec{qs("Sleep"), {block::Heading{qs("H")}}};
    // 08:30:00.900 at one hour ahead of UTC. The expected stamp 07:30:00Z shows that the offset is
    // taken off and the 900 ms are cut, not rounded up to the next second.
    const QDateTime now(QDate(2026, 3, 5), QTime(8, 30, 0, 900), QTimeZone(3600));
    const AdvisorArtifact a = newArtifact(chat, spec, now);
    EXPECT_FALSE(a.id.isNull());
    // The same chat, spec and time must still give a new id, or two pages made in one second would
    // be confused.
    EXPECT_NE(a.id, newArtifact(chat, spec, now).id);
    EXPECT_EQ(a.sessionID, chat);
    EXPECT_EQ(a.title, qs("Sleep"));
    EXPECT_EQ(a.spec, spec);
    EXPECT_TRUE(a.checks.isEmpty());
    EXPECT_EQ(a.createdAt, qs("2026-03-05T07:30:00Z"));
}

// Having no file yet is a normal state, so it must not be reported like the unreadable files of
// the next test.
TEST(ArtifactStore, MissingFileIsEmptyWithoutError) {
    QTemporaryDir dir;
    const auto loaded = ArtifactStore(dir.path(), systemClock()).load();
    EXPECT_TRUE(loaded.pages.isEmpty());
    EXPECT_TRUE(loaded.error.isEmpty());
}

// One bad page, block or check makes the whole file unreadable; nothing is loaded in part. That
// way a later save cannot replace the user's data with the few pages that happened to parse.
TEST(ArtifactStore, AnUnreadableFileIsMovedAsideBeforeAnySave) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "{"},
        {"an object", "{}"},
        {"no createdAt",
         R"([{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB9","sessionID":"7BC2014A-E971-4305-84FB-8B5A8720CAB8",)"
         R"("title":"T","spec":{"title":"T","blocks":[]},"checks":{}}])"},
        {"two case members", fileWithBlocks(R"([{"heading":{"_0":"A"},"paragraph":{"_0":"B"}}])")},
        {"no case member", fileWithBlocks(R"([{"summary":{"_0":"A"}}])")},
        {"a check that is no Boolean", fileWithBlocks("[]", R"({"c0":"yes"})")},
        {"an id in braces", QByteArray(fileWithBlocks("[]")).replace("\"7BC2014A", "\"{7BC2014A")},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ArtifactStore store(dir.path(), systemClock());
        // The bytes bypass save, because the store would not write such content itself.
        ASSERT_TRUE(test::writeAll(store.filePath(), c.bytes));
        const auto loaded = store.load();
        EXPECT_TRUE(loaded.pages.isEmpty()) << c.what;
        EXPECT_TRUE(loaded.error.startsWith(
            qs("Could not read artifacts.json; it was kept as artifacts.json.unreadable-")))
            << c.what << ": " << loaded.error.toStdString();
        // The end of the kept name varies, hence the wildcard. Exactly one match means the load
        // made a single copy.
        const QStringList kept = QDir(dir.path()).entryList({qs("artifacts.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << c.what;
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(kept[0])), c.bytes) << c.what;

        // The next save writes a new file beside the kept one.
        const AdvisorArtifact fresh = page({qs("New"), {block::Heading{qs("H")}}});
        ASSERT_TRUE(store.save({fresh})) << c.what;
        EXPECT_EQ(ArtifactStore(dir.path(), systemClock()).load().pages, QList<AdvisorArtifact>{fresh})
            << c.what;
        // Compared a second time because the save above must not touch the kept file either.
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(kept[0])), c.bytes) << c.what;
    }
}

TEST(ArtifactStore, OnlyThePagesOwnCheckboxIdsAreKept) {
    QTemporaryDir dir;
    ArtifactStore store(dir.path(), systemClock());
    // An id is a lower-case "c" followed by digits and nothing else. "c", "c1x", "C3" and the tag
    // are dropped without an error, unlike a value that is no Boolean. "c12" stays although the
    // page holds just a heading: the form of the id counts, not whether such a checkbox exists.
    ASSERT_TRUE(test::writeAll(
        store.filePath(),
        fileWithBlocks(R"([{"heading":{"_0":"A"}}])",
                       R"({"c0":true,"c12":false,"</script>":true,"c":true,"c1x":true,"C3":true})")));
    const auto loaded = store.load();
    ASSERT_EQ(loaded.pages.size(), 1) << loaded.error.toStdString();
    EXPECT_EQ(loaded.pages[0].checks, (ArtifactChecks{{qs("c0"), true}, {qs("c12"), false}}));
    EXPECT_EQ(loaded.pages[0].id.toString(QUuid::WithoutBraces), qs("7bc2014a-e971-4305-84fb-8b5a8720cab9"));
}

// JSON has no notation for NaN or infinity, so such a page could not be read back as it was.
TEST(ArtifactStore, ANonFiniteValueFailsTheSaveAndKeepsTheFile) {
    QTemporaryDir dir;
    ArtifactStore store(dir.path(), systemClock());
    const AdvisorArtifact good = page({qs("Good"), {block::Heading{qs("H")}}});
    ASSERT_TRUE(store.save({good}));
    const QByteArray before = test::readAll(store.filePath());

    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const AdvisorArtifact broken =
            page({qs("Bad"), {block::Chart{qs("c"), qs("bar"), {{qs("a"), bad}}}}});
        // The good page goes along with the broken one: a single bad value fails the whole save,
        // and no shortened list is written.
        const auto saved = store.save({good, broken});
        EXPECT_FALSE(saved);
        EXPECT_TRUE(saved.error().startsWith(qs("Could not save artifacts.json")))
            << saved.error().toStdString();
        EXPECT_EQ(test::readAll(store.filePath()), before);
    }
}
