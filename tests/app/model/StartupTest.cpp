/*
 * Builds AppModel objects over data folders and settings that the tests prepare, then checks what
 * start-up loads, sets aside or refuses, and how navigation, the model choice, the menu bar and
 * the listener behave afterwards. The model reads its store files while it is constructed, so
 * files and settings have to be in place before make() or the AppModel constructor runs. Saved
 * data is written through the store classes, or as raw bytes when a file has to be unreadable. The
 * loops over cases build a new model for each case, so none inherits the loaded state of the one
 * before.
 */
#include "ModelFixture.h"

#include "support/Printers.h"

#include "lab/LabStore.h"
#include "artifacts/ArtifactStore.h"
#include "report/records/ReportRoutine.h"
#include "stores/ChatStore.h"
#include "stores/MacFavorites.h"

#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class StartupTest : public ModelFixture {};

// The creation time is fixed and in UTC, so a page does not depend on the clock or time zone of
// the computer running the tests. The caller picks the owning chat, which decides whether the
// model shows the page.
AdvisorArtifact page(const QUuid& chat, const QString& title) {
    ArtifactSpec spec;
    spec.title = title;
    return newArtifact(chat, spec, QDateTime(QDate(2026, 12, 1), QTime(8, 0), QTimeZone::utc()));
}

TEST_F(StartupTest, EmptyFolderGivesTheStartValues) {
    AppModel& m = make();
    EXPECT_EQ(m.place(), Place::home());
    EXPECT_TRUE(m.sessions().isEmpty());
    EXPECT_TRUE(m.artifacts().isEmpty());
    EXPECT_FALSE(m.activeID().has_value());
    // Apple is the start value even though the note checked below says it is not available here:
    // the default does not depend on availability.
    EXPECT_EQ(m.model(), AdvisorModelKind::apple());
    // This has to stop the test when the list is empty, because front() on an empty container is
    // undefined.
    ASSERT_FALSE(ReportRoutine::builtIns().empty());
    EXPECT_EQ(m.selectedRoutineID(), ReportRoutine::builtIns().front().id);
    EXPECT_EQ(m.listener().minimumIosVersion(), QStringLiteral("2.11.21"));
    EXPECT_EQ(m.appleNote(), QStringLiteral("Apple Intelligence is not available on this computer."));
    EXPECT_TRUE(m.storeProblems().isEmpty());
    // Checked last, so a file written by construction or by one of the getters above would show up
    // here.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << "start-up writes nothing";
}

// A data folder as a person leaves it: chats with pages, Mac favourites, and
// two files that no longer read. Each store is read in turn; the two bad
// files are moved aside and reported, never left to be overwritten.
TEST_F(StartupTest, PreparedFolderLoadsEveryStore) {
    const ChatSession first = chatNamed(QStringLiteral("First"));
    const ChatSession second = chatNamed(QStringLiteral("Second"));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({first, second}));
    // The second chat's page is saved first on purpose. The model must show only "A", the page of
    // the active first chat; a model that took the first page in the file, or all pages, would
    // fail below.
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock())
                    .save({page(second.id, QStringLiteral("B")), page(first.id, QStringLiteral("A"))}));
    MacFavorite oats;
    oats.id = QStringLiteral("m1");
    oats.summary = QStringLiteral("Oats");
    oats.createdAt = QStringLiteral("2026-12-01T08:00:00Z");
    ASSERT_TRUE(MacFavorites::save({oats}, path(MacFavorites::fileName()), systemClock()));
    // An array that is cut off before its closing bracket: the file exists and can be opened, but
    // it does not parse.
    ASSERT_TRUE(writeAll(path(LabStore::fileName), "[1"));
    ASSERT_TRUE(writeAll(path(QStringLiteral("brief-baseline.json")), "{not json"));
    // Start-up takes the chosen model from this setting, so it has to be stored before make().
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("gemini"));

    AppModel& m = make();
    ASSERT_EQ(m.sessions().size(), 2);
    // Saved order is kept, and the first chat in it becomes the active one.
    EXPECT_EQ(m.sessions()[0].id, first.id);
    EXPECT_EQ(m.activeID(), first.id);
    EXPECT_EQ(m.place(), Place::home()) << "the first chat is active but home is shown";
    ASSERT_EQ(m.artifacts().size(), 1);
    EXPECT_EQ(m.artifacts()[0].title, QStringLiteral("A"));
    EXPECT_EQ(m.macFavorites().size(), 1u);
    EXPECT_EQ(m.model(), AdvisorModelKind::gemini());
    // A store whose file did not read starts empty, and the other stores still load.
    EXPECT_TRUE(m.labExperiments().empty());
    EXPECT_TRUE(m.briefBaseline().current.empty());

    // In load order: the Lab file before the brief baseline.
    ASSERT_EQ(m.storeProblems().size(), 2);
    EXPECT_TRUE(m.storeProblems()[0].contains(QStringLiteral("lab.json")));
    EXPECT_TRUE(m.storeProblems()[1].contains(QStringLiteral("brief-baseline.json")));
    const QStringList files = filesIn(dir.path());
    EXPECT_FALSE(files.contains(QStringLiteral("lab.json")));
    EXPECT_FALSE(files.contains(QStringLiteral("brief-baseline.json")));
    // The bad files stay in the folder under a new name with ".unreadable-" in it, so their bytes
    // can still be recovered. Two bad files give two such names.
    EXPECT_EQ(files.filter(QStringLiteral(".unreadable-")).size(), 2);
}

