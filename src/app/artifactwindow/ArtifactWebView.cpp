#include "app/artifactwindow/ArtifactWebView.h"

#include "app/kit/ink/Theme.h"
#include "artifacts/ArtifactPage.h"
#include "common/Log.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPalette>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <unistd.h>

namespace vitrel {

namespace {

// The page needs nothing from anywhere: its styles, script and charts are
// inline. Any request that would leave the document (an image, a fetch) is
// blocked, so nothing on the page can carry health data off the machine.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("data") && scheme != QLatin1String("qrc")) info.block(true);
    }
};

// One profile for every page window: kept in memory only (no cookies, cache
// or storage on disk), with the request guard installed.
QWebEngineProfile* pageProfile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(qApp);
        p->setUrlRequestInterceptor(new LocalOnly(p));
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

// The page posts to window.webkit.messageHandlers.vitrel; here that handler
// forwards over the web channel, holding messages until the channel is up.
QString handlerScript() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (file.open(QIODevice::ReadOnly)) source = QString::fromUtf8(file.readAll());
    source += QStringLiteral("\n(function () {\n"
                             "  var queue = [], bridge = null;\n"
                             "  var handler = { postMessage: function (m) { if (bridge) bridge.post(m); else "
                             "queue.push(m); } };\n"
                             "  window.webkit = { messageHandlers: {} };\n"
                             "  window.webkit.messageHandlers[%1] = handler;\n"
                             "  new QWebChannel(qt.webChannelTransport, function (channel) {\n"
                             "    bridge = channel.objects.vitrel;\n"
                             "    queue.forEach(function (m) { bridge.post(m); });\n"
                             "    queue = [];\n"
                             "  });\n"
                             "})();\n")
                  .arg(QStringLiteral("\"") + ArtifactPage::messageHandler + QStringLiteral("\""));
    return source;
}

} // namespace

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::optional<QString> webEngineProblem(bool root, const QByteArray& disableSandbox,
                                        const QByteArray& chromiumFlags) {
    if (!root) return std::nullopt;
    if (!disableSandbox.isEmpty() && disableSandbox != "0") return std::nullopt;
    if (chromiumFlags.split(' ').contains("--no-sandbox")) return std::nullopt;
    return QStringLiteral("Pages can't be shown while Vitrel Advisor runs as root. Start it as your own "
                          "user to see them.");
}

std::optional<QString> webEngineProblem() {
    return webEngineProblem(::geteuid() == 0, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

QByteArray softwareRenderingFlags(bool gpuUsable, const QByteArray& chromiumFlags) {
    if (gpuUsable || chromiumFlags.split(' ').contains("--disable-gpu")) return {};
    return QByteArrayLiteral("--disable-gpu --disable-gpu-compositing");
}

bool glContextUsable() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return false;
    // A context that cannot even name its version draws nothing either.
    const bool usable = context.functions()->glGetString(GL_VERSION) != nullptr;
    context.doneCurrent();
    return usable;
}

QByteArray colorSchemeFlags(bool dark, const QByteArray& chromiumFlags) {
    if (!dark || chromiumFlags.split(' ').contains("--force-dark-mode")) return {};
    return QByteArrayLiteral("--force-dark-mode");
}

namespace {

bool& startedDark() {
    static bool dark = false;
    return dark;
}

} // namespace

bool engineDark() {
    return startedDark();
}

void chooseWebRendering() {
    static bool done = false;
    if (done) return;
    done = true;
    // The engine reads its flags when the first page is made, and the scene
    // its graphics API when the first view is: this must come before any web
    // view exists.
    const bool gpuUsable = glContextUsable();
    if (!gpuUsable) {
        qCInfo(logApp) << "No OpenGL context can be made here: pages are drawn in software.";
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // Qt 6.4 gives the engine no colour-scheme setting: without the flag every
    // page is light, even in a dark app.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray extra = (softwareRenderingFlags(gpuUsable, flags) + ' ' +
                              colorSchemeFlags(kit::Theme::isDark(QGuiApplication::palette()), flags))
                                 .trimmed();
    const QByteArray all = (flags + ' ' + extra).trimmed();
    if (!extra.isEmpty()) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", all);
    startedDark() = all.split(' ').contains("--force-dark-mode");
}

QString withLook(const QString& html, bool dark) {
    // The page's dark values stand under one media rule, and its form controls
    // follow its colour-scheme property: both are settled here. Only the first
    // of each is the stylesheet's; the page's words come after it.
    QString out = html;
    const auto replaceFirst = [&out](const QString& from, const QString& to) {
        const qsizetype at = out.indexOf(from);
        if (at >= 0) out.replace(at, from.size(), to);
    };
    replaceFirst(QStringLiteral("@media (prefers-color-scheme: dark)"),
                 dark ? QStringLiteral("@media all") : QStringLiteral("@media not all"));
    replaceFirst(QStringLiteral("color-scheme: light dark;"),
                 dark ? QStringLiteral("color-scheme: dark;") : QStringLiteral("color-scheme: light;"));
    return out;
}

QString withTitle(const QString& html, const QString& title) {
    if (title.isEmpty() || html.contains(QLatin1String("<title>"))) return html;
    const QString head = QStringLiteral("<head>");
    const qsizetype at = html.indexOf(head);
    if (at < 0) return html;
    QString out = html;
    out.insert(at + head.size(),
               QStringLiteral("\n<title>") + title.toHtmlEscaped() + QStringLiteral("</title>"));
    return out;
}

void PageBridge::post(const QJsonValue& message) {
    const auto change = ArtifactPage::checkChange(message);
    if (change && m_handler) m_handler(change->first, change->second);
}

PageWebPage::PageWebPage(QWebEngineProfile* profile, UrlOpener open, QObject* parent)
    : QWebEnginePage(profile, parent), m_open(std::move(open)) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
}

