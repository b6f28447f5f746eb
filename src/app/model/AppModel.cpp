// The app model's state: how it is made at start-up, the observation rule of
// its fields, navigation, the Ollama list and the What's New check.
#include "app/model/AppModel.h"


#include "advisor/AppleIntelligence.h"
#include "advisor/OllamaClient.h"
#include "common/AppVersion.h"
#include "common/Log.h"
#include "common/PrivateFolder.h"
#include "common/Settings.h"
#include "report/writer/OnDeviceReport.h"
#include "report/records/ReportRoutine.h"
#include "stores/AppSupport.h"
#include "stores/CorpusStore.h"

#include <QDir>

#include <utility>

namespace vitrel {

namespace {

// The private data folder, or "" when there is none: then the person is told
// and nothing is stored anywhere (every store refuses a path with no folder).
QString chooseDataFolder(const QString& given, QStringList& problems) {
    // Three cases: no folder given takes the application's own; a given one that can be made
    // private is used as it is; a given one that cannot becomes the error reported below, with no
    // fallback to the application's folder.
    const Result<QString> folder = given.isEmpty()               ? AppSupport::directory()
                                   : makePrivateFolder(given) ? Result<QString>(given)
                                                              : AppSupport::privateFolderMissing(given);
    if (folder) return folder.value();
    problems.append(folder.error());
    return QString();
}

} // namespace

// The order of the steps is part of the contract: the data folder comes before the stores built on
// it, the stores before the state read from them, and the signal connections last, so that filling
// the fields sets off none of the reactions wired up here.
AppModel::AppModel(Dependencies deps, QObject* parent)
    : QObject(parent),
      m_settings(deps.settings),
      m_clock(deps.clock ? std::move(deps.clock) : systemClock()),
      m_services(std::move(deps.services)),
      m_answer(std::move(deps.answer)),
      m_ollamaModelsCall(std::move(deps.ollamaModels)) {
    Q_ASSERT(m_settings);
    Q_ASSERT(deps.keyring);
    m_keychain = std::make_unique<KeychainStore>(std::move(deps.keyring), deps.keyringService);

    // 1. Start-up values (the chat's model once the on-device model is known).
    if (const auto& builtIns = ReportRoutine::builtIns(); !builtIns.empty())
        m_selectedRoutineID = builtIns.front().id;

    // 2. The data folder.
    m_dataFolder = chooseDataFolder(deps.dataFolder, m_storeProblems);

    // 3. Chats and pages.
    m_chats = std::make_unique<ChatStore>(m_dataFolder, m_clock);
    m_artifactsPath = filePath(kArtifactsFile);

    // 4. The listener loads the corpus, the phone library and the archive.
    SessionListener::Environment env = deps.listener;
    env.settings = m_settings;
    env.clock = m_clock;
    env.dataFolder = m_dataFolder;
    m_listener = std::make_unique<SessionListener>(CorpusStore::inFolder(m_dataFolder, m_clock), env);
    // With loadLater the stores are read in finishLoading, which looks at the error again after
    // that.
    if (const QString error = m_listener->lastError(); !error.isEmpty()) noteStoreProblem(error);

    // 5 to 9, 11: every other store, in order.
    loadStores();

    // 10, 12.
    m_place = Place::home();
    // Needs the chats from loadStores. The first one becomes active, yet the window still opens on
    // the home place.
    if (!m_sessions.isEmpty()) m_activeID = m_sessions.front().id;

    // The on-device model writes reports through the report layer's typed forms.
    if (!m_services.onDeviceNarrow) m_services.onDeviceNarrow = OnDeviceReport::completeNarrow;
    if (!m_services.onDeviceReport) m_services.onDeviceReport = OnDeviceReport::completeReport;

    // 13. The on-device model's reason, read once. Where this computer has
    // none, no screen shows it (see onDeviceOffered()).
    m_appleNote = m_services.onDevice ? AppleIntelligence::unavailableReason(*m_services.onDevice)
                                      : AppleIntelligence::notAvailable();

    // The chat starts with the model that will answer; without a saved
    // default it follows that model to the first one that can answer.
    m_effectiveDefault = savedDefault().value_or(AdvisorModelKind::apple());
    m_model = m_effectiveDefault;
    // A saved default that this computer does not offer counts as none here, so the chat follows
    // in that case too.
    m_followDefault = !savedDefault().has_value();
    connect(m_settings, &Settings::changed, this, [this](const QString& key) {
        if (key == kDefaultModelKey) updateEffectiveDefault();
    });
    connect(this, &AppModel::ollamaModelsChanged, this, &AppModel::updateEffectiveDefault);
    m_ollamaLook = new QTimer(this);
    // Single shot, because the next wait is armed after a look has ended; a slow answer therefore
    // cannot let the timer pile up looks.
    m_ollamaLook->setSingleShot(true);
    m_ollamaLook->setInterval(deps.ollamaLookTimer);
    connect(m_ollamaLook, &QTimer::timeout, this,
            [this] { QCoro::connect(lookAgain(), this, [this] { armOllamaLook(); }); });
    // Each of these can change whether a look is needed. Qt runs slots in the order they were
    // connected, so on a new Ollama list updateEffectiveDefault has already moved the default, and
    // perhaps the chat's model, before the timer is judged.
    for (auto signal : {&AppModel::modelChanged, &AppModel::ollamaModelsChanged, &AppModel::ollamaNoteChanged,
                        &AppModel::appleNoteChanged})
        connect(this, signal, this, &AppModel::armOllamaLook);

    // 14, 15.
    m_listener->setMinimumIosVersion(AppVersion::minimumPhone());
    // The QPointer turns a call that comes after the model is gone into an empty list.
    m_listener->setFavoritesToSend([self = QPointer<AppModel>(this)]() -> std::vector<MacFavorite> {
        return self ? self->macFavorites() : std::vector<MacFavorite>{};
    });

    // 16.
    reloadArtifacts();

    // These four signals are folded into boardInputsChanged, so a page that shows boards needs to
    // listen to that one alone.
    connect(m_listener.get(), &SessionListener::corpusChanged, this, &AppModel::boardInputsChanged);
    connect(m_listener.get(), &SessionListener::libraryChanged, this, &AppModel::boardInputsChanged);
    connect(this, &AppModel::mealsRevisionChanged, this, &AppModel::boardInputsChanged);
    connect(this, &AppModel::macFavoritesChanged, this, &AppModel::boardInputsChanged);
    // The worker's records are kept when they match the library as it is now and are not held
    // already. If it read revision 7 and the library has since reached 8, the records are left
    // out, while the steps for the new boards below still run.
    connect(&m_rebuilder, &BoardRebuilder::adopted, this, [this](quint64 revision, const PhoneDataPtr& shared) {
        // Records the worker read serve questions too, while still current.
        if (shared && revision == m_listener->libraryRevision() && (!m_phoneData || m_phoneDataRevision != revision)) {
            // The new snapshot is in place before the old one is handed over to be released.
            PhoneData::releaseElsewhere(std::exchange(m_phoneData, shared));
            m_phoneDataRevision = revision;
        }
        // Runs before the signal below, so readers that ask again at once find the Lab's memos
        // already cleared.
        boardsRebuilt();
        // QT_LOGGING_RULES="vitrel.app.model.debug=true" shows it: the app memory benchmark waits for it.
        qCDebug(logAppModel) << "boards built";
        Q_EMIT boardInputsChanged(); // readers of the boards read them again
    });
}

// Each block follows one pattern: load, pass on the error, take the data. An empty error is
// dropped by noteStoreProblem, and what the store returned is used whether or not there was an
// error. The fields are written directly, without their change signals, since this runs inside the
// constructor.
void AppModel::loadStores() {
    // 5. Meal favourites made on this computer.
    m_macFavoritesPath = filePath(MacFavorites::fileName());
    {
        MacFavorites::Loaded loaded = MacFavorites::load(m_macFavoritesPath, m_clock);
        noteStoreProblem(loaded.error);
        m_macFavorites = std::move(loaded.favorites);
    }
    // 6. Lab tests.
    m_labStore = std::make_unique<LabStore>(filePath(LabStore::fileName), m_clock);
    {
        LabStore::Loaded loaded = m_labStore->load();
        noteStoreProblem(loaded.error);
        m_labExperiments = std::move(loaded.tests);
    }
    // 7, 8. The report files; the report book itself is loaded with the report runs.
    m_reportsPath = filePath(QStringLiteral("reports.json"));
    m_reportMemoryPath = filePath(ReportMemory::fileName);
    // Comes after the path above is set, because the book is read from it.
    loadReportBook();
    m_reportMemoryStore = std::make_unique<ReportMemoryStore>(m_dataFolder, m_clock);
    {
        ReportMemoryStore::Loaded loaded = m_reportMemoryStore->load();
        noteStoreProblem(loaded.error);
        m_reportMemory = std::move(loaded.memory);
    }
    // 9. The brief baseline.
    m_briefBaselineStore = std::make_unique<BriefBaselineStore>(m_dataFolder, m_clock);
    {
        BriefBaselineStore::Loaded loaded = m_briefBaselineStore->load();
        noteStoreProblem(loaded.error);
        m_briefBaseline = std::move(loaded.baseline);
    }
    // 11. Chats.
    {
        ChatStore::Loaded loaded = m_chats->load();
        noteStoreProblem(loaded.error);
        m_sessions = std::move(loaded.chats);
    }
}

// The alive flag drops before the waits are resumed, so code that runs on from them can tell that
// the model is going. Each wait is taken out of its field first and then answered as a refusal: no
// reply for the Lab, false for a report.
AppModel::~AppModel() {
    *m_alive = false;
    // No operation may stay suspended for ever on a consent nobody can give.
    if (auto wait = std::exchange(m_labContinuation, std::nullopt)) wait->resume(std::nullopt);
    if (auto wait = std::exchange(m_reportContinuation, std::nullopt)) wait->resume(false);
}

// Unlike savedDefault, this does not ask whether the computer offers the model; it reads the
// setting alone.
AdvisorModelKind AppModel::defaultModel(const Settings& settings) {
    const QString stored = settings.string(kDefaultModelKey);
    if (auto kind = AdvisorModelKind::fromStorageID(stored)) return *kind;
    return AdvisorModelKind::apple();
}

QString AppModel::filePath(const QString& name) const {
    return QDir(m_dataFolder).filePath(name);
}

// Callers hand over a store's error without checking it, so an empty text has to count as no
// problem.
void AppModel::noteStoreProblem(const QString& text) {
    if (text.isEmpty()) return;
    m_storeProblems.append(text);
    Q_EMIT storeProblemsChanged();
}

// ---- Lifecycle ----

bool AppModel::storesLoaded() const {
    return m_listener->storesLoaded();
}

// The early return makes a second call harmless, which start depends on: the stores may already
// have been read once the window was shown.
void AppModel::finishLoading() {
    if (m_listener->storesLoaded()) return;
    m_listener->loadStores();
    if (const QString error = m_listener->lastError(); !error.isEmpty()) noteStoreProblem(error);
}

// The stores are read before the listener starts. The started flag is set before the wait, because
// armOllamaLook keeps the timer stopped until then. The last call is needed as well: a refresh
// that changes no field emits no signal and would leave the timer unarmed.
QCoro::Task<> AppModel::start() {
    finishLoading();
    m_listener->start();
    m_started = true;
    co_await refreshOllama();
    armOllamaLook();
}

// Asks the local server for its models and turns the reply into a list and a note: a failure gives
// an empty list and the error's text, a server without models an empty list and a fixed sentence,
// and a filled list no note.
QCoro::Task<> AppModel::refreshOllama() {
    // Each await is a statement of its own: the compiler mishandles temporaries
    // of an await inside a conditional expression.
    m_lastOllamaLook = m_clock();
    // The time of the look was stamped before the call, so other looks that keep the interval hold
    // back while this one is still waiting.
    AdvisorResult<QStringList> result;
    if (m_ollamaModelsCall)
        result = co_await m_ollamaModelsCall();
    else
        result = co_await OllamaClient::models(m_services.endpoints.ollama);
    if (!result) {
        setOllamaModels({});
        setOllamaNote(result.error().description());
        co_return;
    }
    const QStringList names = result.value();
    setOllamaModels(names);
    setOllamaNote(names.isEmpty() ? std::optional<QString>(QStringLiteral("Ollama is running, with no models pulled."))
                                  : std::nullopt);
    // The chosen model may have been removed from the server. With "b" chosen and "a" and "c"
    // listed, the chat moves to "a". An empty list leaves the choice alone, so it works again once
    // its model is back.
    if (m_model.kind() == AdvisorModelKind::Case::Ollama && !names.isEmpty() &&
        !names.contains(m_model.ollamaName()))
        setModel(AdvisorModelKind::ollama(names.front()));
}

// Tells a missing server from an empty one by comparing the note with the exact sentence
// refreshOllama writes, so the two texts must change together. Before the first look there is no
// note, and the server does not count as off.
bool AppModel::ollamaMarkedOff() const {
    return m_ollamaModels.isEmpty() && m_ollamaNote.has_value() &&
           *m_ollamaNote != QStringLiteral("Ollama is running, with no models pulled.");
}

QCoro::Task<> AppModel::noticeOllama() {
    // Only a server marked off is worth asking again; the person may just
    // have started it, or may want the model menu to list it.
    if (!lookWanted()) co_return;
    // The interval is in seconds and msecsTo in milliseconds: 4 becomes 4000, so a look 2500 ms
    // after the last one is skipped.
    if (m_lastOllamaLook && m_lastOllamaLook->msecsTo(m_clock()) < kOllamaLookInterval * 1000) co_return;
    co_await refreshOllama();
}

// The second case ends as soon as the server lists a model, since there is then something for the
// chat to move to.
bool AppModel::lookWanted() const {
    return ollamaMarkedOff() || (m_model.kind() == AdvisorModelKind::Case::Apple && m_appleNote.has_value() &&
                                 m_ollamaModels.isEmpty());
}

// The timer's look. While a window watches the list it skips the lookWanted test, so a server that
// was running is asked again too and its stop is noticed.
QCoro::Task<> AppModel::lookAgain() {
    if (!ollamaWatched()) {
        co_await noticeOllama();
        co_return;
    }
    // Skipping here does not end the series: the timer's callback arms the next wait whether or
    // not the server was asked.
    if (m_lastOllamaLook && m_lastOllamaLook->msecsTo(m_clock()) < kOllamaLookInterval * 1000) co_return;
    co_await refreshOllama();
}

// Drops watchers that were deleted without saying they left, whose pointers are now null; without
// this a closed window would keep the looks going.
bool AppModel::ollamaWatched() {
    m_ollamaWatchers.removeIf([](const QPointer<const QObject>& w) { return w.isNull(); });
    return !m_ollamaWatchers.isEmpty();
}

// A watcher is listed once however often it reports being shown, so a single hide removes it. The
// first look comes after the timer's interval, not at once.
void AppModel::watchOllama(const QObject* watcher, bool shown) {
    if (!watcher) return;
    const bool known = m_ollamaWatchers.contains(watcher);
    if (shown && !known) m_ollamaWatchers.append(QPointer<const QObject>(watcher));
    if (!shown && known) m_ollamaWatchers.removeAll(watcher);
    armOllamaLook();
}

// Decides afresh whether the timer should run: the model has started, and either a window watches
// the list or the chat's model cannot answer and a look might help. With a cloud model chosen,
// modelReady is true, so a stopped server is not polled unless it is watched.
void AppModel::armOllamaLook() {
    if (!m_started || (!ollamaWatched() && (modelReady() || !lookWanted()))) {
        m_ollamaLook->stop();
        return;
    }
    // Starting a running timer would begin its wait again, and frequent signals could then put the
    // look off for ever.
    if (!m_ollamaLook->isActive()) m_ollamaLook->start();
}

bool AppModel::onDeviceOffered() const {
    return m_services.onDevice &&
           m_services.onDevice->availability() != OnDeviceModel::Availability::DeviceNotEligible;
}

// The on-device kind is the one that can be withheld; an Ollama model counts as offered even while
// its server is off.
bool AppModel::offers(const AdvisorModelKind& kind) const {
    return kind.kind() != AdvisorModelKind::Case::Apple || onDeviceOffered();
}

// Nothing comes back in three cases: no setting, a stored id that names no model, and a model this
// computer does not offer. Callers treat them alike.
std::optional<AdvisorModelKind> AppModel::savedDefault() const {
    if (!m_settings->contains(kDefaultModelKey)) return std::nullopt;
    std::optional<AdvisorModelKind> kind =
        AdvisorModelKind::fromStorageID(m_settings->string(kDefaultModelKey));
    if (kind && !offers(*kind)) return std::nullopt;
    return kind;
}

// A routine may name a model that cannot be read or is not offered here, such as the on-device one
// on a computer without it. It then runs with the effective default, and its stored choice stays
// untouched.
AdvisorModelKind AppModel::routineModel(const ReportRoutine& routine) const {
    if (routine.model)
        if (const std::optional<AdvisorModelKind> own = AdvisorModelKind::fromStorageID(*routine.model))
            if (offers(*own)) return *own;
    return m_effectiveDefault;
}

// Picks the saved default, else the first Ollama model where there is no on-device one, else the
// on-device kind. With nothing saved and no on-device model, a list of "a" and "b" gives "a". If
// the list then empties, the default returns to the on-device kind, but the chat keeps its model
// while the on-device note is set.
void AppModel::updateEffectiveDefault() {
    AdvisorModelKind next = AdvisorModelKind::apple();
    if (std::optional<AdvisorModelKind> saved = savedDefault())
        next = std::move(*saved);
    else if (!onDeviceOffered() && !m_ollamaModels.isEmpty())
        next = AdvisorModelKind::ollama(m_ollamaModels.front());
    // An unchanged default ends here, so the chat's model is left alone as well.
    if (!assign(m_effectiveDefault, next, &AppModel::effectiveDefaultChanged)) return;
    // The chat follows to a model that can answer, never away from a reply
    // it waits for, and never once the person picked a model.
    const bool answers = next.kind() != AdvisorModelKind::Case::Apple || !m_appleNote.has_value();
    if (m_followDefault && answers && m_waitingIDs.isEmpty()) setModel(next);
}

bool AppModel::modelReady() const {
    switch (m_model.kind()) {
    case AdvisorModelKind::Case::Apple:
        return !m_appleNote.has_value();
    case AdvisorModelKind::Case::Ollama:
        // A note means the last look found no server, or none of its models.
        return !m_model.ollamaName().isEmpty() && !m_ollamaNote.has_value();
    default:
        return true;
    }
}

// What marks a pick as the person's is the cleared flag. Code that moves the model by itself, such
// as refreshOllama, calls setModel, and the chat goes on following the default.
void AppModel::chooseModel(AdvisorModelKind kind) {
    m_followDefault = false;
    setModel(std::move(kind));
}

// The versions are compared for equality, so a stored newer version shows the changelog just as an
// older one does. The seen version is not written here.
void AppModel::presentChangelogIfNeeded() {
    if (m_settings->string(kChangelogSeenKey) == AppVersion::current()) return;
    setShowChangelog(true);
}

// When make returns null the field stays empty, and a later call tries again. An item that already
// has a parent keeps it.
void AppModel::installMenuBar(const std::function<QObject*()>& make) {
    if (m_menuBar || !make) return;
    m_menuBar = make();
    if (m_menuBar && !m_menuBar->parent()) m_menuBar->setParent(this);
}

// A locked request is dropped, not kept for later. Going to a chat also makes it the active one
// before the pages are reloaded; other places leave the active chat as it was.
void AppModel::navigate(const Place& to) {
    if (m_selectionLocks >= 1) return;
    setPlace(to);
    if (to.isChat()) {
        setActiveID(to.chatID());
        reloadArtifacts();
    }
}

// ---- The observation rule ----

template <typename T> bool AppModel::assign(T& field, T value, void (AppModel::*signal)()) {
    // The result tells the caller whether the value changed, so updateEffectiveDefault and
    // setSaveMessage can add work for real changes. The field is written before the signal goes
    // out, so a directly connected slot already reads the new value.
    if (field == value) return false;
    field = std::move(value);
    Q_EMIT(this->*signal)();
    return true;
}

void AppModel::setSessions(QList<ChatSession> value) {
    assign(m_sessions, std::move(value), &AppModel::sessionsChanged);
}
void AppModel::setPlace(Place value) {
    assign(m_place, std::move(value), &AppModel::placeChanged);
}
void AppModel::setSelectedSessionID(std::optional<QString> value) {
    assign(m_selectedSessionID, std::move(value), &AppModel::selectedSessionIDChanged);
}
void AppModel::setSelectedNightDate(std::optional<QString> value) {
    assign(m_selectedNightDate, std::move(value), &AppModel::selectedNightDateChanged);
}
void AppModel::setActiveID(std::optional<QUuid> value) {
    assign(m_activeID, std::move(value), &AppModel::activeIDChanged);
}
void AppModel::setDraft(QString value) {
    assign(m_draft, std::move(value), &AppModel::draftChanged);
}
void AppModel::setModel(AdvisorModelKind value) {
    assign(m_model, std::move(value), &AppModel::modelChanged);
}
// A changed list runs updateEffectiveDefault before this returns, so the default and the chat's
// model may both have moved by the next line of the caller.
void AppModel::setOllamaModels(QStringList value) {
    assign(m_ollamaModels, std::move(value), &AppModel::ollamaModelsChanged);
}
void AppModel::setOllamaNote(std::optional<QString> value) {
    assign(m_ollamaNote, std::move(value), &AppModel::ollamaNoteChanged);
}
void AppModel::setAppleNote(std::optional<QString> value) {
    assign(m_appleNote, std::move(value), &AppModel::appleNoteChanged);
}
void AppModel::setWaitingIDs(QSet<QUuid> value) {
    assign(m_waitingIDs, std::move(value), &AppModel::waitingIDsChanged);
}
void AppModel::setBanner(std::optional<QString> value) {
    assign(m_banner, std::move(value), &AppModel::bannerChanged);
}
void AppModel::setBannerChat(std::optional<QUuid> value) {
    assign(m_bannerChat, std::move(value), &AppModel::bannerChatChanged);
}
void AppModel::setKeyDraft(QString value) {
    assign(m_keyDraft, std::move(value), &AppModel::keyDraftChanged);
}
void AppModel::setShowKeyField(bool value) {
    assign(m_showKeyField, value, &AppModel::showKeyFieldChanged);
}
void AppModel::setShowImporter(bool value) {
    assign(m_showImporter, value, &AppModel::showImporterChanged);
}
void AppModel::setArtifacts(QList<AdvisorArtifact> value) {
    assign(m_artifacts, std::move(value), &AppModel::artifactsChanged);
}
void AppModel::setPageToOpen(std::optional<QUuid> value) {
    assign(m_pageToOpen, std::move(value), &AppModel::pageToOpenChanged);
}
void AppModel::setShowChangelog(bool value) {
    assign(m_showChangelog, value, &AppModel::showChangelogChanged);
}
void AppModel::setShowFeedback(bool value) {
    assign(m_showFeedback, value, &AppModel::showFeedbackChanged);
}
void AppModel::setAvailableUpdate(std::optional<AvailableUpdate> value) {
    m_availableUpdate = std::move(value);
    Q_EMIT availableUpdateChanged();
}
void AppModel::setLabExperiments(std::vector<LabExperiment> value) {
    assign(m_labExperiments, std::move(value), &AppModel::labExperimentsChanged);
}
void AppModel::setMacFavorites(std::vector<MacFavorite> value) {
    assign(m_macFavorites, std::move(value), &AppModel::macFavoritesChanged);
}
// The constructor ties this signal to boardInputsChanged, so pages that show boards are told to
// read them again.
void AppModel::bumpMealsRevision() {
    ++m_mealsRevision;
    Q_EMIT mealsRevisionChanged();
}
void AppModel::setRunningRoutines(QSet<QString> value) {
    assign(m_runningRoutines, std::move(value), &AppModel::runningRoutinesChanged);
}
void AppModel::setSelectedRoutineID(std::optional<QString> value) {
    assign(m_selectedRoutineID, std::move(value), &AppModel::selectedRoutineIDChanged);
}
void AppModel::setSelectionLocks(int value) {
    assign(m_selectionLocks, value, &AppModel::selectionLocksChanged);
}
// Clearing the message emits its change signal but no news, so a save that works again is not
// announced.
void AppModel::setSaveMessage(std::optional<QString> value) {
    if (!assign(m_saveMessage, std::move(value), &AppModel::saveMessageChanged)) return;
    // A save that fails again as it failed before is no news.
    if (m_saveMessage) Q_EMIT news(*m_saveMessage);
}
void AppModel::setPagingTurnID(std::optional<QUuid> value) {
    assign(m_pagingTurnID, std::move(value), &AppModel::pagingTurnIDChanged);
}
// Changes the value in memory alone: no signal goes out and the baseline's store is not written.
void AppModel::setBriefBaseline(BriefBaseline value) {
    m_briefBaseline = std::move(value);
}

} // namespace vitrel
