/*
 * Pins down how texts sent by the phone are folded into a lasting archive, how an archive file is
 * imported, how the archive is laid over a library, and how it is stored on disk. A library maps
 * store keys to JSON texts, and a key's Shape tells merge how to find the records in its text.
 * Which side wins depends on the operation: in a fold the send does, in an import the archive
 * already held does. Many expectations are exact texts in compact form with sorted member names,
 * so a change in how JSON is written breaks them even if the records are the same.
 */
#include "stores/Archive.h"
#include "common/Json.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace vitrel;

namespace {

// The key must be one that shapeOf knows, since its result is dereferenced. The cache gives the
// returned reference something lasting to point to: entries of a std::map do not move when others
// are added, so shapes fetched earlier stay valid.
const Archive::Shape& shape(const char* key) {
    static std::map<QString, Archive::Shape> cache;
    auto [it, _] = cache.emplace(QString::fromUtf8(key), *Archive::shapeOf(QString::fromUtf8(key)));
    return it->second;
}

// The text must be valid JSON, because the result is dereferenced without a check.
QJsonValue parsed(const QString& text) {
    return *json::parse(text.toUtf8());
}

// Writes one record per day with both ends included: 2026-01-10 to 2026-03-10 gives 22 + 28 + 10 =
// 60 records. The tag goes into "src", so that after a merge a record shows which side it came
// from.
QString summaries(const QDate& from, const QDate& to, const char* tag) {
    QJsonArray a;
    for (QDate d = from; d <= to; d = d.addDays(1))
        a.append(
            QJsonObject{{QStringLiteral("date"), d.toString(Qt::ISODate)}, {QStringLiteral("src"), tag}});
    return QString::fromUtf8(*json::writeCompact(a));
}

// Returns the dates in the order in which they stand in the text, unsorted, so that a test can
// check the order itself. An empty tagWanted takes the records of both sides.
QStringList dates(const QString& text, const QString& tagWanted = {}) {
    QStringList out;
    for (const QJsonValue& v : parsed(text).toArray()) {
        const QJsonObject o = v.toObject();
        if (tagWanted.isEmpty() || o.value(QStringLiteral("src")).toString() == tagWanted)
            out << o.value(QStringLiteral("date")).toString();
    }
    return out;
}

} // namespace

// With nothing to merge with, a text is stored untouched: the uneven spaces in the first one
// survive, and even "not json" is kept. The gender setting is not an archived store and leaves no
// entry.
TEST(Archive, FoldIntoAnEmptyArchiveKeepsTheSentTextsAsTheyAre) {
    const PhoneLibrary library{
        {QStringLiteral("@recovery/scores_v1"), QStringLiteral("{ \"2026-03-01\" : {\"score\": 70} }")},
        {QStringLiteral("@settings/gender"), QStringLiteral("\"male\"")},
        {QStringLiteral("@hrv/nights_v1"), QStringLiteral("not json")},
    };
    const PhoneLibrary archive = Archive::fold(library, {});
    EXPECT_EQ(archive.at(QStringLiteral("@recovery/scores_v1")),
              library.at(QStringLiteral("@recovery/scores_v1")));
    EXPECT_FALSE(archive.count(QStringLiteral("@settings/gender")));
    EXPECT_EQ(archive.at(QStringLiteral("@hrv/nights_v1")), QStringLiteral("not json"));
}

// The first day of the send, 2026-01-10, is the dividing line. Archived days before it stay; from
// that day on the send alone decides, including which days exist. Both sides have 2026-01-10 to
// 2026-02-28, so the last "old" record left is 2026-01-09.
TEST(Archive, SummariesKeepDaysBeforeTheSendsWindowAndDropTheRestThatTheSendLacks) {
    const QString old = summaries(QDate(2025, 6, 1), QDate(2026, 2, 28), "old");
    QString sent = summaries(QDate(2026, 1, 10), QDate(2026, 3, 10), "new");
    // The send lacks 2026-02-01: the archived copy of it must go too.
    QJsonArray a = parsed(sent).toArray();
    // Removing an element moves the next one into its place, so the index steps back to look at
    // that place again.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).toObject().value(QStringLiteral("date")).toString() == QStringLiteral("2026-02-01"))
            a.removeAt(i--);
    sent = QString::fromUtf8(*json::writeCompact(a));

    const auto merged = Archive::merge(old, sent, shape("@health/summaries_v8"));
    ASSERT_TRUE(merged);
    const QStringList all = dates(*merged);
    EXPECT_EQ(all.first(), QStringLiteral("2025-06-01"));
    EXPECT_EQ(all.last(), QStringLiteral("2026-03-10"));
    // ISO dates sort as text in the same order as in time, so comparing strings is enough.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_FALSE(all.contains(QStringLiteral("2026-02-01")));
    EXPECT_EQ(dates(*merged, QStringLiteral("old")).last(), QStringLiteral("2026-01-09"));
    EXPECT_EQ(dates(*merged, QStringLiteral("new")).first(), QStringLiteral("2026-01-10"));
}

