/*
 * Runs the app model's export, import and forget against real files in a test folder, with a
 * script answering the dialogs in place of a person. A test builds the model through
 * makeWithDialogs(), sets the answer (save, open or forget) before the call, and afterwards
 * compares the recorded dialog lines, the model's state and the files on disk. For forgetting,
 * work is held half done on a ConsentWait, the forget falls in the middle, and the work is then
 * let go to see whether it still stores anything. The order matters there: a held task has to be
 * resumed before it is waited for.
 */
#include "ModelFixture.h"
#include "OpsFixtures.h"

#include "app/model/ArchiveDialogs.h"
#include "app/model/ArchiveFile.h"
#include "app/model/LabPageModel.h"
#include "app/model/SleepModel.h"
#include "common/Ids.h"
#include "common/StoreFile.h"
#include "lab/LabStore.h"
#include "report/runs/ReportBook.h"
#include "stores/Archive.h"
#include "support/LogCapture.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>

#include <sys/stat.h>

namespace vitrel::test {
namespace {

// Answers the panels and alerts from a script and writes down what was shown.
class ScriptedDialogs final : public ArchiveDialogs {
public:
    // Empty means the person cancelled the save panel, which is what a test gets until it sets a
    // path.
    std::optional<QString> save;
    std::optional<QString> open;
    // The answer to confirm(). It starts as a refusal, so a test has to agree to forgetting
    // explicitly.
    bool forget = false;
    // One line for a call, in call order, as kind and text, then " | " and the rest. Tests compare
    // whole lines or their beginnings, so a change of this format breaks them.
    QStringList shown;

    // The line is written down before the answer is given, so a cancelled panel leaves a trace
    // too.
    std::optional<QString> savePath(const QString& proposedName, const QString& message) override {
        shown << QStringLiteral("save ") + proposedName + QStringLiteral(" | ") + message;
        return save;
    }
    std::optional<QString> openPath(const QString& message) override {
        shown << QStringLiteral("open | ") + message;
        return open;
    }
    void alert(const QString& message, const QString& informative) override {
        shown << QStringLiteral("alert ") + message + QStringLiteral(" | ") + informative;
    }
    // The informative text is not recorded: a confirm line holds just the message and the title of
    // the confirming button.
    bool confirm(const QString& message, const QString&, const QString& confirmTitle) override {
        shown << QStringLiteral("confirm ") + message + QStringLiteral(" | ") + confirmTitle;
        return forget;
    }
};

// A report run that stops at its first statement until the test resumes the wait. The arguments
// are taken by value because the coroutine goes on long after the call that started it, when
// references to the caller's values could dangle.
QCoro::Task<RoutineRunner::Outcome> slowRun(ConsentWait<bool> done, ReportRoutine routine,
                                            ReportMemory memory, QString today, QString stamp) {
    co_await done;
    // Counting the day makes the returned memory differ from a blank one, so a run stored after a
    // forget would show up in reportMemory() as well as among the runs.
    memory.daily[today] += 1;
    ReportRun run;
    run.id = newId();
    run.routineID = routine.id;
    run.ranAt = stamp;
    co_return RoutineRunner::Outcome{run, memory};
}

class AppModelArchive : public ModelFixture {
protected:
    // Shared with the model, so a test can change the answers and read the record after the model
    // is built. A new fixture for each test means the record starts empty.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    AppModel& makeWithDialogs() {
        AppModel& m = make();
        m.setArchiveDialogs(dialogs);
        return m;
    }