void PageWebPage::loadPage(const QString& html) {
    m_ownLoadPending = true;
    setHtml(html, QUrl());
}

bool PageWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The load asked for by loadPage() arrives as a data address; only the
    // first one after the call is ours.
    const bool own = m_ownLoadPending && isMainFrame && url.scheme() == QLatin1String("data");
    if (own) m_ownLoadPending = false;
    const PagePolicy::Kind kind =
        type == NavigationTypeLinkClicked ? PagePolicy::Kind::LinkClicked : PagePolicy::Kind::Other;
    const PagePolicy::Decision decision = PagePolicy::decide(url, kind, isMainFrame, own, this->url());
    if (decision.openInBrowser && m_open) m_open(*decision.openInBrowser);
    m_requests.append({url, type, isMainFrame, decision.allow});
    return decision.allow;
}

QWebEnginePage* PageWebPage::createWindow(WebWindowType) {
    // No new windows or tabs: a null page cancels the request.
    ++m_refusedWindows;
    return nullptr;
}

ArtifactWebView::ArtifactWebView(QWidget* parent, UrlOpener open) : QWebEngineView(parent) {
    setObjectName(QStringLiteral("artifactWebView"));
    setContextMenuPolicy(Qt::NoContextMenu);
    chooseWebRendering(); // before the engine starts with the first profile
    m_page = new PageWebPage(pageProfile(), std::move(open), this);
    m_bridge = new PageBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(ArtifactPage::messageHandler, m_bridge);
    m_page->setWebChannel(m_channel);

    QWebEngineScript script;
    script.setName(QStringLiteral("vitrel-message-handler"));
    script.setSourceCode(handlerScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);
    setPage(m_page);
    // The window's background, where the page has not drawn yet. It must be
    // opaque: the scene of a see-through page is laid over the window another
    // way, and drawn through OpenGL (Mesa's software one included) it then
    // shows nothing until the window is resized. The page paints its own
    // background over all of it.
    m_page->setBackgroundColor(palette().color(QPalette::Base));
}

void ArtifactWebView::changeEvent(QEvent* event) {
    QWebEngineView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_page)
        m_page->setBackgroundColor(palette().color(QPalette::Base));
}

void ArtifactWebView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    // The engine draws the page into a Qt Quick widget of its own, made with
    // the page's first document. Whether that widget's scene can start is
    // known only once it tries; unheard, its failure would end the process.
    if (event->type() != QEvent::ChildPolished) return;
    auto* scene = qobject_cast<QQuickWidget*>(event->child());
    if (!scene || scene->property("vitrelWatched").toBool()) return;
    scene->setProperty("vitrelWatched", true);
    // It takes the keyboard for the page: a reader hears the page's name there.
    scene->setAccessibleName(accessibleName());
    connect(scene, &QQuickWidget::sceneGraphError, this,
            [this](QQuickWindow::SceneGraphError, const QString& message) {
                qCWarning(logApp).noquote() << "A page could not be drawn:" << message;
                Q_EMIT cannotDraw(message);
            });
}

ArtifactWebView::~ArtifactWebView() {
    // The channel goes before the page that still points at it.
    m_page->setWebChannel(nullptr);
    m_channel->deregisterObject(m_bridge);
}

void ArtifactWebView::showPage(const QUuid& artifactID, const QString& title, const QString& html,
                               PageBridge::CheckHandler onCheck) {
    m_bridge->setHandler(std::move(onCheck));
    setAccessibleName(title);
    for (QQuickWidget* scene : findChildren<QQuickWidget*>(Qt::FindDirectChildrenOnly))
        scene->setAccessibleName(title);
    if (m_loadedID == artifactID) return;
    m_loadedID = artifactID;
    // The app's look now, where the engine still answers with the one it started with.
    const bool dark = kit::Theme::isDark(QGuiApplication::palette());
    const QString titled = withTitle(html, title);
    m_page->loadPage(dark == engineDark() ? titled : withLook(titled, dark));
}

} // namespace vitrel