// Workouts are keyed by id, so there is no window before which records are kept: w1 stays although
// the send lacks it, w2 takes the send's 250 and w3 is new. The members beside the records, "v"
// and "extra", come from the send.
TEST(Archive, WorkoutsAreNeverDroppedAndTheSendWinsOnSharedIds) {
    const QString old = QStringLiteral(R"({"summaries":{"w1":{"kcal":100},"w2":{"kcal":200}},"v":1})");
    const QString sent =
        QStringLiteral(R"({"summaries":{"w2":{"kcal":250},"w3":{"kcal":300}},"v":2,"extra":true})");
    const auto merged = Archive::merge(old, sent, shape("@workouts/derived_v1"));
    ASSERT_TRUE(merged);
    EXPECT_EQ(
        *merged,
        QStringLiteral(
            R"({"extra":true,"summaries":{"w1":{"kcal":100},"w2":{"kcal":250},"w3":{"kcal":300}},"v":2})"));
    // The ids carry no day, so this store yields no oldest day.
    EXPECT_FALSE(Archive::oldestDay({{QStringLiteral("@workouts/derived_v1"), *merged}}));
}

// The send starts on 2026-03-01, so z from January is kept as older. The other two archived events
// have no usable day, one lacking a timestamp and one having a number there, and go because the
// send does not repeat them. Events a and b share a day and come out in that order although the
// send lists b first.
TEST(Archive, EventsOrderByDayThenIdAndUndatedOnesGoUnlessResent) {
    const QString old = QStringLiteral(R"([{"id":"z","timestamp":"2026-01-01T09:00:00Z"},{"id":"nodate"},
                                          {"id":"keep","timestamp":5}])");
    const QString sent = QStringLiteral(R"([{"id":"b","timestamp":"2026-03-02T23:00:00Z"},
                                           {"id":"a","timestamp":"2026-03-02T01:00:00Z"},
                                           {"id":"c","timestamp":"2026-03-01T12:00:00Z"}])");
    const auto merged = Archive::merge(old, sent, shape("@events/log_v1"));
    ASSERT_TRUE(merged);
    QStringList ids;
    for (const QJsonValue& v : parsed(*merged).toArray())
        ids << v.toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("z"), QStringLiteral("c"), QStringLiteral("a"),
                                QStringLiteral("b")}));
}

TEST(Archive, OddRecordsAndMissingContainers) {
    // A dateList element whose "date" is a number is no record.
    const auto hrv =
        Archive::merge(QStringLiteral(R"({"nights":[{"date":"2026-01-01","hrvMs":40}]})"),
                       QStringLiteral(R"({"nights":[{"date":5},{"date":"2026-02-01","hrvMs":41}]})"),
                       shape("@hrv/nights_v1"));
    ASSERT_TRUE(hrv);
    EXPECT_EQ(*hrv, QStringLiteral(
                        R"({"nights":[{"date":"2026-01-01","hrvMs":40},{"date":"2026-02-01","hrvMs":41}]})"));

    // A member name without a day prefix goes with the next send that lacks it.
    const auto rec =
        Archive::merge(QStringLiteral(R"({"latest":{"score":1},"2026-01-01":{"score":2}})"),
                       QStringLiteral(R"({"2026-02-01":{"score":3}})"), shape("@recovery/scores_v1"));
    EXPECT_EQ(*rec, QStringLiteral(R"({"2026-01-01":{"score":2},"2026-02-01":{"score":3}})"));

    // A nights object without "nights": every dated night survives inside the send's object.
    const auto nights = Archive::merge(QStringLiteral(R"({"nights":{"2026-01-01":{"asleepMinutes":400}}})"),
                                       QStringLiteral(R"({"version":3})"), shape("@nights/derived_v1"));
    EXPECT_EQ(*nights, QStringLiteral(R"({"nights":{"2026-01-01":{"asleepMinutes":400}},"version":3})"));

    // The two sides differ when a text cannot be read. An unreadable send gives no result, which
    // leaves the caller free to keep what it has; an unreadable archived text gives way to the
    // send, taken as it is.
    EXPECT_FALSE(Archive::merge(QStringLiteral("{}"), QStringLiteral("nope"), shape("@recovery/scores_v1")));
    EXPECT_EQ(
        Archive::merge(QStringLiteral("nope"), QStringLiteral("{\"a\":1}"), shape("@recovery/scores_v1")),
        QStringLiteral("{\"a\":1}"));
}