    // The phone archive of another Mac, with one night.
    static QByteArray phoneArchive() {
        // The archive is a map from text to text, so the night's record is itself JSON written
        // inside a string value.
        return *encodeStringMap(
            {{QStringLiteral("@nights/derived_v1"),
              QStringLiteral(R"({"2026-12-01":{"date":"2026-12-01","asleepMinutes":420}})")}});
    }
};

TEST_F(AppModelArchive, ExportWritesAnOwnerOnlyFileWithLabAndReports) {
    AppModel& m = makeWithDialogs();
    const QString out = path(QStringLiteral("out/Vitrel archive.json"));
    QDir().mkpath(QFileInfo(out).path());

    // Cancelled: nothing is written.
    m.exportArchive();
    // The whole list is compared: a cancelled export shows the save panel and nothing after it, no
    // alert either.
    EXPECT_EQ(dialogs->shown,
              QStringList{
                  QStringLiteral("save Vitrel archive.json | Nothing kept yet (Zero KB). The file holds your "
                                 "health records. Keep it private.")});
    EXPECT_FALSE(QFile::exists(out));

    dialogs->save = out;
    m.exportArchive();
    ASSERT_TRUE(QFile::exists(out));
    // The mask keeps the group and other bits and drops the owner's. Mode 0600 leaves nothing and
    // passes; 0640 would leave ReadGroup and fail.
    EXPECT_EQ(QFileInfo(out).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    std::optional<PhoneLibrary> file = decodeStringMap(readAll(out));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->contains(ArchiveFile::labTestsKey)); // no tests, no key
    EXPECT_TRUE(file->contains(ArchiveFile::reportBookKey));
    EXPECT_TRUE(file->contains(ArchiveFile::reportMemoryKey));

    // The second export goes to the same path, so it also has to replace the first file. With one
    // test saved the lab key now appears, holding one entry.
    m.saveLab(labTest(QStringLiteral("E1")));
    m.exportArchive();
    file = decodeStringMap(readAll(out));
    ASSERT_TRUE(file);
    EXPECT_EQ(ArchiveFile::labTests(*file)->size(), 1u);

    // Importing what this Mac exported adds nothing.
    const std::vector<LabExperiment> tests = m.labExperiments();
    // Copies taken before the import, so the comparisons below are with the earlier state and not
    // with the model itself.
    const ReportBook book = m.reportBook();
    const ReportMemory memory = m.reportMemory();
    dialogs->open = out;
    m.importArchive();
    EXPECT_FALSE(dialogs->shown.back().startsWith(QStringLiteral("alert")));
    EXPECT_EQ(m.labExperiments(), tests);
    EXPECT_EQ(m.reportBook(), book);
    EXPECT_EQ(m.reportMemory(), memory);

    // A place that cannot be written (its folder is a file): the alert.
    ASSERT_TRUE(writeAll(path(QStringLiteral("plain")), "x"));
    dialogs->save = path(QStringLiteral("plain/a.json"));
    m.exportArchive();
    EXPECT_TRUE(dialogs->shown.back().startsWith(QStringLiteral("alert Could not export the archive. | ")));
}

TEST_F(AppModelArchive, ImportGoesPhoneRecordsThenLabThenReports) {
    AppModel& m = makeWithDialogs();
    m.saveLab(labTest(QStringLiteral("E1")));

    PhoneLibrary file = *decodeStringMap(phoneArchive());
    // It has the same id as our own test and another name, and the name tells afterwards which of
    // the two was kept. E2 is the one this computer lacks.
    LabExperiment theirs = labTest(QStringLiteral("E1"));
    theirs.name = QStringLiteral("Theirs");
    file[ArchiveFile::labTestsKey] = *ArchiveFile::labTestsText({theirs, labTest(QStringLiteral("E2"))});
    ReportBook book;
    book.routines = ReportRoutine::builtIns();
    ReportRun run;
    run.id = QStringLiteral("RUN1");
    run.routineID = ReportRoutine::builtIns().front().id;
    run.ranAt = QStringLiteral("2026-12-01T07:00:00Z");
    book.runs = {run};
    file[ArchiveFile::reportBookKey] = QString::fromUtf8(*book.encoded());
    const QString in = path(QStringLiteral("in.json"));
    ASSERT_TRUE(writeAll(in, *encodeStringMap(file)));

    dialogs->open = in;
    m.importArchive();
    EXPECT_EQ(dialogs->shown.front(),
              QStringLiteral("open | Records this computer does not have are added. Records "
                             "already here stay as they are."));
    EXPECT_TRUE(m.listener().archive().contains(QStringLiteral("@nights/derived_v1")));
    ASSERT_EQ(m.labExperiments().size(), 2u);
    // Ours is still in front and E2 comes after it: two tests in all, not three, because the two
    // with the id E1 count as one.
    EXPECT_NE(m.labExperiments().front().name, QStringLiteral("Theirs")); // ours stays
    EXPECT_EQ(m.labExperiments().back().id, QStringLiteral("E2"));
    EXPECT_TRUE(m.run(QStringLiteral("RUN1")));
    // Fresh stores read the files again, so an import that changed the model but did not reach the
    // disk fails here.
    EXPECT_EQ(LabStore(path(LabStore::fileName), systemClock()).load().tests.size(), 2u);
    EXPECT_TRUE(ReportBook::load(path(ReportBook::fileName), systemClock()).book.runs.size() == 1u);
}

TEST_F(AppModelArchive, AFileThatIsNoArchiveChangesNothing) {
    AppModel& m = makeWithDialogs();
    // The cases fail at different depths: text that is not JSON, JSON that is not an object, and
    // an object with a known key whose value is a number instead of text.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"not json", "hello"}, {"an array", "[1,2]"}, {"numbers", R"({"@lab/tests_v1":1})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString in = path(QStringLiteral("bad.json"));
        ASSERT_TRUE(writeAll(in, c.bytes));
        dialogs->open = in;
        dialogs->shown.clear();
        m.importArchive();
        // The open panel adds its own line before the file is judged, so the last line is an alert
        // only if this import raised one.
        EXPECT_EQ(dialogs->shown.back(),
                  QStringLiteral("alert Could not import that file. | It is not a Vitrel archive."));
        EXPECT_TRUE(m.labExperiments().empty());
        EXPECT_TRUE(m.reportBook().runs.empty());
    }
    // A missing file gets the same words as a file with the wrong content, unlike a pipe, a device
    // or a folder, which have a reason of their own.
    dialogs->open = path(QStringLiteral("no such file.json"));
    m.importArchive();
    EXPECT_EQ(dialogs->shown.back(),
              QStringLiteral("alert Could not import that file. | It is not a Vitrel archive."));
}

