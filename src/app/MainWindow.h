#pragma once

#include "app/chat/MessageRow.h"
#include "app/chat/PayloadSheet.h"
#include "app/model/Place.h"
#include "app/shell/AppMenus.h"
#include "app/shell/ShellSheets.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QDialog>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace vitrel {

namespace kit {
class ReaderFocusHold;
}

class AppModel;
class Conversation;
class PairingFooter;
class Sidebar;

// The main window: the sidebar and one page for the app model's place, the
// window's sheets, the corpus importer, and the work that runs while it is
// shown (start-up, the update check, the routine loop, the reaction to a sync).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRoutineInterval{600};
    static inline const QString kImportFailure = QStringLiteral("That file is not an advisor corpus.");

    // What other parts of the app plug in. Any hook may be empty: the window
    // then leaves that piece out (a page without a factory shows a placeholder
    // naming it).
    struct Hooks {
        // The page of a place; nullptr: the placeholder.
        std::function<QWidget*(const Place&, AppModel&)> page;
        // The menu-bar item, made once on the first showing.
        std::function<QObject*()> makeMenuBar;
        // Opens (or raises) the window of a generated page.
        std::function<void(const QUuid&)> openPage;
        std::function<void()> openSettings;
        // Opens Settings at the default-model choice.
        std::function<void()> openModelSettings;
        // The sheets; each dialog is shown window-modal and deleted on close.
        std::function<QDialog*(QWidget* parent)> whatsNew;
        std::function<QDialog*(QWidget* parent)> feedback;
        std::function<QDialog*(QWidget* parent, const QString& version)> updatePrompt;
        // The newer version the update feed offers, if any.
        std::function<QCoro::Task<std::optional<QString>>()> fetchUpdate;
        // One pass of the report routines (after a sync, or scheduled).
        std::function<QCoro::Task<>(bool afterSync)> checkRoutines;
        // The application menu's two switches and the File menu's commands.
        AppMenuActions appMenu;
        std::function<void(QMenu* file, QWidget* window)> fillFileMenu;
        // The corpus file to import; empty: none chosen. Default: a file dialog.
        std::function<QString(QWidget* parent)> chooseCorpusFile;
        // Opens a web link from a chat answer. Default: the desktop's browser.
        std::function<void(const QUrl&)> openLink;
        // Ends the app (Quit, or Ctrl+Q in any window). Default: the
        // application's quit, once the event that asked is handled.
        std::function<void()> quit;

        // Takes the four sheet hooks from the shell's makers.
        void setSheets(ShellSheets::Makers sheets);
    };

    MainWindow(AppModel& model, Hooks hooks = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppModel& model() const { return m_model; }
    // Shows the window and brings it forward (the menu-bar item's "Open").
    void present();
    // A new chat on screen, the typing in its question field (Ctrl+N).
    void newChat();
    Sidebar* sidebar() const { return m_sidebar; }
    Conversation* conversation() const { return m_conversation; }
    // The page on screen in the detail column.
    QWidget* currentPage() const;
    PayloadSheet* consentSheet() const { return m_sheet.data(); }
    // The window-level notice line (an import that failed); hidden when empty.
    QString notice() const;
    // Whether the window's routine loop is running (between show and close).
    bool tasksRunning() const { return m_running; }
    // The pages menu of the menu bar.
    PagesMenu* pagesMenu() const { return m_pagesMenu; }
    // The About window while it is open.
    QDialog* aboutDialog() const { return m_about.data(); }

    static QString placeName(const Place& place);
    static QString placeKey(const Place& place);
    static std::optional<Place> placeForKey(const QString& key);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTint();
    void buildMenus();
    void pick(const QString& key);
    void showPlace();
    QWidget* pageFor(const Place& place);
    // Whether the two runs are of one routine.
    bool sameRoutine(const QString& runID, const QString& otherID) const;
    void syncSidebar();
    void syncPending();
    void syncChangelog();
    void syncFeedback();
    void syncUpdate();
    void syncImporter();
    void syncPageToOpen();
    void showAbout();
    void quit();
    void importCorpus(const QString& path);
    void setNotice(const QString& text);

    void finishStart();
    // The app's start: the phone's listener, the Ollama list, the menu-bar item.
    void startModel();
    void startTasks();
    void stopTasks();
    void updateCheck(int generation);
    void routinePass(int generation);
    void onCorpusChanged();

    AppModel& m_model;
    Hooks m_hooks;
    PageHost m_pageHost;
    Sidebar* m_sidebar = nullptr;
    PairingFooter* m_footer = nullptr;
    QStackedWidget* m_detail = nullptr;
    QLabel* m_notice = nullptr;
    QWidget* m_noticeBar = nullptr;
    Conversation* m_conversation = nullptr;
    QHash<int, QWidget*> m_pages; // by place kind; report pages by run id below
    QPointer<QWidget> m_reportPage;
    QString m_reportID;
    PagesMenu* m_pagesMenu = nullptr;

    QPointer<PayloadSheet> m_sheet;
    QUuid m_sheetFor;
    QPointer<QDialog> m_changelog;
    QPointer<QDialog> m_feedback;
    QPointer<QDialog> m_update;
    QPointer<QDialog> m_about;

    bool m_running = false;
    bool m_startedOnce = false;
    bool m_painted = false;
    // The stored data is read after the first paint, or this long after the
    // window is shown when it is never painted (on another workspace, say).
    static constexpr std::chrono::milliseconds kLoadAtLatest{1'000};
    int m_generation = 0; // a closed window's tasks see a newer generation and stop
    QTimer m_loopTimer;
    QString m_lastSync;
    // Until the start knows whether a sheet opens over the window (What's
    // New, an update), a reader is not told where the keyboard is in it.
    std::unique_ptr<kit::ReaderFocusHold> m_startHold;
};

} // namespace vitrel