// Here a record is already archived, so the broken send changes nothing. This differs from a fold
// into an empty archive, where an unreadable text is stored for want of anything better.
TEST(Archive, AnUnparsableSendNeverReplacesArchivedRecords) {
    const PhoneLibrary archive{
        {QStringLiteral("@recovery/scores_v1"), QStringLiteral(R"({"2026-01-01":{}})")}};
    const PhoneLibrary folded =
        Archive::fold({{QStringLiteral("@recovery/scores_v1"), QStringLiteral("{")}}, archive);
    EXPECT_EQ(folded, archive);
}

// The reverse of a fold: on the shared day 2026-01-02 our record stays, and the file adds just
// 2025-12-31. A store that one side alone has is taken from that side, except for the lab key,
// which is not an archived store.
TEST(Archive, ImportingAddsOnlyWhatTheArchiveLacks) {
    const PhoneLibrary ours{
        {QStringLiteral("@recovery/scores_v1"),
         QStringLiteral(R"({"2026-01-01":{"s":"ours"},"2026-01-02":{"s":"ours"}})")},
        {QStringLiteral("@sentinel/results_v1"), QStringLiteral(R"({"2026-01-01":{}})")},
    };
    const PhoneLibrary file{
        {QStringLiteral("@recovery/scores_v1"),
         QStringLiteral(R"({"2025-12-31":{"s":"file"},"2026-01-02":{"s":"file"}})")},
        {QStringLiteral("@hrv/nights_v1"), QStringLiteral(R"({"nights":[]})")},
        {QStringLiteral("@lab/tests_v1"), QStringLiteral("[]")},
    };
    const PhoneLibrary out = Archive::importing(file, ours);
    EXPECT_EQ(
        out.at(QStringLiteral("@recovery/scores_v1")),
        QStringLiteral(R"({"2025-12-31":{"s":"file"},"2026-01-01":{"s":"ours"},"2026-01-02":{"s":"ours"}})"));
    EXPECT_EQ(out.at(QStringLiteral("@sentinel/results_v1")),
              ours.at(QStringLiteral("@sentinel/results_v1")));
    EXPECT_EQ(out.at(QStringLiteral("@hrv/nights_v1")), QStringLiteral(R"({"nights":[]})"));
    EXPECT_FALSE(out.count(QStringLiteral("@lab/tests_v1")));
    // The oldest day is sought across the stores: the imported 2025-12-31 comes before the
    // 2026-01-01 of the sentinel store, and the empty nights list adds no day.
    EXPECT_EQ(Archive::oldestDay(out), QStringLiteral("2025-12-31"));
}

// The numbers are picked for what reading them does to them. For example, 9007199254740993 is 2^53
// + 1, the first whole number a double cannot hold. If a kept value differed from what reading the
// archived text again gives, the two folds below would drift apart.
TEST(Archive, FoldWithKeptValuesGivesTheTextsOfTheTextFold) {
    // Sends of every shape, with numbers and strings that do not read back as
    // written (a negative zero, 1.0, large and small numbers, escapes, a lone
    // surrogate), unparsable sends and keys a send lacks.
    const std::vector<PhoneLibrary> sends{
        {{QStringLiteral("@recovery/scores_v1"), QStringLiteral(R"({"2026-01-01":{"s":-0.0},"x":-0})")},
         {QStringLiteral("@hrv/nights_v1"), QStringLiteral(R"({"nights":[{"date":"2026-01-01","v":1.0}]})")},
         {QStringLiteral("@events/log_v1"),
          QStringLiteral(R"([{"id":"a","timestamp":"2026-01-01T08:00:00Z"}])")},
         {QStringLiteral("@nights/derived_v1"), QStringLiteral("{")}},
        {{QStringLiteral("@recovery/scores_v1"),
          QStringLiteral(R"({"2026-01-02":{"s":100000.0,"t":"\ud800"}})")},
         {QStringLiteral("@hrv/nights_v1"),
          QStringLiteral(R"({"nights":[{"date":"2026-01-02","v":9007199254740993}],"k":"a\/b"})")},
         {QStringLiteral("@nights/derived_v1"), QStringLiteral(R"({"nights":{"2026-01-02":{"m":1e-7}}})")},
         {QStringLiteral("@workouts/derived_v1"), QStringLiteral(R"({"summaries":{"w1":{"k":-0.5}}})")}},
        {{QStringLiteral("@recovery/scores_v1"),
          QStringLiteral(R"({"2026-01-03":{"s":"é\u0000"},"z":1e300})")},
         {QStringLiteral("@events/log_v1"),
          QStringLiteral(R"([{"id":"b","timestamp":"2026-01-03T08:00:00Z","n":-0},{"id":"a"}])")},
         {QStringLiteral("@nights/derived_v1"), QStringLiteral(R"({"nights":{"2026-01-03":{"m":2}}})")},
         {QStringLiteral("@workouts/derived_v1"), QStringLiteral("not json")}},
        {{QStringLiteral("@recovery/scores_v1"), QStringLiteral(R"({"2026-01-04":{}})")},
         {QStringLiteral("@hrv/nights_v1"), QStringLiteral(R"({"nights":[{"date":"2026-01-04","v":-0.0}]})")},
         {QStringLiteral("@workouts/derived_v1"), QStringLiteral(R"({"summaries":{"w2":{"k":2}}})")}},
    };
    PhoneLibrary byText;
    PhoneLibrary byValue;
    // Must live across the whole loop: the fold fills it for one send and draws on it for the
    // next. The archive in byText goes without it and shows what the result has to be.
    Archive::ParsedTexts kept;
    for (size_t i = 0; i < sends.size(); ++i) {
        byText = Archive::fold(sends[i], byText);
        byValue = Archive::fold(sends[i], byValue, kept);
        EXPECT_EQ(byValue, byText) << "send " << i;
    }

    // Values kept for texts the archive no longer holds are not used.
    PhoneLibrary edited = byText;
    // The text is changed behind the back of kept, which still belongs to the archive after the
    // last send. The fold has to notice that the text is a different one and read it anew.
    edited[QStringLiteral("@recovery/scores_v1")] = QStringLiteral(R"({"2025-12-01":{"s":"edited"}})");
    EXPECT_EQ(Archive::fold(sends.back(), edited, kept), Archive::fold(sends.back(), edited));
}