// An archive this computer could not store says so, and the log says why,
// instead of calling the file no archive.
TEST_F(AppModelArchive, AnArchiveThatCannotBeStoredSaysSoAndLogsWhy) {
    AppModel& m = makeWithDialogs();
    const QString in = path(QStringLiteral("in.json"));
    ASSERT_TRUE(writeAll(in, phoneArchive()));
    dialogs->open = in;
    // The slash in the suffix limits the fault to the file named exactly archive.json. The import
    // file, in.json, does not match and was written before the fault was set.
    StoreFile::setRenameFaultForTests(
        [](const QString& p) { return p.endsWith(QLatin1String("/archive.json")); });
    // The fault belongs to StoreFile and not to this model, so it would carry over into later
    // tests. The guard clears it on every way out of this one.
    const auto noFault = qScopeGuard([] { StoreFile::setRenameFaultForTests({}); });
    test::LogCapture log;
    m.importArchive();
    EXPECT_EQ(dialogs->shown.back(),
              QStringLiteral("alert Could not import that file. | Could not save archive.json."));
    // The store logs the cause and the model logs what the person was told, one warning each in
    // its own category.
    EXPECT_EQ(log.warnings(QStringLiteral("vitrel.stores")),
              std::vector<QString>{QStringLiteral("Could not save archive.json: the rename failed")});
    EXPECT_EQ(
        log.warnings(QStringLiteral("vitrel.app.model")),
        std::vector<QString>{QStringLiteral("Could not import that file. Could not save archive.json.")});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("archive.json"))));
}

// Only a plain file is read: a pipe would block for ever and /dev/zero never
// ends. Each is refused at once, with the reason, and nothing changes.
TEST_F(AppModelArchive, APipeOrADeviceIsRefusedAtOnce) {
    AppModel& m = makeWithDialogs();
    m.saveLab(labTest(QStringLiteral("E1")));
    const std::vector<LabExperiment> tests = m.labExperiments();
    const QString fifo = path(QStringLiteral("pipe.json"));
    // Its owner may read it, so a refusal comes from what it is and not from its permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path(QStringLiteral("zero.json"));
    // The path itself is a link with an ordinary name; what it is shows only when the link is
    // followed to the device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = path(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& in : {fifo, zero, folder}) {
        SCOPED_TRACE(in.toStdString());
        dialogs->open = in;
        m.importArchive();
        EXPECT_EQ(dialogs->shown.back(),
                  QStringLiteral("alert Could not import that file. | It is not a file that can be read whole (a "
                                 "folder, a pipe or a device)."));
        EXPECT_EQ(m.labExperiments(), tests);
    }
}