// Every store file the model reads at start-up, unreadable in turn: it is
// moved aside (never left where the next save would overwrite it) and named.
TEST_F(StartupTest, EveryUnreadableStoreIsSetAsideAndReported) {
    const char* names[] = {"chats.json",        "artifacts.json", "mac-favorites.json", "lab.json",
                           "report-memory.json", "brief-baseline.json", "corpus.json", "library.json"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A new folder for each name keeps the counts exact: one bad file must give one problem
        // and one renamed file. It is declared before the model, so it is destroyed after it and
        // the folder outlives its user.
        QTemporaryDir folder;
        // An object whose first key is never closed. The same bytes fail to parse for each store,
        // whatever shape that store expects.
        ASSERT_TRUE(writeAll(QDir(folder.path()).filePath(QString::fromLatin1(name)), "{\"broken"));
        AppModel::Dependencies d = deps();
        d.dataFolder = folder.path();
        // Built directly instead of through make(), because only the data folder differs from the
        // fixture's dependencies and the model should end with this pass.
        AppModel m(d);
        ASSERT_EQ(m.storeProblems().size(), 1) << m.storeProblems().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m.storeProblems()[0].contains(QString::fromLatin1(name)));
        const QStringList files = filesIn(folder.path());
        EXPECT_FALSE(files.contains(QString::fromLatin1(name)));
        EXPECT_EQ(files.filter(QString::fromLatin1(name) + QStringLiteral(".unreadable-")).size(), 1);
    }
}

