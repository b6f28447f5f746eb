#pragma once

// moc cannot read the standard library's concepts that the coroutine headers
// pull in; it needs none of these declarations.
#ifndef Q_MOC_RUN
#include "app/model/ArchiveDialogs.h"
#include "app/model/AsyncQueue.h"
#include "app/model/ConsentWait.h"
#include "app/model/DataGuard.h"
#include "app/model/FeatureModel.h"
#include "app/model/Place.h"

#include "advisor/AdvisorClient.h"
#include "advisor/AdvisorModelKind.h"
#include "advisor/AdvisorRequest.h"
#include "advisor/ContextSelector.h"
#include "artifacts/Artifact.h"
#include "boards/BoardCache.h"
#include "common/Clock.h"
#include "home/BriefBaseline.h"
#include "lab/LabEngine.h"
#include "lab/LabExperiment.h"
#include "lab/LabRepeat.h"
#include "lab/LabResult.h"
#include "lab/LabStore.h"
#include "link/SessionListener.h"
#include "report/gate/ReportMemory.h"
#include "report/runs/ReportBook.h"
#include "report/runs/RoutineRunner.h"
#include "stores/ChatSession.h"
#include "stores/ChatStore.h"
#include "stores/KeychainStore.h"
#include "stores/MacFavorites.h"