// A save that cannot write every byte of the export is reported, and an
// earlier export in that place stays as it was.
TEST_F(AppModelArchive, AnExportCutShortIsReportedAndKeepsTheEarlierFile) {
    AppModel& m = makeWithDialogs();
    const QString out = path(QStringLiteral("Vitrel archive.json"));
    dialogs->save = out;
    m.exportArchive();
    const QByteArray earlier = readAll(out);
    ASSERT_FALSE(earlier.isEmpty());
    m.saveLab(labTest(QStringLiteral("E1")));
    // No byte, a few bytes, and exactly the length of the earlier export. The last is still too
    // short, because the test saved above makes the new export longer.
    for (const qint64 limit : {qint64(0), qint64(16), qint64(earlier.size())}) {
        SCOPED_TRACE(limit);
        const std::optional<bool> alerted = underFileSizeLimit(limit, [&] {
            dialogs->shown.clear();
            m.exportArchive();
            // Two lines are expected, the save panel and then the alert. The list is cleared first
            // so that lines from earlier exports do not count.
            return dialogs->shown.size() == 2 &&
                   dialogs->shown.back().startsWith(QStringLiteral("alert Could not export the archive. | "));
        });
        // No answer from the helper is kept apart from the answer false: the first ends the test,
        // the second is a missing or wrong alert.
        ASSERT_TRUE(alerted.has_value());
        EXPECT_TRUE(*alerted);
        EXPECT_EQ(readAll(out), earlier);
        // The filter matches part of a name, so a partly written file left beside the export under
        // a similar name would appear as a second entry.
        EXPECT_EQ(filesIn(dir.path()).filter(QStringLiteral("Vitrel archive")),
                  QStringList{QStringLiteral("Vitrel archive.json")});
    }
}

