/*
 * Runs a real SessionListener on loopback against a phone-side TLS client, and checks the reply
 * lines, the status and error texts, the change signals and the files left in a temporary folder.
 * The fixture's members hold the settings, clock and timings, and make() hands them to a new
 * listener, so a test changes them before that call. paired() then completes the handshake and the
 * hello, after which a test sends lines and reads one reply for each. Listeners made one after
 * another in a test share the folder and the settings, which is how a restart is played. Listener
 * and test share one thread, so waits have to keep the event loop turning.
 */
#include "link/SessionListener.h"
#include "common/Dates.h"
#include "common/Json.h"
#include "common/Settings.h"
#include "common/StoreFile.h"
#include "support/TestPhone.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslPreSharedKeyAuthenticator>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vitrel;
using namespace std::chrono_literals;

namespace {

// Text that is no JSON object gives an empty object, so a bad reply shows up as a failed
// comparison of its members instead of a crash on an empty result.
QJsonObject object(const QByteArray& line) {
    auto v = json::parse(line);
    return v && v->isObject() ? v->toObject() : QJsonObject();
}

// A newline ends a message, so simplified() folds the line breaks of this literal into single
// spaces. The days are out of order, one has its steps as text and one has no date: a correct read
// gives two days, 2026-03-01 first.
const QByteArray kCorpusLine = QByteArray(R"({"type":"corpus","schema":1,"profile":"Runner","days":[
    {"date":"2026-03-02","steps":9000},{"date":"2026-03-01","steps":"8000"},{"nodate":1}],
    "entries":{"@health/summaries_v8":"[{\"date\":\"2026-03-01\",\"steps\":8000}]","@settings/gender":"\"female\""},
    "history":"[{\"date\":\"2026-03-01\"}]"})")
                                   .simplified();

// The listener lives on this thread: its events run while the test waits.
bool waitForStatus(const SessionListener& listener, const QString& status) {
    // The 20 seconds are a ceiling, not a delay: the wait returns as soon as the status matches. A
    // blocking sleep here would stop the listener's own events and the status could not change.
    return QTest::qWaitFor([&] { return listener.statusLine() == status; }, 20000);
}

// The folder and the settings live as long as the test, longer than the listeners made in its
// body. The listener gets a plain pointer to the settings, so this order of lifetimes has to hold.
class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Fresh settings for each test, held in memory: a pairing code saved by one listener is
        // found by the next one in the same test, but does not reach another test.
        settings = Settings::inMemory();
    }

    // The returned listener does not listen yet; the caller still has to call start(). With
    // loadLater false, the stores are already read when this returns, so files a test wants found
    // at start-up must be written before the call.
    std::unique_ptr<SessionListener> make(std::chrono::milliseconds pairing = 10s,
                                          std::chrono::milliseconds cap = 120s, bool loadLater = false) {
        SessionListener::Environment env;
        env.settings = settings.get();
        // The name is looked up through the fixture when the listener asks for it, unlike the
        // settings around it, which are copied now.
        env.computerName = [this] { return computerName; };
        env.dataFolder = dir.path();
        env.address = QHostAddress::LocalHost;
        env.pairingDeadline = pairing;
        env.sessionCap = cap;
        env.clock = clock;
        // Most tests pair many times in a row from one address: the slowing of
        // guesses has tests of its own.
        env.verdictInterval = verdictInterval;
        env.firstHold = firstHold;
        env.loadLater = loadLater;
        return std::make_unique<SessionListener>(CorpusStore::inFolder(dir.path(), systemClock()), env);
    }

    // A phone that has paired with the listener's code.
    std::unique_ptr<test::TestPhone> paired(SessionListener& listener) {
        // The code is used twice: the phone object takes it for the handshake, and the hello line
        // repeats it. Reading the hello reply before returning means the session is already paired
        // when the caller sends its first line.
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
    Clock clock = systemClock();
    std::chrono::milliseconds verdictInterval{0};
    std::chrono::milliseconds firstHold{0};

    // Writes one corpus send through a listener of its own; true when acknowledged.
    bool listener0() {
        // Both the phone and the listener are gone when this returns, so the next listener on the
        // folder starts from what is on disk and nothing else.
        auto listener = make();
        listener->start();
        auto phone = paired(*listener);
        phone->send(kCorpusLine);
        return phone->readLine() == QByteArray("{\"type\":\"ok\"}");
    }
};


} // namespace

