#pragma once

#include "app/artifactwindow/PagePolicy.h"
#include "app/shell/Browser.h"

#include <QJsonValue>
#include <QList>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <optional>

class QWebChannel;
class QWebEngineProfile;

namespace vitrel {

// What the web engine needs before the application object is made: call from
// main() first thing.
void prepareWebEngine();

// Why the web engine cannot start in this process, or nothing: its sandbox
// refuses to run for root unless told to go without, and then it ends the
// whole process. `root`: the process runs as root; the other two are the
// environment's QTWEBENGINE_DISABLE_SANDBOX and QTWEBENGINE_CHROMIUM_FLAGS.
std::optional<QString> webEngineProblem(bool root, const QByteArray& disableSandbox,
                                        const QByteArray& chromiumFlags);
// The same for this process.
std::optional<QString> webEngineProblem();
// The flags to add so the engine draws in software: none when a GPU context
// can be made, else those that turn its GPU use off (a page would otherwise
// stay a white window).
QByteArray softwareRenderingFlags(bool gpuUsable, const QByteArray& chromiumFlags);
// Whether an OpenGL context can be made and used here. A virtual or remote
// display, or an old GPU, may offer none.
bool glContextUsable();
// The flag that tells the engine the app is dark, so a page's
// prefers-color-scheme rules apply: none for a light app, or where the flags
// already ask for dark.
QByteArray colorSchemeFlags(bool dark, const QByteArray& chromiumFlags);
// Before the first web view: where no OpenGL context can be made, the engine
// and the scene its view draws through (a Qt Quick one) both draw in
// software, so the page shows instead of a white or crashing window; and the
// engine learns whether the app is dark. Runs once.
void chooseWebRendering();
// Whether the engine answers prefers-color-scheme with dark. It keeps the
// answer it started with for the life of the process.
bool engineDark();
// The page with its light or dark choice made here instead of by the engine:
// for a page shown after the app switched its look since the engine started.
QString withLook(const QString& html, bool dark);
// The page titled `title`, as a reader names its document (and the title
// bar a page's window): a page that has a title of its own keeps it.
QString withTitle(const QString& html, const QString& title);

// The receiver of the page's messages over the web channel.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using CheckHandler = std::function<void(const QString& check, bool on)>;

    explicit PageBridge(QObject* parent = nullptr) : QObject(parent) {}
    void setHandler(CheckHandler handler) { m_handler = std::move(handler); }

    // A checkbox change; anything that is not one is dropped.
    Q_INVOKABLE void post(const QJsonValue& message);

private:
    CheckHandler m_handler;
};

// The page as the web engine sees it: every navigation goes through the page
// policy, and it opens no windows.
class PageWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    PageWebPage(QWebEngineProfile* profile, UrlOpener open, QObject* parent = nullptr);

    // Loads a generated page's HTML, with no base address.
    void loadPage(const QString& html);

    struct Request {
        QUrl url;
        NavigationType type;
        bool mainFrame;
        bool allowed;
    };
    // Every navigation asked for so far, with what came of it.
    const QList<Request>& requests() const { return m_requests; }
    int refusedWindows() const { return m_refusedWindows; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    UrlOpener m_open;
    bool m_ownLoadPending = false;
    QList<Request> m_requests;
    int m_refusedWindows = 0;
};

// A generated page in a web view. The document is loaded once per page id:
// showing the same id again only replaces the check handler, so a redraw
// after a tick keeps the page, its ticks and where it was scrolled.
class ArtifactWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit ArtifactWebView(QWidget* parent = nullptr, UrlOpener open = systemBrowser());
    ~ArtifactWebView() override;

    // Shows the page `artifactID` (loaded from `html` unless it is the one
    // loaded), named `title` for a reader: the view, the scene it draws into
    // (which takes the keyboard) and the document.
    void showPage(const QUuid& artifactID, const QString& title, const QString& html,
                  PageBridge::CheckHandler onCheck);

    const std::optional<QUuid>& loadedID() const { return m_loadedID; }
    PageWebPage* webPage() const { return m_page; }
    PageBridge* bridge() const { return m_bridge; }

Q_SIGNALS:
    // The view's scene could not start drawing (no graphics it can use): the
    // page would stay blank. `reason` is Qt's own, for the log.
    void cannotDraw(const QString& reason);

protected:
    void childEvent(QChildEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PageWebPage* m_page = nullptr;
    PageBridge* m_bridge = nullptr;
    QWebChannel* m_channel = nullptr;
    std::optional<QUuid> m_loadedID;
};

} // namespace vitrel