// A data folder that cannot be made private (another account's, left open to
// all; or a file where the folder should be) is never used, nor is any other
// place in its stead: the person is told and nothing is stored.
TEST_F(StartupTest, WithoutAPrivateDataFolderNothingIsStored) {
    // The tests run from an empty folder of their own. With an empty data folder path, a store
    // that still joined its file name to it would get a relative path and write into the current
    // folder, where the check inside the loop finds it.
    QTemporaryDir cwd;
    const QString previousCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    QTemporaryDir base;
    const QString foreign = QDir(base.path()).filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    // The mode is set explicitly because the one mkpath gives depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0777), 0);
    // Giving a folder to another account needs root. For an ordinary user the first test is false,
    // chown is not called, and the foreign folder is left out of the cases; the plain file is
    // tried either way.
    const bool chowned = ::geteuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 54321, 54321) == 0;
    const QString plain = QDir(base.path()).filePath(QStringLiteral("plain"));
    ASSERT_TRUE(writeAll(plain, "x"));
    QStringList folders{plain};
    if (chowned) folders << foreign;
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        AppModel::Dependencies d = deps();
        d.dataFolder = folder;
        AppModel m(d);
        // An empty path is how the model says it has no data folder. The refusal counts as one
        // problem, not one for each store.
        EXPECT_TRUE(m.dataFolder().isEmpty());
        ASSERT_EQ(m.storeProblems().size(), 1);
        EXPECT_TRUE(m.storeProblems()[0].startsWith(
            QStringLiteral("Vitrel Advisor could not make a private data folder at ")))
            << m.storeProblems()[0].toStdString();
        // Three different ways of changing content: a new chat, a Lab experiment and an imported
        // corpus. They must be harmless without a folder, and none may leave a file in the current
        // one.
        m.newChat();
        m.saveLab(LabExperiment{});
        (void)m.listener().importFile(
            R"({"type":"corpus","schema":1,"days":[{"date":"2026-12-01","steps":9000}]})");
        EXPECT_TRUE(filesIn(cwd.path()).isEmpty()) << filesIn(cwd.path()).join(u' ').toStdString();
    }
    if (chowned) {
        // Hidden entries are listed too, so a temporary or dot file would also be noticed. The
        // owner check shows that the folder was not taken over.
        EXPECT_TRUE(QDir(foreign).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_EQ(QFileInfo(foreign).ownerId(), 54321u);
    }
    EXPECT_EQ(readAll(plain), "x");
    // Restored before the temporary current folder is deleted at the end of the test, so later
    // tests do not run from a folder that is gone.
    ASSERT_TRUE(QDir::setCurrent(previousCwd));
}

// A missing or unknown id falls back to Apple. In "ollama:llama3:8b" only the first colon
// separates the provider: the model name is "llama3:8b", with its own colon kept.
TEST_F(StartupTest, DefaultModelReadsTheSavedStorageId) {
    const struct {
        std::optional<QString> stored;
        AdvisorModelKind want;
    } cases[] = {
        {std::nullopt, AdvisorModelKind::apple()},
        {QStringLiteral("bogus"), AdvisorModelKind::apple()},
        {QStringLiteral("openai"), AdvisorModelKind::openai()},
        {QStringLiteral("ollama:llama3:8b"), AdvisorModelKind::ollama(QStringLiteral("llama3:8b"))},
    };
    for (const auto& c : cases) {
        auto s = Settings::inMemory();
        // The key is left unset for the missing case, which is different from storing an empty
        // string.
        if (c.stored) s->setString(AppModel::kDefaultModelKey, *c.stored);
        EXPECT_EQ(AppModel::defaultModel(*s), c.want) << c.stored.value_or(QStringLiteral("(missing)")).toStdString();
    }
}

// A missing value and the older "0.2.6" both show the notes, while "0.2.7" counts as already seen.
TEST_F(StartupTest, WhatsNewShowsOncePerVersion) {
    const struct {
        std::optional<QString> seen;
        bool shows;
    } cases[] = {{std::nullopt, true}, {QStringLiteral("0.2.6"), true}, {QStringLiteral("0.2.7"), false}};
    for (const auto& c : cases) {
        settings = Settings::inMemory();
        if (c.seen) settings->setString(AppModel::kChangelogSeenKey, *c.seen);
        AppModel& m = make();
        m.presentChangelogIfNeeded();
        EXPECT_EQ(m.showChangelog(), c.shows) << c.seen.value_or(QStringLiteral("(missing)")).toStdString();
    }
}