TEST_F(ListenerTest, PairsStoresEachSendAndAnswersIt) {
    // The name is 71 characters long: one accented letter, 68 times x, a quote and a backslash.
    // The phone should get the first 60, which are the accented letter and 59 times x, counted in
    // characters and not in UTF-8 bytes.
    computerName = QStringLiteral("\u00C9") + QString(68, u'x') + QStringLiteral("\"\\");
    auto listener = make();
    listener->start();
    ASSERT_NE(listener->port(), 0);
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Waiting for iPhone"));

    test::TestPhone phone(listener->pairingCode());
    ASSERT_TRUE(phone.connectTo(listener->port()));
    // Here the schema is sent as text, while the reply carries it as a number.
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

    // One new day and one that is already stored: 2026-03-03 is added and 2026-03-01 is replaced,
    // so the two stored days become three and the steps of the first drop from 8000 to 1. Asking
    // to receive turns the plain ok into one that carries the favorites.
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
    // The two entries are the recovery scores of the last send and the history kept from the
    // corpus send. The health summaries and the gender setting came with the first send, and the
    // last one did not repeat them, so they are gone from this file.
    EXPECT_EQ(library->size(), 2u);
    EXPECT_TRUE(library->count(QStringLiteral("@history/daily_v1")));
    EXPECT_TRUE(library->count(QStringLiteral("@recovery/scores_v1")));
    const auto archive = decodeStringMap(test::readAll(file("archive.json")));
    ASSERT_TRUE(archive);
    // The archive adds up over the sends, so the health summaries are still here although
    // library.json no longer has them.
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
    // The refusal has to arrive as a readable line before the connection closes; otherwise the
    // second phone would see no more than a dropped connection.
    EXPECT_EQ(second.readLine(),
              QByteArray(R"({"type":"error","message":"This Mac is already in a session."})"));
    EXPECT_TRUE(second.waitClosed());
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Paired"));
    // A library message without entries is enough here: its ok shows that the first session still
    // works after the second phone was turned away.
    first->send(R"({"type":"library"})");
    EXPECT_EQ(first->readLine(), QByteArray("{\"type\":\"ok\"}"));
}

TEST_F(ListenerTest, ASilentPhoneIsCutAtThePairingDeadlineWithoutAFailure) {
    // This phone completes the handshake but sends no hello, so the pairing deadline is what ends
    // the session. The 3 seconds allowed below leave ten times the deadline for a slow machine.
    auto listener = make(300ms);
    listener->start();
    test::TestPhone phone(listener->pairingCode());
    ASSERT_TRUE(phone.connectTo(listener->port()));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("iPhone connected"));
    EXPECT_TRUE(phone.waitClosed(3s));
    EXPECT_TRUE(waitForStatus(*listener, QStringLiteral("Waiting for iPhone")));
    EXPECT_TRUE(listener->lastError().isEmpty());
    // The count did not move: four wrong codes later there is still no new code.
}

TEST_F(ListenerTest, APairedPhoneIsCutAtTheSessionCap) {
    // The pairing deadline keeps its 10 seconds, so a close within 3 seconds can come from the 400
    // ms session cap and not from the other timer.
    auto listener = make(10s, 400ms);
    listener->start();
    auto phone = paired(*listener);
    EXPECT_TRUE(phone->waitClosed(3s));
    EXPECT_TRUE(waitForStatus(*listener, QStringLiteral("Waiting for iPhone")));
}

TEST_F(ListenerTest, FiveWrongCodesDrawANewCode) {
    auto listener = make();
    listener->start();
    const QString first = listener->pairingCode();
    // The drawn code could itself be 000000, so the wrong one is chosen to differ from it. With a
    // fixed guess the test would now and then pair by luck.
    const QString wrong =
        first == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    for (int i = 1; i <= 5; ++i) {
        // The wrong code goes into the handshake itself, so the attempt fails there and no hello
        // line is sent.
        test::TestPhone phone(wrong);
        EXPECT_FALSE(phone.connectTo(listener->port()));
        // The failure is counted before the session ends (or, at the fifth, a new code is drawn).
        if (i < 5)
            EXPECT_TRUE(waitForStatus(*listener, QStringLiteral("Waiting for iPhone"))) << i;
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return listener->pairingCode() != first; }, 20000));
        // The first four failures leave the code alone and give the same advice each time. The
        // fifth is left out here because its message is a different one, checked after the loop.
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
    // The new code must also be in the settings; otherwise the next start would bring back the
    // code that was just given up.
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
        // The handshake used the right code, but the first line is not a hello, so the session is
        // still unpaired and the corpus is refused.
        phone.send(R"({"type":"corpus","days":[]})");
        EXPECT_EQ(phone.readLine(), QByteArray(R"({"type":"error","message":"Pairing code refused."})"));
        EXPECT_TRUE(phone.waitClosed());
        EXPECT_TRUE(listener->lastError().startsWith(QStringLiteral("An iPhone could not pair.")));
    }
    {
        test::TestPhone phone(listener->pairingCode());
        ASSERT_TRUE(phone.connectTo(listener->port()));
        // There is no code in this hello, and the answer is still about the schema: the version is
        // judged first, so an outdated phone hears what is really wrong.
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
        // The diagnostic splits into three parts: an instant without fractions of a second, the
        // reason, and a rest that is not checked here. The reason ends in a space because the path
        // to the fault is empty.
        const QList<QByteArray> diag = test::readAll(file("last-send-error.txt")).split('\n');
        ASSERT_EQ(diag.size(), 3);
        EXPECT_TRUE(parseInstant(QString::fromUtf8(diag[0]), Fraction::Refused));
        EXPECT_EQ(diag[1], QByteArray("missing type at "));
    }
    {
        auto phone = paired(*listener);
        // One byte over the limit, 67,108,865 in all, and no newline among them. The listener has
        // to refuse while the line is still growing; if it waited for the end of the line, this
        // send would have no answer.
        phone->socket().write(QByteArray(64 * 1024 * 1024 + 1, 'a'));
        EXPECT_EQ(
            phone->readLine(60s),
            QByteArray(R"({"type":"error","message":"The send is larger than this Mac accepts (64 MB)."})"));
        EXPECT_TRUE(phone->waitClosed(60s));
        EXPECT_EQ(listener->lastError(), QStringLiteral("A send from the iPhone was too large."));
    }
}

