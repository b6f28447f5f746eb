#include "link/SessionListener.h"
#include "common/Dates.h"
#include "common/Json.h"
#include "common/Settings.h"
#include "support/TestPhone.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vitrel;
using namespace std::chrono_literals;

namespace {

QJsonObject object(const QByteArray& line) {
    auto v = json::parse(line);
    return v && v->isObject() ? v->toObject() : QJsonObject();
}

class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = Settings::inMemory();
    }

    std::unique_ptr<SessionListener> make(std::chrono::milliseconds pairing = 10s,
                                          std::chrono::milliseconds cap = 120s) {
        SessionListener::Environment env;
        env.settings = settings.get();
        env.computerName = [this] { return computerName; };
        env.dataFolder = dir.path();
        env.address = QHostAddress::LocalHost;
        env.pairingDeadline = pairing;
        env.sessionCap = cap;
        return std::make_unique<SessionListener>(CorpusStore::inFolder(dir.path()), env);
    }

    // A phone that has paired with the listener's code.
    std::unique_ptr<test::TestPhone> paired(SessionListener& listener) {
        auto phone = std::make_unique<test::TestPhone>(listener.pairingCode());
        EXPECT_TRUE(phone->connectTo(listener.port()));
        phone->send("{\"type\":\"hello\",\"schema\":1,\"code\":\"" + listener.pairingCode().toUtf8() + "\"}");
        EXPECT_EQ(object(phone->readLine()).value(QStringLiteral("type")).toString(),
                  QStringLiteral("hello"));
        return phone;
    }

    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    QString computerName = QStringLiteral("Desk");
};

const QByteArray kCorpusLine = QByteArray(R"({"type":"corpus","schema":1,"profile":"Runner","days":[
    {"date":"2026-03-02","steps":9000},{"date":"2026-03-01","steps":"8000"},{"nodate":1}],
    "entries":{"@health/summaries_v8":"[{\"date\":\"2026-03-01\",\"steps\":8000}]","@settings/gender":"\"female\""},
    "history":"[{\"date\":\"2026-03-01\"}]"})")
                                   .simplified();

} // namespace

TEST_F(ListenerTest, PairsStoresEachSendAndAnswersIt) {
    computerName = QStringLiteral("\u00C9") + QString(68, u'x') + QStringLiteral("\"\\");
    auto listener = make();
    listener->start();
    ASSERT_NE(listener->port(), 0);
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Waiting for iPhone"));

    test::TestPhone phone(listener->pairingCode());
    ASSERT_TRUE(phone.connectTo(listener->port()));
    phone.send("{\"type\":\"hello\",\"schema\":\"1\",\"code\":\"" + listener->pairingCode().toUtf8() + "\"}");
    const QJsonObject hello = object(phone.readLine());
    EXPECT_EQ(hello.value(QStringLiteral("schema")).toInt(), 1);
    EXPECT_EQ(hello.value(QStringLiteral("deviceName")).toString(), computerName.left(60));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Paired"));

    phone.send(kCorpusLine);
    EXPECT_EQ(phone.readLine(), QByteArray("{\"type\":\"ok\"}"));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Corpus received"));
    ASSERT_EQ(listener->corpus().days.size(), 2u);
    EXPECT_EQ(listener->corpus().days[0].date, QStringLiteral("2026-03-01"));
    EXPECT_EQ(listener->corpus().profile, QStringLiteral("Runner"));

    phone.send(
        R"({"type":"days","days":[{"date":"2026-03-03","steps":100},{"date":"2026-03-01","steps":1}],"receive":true})");
    const QJsonObject ok = object(phone.readLine());
    EXPECT_EQ(ok.value(QStringLiteral("type")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(ok.value(QStringLiteral("favorites")).isArray());
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Days updated"));

    phone.send(R"({"type":"library","entries":{"@recovery/scores_v1":"{\"2026-03-03\":{\"score\":70}}"}})");
    EXPECT_EQ(phone.readLine(), QByteArray("{\"type\":\"ok\"}"));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Phone library received"));
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();

    // On disk as sent: the corpus, the last send's library (history kept), the archive.
    const auto corpus = AdvisorCorpus::fromJson(*json::parse(test::readAll(file("corpus.json"))));
    ASSERT_TRUE(corpus);
    EXPECT_EQ(corpus->days.size(), 3u);
    EXPECT_EQ(corpus->days[0].steps, 1);
    EXPECT_EQ(corpus->schema, 1);
    EXPECT_TRUE(corpus->updatedDate());
    const auto library = decodeStringMap(test::readAll(file("library.json")));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->size(), 2u);
    EXPECT_TRUE(library->count(QStringLiteral("@history/daily_v1")));
    EXPECT_TRUE(library->count(QStringLiteral("@recovery/scores_v1")));
    const auto archive = decodeStringMap(test::readAll(file("archive.json")));
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->count(QStringLiteral("@health/summaries_v8")));
    EXPECT_TRUE(archive->count(QStringLiteral("@recovery/scores_v1")));
    // The app reads archived keys the last send lacked.
    EXPECT_TRUE(listener->library().count(QStringLiteral("@health/summaries_v8")));
}