TEST_F(StartupTest, OllamaRefresh) {
    const auto reply = [](std::optional<QStringList> names) {
        // The captured list lives in the lambda object and not in the coroutine's frame, so the
        // lambda has to stay alive until its task has finished.
        return [names]() -> QCoro::Task<AdvisorResult<QStringList>> {
            if (!names) co_return AdvisorError(QStringLiteral("Ollama is not running."));
            co_return QStringList(*names);
        };
    };
    // Only an Ollama choice that is absent from a non-empty list changes: "gone" with the list a,
    // b becomes a, while b stays b. A failed query or an empty list gives nothing to move to, so
    // "gone" is kept.
    const struct {
        const char* name;
        std::optional<QStringList> names;
        AdvisorModelKind chosen;
        QStringList wantModels;
        std::optional<QString> wantNote;
        AdvisorModelKind wantChosen;
    } cases[] = {
        {"offline keeps the chosen Ollama model", std::nullopt, AdvisorModelKind::ollama(QStringLiteral("gone")), {},
         QStringLiteral("Ollama is not running."), AdvisorModelKind::ollama(QStringLiteral("gone"))},
        {"running without models", QStringList{}, AdvisorModelKind::ollama(QStringLiteral("gone")), {},
         QStringLiteral("Ollama is running, with no models pulled."), AdvisorModelKind::ollama(QStringLiteral("gone"))},
        {"a model no longer pulled moves to the first", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         AdvisorModelKind::ollama(QStringLiteral("gone")), {QStringLiteral("a"), QStringLiteral("b")}, std::nullopt,
         AdvisorModelKind::ollama(QStringLiteral("a"))},
        {"a pulled model stays", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         AdvisorModelKind::ollama(QStringLiteral("b")), {QStringLiteral("a"), QStringLiteral("b")}, std::nullopt,
         AdvisorModelKind::ollama(QStringLiteral("b"))},
        {"a cloud choice stays", QStringList{QStringLiteral("a")}, AdvisorModelKind::openai(), {QStringLiteral("a")},
         std::nullopt, AdvisorModelKind::openai()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply and the settings are both replaced before make(), so the new model starts with
        // this case's choice.
        ollama = reply(c.names);
        settings = Settings::inMemory();
        settings->setString(AppModel::kDefaultModelKey, c.chosen.storageID());
        AppModel& m = make();
        wait(m.refreshOllama());
        EXPECT_EQ(m.ollamaModels(), c.wantModels);
        EXPECT_EQ(m.ollamaNote(), c.wantNote);
        EXPECT_EQ(m.model(), c.wantChosen);
        // Moving to another model affects only the running choice. When "gone" becomes "a", the
        // setting still names "gone".
        EXPECT_EQ(settings->string(AppModel::kDefaultModelKey), c.chosen.storageID()) << "the saved default stays";
    }
}

TEST_F(StartupTest, NavigationFollowsTheLock) {
    const ChatSession first = chatNamed(QStringLiteral("First"));
    const ChatSession second = chatNamed(QStringLiteral("Second"));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({first, second}));
    // Only the second chat has a page, so an empty page list means the first chat is active and a
    // list of one means the switch went through.
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page(second.id, QStringLiteral("B"))}));
    AppModel& m = make();

    m.navigate(Place::sleep());
    EXPECT_EQ(m.place(), Place::sleep());
    EXPECT_EQ(m.activeID(), first.id) << "another place leaves the active chat alone";

    // With a lock held, a move to another chat is refused as a whole: place, active chat and pages
    // all stay as they were.
    m.setSelectionLocks(1);
    m.navigate(Place::chat(second.id));
    EXPECT_EQ(m.place(), Place::sleep());
    EXPECT_EQ(m.activeID(), first.id);
    EXPECT_TRUE(m.artifacts().isEmpty());

    m.setSelectionLocks(0);
    // The move is asked for again once the lock count is back to zero, and now all three follow.
    m.navigate(Place::chat(second.id));
    EXPECT_EQ(m.place(), Place::chat(second.id));
    EXPECT_EQ(m.activeID(), second.id);
    ASSERT_EQ(m.artifacts().size(), 1) << "the pages are reloaded for the chat";
}

TEST_F(StartupTest, MenuBarIsInstalledOnceAndStartIsHarmlessTwice) {
    AppModel& m = make();
    int made = 0;
    // The object is returned without a parent. The model becomes its parent, so Qt deletes it
    // together with the model.
    const auto factory = [&]() -> QObject* {
        ++made;
        return new QObject;
    };
    m.installMenuBar(factory);
    QObject* first = m.menuBar();
    m.installMenuBar(factory);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(m.menuBar(), first);
    EXPECT_EQ(first->parent(), &m);

    wait(m.start());
    const quint16 port = m.listener().port();
    // The port must be nonzero for the comparison below to mean something: two starts that never
    // listened would both give zero and look equal.
    EXPECT_NE(port, 0);
    wait(m.start());
    EXPECT_EQ(m.listener().port(), port) << "no second listener";
}

} // namespace