TEST_F(AppModelArchive, ForgetRemovesEveryLocalFileAndDropsWorkInFlight) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    AppModel& m = makeWithDialogs();
    m.saveLab(labTest(QStringLiteral("E1"), LabExperiment::Status::ended));
    m.newChat();
    m.setReportFeedback(QStringLiteral("none"), true, std::nullopt);
    ReportRoutine cloud = ReportRoutine::builtIns().front().duplicate();
    cloud.model = QStringLiteral("anthropic");
    m.saveRoutine(cloud);
    // Files that the steps above did not create are written here. Otherwise the check at the end
    // would pass for a file that was never there, without showing that it was removed.
    for (const QString& name : AppModel::localFileNames())
        if (!QFile::exists(path(name))) {
            ASSERT_TRUE(writeAll(path(name), "{}")) << name.toStdString();
        }
    // The name carries a time, which a fixed list of names could not foresee, so this file has its
    // own check at the end.
    ASSERT_TRUE(writeAll(path(QStringLiteral("chats.json.unreadable-20261201T000000Z")), "old"));

    // Cancel changes nothing.
    m.forgetEverything();
    EXPECT_EQ(m.labExperiments().size(), 1u);
    EXPECT_TRUE(QFile::exists(path(LabStore::fileName)));

    // Work in flight: a freeze waiting for its pass, a run waiting for consent
    // and a run whose model is still writing.
    m.labResult(m.labExperiments().front(), now);
    // The model of the first run keeps writing until the test lets it finish.
    ConsentWait<bool> modelDone;
    // The lambda is no coroutine itself. It hands slowRun a copy of the wait and moves the values
    // in, so the suspended run does not depend on the lambda or its captures.
    m.setReportRunner([&modelDone](ReportRoutine routine, ReportInput, ReportMemory memory, ReportTrigger,
                                   QString today, QString stamp, PhoneLibrary, std::optional<QString>, bool,
                                   ReportVisual::Profile, std::optional<ReportShell::Look>,
                                   std::optional<ReportComposer::Send>) {
        return slowRun(modelDone, std::move(routine), std::move(memory), std::move(today), std::move(stamp));
    });
    // Both tasks are kept and neither is waited for yet: one is stopped in slowRun, the other at
    // the consent, and waiting here would block the test.
    auto writing = m.runRoutine(ReportRoutine::builtIns().at(1).id, ReportTrigger::onDemand, false);
    auto waiting = m.runRoutine(cloud.id, ReportTrigger::onDemand, true);
    settle(5);
    ASSERT_TRUE(m.pending());

    // Read just before the forget, so that the step of exactly one can be put down to it.
    const qint64 revision = m.mealsRevision();
    dialogs->forget = true;
    m.forgetEverything();
    EXPECT_FALSE(m.pending());                  // the consent was cancelled first
    EXPECT_EQ(m.mealsRevision(), revision + 1); // the boards rebuild on their next read
    // The first run now finishes after the forget, with a run and a counted day in its hands.
    // Neither may reach the book or the memory checked below.
    modelDone.resume(true);
    EXPECT_FALSE(QCoro::waitFor(writing));
    EXPECT_FALSE(QCoro::waitFor(waiting));
    settle(5);

    // Checked after the late run has ended, not straight after the forget, so a late save that
    // brought a file back would be caught.
    for (const QString& name : AppModel::localFileNames())
        EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("chats.json.unreadable-20261201T000000Z"))));
    EXPECT_TRUE(m.sessions().isEmpty());
    EXPECT_FALSE(m.activeID());
    EXPECT_TRUE(m.labExperiments().empty());
    EXPECT_TRUE(m.reportBook().runs.empty());
    EXPECT_EQ(m.reportBook().routines, ReportRoutine::builtIns());
    EXPECT_EQ(m.reportMemory(), ReportMemory{});
    EXPECT_EQ(m.place(), Place::home());
    EXPECT_TRUE(m.runningRoutines().isEmpty());
    EXPECT_EQ(dialogs->shown.back(),
              QStringLiteral("confirm Forget everything on this computer? | Forget Everything"));
}

TEST_F(AppModelArchive, APageTaskFinishingAfterForgetStoresNothing) {
    // The control round shows that the page is stored when nobody forgets. Without it, the other
    // round could pass merely because no page was ever made.
    for (const bool forget : {false, true}) {
        SCOPED_TRACE(forget ? "forgotten meanwhile" : "control");
        // The control round leaves this file behind, and the second round must not find it.
        QFile::remove(path(QStringLiteral("artifacts.json")));
        // The local model is still writing the page's words when the person forgets.
        ConsentWait<bool> modelDone;
        // This lambda is itself the coroutine, so its capture lives in the closure and not in the
        // coroutine's frame. The closure and modelDone both have to outlive the wait, which is why
        // the page is waited for before the round ends.
        answer = [&modelDone](AdvisorRequest r, AdvisorModelKind,
                              std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            co_await modelDone;
            co_return AdvisorAnswer{QStringLiteral("{}"), r.user, r.user};
        };
        AppModel& m = makeWithDialogs();
        m.setModel(AdvisorModelKind::ollama(QStringLiteral("qwen2.5:7b")));
        ChatSession chat;
        chat.id = QUuid::createUuid();
        chat.title = QStringLiteral("Steps");
        ChatTurn question;
        question.id = QUuid::createUuid();
        question.role = QStringLiteral("user");
        question.content = QStringLiteral("Show a chart of my steps");
        question.createdAt = QStringLiteral("2026-12-14T09:00:00Z");
        question.sent =
            QStringLiteral("2026-12-11 | Steps 6000\n2026-12-12 | Steps 7000\n2026-12-13 | Steps 8000\n");
        ChatTurn reply;
        reply.id = QUuid::createUuid();
        reply.role = QStringLiteral("assistant");
        reply.content = QStringLiteral("Your steps rose each day.");
        reply.createdAt = question.createdAt;
        chat.messages = {question, reply};
        m.setSessions({chat});
        m.setActiveID(chat.id);
        // Stops here if this chat cannot become a page, since the checks below would then say
        // nothing about forgetting.
        ASSERT_TRUE(m.canMakePage(reply));

        auto page = m.makePage(reply.id);
        settle(5);
        // Shows that the page is still being made at this point, so the forget really falls in the
        // middle of the work.
        EXPECT_EQ(m.pagingTurnID(), reply.id);
        if (forget) {
            dialogs->forget = true;
            m.forgetEverything();
        }
        modelDone.resume(true);
        QCoro::waitFor(page);
        // One check for both rounds: without the forget the file must exist, with it the file must
        // not. The next line asks the same of the model's own list.
        EXPECT_EQ(QFile::exists(path(QStringLiteral("artifacts.json"))), !forget);
        EXPECT_EQ(m.artifacts().isEmpty(), forget);
        EXPECT_FALSE(m.pagingTurnID());
        // Comes after the last look at m and while modelDone, declared inside the loop, is still
        // alive.
        model.reset();
    }
}