TEST_F(ListenerTest, ASecondPhoneHearsBusyAndTheFirstSessionGoesOn) {
    auto listener = make();
    listener->start();
    auto first = paired(*listener);
    test::TestPhone second(listener->pairingCode());
    second.connectOnly(listener->port());
    EXPECT_EQ(second.readLine(),
              QByteArray(R"({"type":"error","message":"This Mac is already in a session."})"));
    EXPECT_TRUE(second.waitClosed());
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Paired"));
    first->send(R"({"type":"library"})");
    EXPECT_EQ(first->readLine(), QByteArray("{\"type\":\"ok\"}"));
}

TEST_F(ListenerTest, ASilentPhoneIsCutAtThePairingDeadlineWithoutAFailure) {
    auto listener = make(300ms);
    listener->start();
    test::TestPhone phone(listener->pairingCode());
    ASSERT_TRUE(phone.connectTo(listener->port()));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("iPhone connected"));
    EXPECT_TRUE(phone.waitClosed(3s));
    QTest::qWait(50);
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Waiting for iPhone"));
    EXPECT_TRUE(listener->lastError().isEmpty());
    // The count did not move: four wrong codes later there is still no new code.
}

TEST_F(ListenerTest, APairedPhoneIsCutAtTheSessionCap) {
    auto listener = make(10s, 400ms);
    listener->start();
    auto phone = paired(*listener);
    EXPECT_TRUE(phone->waitClosed(3s));
    QTest::qWait(50);
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Waiting for iPhone"));
}

TEST_F(ListenerTest, FiveWrongCodesDrawANewCode) {
    auto listener = make();
    listener->start();
    const QString first = listener->pairingCode();
    const QString wrong =
        first == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    for (int i = 1; i <= 5; ++i) {
        test::TestPhone phone(wrong);
        EXPECT_FALSE(phone.connectTo(listener->port()));
        QTest::qWait(50);
        if (i < 5) {
            EXPECT_EQ(listener->lastError(),
                      QStringLiteral("An iPhone could not pair. Check the code, and update "
                                     "Vitrel on the iPhone to 2.11.21 or later."))
                << i;
            EXPECT_EQ(listener->pairingCode(), first);
        }
    }
    EXPECT_NE(listener->pairingCode(), first);
    EXPECT_EQ(listener->pairingCode().size(), 6);
    EXPECT_EQ(settings->string(SessionListener::kPairingCodeKey), listener->pairingCode());
    EXPECT_TRUE(listener->lastError().startsWith(
        QStringLiteral("Too many failed pairing attempts, so there is a new code.")));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Waiting for iPhone"));
    // The new listener answers the new code.
    auto phone = paired(*listener);
}

TEST_F(ListenerTest, RefusalsAndUnreadableSendsGetTheirErrorLines) {
    auto listener = make();
    listener->start();
    {
        test::TestPhone phone(listener->pairingCode());
        ASSERT_TRUE(phone.connectTo(listener->port()));
        phone.send(R"({"type":"corpus","days":[]})");
        EXPECT_EQ(phone.readLine(), QByteArray(R"({"type":"error","message":"Pairing code refused."})"));
        EXPECT_TRUE(phone.waitClosed());
        EXPECT_TRUE(listener->lastError().startsWith(QStringLiteral("An iPhone could not pair.")));
    }
    {
        test::TestPhone phone(listener->pairingCode());
        ASSERT_TRUE(phone.connectTo(listener->port()));
        phone.send(R"({"type":"hello","schema":2})");
        EXPECT_EQ(phone.readLine(), QByteArray(R"({"type":"error","message":"This Mac expects schema 1."})"));
        EXPECT_TRUE(phone.waitClosed());
    }
    {
        auto phone = paired(*listener);
        phone->send(R"({"kind":"hello"})");
        EXPECT_EQ(
            phone->readLine(),
            QByteArray(
                R"({"type":"error","message":"The Mac could not read this send. Update Vitrel on both, then send again."})"));
        EXPECT_TRUE(phone->waitClosed());
        EXPECT_EQ(listener->lastError(),
                  QStringLiteral("A send from the iPhone could not be read (missing type at )."));
        const QList<QByteArray> diag = test::readAll(file("last-send-error.txt")).split('\n');
        ASSERT_EQ(diag.size(), 3);
        EXPECT_TRUE(parseInstant(QString::fromUtf8(diag[0]), Fraction::Refused));
        EXPECT_EQ(diag[1], QByteArray("missing type at "));
    }
    {
        auto phone = paired(*listener);
        phone->socket().write(QByteArray(64 * 1024 * 1024 + 1, 'a'));
        EXPECT_EQ(
            phone->readLine(20s),
            QByteArray(R"({"type":"error","message":"The send is larger than this Mac accepts (64 MB)."})"));
        EXPECT_TRUE(phone->waitClosed(20s));
        EXPECT_EQ(listener->lastError(), QStringLiteral("A send from the iPhone was too large."));
    }
}