TEST_F(ListenerTest, ASendThatCouldNotBeSavedIsNotAcknowledged) {
    auto listener = make();
    listener->start();
    // The folder is made after the listener has read its stores, so start-up is undisturbed and
    // the trouble appears when the corpus is to be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("corpus.json"))); // a folder where the file belongs
    auto phone = paired(*listener);
    phone->send(kCorpusLine);
    EXPECT_EQ(phone->readLine(),
              QByteArray(R"({"type":"error","message":"The Mac could not save this send."})"));
    EXPECT_TRUE(phone->waitClosed());
    // Nothing of the send is half kept: no library on disk, nothing new shown.
    EXPECT_EQ(listener->lastError(), QStringLiteral("Could not save the corpus."));
    EXPECT_FALSE(QFile::exists(file("library.json")));
    EXPECT_FALSE(QFile::exists(file("archive.json")));
    // What is shown must follow the disk. Since the save failed, the corpus in memory stays empty
    // too, and the phone has been told, so it can send again.
    EXPECT_EQ(listener->corpus(), AdvisorCorpus::empty());
    EXPECT_TRUE(listener->library().empty());
}

// The corpus could be written, the phone library could not: neither file
// changes, and the app goes on showing what is on disk.
TEST_F(ListenerTest, ASendWhoseLibraryIsRefusedLeavesTheCorpusAsItWas) {
    ASSERT_TRUE(listener0()); // a first send on disk
    const QByteArray corpusBefore = test::readAll(file("corpus.json"));
    ASSERT_TRUE(test::writeAll(file("library.json"), "[not a library"));
    // The lock keeps start-up from renaming the unreadable library out of the way. Without it the
    // file would be set aside and the later save would succeed, which is a different case.
    if (!test::lockFolder(dir.path(), true)) GTEST_SKIP() << "this file system cannot lock a folder";
    auto listener = make();
    // Unlocked again before the send, so the refusal below comes from the unreadable library still
    // in its place and not from a folder that can't be written.
    ASSERT_TRUE(test::lockFolder(dir.path(), false));
    EXPECT_TRUE(listener->lastError().contains(QStringLiteral("could not be moved aside")));
    const AdvisorCorpus shown = listener->corpus();
    const PhoneLibrary shownLibrary = listener->library();
    listener->start();
    auto phone = paired(*listener);
    phone->send(kCorpusLine);
    EXPECT_EQ(phone->readLine(),
              QByteArray(R"({"type":"error","message":"The Mac could not save this send."})"));
    EXPECT_EQ(listener->lastError(), QStringLiteral("Could not save the phone library."));
    EXPECT_EQ(test::readAll(file("corpus.json")), corpusBefore);
    EXPECT_EQ(test::readAll(file("library.json")), QByteArray("[not a library"));
    EXPECT_EQ(listener->corpus(), shown);
    EXPECT_EQ(listener->library(), shownLibrary);
    // The exact list also shows that no temporary file and no renamed copy stays behind after the
    // failed save.
    EXPECT_EQ(test::filesIn(dir.path()), (QStringList{QStringLiteral("archive.json"), QStringLiteral("corpus.json"),
                                                      QStringLiteral("library.json")}));
}

TEST_F(ListenerTest, EveryUnreadableStoreAtStartIsNamed) {
    ASSERT_TRUE(test::writeAll(file("corpus.json"), "{"));
    ASSERT_TRUE(test::writeAll(file("library.json"), "{"));
    ASSERT_TRUE(test::writeAll(file("archive.json"), "{"));
    auto listener = make();
    // All three files are broken at once, so the messages must be joined and not overwrite one
    // another. One arg() call fills both places marked %1 with the same file name.
    for (const char* name : {"corpus.json", "library.json", "archive.json"})
        EXPECT_TRUE(listener->lastError().contains(QStringLiteral("Could not read %1; it was kept as %1.unreadable-")
                                                       .arg(QString::fromUtf8(name))))
            << name << ": " << listener->lastError().toStdString();
}

// Four refusals before pairing reach the phone, and so does the fifth, whose
// new code restarts the listener.
TEST_F(ListenerTest, TheFifthRefusedLineReachesThePhoneBeforeTheClose) {
    auto listener = make();
    listener->start();
    const QString first = listener->pairingCode();
    for (int i = 1; i <= SessionListener::kFailureLimit; ++i) {
        // The right code is used, so the handshake succeeds and the refusal comes from the line
        // that follows. At the fifth round the listener restarts, and the error line must still be
        // delivered before that closes the connection.
        test::TestPhone phone(listener->pairingCode());
        ASSERT_TRUE(phone.connectTo(listener->port())) << i;
        phone.send(R"({"type":"corpus","days":[]})");
        EXPECT_EQ(phone.readLine(), QByteArray(R"({"type":"error","message":"Pairing code refused."})")) << i;
        EXPECT_TRUE(phone.waitClosed()) << i;
    }
    EXPECT_NE(listener->pairingCode(), first);
    auto phone = paired(*listener);
}