#include <QCoro/QCoroTask>
#endif

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace vitrel {

class Keyring;
class Settings;

// A newer app version offered by the update check.
struct AvailableUpdate {
    QString version;
};

// The one long-lived object of the window side: it owns the phone listener,
// the stores, the computed boards and the chats, and every window, page and
// menu reads its state here and calls its operations. No widget: tests make
// it over a temporary data folder.
//
// Observation: every tracked field has a getter, a setter and a change signal.
// A setter given the value the field already holds emits nothing; a different
// value emits the field's signal once. An in-place change (appending, raising
// a counter) always emits. `pending`, `availableUpdate` and the two consent
// waits have no equality: every write emits. No setter saves anything: the
// operation that changed the data saves it.
//
// GUI thread only. Operations that wait (a model call, the keyring) are
// coroutines; a caller may drop the returned task, it still runs to its end.
class AppModel : public QObject {
    Q_OBJECT

public:
    static inline const QString kDefaultModelKey = QStringLiteral("advisor.defaultModel");
    static inline const QString kChangelogSeenKey = QStringLiteral("changelogSeenVersion");
    static inline const QString kChatsFile = QStringLiteral("chats.json");
    static inline const QString kArtifactsFile = QStringLiteral("artifacts.json");
    static inline const QString kBriefBaselineFile = QStringLiteral("brief-baseline.json");
    static constexpr int kPagesPerChat = 20;
    // The banner that asks for a cloud model's missing key, with the key field.
    static inline const QString kAddKeyBanner = QStringLiteral("Add an API key for this provider.");

    // The model calls, replaceable so tests can script them.
    using AnswerFunction = std::function<QCoro::Task<AdvisorResult<AdvisorAnswer>>(
        AdvisorRequest, AdvisorModelKind, std::optional<QString>)>;
    using OllamaModelsFunction = std::function<QCoro::Task<AdvisorResult<QStringList>>()>;

    // What the model is made over. The app passes the real ones; tests pass a
    // temporary folder, in-memory settings, a memory keyring and scripted calls.
    struct Dependencies {
        // The data folder; empty: the application's data folder.
        QString dataFolder;
        Settings* settings = nullptr; // required; outlives the model
        std::shared_ptr<Keyring> keyring; // required
        // Keyring service name (tests keep their items apart).
        QString keyringService = KeychainStore::serviceName();
        ModelServices services;
        Clock clock = systemClock();
        // The listener's network side (advertiser, name, address, port); its
        // settings, clock and data folder are filled in by the model.
        SessionListener::Environment listener;
        // Empty: the real clients over `services`.
        AnswerFunction answer;
        OllamaModelsFunction ollamaModels;
        // How often the repeated looks at the local server come round (tests
        // shorten it; a look itself still keeps `kOllamaLookInterval`).
        std::chrono::milliseconds ollamaLookTimer = std::chrono::seconds(kOllamaLookInterval);
    };

    // A send waiting for the person's consent before any text leaves the computer.
    struct LabConsent {
        QString system;
        QString user;
        std::optional<QString> extraKey; // a second consent flag recorded with the provider's
        QString question;
    };
    struct PendingSend {
        QUuid id;        // new for each pending send; the consent sheet's identity
        QUuid sessionID; // the chat; a fresh id matching no chat for a report run
        QString question;
        SelectedContext context;
        QString payload;  // exactly what would leave the computer
        QString provider; // the consent flag asked for
        std::optional<LabConsent> lab;
        bool report = false;
        // The model chosen when the send was asked for: a confirmed send goes
        // to this model (and its key), never to one chosen while the sheet was up.
        AdvisorModelKind model = AdvisorModelKind::apple();
        // What the send is made of; once it no longer stands the sheet is
        // taken down unanswered.
        std::optional<DataGuard> guard;
    };

    // The data slice of a question, and whether it had to be made again.
    struct Slice {
        QString text;
        bool rebuilt = false;
    };
    // The question behind an answer, and the chat they are in.
    struct Source {
        ChatTurn question;
        ChatTurn reply;
        QUuid session;
    };

    // Lab memo entries, filled by the Lab operations between rebuilds.
    struct LabResultMemo {
        LabExperiment experiment;
        QString today;
        LabResult result;
    };

    explicit AppModel(Dependencies deps, QObject* parent = nullptr);
    ~AppModel() override;

    // The saved default model: "advisor.defaultModel" read as a storage id;
    // missing or naming no model gives the on-device model.
    static AdvisorModelKind defaultModel(const Settings& settings);

    // ---- Services ----
    SessionListener& listener() const { return *m_listener; }
    Settings& settings() const { return *m_settings; }
    KeychainStore& keychain() const { return *m_keychain; }
    const ModelServices& services() const { return m_services; }
    const Clock& clock() const { return m_clock; }
    const QString& dataFolder() const { return m_dataFolder; }
    QString filePath(const QString& name) const;
    // The store files that could not be read at start-up: each was moved aside
    // (never overwritten) and its sentence is listed here, oldest first.
    const QStringList& storeProblems() const { return m_storeProblems; }

    // ---- Lifecycle ----
    // Whether the listener's stores (corpus, library, archive) are read. A
    // model made with `listener.loadLater` reads them in finishLoading(), once
    // the window is on screen: until then the boards stay unbuilt, and every
    // operation that reads the phone's data, start() included, reads them first.
    bool storesLoaded() const;
    void finishLoading();
    // Starts the phone listener and refreshes the Ollama list; again harmless.
    QCoro::Task<> start();
    QCoro::Task<> refreshOllama();
    // Looks at the local server again when it was marked not running (or the
    // chat waits on an on-device model this computer lacks) and the last look
    // is at least `kOllamaLookInterval` old (the window regaining focus, the
    // model menu opening, a question asked, and every few seconds while the
    // chat's model cannot answer); else does nothing.
    QCoro::Task<> noticeOllama();
    static constexpr qint64 kOllamaLookInterval = 4; // seconds
    // A window that lists the local server's models (Settings, the routine
    // editor) says when it comes on screen and when it leaves: while one is
    // shown, the server is looked at every few seconds whatever it last said,
    // so that a stop is noticed as quickly as a start. A watcher deleted while
    // shown counts no more.
    void watchOllama(const QObject* watcher, bool shown);
    // Whether the last look found the local server not running.
    bool ollamaMarkedOff() const;
    // Whether the chosen model can take a question now, as far as is known
    // without asking it: the on-device model without its reason, an Ollama
    // model the server listed. Cloud models are checked for a key on sending.
    bool modelReady() const;
    // The person's own pick in the model menu: from then on the model no
    // longer moves to the first one that can answer.
    void chooseModel(AdvisorModelKind kind);

    // ---- The model that will answer ----
    // Whether this computer has an on-device model at all: one that is only
    // switched off or still downloading counts, a platform without one does
    // not (then it is offered nowhere).
    bool onDeviceOffered() const;
    // Whether `kind` is a model this computer offers as a choice.
    bool offers(const AdvisorModelKind& kind) const;
    // The saved default when it names a model this computer offers.
    std::optional<AdvisorModelKind> savedDefault() const;
    // The model used wherever none was chosen (the Settings picker's
    // selection, routines without a model of their own, the chat at start):
    // the saved default; else, without an on-device model, the first Ollama
    // model listed; else the on-device kind. Never saved by itself.
    const AdvisorModelKind& effectiveDefault() const { return m_effectiveDefault; }
    // The model a run of that routine uses: its own when it names one this
    // computer offers, else the effective default.
    AdvisorModelKind routineModel(const ReportRoutine& routine) const;
    void presentChangelogIfNeeded();
    // Installs the menu bar item once: `make` builds it (the first one stays;
    // the model owns it).
    void installMenuBar(const std::function<QObject*()>& make);
    QObject* menuBar() const { return m_menuBar; }
    // The one way to change what the main window shows; ignored while the
    // selection is locked.
    void navigate(const Place& to);
    // The place on screen was picked again in the sidebar: a page that shows
    // something inside its place (a Lab test's own page) goes back to its start.
    void pickPlaceAgain() { Q_EMIT placePickedAgain(); }

    // ---- Tracked fields ----
    const QList<ChatSession>& sessions() const { return m_sessions; }
    void setSessions(QList<ChatSession> value);
    const Place& place() const { return m_place; }
    void setPlace(Place value);
    const std::optional<QString>& selectedSessionID() const { return m_selectedSessionID; }
    void setSelectedSessionID(std::optional<QString> value);
    const std::optional<QString>& selectedNightDate() const { return m_selectedNightDate; }
    void setSelectedNightDate(std::optional<QString> value);
    const std::optional<QUuid>& activeID() const { return m_activeID; }
    void setActiveID(std::optional<QUuid> value);
    const QString& draft() const { return m_draft; }
    void setDraft(QString value);
    const AdvisorModelKind& model() const { return m_model; }
    void setModel(AdvisorModelKind value);
    const QStringList& ollamaModels() const { return m_ollamaModels; }
    void setOllamaModels(QStringList value);
    const std::optional<QString>& ollamaNote() const { return m_ollamaNote; }
    void setOllamaNote(std::optional<QString> value);
    const std::optional<QString>& appleNote() const { return m_appleNote; }
    void setAppleNote(std::optional<QString> value);
    const QSet<QUuid>& waitingIDs() const { return m_waitingIDs; }
    void setWaitingIDs(QSet<QUuid> value);
    const std::optional<QString>& banner() const { return m_banner; }
    void setBanner(std::optional<QString> value);
    const std::optional<QUuid>& bannerChat() const { return m_bannerChat; }
    void setBannerChat(std::optional<QUuid> value);
    const std::optional<PendingSend>& pending() const { return m_pending; }
    void setPending(std::optional<PendingSend> value); // always emits
    const QString& keyDraft() const { return m_keyDraft; }
    void setKeyDraft(QString value);
    bool showKeyField() const { return m_showKeyField; }
    void setShowKeyField(bool value);
    bool showImporter() const { return m_showImporter; }
    void setShowImporter(bool value);
    const QList<AdvisorArtifact>& artifacts() const { return m_artifacts; }
    void setArtifacts(QList<AdvisorArtifact> value);
    const std::optional<QUuid>& pageToOpen() const { return m_pageToOpen; }
    void setPageToOpen(std::optional<QUuid> value);
    bool showChangelog() const { return m_showChangelog; }
    void setShowChangelog(bool value);
    bool showFeedback() const { return m_showFeedback; }
    void setShowFeedback(bool value);
    const std::optional<AvailableUpdate>& availableUpdate() const { return m_availableUpdate; }
    void setAvailableUpdate(std::optional<AvailableUpdate> value); // always emits
    const std::vector<LabExperiment>& labExperiments() const { return m_labExperiments; }
    void setLabExperiments(std::vector<LabExperiment> value);
    const std::vector<MacFavorite>& macFavorites() const { return m_macFavorites; }
    void setMacFavorites(std::vector<MacFavorite> value);
    qint64 mealsRevision() const { return m_mealsRevision; }
    // Raises the meals revision by one (always emits): the next board read rebuilds.
    void bumpMealsRevision();
    const QSet<QString>& runningRoutines() const { return m_runningRoutines; }
    void setRunningRoutines(QSet<QString> value);
    const std::optional<QString>& selectedRoutineID() const { return m_selectedRoutineID; }
    void setSelectedRoutineID(std::optional<QString> value);
    // Reports of "Run now" that finished while the person was elsewhere or
    // busy, by routine id: the routine's newest run to open (a newer run
    // takes the mark over), until it or a newer run of the routine is opened,
    // or the runs are hidden or gone.
    const QHash<QString, QString>& readyReports() const { return m_readyReports; }
    std::optional<QString> readyReport(const QString& routineID) const;
    int selectionLocks() const { return m_selectionLocks; }
    void setSelectionLocks(int value);
    const std::optional<QUuid>& pagingTurnID() const { return m_pagingTurnID; }
    void setPagingTurnID(std::optional<QUuid> value);
    bool hasLabContinuation() const { return m_labContinuation.has_value(); }
    // Why the last save of a store failed; cleared by the next save that succeeds.
    const std::optional<QString>& saveMessage() const { return m_saveMessage; }
    void setSaveMessage(std::optional<QString> value);
    bool hasReportContinuation() const { return m_reportContinuation.has_value(); }

    // ---- Board cache ----
    // Every board of the phone's data, rebuilt first when what they are made of
    // changed; read them through here and no board is ever stale. With
    // rebuilds in the background, the boards on hand come back at once and
    // new ones follow from a worker thread, swapped in whole;
    // `boardInputsChanged` tells when they are in place.
    const BoardCache& boards();
    // The window's mode: a library change never holds up the main thread.
    void setBoardsInBackground(bool on) { m_boardsInBackground = on; }
    // The phone library with the Mac's meal favourites merged in.
    PhoneLibrary libraryForBoard();
    // The token text of the current boards ("" before the first build).
    QString boardToken() const;
    const BriefBaseline& briefBaseline() const { return m_briefBaseline; }
    void setBriefBaseline(BriefBaseline value); // untracked; the forget command resets it
    // Stores a meal favourite made on this computer, newest first.
    void addMacFavorite(MacFavorite favorite);

    // ---- Feature models ----
    // The model of one page, made on first use and kept for the app model's life.
    template <class Feature>
    Feature& feature() {
        static_assert(std::is_base_of_v<FeatureModel, Feature>);
        std::unique_ptr<FeatureModel>& slot = m_features[std::type_index(typeid(Feature))];
        if (!slot) slot = std::make_unique<Feature>(*this);
        return static_cast<Feature&>(*slot);
    }

    // ---- Chats ----
    // A new empty chat, first in the list and on screen; the chat on screen
    // itself when it is still empty. A chat is stored from its first question.
    QUuid newChat();
    void deleteChat(const QUuid& id);
    // The chat whose id is `activeID`.
    const ChatSession* active() const;
    // The chat the window shows: the chat place's chat, else the active chat.
    std::optional<QUuid> chatOnScreen() const;
    QStringList suggestedQuestions();
    // The four questions offered for these findings: those above info (and
    // the night and recovery ones), most severe first, then the fixed ones.
    static QStringList suggestionsFrom(const std::vector<Finding>& findings);
    Slice slice(const ChatTurn& question) const;
    // Found in whichever chat holds the answer: what an answer offers is its
    // own, not the active chat's (which may still be the one shown before).
    std::optional<Source> source(const QUuid& answerID) const;
    static inline const QStringList kFixedQuestions{
        QStringLiteral("How did I sleep this week?"),
        QStringLiteral("Is my HRV going up or down this month?"),
        QStringLiteral("How much did I train in the last 14 days?"),
        QStringLiteral("What changed in my resting heart rate?"),
    };

    // ---- Asking ----
    // Asks the question in `draft` in the chat on screen; every outcome shows
    // in the fields. The task ends when the answer (or error) is stored.
    QCoro::Task<> sendAsk(std::optional<ContextSelector::DaySpan> span = std::nullopt, QString receipt = {});
    // The consent sheet's Send and Cancel. Every way the sheet closes other
    // than Send must call cancelPending().
    void confirmPending();
    void cancelPending();
    // Stores `keyDraft` as the chosen cloud model's key; a failure is shown
    // as a short banner and the draft stays.
    QCoro::Task<bool> saveKey();
    // The sheet's answer for a report run that needs consent (false when
    // another consent is already waiting: one consent at a time).
    ConsentWait<bool> waitForReportConsent(PendingSend send);
    // The model's reply for a Lab send that needs consent (nothing when
    // cancelled, or when another consent is already waiting).
    ConsentWait<std::optional<QString>> waitForLabConsent(PendingSend send);

    // ---- Pages from answers ----
    static bool asksForPage(const QString& text);
    bool canMakePage(const ChatTurn& turn) const;
    // Starts the page task for an answer; the page belongs to the answer's
    // chat. The task ends when the page is stored (or none could be made).
    QCoro::Task<> makePage(QUuid answerID);
    void reloadArtifacts();
    std::optional<AdvisorArtifact> artifact(const QUuid& id) const;
    void setArtifactCheck(const QUuid& pageID, const QString& check, bool on);

    // ======== Lab operations (their own source file) ========
    // Recent days with and without a change, for the wizard; worked out once
    // per day and data.
    LabEngine::RecentCounts labPreview(const LabChange& change);
    // The frozen result of the test's present plan, else the live one. A live
    // result that is finished is frozen into a record on a later pass of the
    // event loop, once per test however many views ask meanwhile.
    LabResult labResult(const LabExperiment& experiment, const QDateTime& today);
    // The receipt a model may read of a result.
    QString labReceiptText(const LabExperiment& experiment, const LabResult& result, bool countsOnly);
    std::optional<LabRepeat::Group> labRepeat(const LabExperiment& experiment);
    // A further record of the test's present result, even when it has one.
    void rerunLab(const QString& id);
    void saveLabReply(const LabReply& reply, const QString& id);
    // Stores the test first in the list, keeping the records and replies that
    // arrived while the caller held an older copy.
    void saveLab(const LabExperiment& experiment);
    void deleteLab(const QString& id);
    // Adds the tests whose ids are new and that are not deleted.
    void mergeLab(const std::vector<LabExperiment>& tests);
    // Whether the chosen model can answer a Lab question now.
    QCoro::Task<bool> labModelReady();
    // Asks the chosen model, through the consent sheet when its provider (or
    // the extra consent) is not allowed yet. Nothing when cancelled, on an
    // error, or for a cloud model without a key (then nothing is asked), nor
    // once `guard` (absent: the data as they are at the call) no longer stands.
    QCoro::Task<std::optional<QString>> completeLab(QString user, QString system, QString title,
                                                    std::optional<QString> extraConsent, QString question,
                                                    std::optional<DataGuard> guard = std::nullopt);
    // The Lab model call a confirmed Lab send runs; `model` absent: the chosen
    // model. Nothing is sent once `guard` no longer stands.
    QCoro::Task<std::optional<QString>> runLab(QString user, QString system, QString question,
                                               std::optional<AdvisorModelKind> model = std::nullopt,
                                               std::optional<DataGuard> guard = std::nullopt);
    // The stored reply of that kind shown for exactly this receipt text.
    std::optional<LabReply> savedLabReply(const LabExperiment& experiment, LabReply::Kind kind,
                                          const QString& receipt) const;
    // Raised by "Forget Everything": work begun before it stores nothing.
    quint64 dataGeneration() const { return m_dataGeneration; }
    // The guard of a flow that starts now from the data as they are.
    DataGuard dataGuard() const { return DataGuard(*this); }

    // ======== Report runs and edits (their own source files) ========
    const ReportMemory& reportMemory() const { return m_reportMemory; }
    const ReportBook& reportBook() const { return m_reportBook; }
    void setReportBook(ReportBook value);

    // The report runner and the report model call; tests script them, empty
    // means the real ones.
    using RunnerFunction = std::function<QCoro::Task<RoutineRunner::Outcome>(
        ReportRoutine, ReportInput, ReportMemory, ReportTrigger, QString, QString, PhoneLibrary,
        std::optional<QString>, bool, ReportVisual::Profile, std::optional<ReportShell::Look>,
        std::optional<ReportComposer::Send>)>;
    using CompleteFunction = std::function<QCoro::Task<AdvisorResult<QString>>(AdvisorRequest, AdvisorModelKind,
                                                                               std::optional<QString>)>;
    void setReportRunner(RunnerFunction runner) { m_runner = std::move(runner); }
    void setReportComplete(CompleteFunction complete) { m_complete = std::move(complete); }

    // The routines not marked deleted, in book order.
    std::vector<ReportRoutine> routines() const;
    // The routine of that id, deleted ones included.
    std::optional<ReportRoutine> routine(const QString& id) const;
    std::optional<ReportRun> run(const QString& id) const;
    // The runs of a routine, newest first.
    std::vector<ReportRun> runs(const QString& routineID) const;
    // Why that model cannot write a report now, or nothing when it can.
    QCoro::Task<std::optional<QString>> reportModelProblem(AdvisorModelKind kind);
    // "Run now": runs the routine with the person present. The new report
    // takes the window only while the person still waits for it: the window
    // shows the place they asked from (that routine, or one of its reports),
    // and they pressed nothing since (`notePersonInput`). Otherwise it waits
    // among the ready reports.
    QCoro::Task<> runRoutineNow(QString id);
    // The person pressed a key or a mouse button in one of the app's windows,
    // or moved the keyboard by a reader or voice control (the window tells
    // each step; a press on a busy control, which does nothing, is none):
    // they started something.
    void notePersonInput();
    // Whether the window shows that routine: its editor, or one of its reports.
    bool showsRoutine(const QString& id) const;
    // One run from the stored data to a stored report; nothing when the
    // routine is missing, deleted or already running. A model that cannot be
    // used never stops a run: the run is stored with a note saying what to do.
    QCoro::Task<std::optional<ReportRun>> runRoutine(QString id, ReportTrigger trigger, bool interactive);
    // After a sync (or on the loop's pass): the after-sync routines and the
    // due scheduled ones, one after another.
    QCoro::Task<> checkRoutines(bool afterSync);

    void saveRoutine(const ReportRoutine& routine);
    void duplicateRoutine(const QString& id);
    // Built-in routines cannot be deleted; a deleted routine takes its runs along.
    void deleteRoutine(const QString& id);
    void markReportSeen(const QString& id);
    void hideReport(const QString& id);
    void setReportFeedback(const QString& id, bool useful, const std::optional<QString>& reason);
    // The book and the memory as archive entries, and their merge on import.
    std::map<QString, QString> reportArchiveEntries() const;
    void importReportArchive(const std::map<QString, QString>& entries);

    // ======== Archive commands and local data (their own source file) ========
    // The panels and alerts of the three commands; without them the commands do nothing.
    void setArchiveDialogs(std::shared_ptr<ArchiveDialogs> dialogs);
    void exportArchive();
    void importArchive();
    void forgetEverything();
    // The save panel's line: how long and how much this computer has kept.
    QString archiveSummary() const;
    // Removes the model's own files and the settings made from the data,
    // resets its state to a first start, then says so with `everythingForgotten`.
    void forgetLocalFiles();
    // The model's own files in the data folder, in the order they are removed.
    static QStringList localFileNames();
    // The settings that hold text made from the person's data, removed with it.
    static QStringList healthSettingKeys();

Q_SIGNALS:
    void sessionsChanged();
    void placeChanged();
    void placePickedAgain();
    void selectedSessionIDChanged();
    void selectedNightDateChanged();
    void activeIDChanged();
    void draftChanged();
    void modelChanged();
    void effectiveDefaultChanged();
    void ollamaModelsChanged();
    void ollamaNoteChanged();
    void appleNoteChanged();
    void waitingIDsChanged();
    void bannerChanged();
    void bannerChatChanged();
    void pendingChanged();
    void keyDraftChanged();
    void showKeyFieldChanged();
    void showImporterChanged();
    void artifactsChanged();
    // Pages left artifacts.json (with their chat, past a chat's limit, or
    // with everything): a window open on one of them shows it is gone.
    void pagesRemoved();
    // Everything on this computer was forgotten and the stores are empty: a
    // page, a sheet or a feature model that holds what the person was making
    // from the forgotten data (a plan, a typed note, a picked night) drops it
    // and shows its start; nothing of it may be stored after.
    void everythingForgotten();
    void pageToOpenChanged();
    void showChangelogChanged();
    void showFeedbackChanged();
    void availableUpdateChanged();
    void labExperimentsChanged();
    void macFavoritesChanged();
    void mealsRevisionChanged();
    void labContinuationChanged();
    void reportContinuationChanged();
    void reportBookChanged();
    void runningRoutinesChanged();
    void readyReportsChanged();
    void selectedRoutineIDChanged();
    void selectionLocksChanged();
    void saveMessageChanged();
    void pagingTurnIDChanged();
    void storeProblemsChanged();
    // News that comes on its own time, not as the answer to what the person
    // does: a report ready behind its mark, a send that waits for a key, a
    // save that failed. Each is said once, in the words a person reads.
    void news(const QString& text);
    // What `boards()` is made of changed (the corpus, the library, the meal
    // favourites or their revision): pages showing the boards read them again.
    void boardInputsChanged();

private:
    template <typename T> bool assign(T& field, T value, void (AppModel::*signal)());
    void noteStoreProblem(const QString& text);
    void loadStores();

    // Chats
    void touch(const QUuid& id);
    void keepingSelection(const std::function<void()>& body);
    void raiseLock();
    void releaseLockLater();
    void saveChats();
    ChatSession* chat(const QUuid& id);

    // Asking
    QCoro::Task<> send(QUuid sessionID, QString question, SelectedContext context, QString payload,
                       AdvisorModelKind model, DataGuard guard);
    // The data slice and the exact payload of a question, made on a worker
    // thread so the window keeps painting.
    struct Prepared {
        SelectedContext context;
        QString payload;
    };
    QCoro::Task<Prepared> prepare(ContextSelector::Request request, QString question, QList<ChatTurn> history);
    // Appends the person's turn (with its slice when known) and marks the chat waiting.
    QUuid postQuestion(const QUuid& sessionID, const QString& question, const SelectedContext* context);
    void fillSlice(const QUuid& sessionID, const QUuid& turnID, const SelectedContext& context);
    QCoro::Task<> answer(QUuid sessionID, QString question, SelectedContext context, QString payload,
                         AdvisorModelKind model, DataGuard guard);
    // The model's answer; every call it makes, each smaller try and a
    // time-out's retry included, first asks `guard`, and once that no longer
    // stands it ends without calling (the flow then drops the result).
    QCoro::Task<AdvisorResult<AdvisorAnswer>> callAnswer(AdvisorRequest request, AdvisorModelKind model,
                                                         std::optional<QString> key, DataGuard guard);
    QString nowStamp() const;
    bool consentBusy() const;
    // Takes down, unanswered, a consent sheet whose data no longer stand (a
    // deleted chat, routine or Lab test).
    void dropFallenConsent();

    // Pages
    QUuid storeArtifact(const ArtifactSpec& spec, const QUuid& session);
    QCoro::Task<> pageTask(QString slice, QString question, QString reply, std::optional<QString> chip,
                           AdvisorModelKind model, QUuid sessionID, QUuid answerID);

    // ---- Services ----
    Settings* m_settings = nullptr;
    QString m_dataFolder;
    Clock m_clock;
    ModelServices m_services;
    std::unique_ptr<KeychainStore> m_keychain;
    AnswerFunction m_answer;
    OllamaModelsFunction m_ollamaModelsCall;
    std::unique_ptr<SessionListener> m_listener;
    QObject* m_menuBar = nullptr;
    QStringList m_storeProblems;
    QSet<QUuid> m_preparing; // chats whose question is between its checks and its send
    std::optional<QUuid> m_newChatID; // the chat newChat() made last
    std::optional<QDateTime> m_lastOllamaLook;
    // False once the model is gone: work resumed from a worker thread after
    // that touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // No saved default at start: the chat's model moves with the effective
    // default to each model that can answer, until the person picks one.
    bool m_followDefault = false;
    AdvisorModelKind m_effectiveDefault = AdvisorModelKind::apple();
    // While the chat's model cannot answer, the local server is looked at
    // again every few seconds; armed once the model has started.
    QTimer* m_ollamaLook = nullptr;
    bool m_started = false;
    QList<QPointer<const QObject>> m_ollamaWatchers;
    bool ollamaWatched();
    QCoro::Task<> lookAgain();
    void updateEffectiveDefault();
    // Whether a look at the local server may change anything: it was marked
    // off, or the chat waits on an on-device model this computer lacks.
    bool lookWanted() const;
    void armOllamaLook();

    // ---- Tracked state ----
    QList<ChatSession> m_sessions;
    Place m_place = Place::home();
    std::optional<QString> m_selectedSessionID;
    std::optional<QString> m_selectedNightDate;
    std::optional<QUuid> m_activeID;
    QString m_draft;
    AdvisorModelKind m_model = AdvisorModelKind::apple();
    QStringList m_ollamaModels;
    std::optional<QString> m_ollamaNote;
    std::optional<QString> m_appleNote;
    QSet<QUuid> m_waitingIDs;
    std::optional<QString> m_banner;
    std::optional<QUuid> m_bannerChat;
    std::optional<PendingSend> m_pending;
    QString m_keyDraft;
    bool m_showKeyField = false;
    bool m_showImporter = false;
    QList<AdvisorArtifact> m_artifacts;
    std::optional<QUuid> m_pageToOpen;
    bool m_showChangelog = false;
    bool m_showFeedback = false;
    std::optional<AvailableUpdate> m_availableUpdate;
    std::optional<QUuid> m_pagingTurnID;
    int m_selectionLocks = 0;
    std::optional<QString> m_saveMessage;

    // ---- Stores ----
    std::unique_ptr<ChatStore> m_chats;
    QString m_artifactsPath;
    QString m_macFavoritesPath;
    std::vector<MacFavorite> m_macFavorites;
    qint64 m_mealsRevision = 0;
    std::unique_ptr<BriefBaselineStore> m_briefBaselineStore;
    BriefBaseline m_briefBaseline;

    // ---- Board cache ----
    BoardCache m_boards;
    BoardRebuilder m_rebuilder{m_boards};
    bool m_boardsInBackground = false;
    // What follows new boards: the Lab's memos cleared, the brief baseline moved on.
    void boardsRebuilt();

    // The phone library's records, read once per library revision and shared
    // by the boards, questions, the Lab and reports; the snapshot it replaces
    // is let go of off the main thread.
    const PhoneDataPtr& phoneData() const;
    const PhoneData& questionData() const { return *phoneData(); }
    mutable PhoneDataPtr m_phoneData;
    mutable quint64 m_phoneDataRevision = 0;

    // ---- Consent waits (one consent at a time) ----
    std::optional<ConsentWait<std::optional<QString>>> m_labContinuation;
    std::optional<ConsentWait<bool>> m_reportContinuation;

private:
    // ======== Lab state (Lab operations) ========
    std::unique_ptr<LabStore> m_labStore;
    std::vector<LabExperiment> m_labExperiments;
    std::map<QString, LabResultMemo> m_labResultCache;            // emptied on every board rebuild
    std::map<QString, LabEngine::RecentCounts> m_labPreviewCache; // emptied on every board rebuild
    QSet<QString> m_labFreezing;
    quint64 m_dataGeneration = 0;

    LabResult liveLabResult(const LabExperiment& experiment, const QDateTime& today);
    LabReceiptRecord labRecord(const LabExperiment& experiment, const LabResult& result);
    void attachLabRecord(const LabReceiptRecord& record, const QString& id, bool rerun);
    void saveLabTests();

    // ======== Report state (report runs and edits) ========
    // The report book (routines and runs, reports.json at m_reportsPath) is
    // loaded by the report runs' loadReportBook, just before the memory.
    std::unique_ptr<ReportMemoryStore> m_reportMemoryStore;
    ReportMemory m_reportMemory;
    QString m_reportsPath;
    QString m_reportMemoryPath;
    QSet<QString> m_runningRoutines;
    QHash<QString, QString> m_readyReports;
    // Where a "Run now" running was asked from, by routine id, and the
    // person's presses by then.
    struct RunNowAsked {
        Place place;
        std::optional<QString> selected;
        quint64 inputs = 0;
    };
    QHash<QString, RunNowAsked> m_runNowAsked;
    quint64 m_personInputs = 0;
    bool stillWaits(const RunNowAsked& asked) const;
    // The ready reports follow the book; whether any changed.
    bool followReadyReports();
    // The run a ready mark names once the book holds newer runs than
    // `waiting`: the routine's newest that shows a report, while unseen.
    std::optional<QString> newestToOpen(const QString& routineID, const QString& waiting) const;
    std::optional<QString> m_selectedRoutineID;
    ReportBook m_reportBook;
    RunnerFunction m_runner;
    CompleteFunction m_complete;
    // Report runs read and write the memory one at a time.
    AsyncQueue m_reportQueue;
    std::shared_ptr<ArchiveDialogs> m_archiveDialogs;

    void loadReportBook();
    void saveReports();
    // The runner's way to the model; it refuses once `guard` no longer
    // stands, so a run of forgotten data sends no repair call.
    ReportComposer::Send reportSend(const AdvisorModelKind& model, const std::optional<QString>& key,
                                    const DataGuard& guard) const;
    QCoro::Task<bool> askReportConsent(ReportRoutine routine, ReportInput input, QString provider,
                                       PhoneLibrary library, AdvisorModelKind model, DataGuard guard);
    // Applies `change` to the run of that id; true when there is one and it changed.
    bool changeRun(const QString& id, const std::function<bool(ReportRun&)>& change);

    // Last, so the pages' models go first.
    std::map<std::type_index, std::unique_ptr<FeatureModel>> m_features;
};

} // namespace vitrel