TEST_F(ListenerTest, ASendThatCouldNotBeSavedIsNotAcknowledged) {
    auto listener = make();
    listener->start();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("corpus.json"))); // a folder where the file belongs
    auto phone = paired(*listener);
    phone->send(kCorpusLine);
    EXPECT_EQ(phone->readLine(),
              QByteArray(R"({"type":"error","message":"The Mac could not save this send."})"));
    EXPECT_TRUE(phone->waitClosed());
    // The library went to disk; the corpus error stays until the corpus is saved.
    EXPECT_EQ(listener->lastError(), QStringLiteral("Could not save the corpus."));
    EXPECT_TRUE(QFile::exists(file("library.json")));
}

TEST_F(ListenerTest, StartUpSeedsTheArchiveAndSetsUnreadableFilesAside) {
    ASSERT_TRUE(
        test::writeAll(file("library.json"), R"({"@recovery/scores_v1":"{ \"2026-01-01\": {} }","@x":"1"})"));
    ASSERT_TRUE(test::writeAll(file("corpus.json"),
                               R"({"schema":1,"profile":"","days":[{"nodate":1}],"updatedAt":""})"));
    settings->setString(SessionListener::kPairingCodeKey, QStringLiteral("12345"));
    auto listener = make();
    EXPECT_EQ(listener->corpus(), AdvisorCorpus::empty());
    EXPECT_TRUE(listener->lastError().contains(QStringLiteral("corpus.json.unreadable-")))
        << listener->lastError().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("corpus.json.unreadable-*")}).size(), 1);
    const auto archive = decodeStringMap(test::readAll(file("archive.json")));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->at(QStringLiteral("@recovery/scores_v1")), QStringLiteral("{ \"2026-01-01\": {} }"));
    EXPECT_FALSE(archive->count(QStringLiteral("@x")));
    EXPECT_EQ(listener->pairingCode().size(), 6);
    EXPECT_NE(listener->pairingCode(), QStringLiteral("12345"));

    // An unreadable archive is kept aside, not written over.
    ASSERT_TRUE(test::writeAll(file("archive.json"), "[not an archive"));
    auto again = make();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("archive.json.unreadable-*")}).size(), 1);
    EXPECT_TRUE(again->archive().count(QStringLiteral("@recovery/scores_v1")));
}

TEST_F(ListenerTest, ArchiveKeepsWhatThePhoneNoLongerSends) {
    auto listener = make();
    listener->start();
    auto phone = paired(*listener);
    phone->send(
        R"({"type":"library","entries":{"@health/summaries_v8":"[{\"date\":\"2026-01-01\"},{\"date\":\"2026-01-02\"}]"}})");
    EXPECT_EQ(phone->readLine(), QByteArray("{\"type\":\"ok\"}"));
    phone->send(
        R"({"type":"library","entries":{"@health/summaries_v8":"[{\"date\":\"2026-01-02\",\"v\":2},{\"date\":\"2026-01-03\"}]"}})");
    EXPECT_EQ(phone->readLine(), QByteArray("{\"type\":\"ok\"}"));
    const QJsonArray days =
        json::parse(listener->library().at(QStringLiteral("@health/summaries_v8")).toUtf8())->toArray();
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(days[1].toObject().value(QStringLiteral("v")).toInt(), 2);
}