TEST_F(ListenerTest, ChangeSignalsFireOnceOnAChangeAndNeverOnAnEqualValue) {
    // The corpus carries the time of its last update. With a running clock a repeated send would
    // differ in that stamp and count as a change, so time stands still for this test.
    clock = fixedClock(QDateTime(QDate(2026, 3, 4), QTime(8, 0), Qt::UTC));
    auto listener = make();
    QSignalSpy code(listener.get(), &SessionListener::pairingCodeChanged);
    QSignalSpy status(listener.get(), &SessionListener::statusLineChanged);
    QSignalSpy error(listener.get(), &SessionListener::lastErrorChanged);
    QSignalSpy version(listener.get(), &SessionListener::minimumIosVersionChanged);
    QSignalSpy corpus(listener.get(), &SessionListener::corpusChanged);
    QSignalSpy library(listener.get(), &SessionListener::libraryChanged);
    QSignalSpy archive(listener.get(), &SessionListener::archiveChanged);

    // This is the value the listener already has, so no signal may come. Of the two calls with 3.0
    // below, just the first is a change.
    listener->setMinimumIosVersion(QStringLiteral("2.11.21"));
    EXPECT_EQ(version.count(), 0);
    listener->setMinimumIosVersion(QStringLiteral("3.0"));
    listener->setMinimumIosVersion(QStringLiteral("3.0"));
    EXPECT_EQ(version.count(), 1);

    listener->start();
    EXPECT_EQ(status.count(), 1); // "Starting…" to "Waiting for iPhone"
    const QString before = listener->pairingCode();
    listener->regenerateCode();
    EXPECT_NE(listener->pairingCode(), before);
    EXPECT_EQ(code.count(), 1);
    EXPECT_EQ(status.count(), 1); // still waiting: the restart is not a change

    auto phone = paired(*listener);
    // Connecting and pairing moved the status several times. The count starts again here, so the 1
    // expected below belongs to the corpus send.
    status.clear();
    const QByteArray line = R"({"type":"corpus","schema":1,"profile":"P","days":[{"date":"2026-03-01"}],)"
                            R"("entries":{"@recovery/scores_v1":"{\"2026-03-01\":{}}"}})";
    // This one line changes the corpus, the library and the archive together, and each of the
    // three signals must fire once, not once per step of the save.
    phone->send(line);
    ASSERT_EQ(phone->readLine(), QByteArray("{\"type\":\"ok\"}"));
    EXPECT_EQ(corpus.count(), 1);
    EXPECT_EQ(library.count(), 1);
    EXPECT_EQ(archive.count(), 1);
    EXPECT_EQ(status.count(), 1);
    phone->send(line); // the same send at the same time: nothing changes
    ASSERT_EQ(phone->readLine(), QByteArray("{\"type\":\"ok\"}"));
    EXPECT_EQ(corpus.count(), 1);
    EXPECT_EQ(library.count(), 1);
    EXPECT_EQ(archive.count(), 1);
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(error.count(), 0);
    EXPECT_EQ(code.count(), 1);
}

TEST_F(ListenerTest, StartUpSeedsTheArchiveAndSetsUnreadableFilesAside) {
    ASSERT_TRUE(
        test::writeAll(file("library.json"), R"({"@recovery/scores_v1":"{ \"2026-01-01\": {} }","@x":"1"})"));
    // In a stored file a day without a date makes the whole corpus unreadable, whereas in a
    // phone's send such a day is dropped and the rest is kept.
    ASSERT_TRUE(test::writeAll(file("corpus.json"),
                               R"({"schema":1,"profile":"","days":[{"nodate":1}],"updatedAt":""})"));
    // Five digits are not a valid code, so a new one of six is drawn instead of the saved one
    // being used.
    settings->setString(SessionListener::kPairingCodeKey, QStringLiteral("12345"));
    auto listener = make();
    EXPECT_EQ(listener->corpus(), AdvisorCorpus::empty());
    EXPECT_TRUE(listener->lastError().contains(QStringLiteral("corpus.json.unreadable-")))
        << listener->lastError().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("corpus.json.unreadable-*")}).size(), 1);
    const auto archive = decodeStringMap(test::readAll(file("archive.json")));
    ASSERT_TRUE(archive);
    // There was no archive yet, so it is filled from the library. The inner text keeps its odd
    // spaces, which shows that it is copied and not parsed and written anew; @x is not among the
    // archived keys and stays out.
    EXPECT_EQ(archive->at(QStringLiteral("@recovery/scores_v1")), QStringLiteral("{ \"2026-01-01\": {} }"));
    EXPECT_FALSE(archive->count(QStringLiteral("@x")));
    EXPECT_EQ(listener->pairingCode().size(), 6);
    EXPECT_NE(listener->pairingCode(), QStringLiteral("12345"));

    // An unreadable archive is kept aside, not written over.
    ASSERT_TRUE(test::writeAll(file("archive.json"), "[not an archive"));
    auto again = make();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("archive.json.unreadable-*")}).size(), 1);
    // The recovery scores are back because the new archive is filled from library.json once more,
    // after the broken file was set aside.
    EXPECT_TRUE(again->archive().count(QStringLiteral("@recovery/scores_v1")));
}