// Overlay does not merge: the library's "{}" is replaced outright by the archive's text. An
// archived store that the library lacks is added, an ordinary setting stays as it is, and "@other"
// is left out because it is not an archived store, even though the archive has it.
TEST(Archive, OverlayReplacesOnlyArchivedKeys) {
    const PhoneLibrary library{{QStringLiteral("@settings/gender"), QStringLiteral("\"f\"")},
                               {QStringLiteral("@recovery/scores_v1"), QStringLiteral("{}")}};
    EXPECT_EQ(Archive::overlay(library, {}), library);
    const PhoneLibrary archive{
        {QStringLiteral("@recovery/scores_v1"), QStringLiteral(R"({"2026-01-01":{}})")},
        {QStringLiteral("@hrv/nights_v1"), QStringLiteral(R"({"nights":[]})")},
        {QStringLiteral("@other"), QStringLiteral("1")}};
    const PhoneLibrary out = Archive::overlay(library, archive);
    EXPECT_EQ(out.at(QStringLiteral("@recovery/scores_v1")),
              archive.at(QStringLiteral("@recovery/scores_v1")));
    EXPECT_EQ(out.at(QStringLiteral("@hrv/nights_v1")), archive.at(QStringLiteral("@hrv/nights_v1")));
    EXPECT_EQ(out.at(QStringLiteral("@settings/gender")), QStringLiteral("\"f\""));
    EXPECT_FALSE(out.count(QStringLiteral("@other")));
}

TEST(ArchiveStore, SavesLoadsAndSetsAnUnreadableFileAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.json"));
    ArchiveStore store(path, systemClock());
    EXPECT_EQ(store.sizeOnDisk(), 0);
    // load gives nothing both for a missing file and for an unreadable one. The error text tells
    // them apart: it is empty when there was simply no file.
    EXPECT_FALSE(store.load());
    EXPECT_TRUE(store.loadError().isEmpty());
    const PhoneLibrary archive{{QStringLiteral("@recovery/scores_v1"), QStringLiteral("{}")}};
    ASSERT_TRUE(store.save(archive));
    EXPECT_GT(store.sizeOnDisk(), 0);
    EXPECT_EQ(store.load(), archive);

    // This is valid JSON, but the value is a number where a text is required, so the file counts
    // as unreadable.
    ASSERT_TRUE(test::writeAll(path, R"({"@recovery/scores_v1":5})"));
    // A new store object, so that nothing the first one may have in memory can answer for the
    // file.
    ArchiveStore again(path, systemClock());
    EXPECT_FALSE(again.load());
    EXPECT_TRUE(again.loadError().contains(QStringLiteral("archive.json.unreadable-")))
        << again.loadError().toStdString();
    // The unreadable file is moved, not deleted. Its old path is free again, so a later save
    // cannot overwrite it, and the check of the bytes shows that its content is unchanged. What
    // follows "unreadable-" in the new name is left open, hence the search by pattern.
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("archive.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::readAll(dir.filePath(aside.first())), QByteArray(R"({"@recovery/scores_v1":5})"));
}