// What the person was making from the data goes with it: a question whose
// payload was still being made for the consent sheet (and its text in the
// composer), the night and session picked, a routine of their own picked and
// a Lab plan at its last step. The model says once that it forgot.
TEST_F(AppModelArchive, ForgetDropsWhatWasBeingMadeFromTheData) {
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    AppModel& m = makeWithDialogs();
    // Set up before anything happens, so the count of one below covers the whole test.
    QSignalSpy forgotten(&m, &AppModel::everythingForgotten);
    m.saveLab(labTest(QStringLiteral("E1"), LabExperiment::Status::ended));
    // This page model is an object of the test's own, built over m. Its screen and draft have to
    // be cleared by the forget as well, although the test never tells it directly.
    LabPageModel lab(m);
    lab.again(m.labExperiments().front());
    lab.go(4);
    // The draft must hold something now, or finding it blank at the end would prove nothing.
    ASSERT_TRUE(lab.draft().change.has_value());
    m.setSelectedNightDate(QStringLiteral("2026-12-13"));
    m.setSelectedSessionID(QStringLiteral("S1"));
    m.feature<SleepModel>().setSelectedDate(QStringLiteral("2026-12-12"));
    const ReportRoutine own = ReportRoutine::builtIns().front().duplicate();
    m.saveRoutine(own);
    m.setSelectedRoutineID(own.id);

    // A cloud model not yet allowed: the payload is made before the sheet shows.
    m.setModel(AdvisorModelKind::anthropic());
    m.setDraft(QStringLiteral("How did I sleep this week?"));
    // Started and not waited for. The assertion below makes sure no consent is up yet, so the
    // forget comes between the asking and the sheet.
    auto asking = m.sendAsk();
    ASSERT_FALSE(m.pending());

    dialogs->forget = true;
    m.forgetEverything();
    // The question runs to its end after the forget, because the sheet could still appear once the
    // payload is ready. Looking at pending() any sooner could miss it.
    QCoro::waitFor(std::move(asking));
    settle(5);

    EXPECT_EQ(forgotten.count(), 1);
    EXPECT_FALSE(m.pending()) << "a payload of forgotten data went on the consent sheet";
    EXPECT_TRUE(m.sessions().isEmpty());
    EXPECT_EQ(m.draft(), QString());
    EXPECT_FALSE(m.selectedNightDate());
    EXPECT_FALSE(m.selectedSessionID());
    EXPECT_FALSE(m.feature<SleepModel>().selectedDate());
    EXPECT_EQ(m.selectedRoutineID(), ReportRoutine::builtIns().front().id);
    EXPECT_EQ(lab.screen(), LabScreen::home());
    EXPECT_EQ(lab.draft(), LabDraft::blank(now));
    // A page left open must not be able to save the forgotten plan. This comes before the look at
    // the files, so anything it wrote there would be found too.
    EXPECT_FALSE(lab.save(LabExperiment::Status::running));
    for (const QString& name : AppModel::localFileNames())
        EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
}

} // namespace
} // namespace vitrel::test
