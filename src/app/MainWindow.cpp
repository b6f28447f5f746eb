#include "app/MainWindow.h"

#include "app/chat/Conversation.h"
#include "app/chat/PairingFooter.h"
#include "app/chat/PayloadSheet.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/Busy.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/MenuKey.h"
#include "app/kit/keys/WheelGuard.h"
#include "app/kit/reader/ReaderEvents.h"
#include "app/kit/reader/ReaderNews.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/VitrelWash.h"
#include "app/model/AppModel.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/QuitKey.h"
#include "app/shell/Sidebar.h"
#include "common/AppVersion.h"
#include "common/Log.h"
#include "common/RegularFile.h"
#include "common/Settings.h"
#include "report/records/ReportRun.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace vitrel {

namespace {

// A corpus file is read whole; anything far beyond a phone's export is not one.
constexpr qint64 kMaxImportBytes = 256LL * 1024 * 1024;

// Tells the app model of every step of the person's, in any of the app's
// windows: a key, a mouse button, a menu asked for, the keyboard moved by a
// reader or voice control over the desktop's bus. Not a press on a busy
// control, nor one where the keyboard waits for a disabled control: it does
// nothing. Events of any kind go through it, so it looks at nothing else.
class PressWatch : public QObject {
public:
    PressWatch(AppModel& model, QObject* parent) : QObject(parent), m_model(model) {
        qApp->installEventFilter(this);
        kit::onFocusMovedOverTheBus(this, [this] { m_model.notePersonInput(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!kit::pressOnBusy(watched, event) && !kit::pressWhileWaiting(watched, event))
                m_model.notePersonInput();
            break;
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_model.notePersonInput();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    AppModel& m_model;
};

// A page another part of the app has not built yet: its name, nothing else.
QWidget* placeholder(const QString& name, const QString& key) {
    auto* page = new kit::VitrelWash;
    page->setObjectName(QStringLiteral("placeholder:") + key);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* title = new QLabel(name, page);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setFont(kit::textFont(kit::TextStyle::Title2, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* note = new QLabel(QStringLiteral("This page is not available yet."), page);
    note->setAlignment(Qt::AlignCenter);
    kit::setTone(note, kit::Tone::Secondary);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

} // namespace

QString MainWindow::placeName(const Place& place) {
    switch (place.kind()) {
    case Place::Kind::home:
        return QStringLiteral("Home");
    case Place::Kind::chat:
        return QStringLiteral("Chat");
    case Place::Kind::training:
        return QStringLiteral("Training");
    case Place::Kind::vo2:
        return QStringLiteral("VO\u2082max");
    case Place::Kind::bmi:
        return QStringLiteral("BMI");
    case Place::Kind::sleep:
        return QStringLiteral("Sleep");
    case Place::Kind::nutrition:
        return QStringLiteral("Nutrition");
    case Place::Kind::lab:
        return QStringLiteral("Lab");
    case Place::Kind::routines:
        return QStringLiteral("Routines");
    case Place::Kind::report:
        return QStringLiteral("Report");
    }
    return {};
}

QString MainWindow::placeKey(const Place& place) {
    switch (place.kind()) {
    case Place::Kind::chat:
        return SidebarKey::chat(place.chatID());
    case Place::Kind::report:
        return QStringLiteral("report:") + place.reportID();
    case Place::Kind::vo2:
        return QStringLiteral("vo2");
    default:
        return placeName(place).toLower();
    }
}

std::optional<Place> MainWindow::placeForKey(const QString& key) {
    const QUuid chat = SidebarKey::chatID(key);
    if (!chat.isNull()) return Place::chat(chat);
    for (const Place& p : {Place::home(), Place::lab(), Place::routines(), Place::training(), Place::vo2(),
                           Place::bmi(), Place::sleep(), Place::nutrition()})
        if (placeKey(p) == key) return p;
    return std::nullopt;
}

void MainWindow::Hooks::setSheets(ShellSheets::Makers sheets) {
    whatsNew = std::move(sheets.whatsNew);
    feedback = std::move(sheets.feedback);
    updatePrompt = std::move(sheets.updatePrompt);
    fetchUpdate = std::move(sheets.fetchUpdate);
}

MainWindow::MainWindow(AppModel& model, Hooks hooks, QWidget* parent)
    : QMainWindow(parent), m_model(model), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vitrel Advisor"));
    setMinimumSize(880, 560);
    resize(1100, 720);
    kit::showKeyboardFocus();
    kit::TextInk::keepPlaceholdersReadable();
    kit::TextInk::keepGlyphsReadable();
    kit::guardWheel();
    kit::readValueControls();
    kit::openMenusWithShiftF10();
    kit::tieMenusToTheirControls();
    applyTint();
    new PressWatch(m_model, this);

    m_pageHost.pagingTurnID = [this] { return m_model.pagingTurnID(); };
    m_pageHost.canMakePage = [this](const ChatTurn& turn) { return m_model.canMakePage(turn); };
    m_pageHost.makePage = [this](QUuid id) { QCoro::connect(m_model.makePage(id), this, [] {}); };
    m_pageHost.openPage = [this](QUuid id) { m_model.setPageToOpen(id); };
    m_pageHost.openLink =
        m_hooks.openLink ? m_hooks.openLink : [](const QUrl& url) { QDesktopServices::openUrl(url); };
    m_pageHost.openModelSettings = m_hooks.openModelSettings;

    m_footer = new PairingFooter(m_model.listener(), m_model.clock());
    m_footer->setOnWhatsNew([this] { m_model.setShowChangelog(true); });
    m_footer->setOnFeedback([this] { m_model.setShowFeedback(true); });
    m_sidebar = new Sidebar(m_footer, m_model.clock());
    connect(m_sidebar, &Sidebar::picked, this, &MainWindow::pick);
    connect(m_sidebar, &Sidebar::pickedAgain, this, [this](const QString& key) {
        if (m_model.selectionLocks() == 0 && placeForKey(key) == m_model.place()) m_model.pickPlaceAgain();
    });
    connect(m_sidebar, &Sidebar::deleteChat, this, [this](const QUuid& id) { m_model.deleteChat(id); });
    connect(m_sidebar, &Sidebar::newChat, this, &MainWindow::newChat);

    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    m_noticeBar = new QWidget(right);
    m_noticeBar->setObjectName(QStringLiteral("windowNotice"));
    m_noticeBar->setAutoFillBackground(true);
    auto* noticeRow = new QHBoxLayout(m_noticeBar);
    noticeRow->setContentsMargins(16, 6, 8, 6);
    auto* noticeIcon = new QLabel(m_noticeBar);
    noticeIcon->setPixmap(kit::symbolIcon(QStringLiteral("exclamationmark.circle")).pixmap(14, 14));
    m_notice = new QLabel(m_noticeBar);
    m_notice->setObjectName(QStringLiteral("windowNoticeText"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setFont(kit::textFont(kit::TextStyle::Callout));
    auto* dismiss = new QToolButton(m_noticeBar);
    dismiss->setObjectName(QStringLiteral("windowNoticeClose"));
    dismiss->setText(QStringLiteral("\u2715"));
    dismiss->setAutoRaise(true);
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    connect(dismiss, &QToolButton::clicked, this, [this] { setNotice(QString()); });
    noticeRow->addWidget(noticeIcon);
    noticeRow->addWidget(m_notice, 1);
    noticeRow->addWidget(dismiss);
    m_noticeBar->hide();
    rightColumn->addWidget(m_noticeBar);
    m_detail = new QStackedWidget(right);
    m_detail->setObjectName(QStringLiteral("detail"));
    rightColumn->addWidget(m_detail, 1);

    m_conversation = new Conversation(m_model, m_pageHost);
    m_detail->addWidget(m_conversation);
    connect(m_conversation, &Conversation::titleChanged, this, [this] {
        if (m_model.place().isChat()) setWindowTitle(m_conversation->title());
    });

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("split"));
    split->setChildrenCollapsible(false);
    split->addWidget(m_sidebar);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 860});
    setCentralWidget(split);

    buildMenus();
    new QuitKey([this] { quit(); }, this);

    connect(&m_model, &AppModel::placeChanged, this, [this] {
        showPlace();
        syncSidebar();
    });
    connect(&m_model, &AppModel::sessionsChanged, this, &MainWindow::syncSidebar);
    connect(&m_model, &AppModel::pendingChanged, this, &MainWindow::syncPending);
    connect(&m_model, &AppModel::showChangelogChanged, this, &MainWindow::syncChangelog);
    connect(&m_model, &AppModel::showFeedbackChanged, this, &MainWindow::syncFeedback);
    connect(&m_model, &AppModel::availableUpdateChanged, this, &MainWindow::syncUpdate);
    connect(&m_model, &AppModel::showImporterChanged, this, &MainWindow::syncImporter);
    connect(&m_model, &AppModel::pageToOpenChanged, this, &MainWindow::syncPageToOpen);
    connect(&m_model, &AppModel::activeIDChanged, this, [this] { m_model.reloadArtifacts(); });
    // Told wherever the keyboard is, in whichever window has the keys.
    connect(&m_model, &AppModel::news, this, [](const QString& text) { kit::tellNews(text); });
    connect(&m_model, &AppModel::bannerChanged, this, [this] {
        // The import's notice goes with the banner it stood beside.
        if (m_model.banner() != std::optional<QString>(kImportFailure)) setNotice(QString());
    });
    connect(&m_model, &AppModel::everythingForgotten, this, [this] {
        // A report kept for going back to shows a forgotten run: it goes
        // (the window shows Home by now).
        if (m_reportPage && m_detail->currentWidget() != m_reportPage) {
            m_detail->removeWidget(m_reportPage);
            m_reportPage->deleteLater();
            m_reportPage = nullptr;
            m_reportID.clear();
        }
    });
    connect(&m_model.listener(), &SessionListener::corpusChanged, this, &MainWindow::onCorpusChanged);
    m_lastSync = m_model.listener().corpus().updatedAt;

    showPlace();
    syncSidebar();
    syncPending();
    m_startHold = std::make_unique<kit::ReaderFocusHold>(this);
}

MainWindow::~MainWindow() {
    // Nothing of this window may hear the model while it is taken apart; an
    // open consent sheet still cancels its send as it goes.
    disconnect(&m_model, nullptr, this, nullptr);
    disconnect(&m_model.listener(), nullptr, this, nullptr);
    delete m_sheet.data();
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    AppMenuActions app = m_hooks.appMenu;
    app.whatsNew = [this] { m_model.setShowChangelog(true); };
    app.feedback = [this] { m_model.setShowFeedback(true); };
    app.about = [this] { showAbout(); };
    QMenu* appMenuItem = appMenu(bar, app);
    if (m_hooks.openSettings) {
        appMenuItem->addSeparator();
        QAction* settings = appMenuItem->addAction(QStringLiteral("&Settings\u2026"));
        settings->setObjectName(QStringLiteral("settingsAction"));
        // Ctrl+, on every desktop (Qt's Preferences key is empty on most of them).
        settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        connect(settings, &QAction::triggered, this, [this] { m_hooks.openSettings(); });
    }
    appMenuItem->addSeparator();
    QAction* quitItem = appMenuItem->addAction(QStringLiteral("&Quit Vitrel Advisor"));
    quitItem->setObjectName(QStringLiteral("quitAction"));
    // The menu names the key; the key itself is the application's (QuitKey),
    // so it quits from every window.
    quitItem->setShortcut(QuitKey::sequence());
    connect(quitItem, &QAction::triggered, this, &MainWindow::quit);

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    file->addAction(m_sidebar->newChatAction());
    if (m_hooks.fillFileMenu) {
        file->addSeparator();
        m_hooks.fillFileMenu(file, this);
    }

    m_pagesMenu = new PagesMenu(QStringLiteral("&Pages"), this);
    bar->addMenu(m_pagesMenu);
    connect(m_pagesMenu, &PagesMenu::pageChosen, this,
            [this](const QUuid& id) { m_model.setPageToOpen(id); });
    auto refreshPages = [this] {
        std::vector<PagesMenu::Page> pages;
        for (const auto& a : m_model.artifacts())
            pages.emplace_back(a.id, a.title);
        m_pagesMenu->setPages(pages);
    };
    refreshPages();
    connect(&m_model, &AppModel::artifactsChanged, this, refreshPages);

    // Where Linux users look for the app's name and version.
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = help->addAction(QStringLiteral("&About Vitrel Advisor"));
    about->setObjectName(QStringLiteral("helpAboutAction"));
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);

    // F10 opens the first menu, as it does on this desktop; Alt and a
    // title's underlined letter open that title's menu.
    auto* firstMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    firstMenu->setObjectName(QStringLiteral("firstMenuKey"));
    firstMenu->setContext(Qt::WindowShortcut);
    connect(firstMenu, &QShortcut::activated, this, [bar] {
        const QList<QAction*> menus = bar->actions();
        if (menus.isEmpty()) return;
        bar->setActiveAction(menus.front());
        // Open as Alt and its letter open it: on its first item, lit, where
        // Down and Return go on from and a reader hears the menu's first choice.
        QMenu* menu = menus.front()->menu();
        if (!menu || !menu->isVisible()) return;
        for (QAction* item : menu->actions())
            if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
                menu->setActiveAction(item);
                break;
            }
    });
}

void MainWindow::quit() {
    if (m_hooks.quit) {
        m_hooks.quit();
        return;
    }
    // Queued: the menu or the key press that asked is done with first.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::showAbout() {
    if (!m_about) {
        m_about = new AboutDialog(this);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void MainWindow::pick(const QString& key) {
    // A deselection, or the list's echo of a change the model is making itself.
    const auto place = key.isEmpty() || m_model.selectionLocks() > 0 ? std::nullopt : placeForKey(key);
    if (!place) {
        syncSidebar();
        return;
    }
    m_model.setPlace(*place);
    if (place->isChat()) {
        m_model.setActiveID(place->chatID());
        m_model.reloadArtifacts();
    }
    syncSidebar();
}

QWidget* MainWindow::currentPage() const {
    return m_detail->currentWidget();
}

QWidget* MainWindow::pageFor(const Place& place) {
    if (place.kind() == Place::Kind::report) {
        if (m_reportPage && m_reportID == place.reportID()) return m_reportPage;
        delete m_reportPage.data();
        QWidget* page = m_hooks.page ? m_hooks.page(place, m_model) : nullptr;
        m_reportPage = page ? page : placeholder(placeName(place), QStringLiteral("report"));
        m_reportID = place.reportID();
        m_detail->addWidget(m_reportPage);
        return m_reportPage;
    }
    const int kind = int(place.kind());
    if (QWidget* page = m_pages.value(kind)) return page;
    QWidget* page = m_hooks.page ? m_hooks.page(place, m_model) : nullptr;
    if (!page) page = placeholder(placeName(place), placeKey(place));
    m_pages.insert(kind, page);
    m_detail->addWidget(page);
    return page;
}

bool MainWindow::sameRoutine(const QString& runID, const QString& otherID) const {
    const std::optional<ReportRun> run = m_model.run(runID);
    const std::optional<ReportRun> other = m_model.run(otherID);
    return run && other && run->routineID == other->routineID;
}

void MainWindow::showPlace() {
    const Place place = m_model.place();
    // A place opened from a control of the page it replaces (a report card,
    // a past run, "Ask Advisor") takes the keyboard at its first control in
    // reading order, or at what it was opened for ("Edit routine": that
    // routine's row), or a chat at its question box. Meanwhile the keyboard
    // waits on the detail column: the page that goes would hand it on to
    // whatever comes next in Tab's order (the sidebar), and a reader would
    // hear it pass there.
    QWidget* focused = QApplication::focusWidget();
    // A report replaced by another goes before the page that replaces it is
    // made (which may then stand where it stood in memory).
    const QPointer<QWidget> before = m_detail->currentWidget();
    const bool hadFocus = focused && before && before->isAncestorOf(focused);
    const bool shown = hadFocus && kit::focusShows(focused);
    const bool replacesReport = place.kind() == Place::Kind::report && before && before == m_reportPage &&
                                m_reportID != place.reportID();
    // A newer report of the routine whose report shows (its run, asked
    // there, ended) is that report made anew in its place: the keyboard
    // stays on the control made in the place of the one it was on.
    std::optional<kit::FocusKeeper> anew;
    if (replacesReport && sameRoutine(m_reportID, place.reportID())) anew.emplace(m_detail);
    const bool kept = anew && anew->holds();
    // Else the report that goes would hand the keyboard on to the sidebar.
    if (hadFocus && replacesReport && !kept) m_detail->setFocus(Qt::OtherFocusReason);
    QWidget* page = place.isChat() ? m_conversation : pageFor(place);
    if (hadFocus && page != before && !kept) m_detail->setFocus(Qt::OtherFocusReason);
    if (place.isChat()) m_conversation->setChat(place.chatID());
    m_detail->setCurrentWidget(page);
    if (kept) {
        // Nothing in the new report to take it: its first control does.
        if (!anew->finish() && QApplication::focusWidget() == m_detail)
            if (QWidget* first = kit::firstControl(page)) kit::passFocus(first, shown);
    } else if (hadFocus && page != before) {
        // Laid out first: a page on show for the first time has no places yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (place.isChat()) {
            m_conversation->focusComposer();
            if (QWidget* question = QApplication::focusWidget(); question && page->isAncestorOf(question))
                kit::passFocus(question, shown);
        } else if (QWidget* first = kit::openingControl(page)) {
            kit::passFocus(first, shown);
        }
    }
    setWindowTitle(place.isChat() ? m_conversation->title() : QStringLiteral("Vitrel Advisor"));
}

void MainWindow::syncSidebar() {
    std::vector<SidebarChat> chats;
    for (const auto& s : m_model.sessions())
        chats.push_back({s.id, s.title, s.updatedAt});
    m_sidebar->setChats(chats);
    m_sidebar->setCurrent(placeKey(m_model.place()));
}

void MainWindow::syncPending() {
    const auto& pending = m_model.pending();
    if (m_sheet && (!pending || pending->id != m_sheetFor)) {
        m_sheet->dismissSettled();
        m_sheet = nullptr;
    }
    if (!pending || m_sheet) return;
    AppModel* model = &m_model;
    // The callbacks reach the model only: the sheet may outlive this window's
    // other parts while it is being torn down.
    auto* sheet = new PayloadSheet(
        pending->provider, pending->payload, pending->report, [model] { model->cancelPending(); },
        [model] { model->confirmPending(); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    m_sheetFor = pending->id;
    sheet->open();
}

void MainWindow::syncChangelog() {
    if (m_model.showChangelog() && !m_changelog && m_hooks.whatsNew) {
        QDialog* sheet = m_hooks.whatsNew(this);
        if (!sheet) return;
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        // However it closes, this version's notes count as seen.
        connect(sheet, &QDialog::finished, this, [this] {
            m_model.settings().setString(AppModel::kChangelogSeenKey, AppVersion::current());
            m_model.setShowChangelog(false);
        });
        m_changelog = sheet;
        sheet->open();
    } else if (!m_model.showChangelog() && m_changelog) {
        m_changelog->close();
    }
}

void MainWindow::syncFeedback() {
    if (m_model.showFeedback() && !m_feedback && m_hooks.feedback) {
        QDialog* sheet = m_hooks.feedback(this);
        if (!sheet) return;
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        connect(sheet, &QDialog::finished, this, [this] { m_model.setShowFeedback(false); });
        m_feedback = sheet;
        sheet->open();
    } else if (!m_model.showFeedback() && m_feedback) {
        m_feedback->close();
    }
}

void MainWindow::syncUpdate() {
    const auto& update = m_model.availableUpdate();
    if (update && !m_update && m_hooks.updatePrompt) {
        QDialog* sheet = m_hooks.updatePrompt(this, update->version);
        if (!sheet) return;
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        connect(sheet, &QDialog::finished, this, [this] {
            m_update = nullptr;
            m_model.setAvailableUpdate(std::nullopt);
        });
        m_update = sheet;
        sheet->open();
    } else if (!update && m_update) {
        m_update->close();
    }
}

void MainWindow::syncImporter() {
    if (!m_model.showImporter()) return;
    // Out of the change handler: the file dialog runs an event loop of its own.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_model.showImporter()) return;
            const QPointer<MainWindow> self(this);
            const QString path =
                m_hooks.chooseCorpusFile
                    ? m_hooks.chooseCorpusFile(this)
                    : QFileDialog::getOpenFileName(this, QStringLiteral("Open corpus file"), QString(),
                                                   QStringLiteral("JSON (*.json)"));
            // The panel ran an event loop of its own: the window may be gone.
            if (!self) return;
            m_model.setShowImporter(false);
            if (!path.isEmpty()) importCorpus(path);
        },
        Qt::QueuedConnection);
}

void MainWindow::importCorpus(const QString& path) {
    // Only a plain file is read: a pipe would block and a device never ends.
    const Result<QByteArray, FileReadProblem> bytes = readRegularFile(path, kMaxImportBytes);
    if (!bytes) {
        if (bytes.error() != FileReadProblem::Unreadable) {
            m_model.setBanner(kImportFailure);
            setNotice(kImportFailure);
        }
        return;
    }
    m_model.finishLoading(); // the file joins the stored corpus
    if (m_model.listener().importFile(*bytes)) {
        m_model.setBanner(std::nullopt);
        setNotice(QString());
    } else {
        m_model.setBanner(kImportFailure);
        setNotice(kImportFailure);
    }
}

void MainWindow::setNotice(const QString& text) {
    m_notice->setText(text);
    m_noticeBar->setVisible(!text.isEmpty());
}

QString MainWindow::notice() const {
    return m_noticeBar->isHidden() ? QString() : m_notice->text();
}

void MainWindow::syncPageToOpen() {
    const auto id = m_model.pageToOpen();
    if (!id) return;
    if (m_hooks.openPage) m_hooks.openPage(*id);
    m_model.setPageToOpen(std::nullopt);
}

void MainWindow::applyTint() {
    // Every control of the window takes the accent: selections and highlights
    // (in the shade that keeps white text readable).
    QPalette pal = palette();
    const QColor accent = kit::Design::selection(QApplication::palette());
    if (pal.color(QPalette::Active, QPalette::Highlight) == accent &&
        pal.color(QPalette::Inactive, QPalette::Highlight) == accent)
        return;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, accent);
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(pal);
}

void MainWindow::changeEvent(QEvent* event) {
    if (kit::isPaletteChange(event)) applyTint();
    // Back from another window (a terminal that started Ollama, say): look
    // for the local server again if it was marked not running.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) (void)m_model.noticeOllama();
    QMainWindow::changeEvent(event);
}

void MainWindow::present() {
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::newChat() {
    m_model.newChat();
    if (currentPage() != m_conversation) return;
    // What is typed next is the new chat's question, never a press of the
    // button. From a chat's question box the keyboard stays where it was, in
    // a new chat: a reader is told it is there.
    const QPointer<QWidget> was = QApplication::focusWidget();
    m_conversation->focusComposer();
    if (QApplication::focusWidget() == was) kit::tellFocusAnew(was);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Said once the whole first frame (this window and every child) is
        // painted and flushed, on the loop's next turn. QT_LOGGING_RULES=
        // "vitrel.app.debug=true" shows it: the start-up benchmark times it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                qCDebug(logApp) << "first paint";
                // The window is on screen with what was cheap; the stored
                // data, and with it the first boards, follows now.
                finishStart();
            },
            Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The tasks read the stored data: while it is unread they start once it is.
    if (m_running) return;
    if (m_model.storesLoaded())
        startTasks();
    else
        QTimer::singleShot(kLoadAtLatest, this, &MainWindow::finishStart);
}

void MainWindow::finishStart() {
    m_model.finishLoading();
    if (m_running) return;
    if (isVisible()) {
        startTasks();
        return;
    }
    // Closed before its start finished. Kept running by the menu-bar item
    // (else the closing quit it), the app can be reached again only through
    // that item: it comes now, with the phone's listener, as after any close.
    // The window's own tasks wait for its next showing.
    if (!m_startedOnce) startModel();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    stopTasks();
    QMainWindow::closeEvent(event);
}

void MainWindow::startModel() {
    m_startedOnce = true;
    (void)m_model.start();
    if (m_hooks.makeMenuBar) m_model.installMenuBar(m_hooks.makeMenuBar);
}

void MainWindow::startTasks() {
    m_running = true;
    const int generation = ++m_generation;
    startModel();
    updateCheck(generation);
    QCoro::connect(m_model.refreshOllama(), this, [this, generation] { routinePass(generation); });
}

void MainWindow::stopTasks() {
    m_running = false;
    ++m_generation;
    m_startHold.reset();
}

void MainWindow::updateCheck(int generation) {
    auto fallBack = [this, generation](const std::optional<QString>& version) {
        if (generation != m_generation) return;
        if (version) m_model.setAvailableUpdate(AvailableUpdate{*version});
        // An offered update holds What's New back until a showing without one.
        if (!m_model.availableUpdate()) m_model.presentChangelogIfNeeded();
        m_startHold.reset();
    };
    if (!m_hooks.fetchUpdate) {
        fallBack(std::nullopt);
        return;
    }
    QCoro::connect(m_hooks.fetchUpdate(), this, fallBack);
}

void MainWindow::routinePass(int generation) {
    if (generation != m_generation) return;
    auto sleep = [this, generation] {
        if (generation != m_generation) return;
        QTimer::singleShot(kRoutineInterval, this, [this, generation] { routinePass(generation); });
    };
    if (!m_hooks.checkRoutines) {
        sleep();
        return;
    }
    QCoro::connect(m_hooks.checkRoutines(false), this, sleep);
}

void MainWindow::onCorpusChanged() {
    const QString stamp = m_model.listener().corpus().updatedAt;
    if (stamp == m_lastSync) return;
    m_lastSync = stamp;
    // A send while the window is closed starts nothing, now or later.
    if (!m_running || !m_hooks.checkRoutines) return;
    (void)m_hooks.checkRoutines(true);
}

} // namespace vitrel
