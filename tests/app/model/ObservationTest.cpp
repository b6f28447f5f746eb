/*
 * Counts the change signals of the app model's fields with QSignalSpy. One test drives a table of
 * plain fields through an equal write, a different write and a repeated write on a single model;
 * the other covers fields that signal at each write and counters that change inside the model. A
 * spy counts only from the moment it is made, so each one is created just before the writes it
 * judges. The last steps run the event loop by hand, because a new chat's selection lock is
 * released there.
 */
#include "ModelFixture.h"

#include "support/Printers.h"

#include <QSignalSpy>

#include <functional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class ObservationTest : public ModelFixture {};

using Signal = void (AppModel::*)();

// Every tracked field: writing the value it holds notifies nobody; writing
// another value notifies that field's readers once; no setter saves anything.
TEST_F(ObservationTest, EqualWritesAreSilentDifferentWritesNotifyOnce) {
    // One model serves the whole table, so a row starts from whatever the rows before it left. A
    // new row must not sit below one whose writes also change its field, or its equal write would
    // no longer be equal.
    AppModel& m = make();
    // Made once, outside the lambdas: "other" runs twice per row, and a fresh id on each call
    // would count as a different value the second time.
    const QUuid id = QUuid::createUuid();
    const ChatSession chat = chatNamed(QStringLiteral("x"));
    const struct {
        const char* name;
        Signal signal;
        // Must write what the field holds when the row is reached, which for most rows is the
        // starting value. The rows for appleNote and selectedRoutineID read the field and write
        // that back instead.
        std::function<void()> same;
        // Must differ from the present value and be the same on each call, so a toggle would not
        // do. Two rows write nullopt here, which works only because appleNote and
        // selectedRoutineID start with a value.
        std::function<void()> other;
    } rows[] = {
        {"sessions", &AppModel::sessionsChanged, [&] { m.setSessions({}); },
         [&] { m.setSessions({chat}); }},
        {"place", &AppModel::placeChanged, [&] { m.setPlace(Place::home()); }, [&] { m.setPlace(Place::chat(id)); }},
        {"selectedSessionID", &AppModel::selectedSessionIDChanged, [&] { m.setSelectedSessionID(std::nullopt); },
         [&] { m.setSelectedSessionID(QStringLiteral("s")); }},
        {"selectedNightDate", &AppModel::selectedNightDateChanged, [&] { m.setSelectedNightDate(std::nullopt); },
         [&] { m.setSelectedNightDate(QStringLiteral("2026-12-01")); }},
        {"activeID", &AppModel::activeIDChanged, [&] { m.setActiveID(std::nullopt); }, [&] { m.setActiveID(id); }},
        {"draft", &AppModel::draftChanged, [&] { m.setDraft(QString()); }, [&] { m.setDraft(QStringLiteral("q")); }},
        {"model", &AppModel::modelChanged, [&] { m.setModel(AdvisorModelKind::apple()); },
         [&] { m.setModel(AdvisorModelKind::ollama(QStringLiteral("a"))); }},
        {"ollamaModels", &AppModel::ollamaModelsChanged, [&] { m.setOllamaModels({}); },
         [&] { m.setOllamaModels({QStringLiteral("a")}); }},
        {"ollamaNote", &AppModel::ollamaNoteChanged, [&] { m.setOllamaNote(std::nullopt); },
         [&] { m.setOllamaNote(QStringLiteral("n")); }},
        {"appleNote", &AppModel::appleNoteChanged, [&] { m.setAppleNote(m.appleNote()); },
         [&] { m.setAppleNote(std::nullopt); }},
        {"waitingIDs", &AppModel::waitingIDsChanged, [&] { m.setWaitingIDs({}); }, [&] { m.setWaitingIDs({id}); }},
        {"banner", &AppModel::bannerChanged, [&] { m.setBanner(std::nullopt); },
         [&] { m.setBanner(QStringLiteral("b")); }},
        {"bannerChat", &AppModel::bannerChatChanged, [&] { m.setBannerChat(std::nullopt); },
         [&] { m.setBannerChat(id); }},
        {"keyDraft", &AppModel::keyDraftChanged, [&] { m.setKeyDraft(QString()); },
         [&] { m.setKeyDraft(QStringLiteral("k")); }},
        {"showKeyField", &AppModel::showKeyFieldChanged, [&] { m.setShowKeyField(false); },
         [&] { m.setShowKeyField(true); }},
        {"showImporter", &AppModel::showImporterChanged, [&] { m.setShowImporter(false); },
         [&] { m.setShowImporter(true); }},
        {"artifacts", &AppModel::artifactsChanged, [&] { m.setArtifacts({}); },
         [&] { m.setArtifacts({AdvisorArtifact{}}); }},
        {"pageToOpen", &AppModel::pageToOpenChanged, [&] { m.setPageToOpen(std::nullopt); },
         [&] { m.setPageToOpen(id); }},
        {"showChangelog", &AppModel::showChangelogChanged, [&] { m.setShowChangelog(false); },
         [&] { m.setShowChangelog(true); }},
        {"showFeedback", &AppModel::showFeedbackChanged, [&] { m.setShowFeedback(false); },
         [&] { m.setShowFeedback(true); }},
        {"labExperiments", &AppModel::labExperimentsChanged, [&] { m.setLabExperiments({}); },
         [&] { m.setLabExperiments({LabExperiment{}}); }},
        {"macFavorites", &AppModel::macFavoritesChanged, [&] { m.setMacFavorites({}); },
         [&] { m.setMacFavorites({MacFavorite{}}); }},
        {"runningRoutines", &AppModel::runningRoutinesChanged, [&] { m.setRunningRoutines({}); },
         [&] { m.setRunningRoutines({QStringLiteral("r")}); }},
        {"selectedRoutineID", &AppModel::selectedRoutineIDChanged,
         [&] { m.setSelectedRoutineID(m.selectedRoutineID()); }, [&] { m.setSelectedRoutineID(std::nullopt); }},
        {"selectionLocks", &AppModel::selectionLocksChanged, [&] { m.setSelectionLocks(0); },
         [&] { m.setSelectionLocks(2); }},
        {"pagingTurnID", &AppModel::pagingTurnIDChanged, [&] { m.setPagingTurnID(std::nullopt); },
         [&] { m.setPagingTurnID(id); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new spy for each row starts at zero, so signals from earlier rows are not counted.
        QSignalSpy spy(&m, row.signal);
        row.same();
        EXPECT_EQ(spy.count(), 0) << "equal write";
        row.other();
        EXPECT_EQ(spy.count(), 1) << "different write";
        // The count has to go 0, 1, 1. This third write shows that the setter compares with the
        // value now held, not with the one the model started with.
        row.other();
        EXPECT_EQ(spy.count(), 1) << "the new value written again";
    }
    // Nothing was put in the folder before make(), so this also fails if building the model writes
    // a file.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << "no setter saves anything";
}

// Values without equality, and changes made in place, always notify.
TEST_F(ObservationTest, FieldsWithoutEqualityAndInPlaceChangesAlwaysNotify) {
    // No equality check stands between these setters and their signals: two writes of the same
    // value give a count of 2, where the table above would expect no more than 1.
    AppModel& m = make();
    QSignalSpy pending(&m, &AppModel::pendingChanged);
    m.setPending(std::nullopt);
    m.setPending(std::nullopt);
    EXPECT_EQ(pending.count(), 2);

    QSignalSpy update(&m, &AppModel::availableUpdateChanged);
    m.setAvailableUpdate(AvailableUpdate{QStringLiteral("0.3.0")});
    m.setAvailableUpdate(AvailableUpdate{QStringLiteral("0.3.0")});
    EXPECT_EQ(update.count(), 2);

    // Each bump adds one and sends both signals, so two bumps from 0 give revision 2 and two
    // notices on each spy.
    QSignalSpy meals(&m, &AppModel::mealsRevisionChanged);
    QSignalSpy inputs(&m, &AppModel::boardInputsChanged);
    m.bumpMealsRevision();
    m.bumpMealsRevision();
    EXPECT_EQ(meals.count(), 2);
    EXPECT_EQ(m.mealsRevision(), 2);
    EXPECT_EQ(inputs.count(), 2) << "pages that show boards read them again";

    // newChat() adds the chat and takes a selection lock before it returns: one sessions signal,
    // and locks go from 0 to 1. The release is a second change, from 1 to 0, which brings the lock
    // signals to 2.
    QSignalSpy locks(&m, &AppModel::selectionLocksChanged);
    QSignalSpy sessions(&m, &AppModel::sessionsChanged);
    m.newChat();
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_EQ(locks.count(), 1);
    EXPECT_EQ(m.selectionLocks(), 1);
    // The release waits in the event loop. Without this call the lock would still be 1 at the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.selectionLocks(), 0) << "released on the next turn of the event loop";
    EXPECT_EQ(locks.count(), 2);
}

} // namespace