TEST_F(ListenerTest, CommandsOnTheStoredData) {
    auto listener = make();
    ASSERT_TRUE(
        listener->importFile(R"({"profile":"P","days":[{"date":"2026-02-02"},{"date":"2026-02-01"}]})"));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Corpus opened from a file"));
    ASSERT_TRUE(listener->importFile(R"({"type":"days","profile":"","days":[{"date":"2026-02-03"}]})"));
    EXPECT_EQ(listener->corpus().profile, QStringLiteral("P"));
    EXPECT_EQ(listener->corpus().days.size(), 3u);
    EXPECT_FALSE(listener->importFile("not json"));
    EXPECT_EQ(listener->corpus().days.size(), 3u);

    EXPECT_EQ(*listener->exportArchive(), QByteArray("{}"));
    ASSERT_TRUE(
        listener->importArchive(R"({"@recovery/scores_v1":"{\"2025-12-01\":{}}","@lab/tests_v1":"[]"})"));
    EXPECT_EQ(listener->archiveOldestDay(), QStringLiteral("2025-12-01"));
    EXPECT_GT(listener->archiveBytes(), 0);
    EXPECT_FALSE(listener->archive().count(QStringLiteral("@lab/tests_v1")));
    EXPECT_TRUE(listener->library().count(QStringLiteral("@recovery/scores_v1")));
    EXPECT_FALSE(listener->importArchive(R"({"a":1})"));

    int changes = 0;
    listener->setOnCorpusChange([&] { ++changes; });
    ASSERT_TRUE(listener->forgetEverything());
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Nothing on this Mac"));
    EXPECT_FALSE(QFile::exists(file("corpus.json")));
    EXPECT_FALSE(QFile::exists(file("archive.json")));
    EXPECT_FALSE(listener->archiveOldestDay());
    EXPECT_EQ(listener->archiveBytes(), 0);
    ASSERT_TRUE(listener->forgetEverything());
    EXPECT_EQ(changes, 2);
}

TEST_F(ListenerTest, ForgettingReportsAFileThatStays) {
    auto listener = make();
    // A non-empty folder in place of library.json cannot be deleted as a file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("library.json/inner")));
    const auto result = listener->forgetEverything();
    EXPECT_FALSE(result);
    EXPECT_NE(listener->statusLine(), QStringLiteral("Nothing on this Mac"));
    EXPECT_TRUE(listener->lastError().contains(QStringLiteral("library.json")));
}

// A peer this project did not write: openssl's own TLS-PSK client as the phone.
TEST_F(ListenerTest, OpensslClientPairsAndSends) {
    auto listener = make();
    listener->start();
    const SessionTLS::Parameters params = SessionTLS::parameters(listener->pairingCode());
    QProcess client;
    client.start(QStringLiteral("openssl"),
                 {QStringLiteral("s_client"), QStringLiteral("-connect"),
                  QStringLiteral("127.0.0.1:%1").arg(listener->port()), QStringLiteral("-tls1_2"),
                  QStringLiteral("-cipher"), QStringLiteral("PSK-AES128-GCM-SHA256"), QStringLiteral("-psk"),
                  QString::fromLatin1(params.psk.toHex()), QStringLiteral("-psk_identity"),
                  QString::fromLatin1(params.identity), QStringLiteral("-quiet"),
                  QStringLiteral("-no_ign_eof")});
    ASSERT_TRUE(client.waitForStarted(5000));
    client.write("{\"type\":\"hello\",\"code\":\"" + listener->pairingCode().toUtf8() + "\"}\n");
    client.write(kCorpusLine + "\n");
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (out.count('\n') < 2 && !deadline.hasExpired()) {
        QTest::qWait(20); // the listener lives on this thread: keep its events moving
        out += client.readAllStandardOutput();
    }
    client.closeWriteChannel();
    QDeadlineTimer exit(5000);
    while (client.state() != QProcess::NotRunning && !exit.hasExpired())
        QTest::qWait(20);
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 2) << out.toStdString() << client.readAllStandardError().toStdString();
    EXPECT_EQ(object(lines[0]).value(QStringLiteral("type")).toString(), QStringLiteral("hello"));
    EXPECT_EQ(lines[1], QByteArray("{\"type\":\"ok\"}"));
    EXPECT_TRUE(QFile::exists(file("corpus.json")));
    EXPECT_EQ(listener->corpus().profile, QStringLiteral("Runner"));
}

TEST_F(ListenerTest, TheDiagnosticAndTheExportedArchiveAreOwnerOnly) {
    const mode_t previous = ::umask(022);
    auto listener = make();
    listener->start();
    {
        auto phone = paired(*listener);
        phone->send(R"({"kind":"hello"})");
        EXPECT_FALSE(phone->readLine().isEmpty());
        EXPECT_TRUE(phone->waitClosed());
    }
    const QString exported = dir.filePath(QStringLiteral("export/archive.json"));
    const auto written = listener->exportArchiveTo(exported);
    ::umask(previous);
    ASSERT_TRUE(written) << written.error().toStdString();
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    EXPECT_EQ(mode(file("last-send-error.txt")), 0600u);
    EXPECT_EQ(mode(exported), 0600u);
    EXPECT_EQ(test::readAll(exported), QByteArray("{}"));
}