TEST_F(ListenerTest, StoresReadLaterAreReadOnceAndToldToTheirReaders) {
    ASSERT_TRUE(
        test::writeAll(file("library.json"), R"({"@recovery/scores_v1":"{\"2026-01-01\":{}}","@x":"1"})"));
    ASSERT_TRUE(test::writeAll(file("archive.json"), R"({"@recovery/scores_v1":"{\"2025-06-01\":{}}"})"));
    auto listener = make(10s, 120s, true);
    EXPECT_FALSE(listener->storesLoaded());
    EXPECT_TRUE(listener->library().empty());
    EXPECT_EQ(listener->pairingCode().size(), 6) << "the code shows before the stores are read";
    QSignalSpy library(listener.get(), &SessionListener::libraryChanged);
    QSignalSpy corpus(listener.get(), &SessionListener::corpusChanged);
    // Taken before the load, so that the check below can tell one step from two: loading twice
    // must raise the revision once and fire each signal once.
    const quint64 revision = listener->libraryRevision();
    listener->loadStores();
    listener->loadStores();
    EXPECT_TRUE(listener->storesLoaded());
    EXPECT_EQ(library.size(), 1);
    EXPECT_EQ(corpus.size(), 1);
    EXPECT_EQ(listener->libraryRevision(), revision + 1);
    EXPECT_EQ(listener->library().at(QStringLiteral("@x")), QStringLiteral("1"));
    // The library starts at 2026-01-01 and the archive file at 2025-06-01; the earlier date shows
    // that the archive file was read and not just filled from the library.
    EXPECT_EQ(listener->archiveOldestDay(), QStringLiteral("2025-06-01"));
}

// Whatever comes first, listening or one of the person's commands, reads the
// stores before it: nothing works on an empty library or writes over a store.
TEST_F(ListenerTest, StoresReadLaterAreReadBeforeListeningOrAnyCommand) {
    ASSERT_TRUE(
        test::writeAll(file("library.json"), R"({"@recovery/scores_v1":"{\"2026-01-01\":{}}","@x":"1"})"));
    ASSERT_TRUE(test::writeAll(file("archive.json"), R"({"@recovery/scores_v1":"{\"2025-06-01\":{}}"})"));
    // Each entry is the first thing done to a listener whose stores are still unread. The archive
    // on disk carries over from one entry to the next, and the imported day 2025-12-01 is later
    // than 2025-06-01, so the oldest day expected in the loop is the same for all of them.
    const std::vector<std::pair<const char*, std::function<void(SessionListener&)>>> firsts = {
        {"listening", [](SessionListener& l) { l.start(); }},
        {"an archive import",
         [](SessionListener& l) {
             EXPECT_TRUE(l.importArchive(R"({"@recovery/scores_v1":"{\"2025-12-01\":{}}"})"));
         }},
        {"a corpus file",
         [](SessionListener& l) {
             EXPECT_TRUE(
                 l.importFile(R"({"type":"corpus","schema":1,"profile":"","days":[{"date":"2026-01-02"}]})"));
         }},
        {"an export",
         [this](SessionListener& l) {
             const auto exported = l.exportArchive();
             ASSERT_TRUE(exported);
             // Compared as maps, so the order and spacing of the two texts do not matter. An
             // export of unread stores would be empty and fail here.
             EXPECT_EQ(decodeStringMap(*exported), decodeStringMap(test::readAll(file("archive.json"))));
         }},
    };
    for (const auto& [name, first] : firsts) {
        SCOPED_TRACE(name);
        auto listener = make(10s, 120s, true);
        EXPECT_EQ(listener->port(), 0) << "no phone is heard before the stores are read";
        first(*listener);
        EXPECT_TRUE(listener->storesLoaded());
        EXPECT_TRUE(listener->library().count(QStringLiteral("@x")));
        // If a command had worked on an empty archive and saved it, the stored day of 2025-06-01
        // would be lost, and this is where it would show.
        EXPECT_EQ(listener->archiveOldestDay(), QStringLiteral("2025-06-01"));
    }

    // A phone's send once listening joins the stored history.
    auto listener = make(10s, 120s, true);
    listener->start();
    auto phone = paired(*listener);
    phone->send(R"({"type":"library","entries":{"@recovery/scores_v1":"{\"2026-02-01\":{}}"}})");
    EXPECT_EQ(phone->readLine(), QByteArray("{\"type\":\"ok\"}"));
    EXPECT_EQ(listener->archiveOldestDay(), QStringLiteral("2025-06-01"));
}

TEST_F(ListenerTest, ArchiveKeepsWhatThePhoneNoLongerSends) {
    auto listener = make();
    listener->start();
    auto phone = paired(*listener);
    phone->send(
        R"({"type":"library","entries":{"@health/summaries_v8":"[{\"date\":\"2026-01-01\"},{\"date\":\"2026-01-02\"}]"}})");
    EXPECT_EQ(phone->readLine(), QByteArray("{\"type\":\"ok\"}"));
    // The second send no longer has 2026-01-01, repeats 2026-01-02 with a new value and adds
    // 2026-01-03. The merged view must have all three days, with the newer version of the repeated
    // one.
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
    // A file without a type is read as a whole corpus. The next one says "days", so it is merged:
    // the empty profile does not replace "P", and two days become three.
    ASSERT_TRUE(
        listener->importFile(R"({"profile":"P","days":[{"date":"2026-02-02"},{"date":"2026-02-01"}]})"));
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Corpus opened from a file"));
    ASSERT_TRUE(listener->importFile(R"({"type":"days","profile":"","days":[{"date":"2026-02-03"}]})"));
    EXPECT_EQ(listener->corpus().profile, QStringLiteral("P"));
    EXPECT_EQ(listener->corpus().days.size(), 3u);
    // Neither text that is no JSON nor a JSON object that is no corpus file
    // touches the stored corpus.
    const QString stamp = listener->corpus().updatedAt;
    for (const char* stranger : {"not json", "{}", R"({"hello":1})"}) {
        EXPECT_FALSE(listener->importFile(QByteArray(stranger))) << stranger;
        EXPECT_EQ(listener->corpus().days.size(), 3u) << stranger;
        EXPECT_EQ(listener->corpus().updatedAt, stamp) << stranger;
    }

    // The imports so far brought days for the corpus but no library entries, so the archive is an
    // empty object and not an error.
    EXPECT_EQ(*listener->exportArchive(), QByteArray("{}"));
    const quint64 revision = listener->libraryRevision();
    // Two keys are offered and one is accepted: the lab tests are not among the archived stores
    // and are dropped without failing the import.
    ASSERT_TRUE(
        listener->importArchive(R"({"@recovery/scores_v1":"{\"2025-12-01\":{}}","@lab/tests_v1":"[]"})"));
    EXPECT_EQ(listener->libraryRevision(), revision + 1) << "a new library is a new revision";
    ASSERT_TRUE(
        listener->importArchive(R"({"@recovery/scores_v1":"{\"2025-12-01\":{}}"})"));
    EXPECT_EQ(listener->libraryRevision(), revision + 1) << "the same library again is not";
    EXPECT_EQ(listener->archiveOldestDay(), QStringLiteral("2025-12-01"));
    EXPECT_GT(listener->archiveBytes(), 0);
    EXPECT_FALSE(listener->archive().count(QStringLiteral("@lab/tests_v1")));
    EXPECT_TRUE(listener->library().count(QStringLiteral("@recovery/scores_v1")));
    // An archive maps text to text, so a number as a value makes the whole import fail.
    EXPECT_FALSE(listener->importArchive(R"({"a":1})"));

    int changes = 0;
    listener->setOnCorpusChange([&] { ++changes; });
    ASSERT_TRUE(listener->forgetEverything());
    // One step for the import and one for forgetting, which empties the library; the repeated
    // import in between added none.
    EXPECT_EQ(listener->libraryRevision(), revision + 2);
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Nothing on this computer"));
    EXPECT_FALSE(QFile::exists(file("corpus.json")));
    EXPECT_FALSE(QFile::exists(file("archive.json")));
    EXPECT_FALSE(listener->archiveOldestDay());
    EXPECT_EQ(listener->archiveBytes(), 0);
    ASSERT_TRUE(listener->forgetEverything());
    // The second call had nothing left to delete, yet it still succeeds and still calls the
    // handler: this callback is told of every forgetting, not just of a change in value.
    EXPECT_EQ(changes, 2);
}

TEST_F(ListenerTest, ForgettingReportsAFileThatStays) {
    auto listener = make();
    // A non-empty folder in place of library.json cannot be deleted as a file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("library.json/inner")));
    const auto result = listener->forgetEverything();
    EXPECT_FALSE(result);
    // A file that stays means the data is not gone, so the status must not claim an empty computer
    // and the error has to name what is left.
    EXPECT_NE(listener->statusLine(), QStringLiteral("Nothing on this computer"));
    EXPECT_TRUE(listener->lastError().contains(QStringLiteral("library.json")));
}

// A peer this project did not write: openssl's own TLS-PSK client as the phone.
TEST_F(ListenerTest, OpensslClientPairsAndSends) {
    auto listener = make();
    listener->start();
    // The key and the identity come from the same function of the code that the project uses, so
    // this test covers the wire format and the handshake, not how the key is derived.
    const SessionTLS::Parameters params = SessionTLS::parameters(listener->pairingCode());
    QProcess client;
    // The client is held to TLS 1.2 and one pre-shared-key cipher suite, and takes the key as hex.
    // With -quiet it would ignore the end of its input; -no_ign_eof turns that off again, so it
    // exits once its input is closed.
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
    // Two newlines mean two complete replies, one for the hello and one for the corpus. Output can
    // arrive in pieces, so it is gathered until both are there or the time is up.
    while (out.count('\n') < 2 && !deadline.hasExpired()) {
        QTest::qWait(20); // the listener lives on this thread: keep its events moving
        out += client.readAllStandardOutput();
    }
    // The end of its input makes the client leave by itself, which the loop below waits for while
    // the listener's events go on.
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
    // Under this mask a new file would normally be readable by everyone, mode 0644. The 0600
    // expected below can then come just from the code that writes the files, not from strict
    // defaults on the machine.
    const mode_t previous = ::umask(022);
    auto listener = make();
    listener->start();
    {
        auto phone = paired(*listener);
        phone->send(R"({"kind":"hello"})");
        EXPECT_FALSE(phone->readLine().isEmpty());
        EXPECT_TRUE(phone->waitClosed());
    }
    // The export folder does not exist yet, so the export has to create it on the way.
    const QString exported = dir.filePath(QStringLiteral("export/archive.json"));
    const auto written = listener->exportArchiveTo(exported);
    ::umask(previous);
    // Checked after the mask is restored: a failed ASSERT leaves the test at once, and the mask
    // belongs to the whole process, so later tests would inherit it.
    ASSERT_TRUE(written) << written.error().toStdString();
    // A file that can't be examined gives 0, which differs from 0600 and so fails the check.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    EXPECT_EQ(mode(file("last-send-error.txt")), 0600u);
    EXPECT_EQ(mode(exported), 0600u);
    EXPECT_EQ(test::readAll(exported), QByteArray("{}"));
}

namespace {

enum class Attempt { Paired, Refused, Unheard };

// One pairing try from a loopback address of its own: paired, refused by the
// handshake (a verdict on the code), or closed before any handshake.
// Whether the listener took up the handshake: it asks for the key only then.
std::shared_ptr<bool> heardBy(test::TestPhone& phone) {
    // The flag is shared between the connection and the caller, so it can still be read after the
    // phone is gone. The socket is also the context object, which ends the connection together
    // with the socket.
    auto heard = std::make_shared<bool>(false);
    QObject::connect(&phone.socket(), &QSslSocket::preSharedKeyAuthenticationRequired, &phone.socket(),
                     [heard](QSslPreSharedKeyAuthenticator*) { *heard = true; });
    return heard;
}

Attempt attempt(SessionListener& listener, const QString& code, const char* from) {
    test::TestPhone phone(code);
    const std::shared_ptr<bool> heard = heardBy(phone);
    // Binding before connecting fixes the source address, which is how one machine plays several
    // strangers; port 0 leaves the port to the system.
    if (!phone.socket().bind(QHostAddress(QString::fromLatin1(from)), 0)) return Attempt::Unheard;
    if (phone.connectTo(listener.port())) return Attempt::Paired;
    // A refused handshake ends once the listener has closed it.
    phone.waitClosed(2s);
    // Both outcomes look like a closed connection from here. The flag tells them apart: a
    // handshake that was taken up asked for the key, and one that was turned away did not.
    return *heard ? Attempt::Refused : Attempt::Unheard;
}

// Read from the listener at each call, because the code changes during these tests and a guess
// fixed in advance could become the right one.
QString wrongCode(const SessionListener& listener) {
    return listener.pairingCode() == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
}

} // namespace

// Strangers on several addresses, many connections at once: however hard
// they push, the code is judged about once per interval.
TEST_F(ListenerTest, GuessesAreJudgedAtABoundedRateWhateverTheConnections) {
    verdictInterval = 200ms;
    // Longer than the whole run, so an address that draws a new code stays out until the end. The
    // eight addresses let the pressure go on from others.
    firstHold = 60s;
    auto listener = make();
    listener->start();
    const char* addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                               "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9"};
    std::vector<std::pair<std::unique_ptr<test::TestPhone>, std::shared_ptr<bool>>> phones;
    int verdicts = 0;
    int next = 0;
    QElapsedTimer clockTime;
    clockTime.start();
    constexpr qint64 kRunMs = 2000;
    while (clockTime.elapsed() < kRunMs) {
        // Connections that have ended are removed, and each one that got as far as a handshake is
        // counted as one verdict. Those closed unheard leave the count alone, since they told the
        // stranger nothing about the code.
        std::erase_if(phones, [&](const auto& p) {
            if (p.first->socket().state() != QAbstractSocket::UnconnectedState) return false;
            if (*p.second) ++verdicts;
            return true;
        });
        // Six connections are kept open at any time, taking the addresses in turn, so there is
        // more waiting than the rate allows to be judged.
        while (phones.size() < 6) {
            auto phone = std::make_unique<test::TestPhone>(wrongCode(*listener));
            auto heard = heardBy(*phone);
            phone->socket().bind(QHostAddress(QString::fromLatin1(addresses[next++ % 8])), 0);
            phone->connectOnly(listener->port());
            phones.emplace_back(std::move(phone), std::move(heard));
        }
        QTest::qWait(2);
    }
    // Connections still open at the end may have been judged already, so leaving them out would
    // make the count too low.
    for (const auto& p : phones)
        if (*p.second) ++verdicts;
    // Without this a listener that answered nobody would pass the upper bound.
    EXPECT_GT(verdicts, 0);
    // In 2000 ms at one per 200 ms there is room for 10 verdicts; with 3 more for the start and
    // the end of the run the limit is 13.
    EXPECT_LE(verdicts, kRunMs / 200 + 3) << "verdicts in " << kRunMs << " ms";
}

// The address whose guesses drew a new code is not heard for a while, twice
// as long after each draw; the owner, on another address, pairs meanwhile.
TEST_F(ListenerTest, AGuessingAddressIsHeldAndTheOwnerStillPairs) {
    firstHold = 600ms;
    auto listener = make();
    listener->start();
    const char* stranger = "127.0.0.2";
    // Stops at the first attempt that is not refused and names it, so a hold that starts too early
    // is reported where it happens and not as a code that failed to change.
    const auto refusals = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (const Attempt a = attempt(*listener, wrongCode(*listener), stranger); a != Attempt::Refused) {
                ADD_FAILURE() << "attempt " << i << " was " << int(a);
                return false;
            }
        return true;
    };

    // First draw: 600 ms.
    QString before = listener->pairingCode();
    ASSERT_TRUE(refusals(SessionListener::kFailureLimit));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener->pairingCode() != before; }, 5000));
    // Started once the new code has been seen, so the hold itself began slightly earlier. The
    // checks below keep their distance from 600 ms on both sides, at about 300 and 850.
    QElapsedTimer since;
    since.start();
    const QString drawn = listener->pairingCode();
    // Held: closed unheard, even with the right code, and nothing counts.
    EXPECT_EQ(attempt(*listener, wrongCode(*listener), stranger), Attempt::Unheard);
    // Even the right code gets no hearing from the held address; otherwise a stranger could learn
    // from the difference that a guess was correct.
    EXPECT_EQ(attempt(*listener, drawn, stranger), Attempt::Unheard);
    EXPECT_EQ(listener->pairingCode(), drawn);
    // The owner pairs from another address with the new code.
    {
        test::TestPhone phone(drawn);
        ASSERT_TRUE(phone.connectTo(listener->port()));
        phone.send("{\"type\":\"hello\",\"schema\":1,\"code\":\"" + drawn.toUtf8() + "\"}");
        EXPECT_EQ(object(phone.readLine()).value(QStringLiteral("type")).toString(), QStringLiteral("hello"));
    }
    // Waits for what is left until 300 ms after the draw. The attempts before may have used up
    // that time, and max() keeps the wait from going negative.
    QTest::qWait(int(std::max<qint64>(0, 300 - since.elapsed())));
    EXPECT_EQ(attempt(*listener, wrongCode(*listener), stranger), Attempt::Unheard);
    QTest::qWait(int(std::max<qint64>(0, 850 - since.elapsed())));
    // The hold is over and the guess is judged again. This refusal is already the first of the
    // next five.
    ASSERT_EQ(attempt(*listener, wrongCode(*listener), stranger), Attempt::Refused);

    // Second draw: twice as long.
    before = listener->pairingCode();
    // One less than the limit, because the refusal just above counts too: 1 and 4 make the second
    // draw.
    ASSERT_TRUE(refusals(SessionListener::kFailureLimit - 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener->pairingCode() != before; }, 5000));
    since.restart();
    // At 900 ms the first hold of 600 would be over, but the doubled one of 1200 is not. The last
    // attempt comes after about 1450 ms, when it must be judged again.
    QTest::qWait(900);
    EXPECT_EQ(attempt(*listener, wrongCode(*listener), stranger), Attempt::Unheard);
    QTest::qWait(int(std::max<qint64>(0, 1450 - since.elapsed())));
    EXPECT_EQ(attempt(*listener, wrongCode(*listener), stranger), Attempt::Refused);
}

// A send writes three files. When the rename of the second or the third
// fails after the first went through, the ones already renamed are put back:
// on disk all three stay as they were, and so does what the app shows.
TEST_F(ListenerTest, ASendWhoseLaterRenameFailsLeavesEveryFileAsItWas) {
    ASSERT_TRUE(listener0()); // a first send on disk
    for (const char* failing : {"library.json", "archive.json"}) {
        SCOPED_TRACE(failing);
        const QStringList names{QStringLiteral("archive.json"), QStringLiteral("corpus.json"),
                                QStringLiteral("library.json")};
        // Taken afresh in each round, so the comparison is with what the files held just before
        // this send.
        QMap<QString, QByteArray> before;
        for (const QString& name : names) before[name] = test::readAll(dir.filePath(name));
        auto listener = make();
        const AdvisorCorpus shownCorpus = listener->corpus();
        const PhoneLibrary shownLibrary = listener->library();
        const PhoneLibrary shownArchive = listener->archive();
        listener->start();
        auto phone = paired(*listener);
        const QString failingPath = file(failing);
        // The fault is set for StoreFile as a whole, not for this listener, and hits one path
        // alone, so the renames before it go through and have to be undone.
        StoreFile::setRenameFaultForTests([&](const QString& path) { return path == failingPath; });
        // The profile, the day and the setting all differ from what is stored, so a file that was
        // not put back can't pass for the old one.
        phone->send(QByteArray(R"({"type":"corpus","schema":1,"profile":"Cyclist","days":[{"date":"2026-03-05","steps":12000}],)"
                               R"("entries":{"@settings/gender":"\"male\""}})"));
        const QByteArray reply = phone->readLine();
        // Cleared as soon as the reply is in, before the checks and before the next round, where a
        // leftover fault could spoil a save that should work.
        StoreFile::setRenameFaultForTests({});
        EXPECT_EQ(reply, QByteArray(R"({"type":"error","message":"The Mac could not save this send."})"));
        // The text is the same in both rounds: a failure at the archive is reported as one of the
        // phone library too.
        EXPECT_EQ(listener->lastError(), QStringLiteral("Could not save the phone library."));
        for (const QString& name : names) EXPECT_EQ(test::readAll(dir.filePath(name)), before[name]) << name.toStdString();
        EXPECT_EQ(test::filesIn(dir.path()), names);
        EXPECT_EQ(listener->corpus(), shownCorpus);
        EXPECT_EQ(listener->library(), shownLibrary);
        EXPECT_EQ(listener->archive(), shownArchive);
    }
}
