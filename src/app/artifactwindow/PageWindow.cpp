#include "app/artifactwindow/PageWindow.h"

#include "app/artifactwindow/ArtifactWebView.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/symbols/Symbols.h"
#include "app/model/AppModel.h"
#include "app/shell/QuitKey.h"
#include "app/shell/ToneLabel.h"
#include "artifacts/ArtifactPage.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vitrel {

namespace {

QWidget* messageView(const QString& name, const QString& heading, const QString& text) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* v = new QVBoxLayout(w);
    v->setSpacing(8);
    v->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(kit::symbolIcon(QStringLiteral("doc.text")).pixmap(40, 40));
    icon->setAlignment(Qt::AlignHCenter);
    v->addWidget(icon);
    auto* title = new ToneLabel(heading, kit::TextStyle::Title2, QFont::DemiBold);
    title->setObjectName(name + QStringLiteral("Title"));
    title->setAlignment(Qt::AlignHCenter);
    v->addWidget(title);
    auto* detail = new ToneLabel(text, kit::TextStyle::Body, kit::Tone::Secondary);
    detail->setObjectName(name + QStringLiteral("Detail"));
    detail->setAlignment(Qt::AlignHCenter);
    detail->setWordWrap(true);
    v->addWidget(detail);
    v->addStretch(1);
    return w;
}

QWidget* goneView() {
    QWidget* w = messageView(QStringLiteral("pageGone"), QStringLiteral("This page is gone"),
                             QStringLiteral("It was removed with its chat."));
    w->findChild<QWidget*>(QStringLiteral("pageGoneTitle"))->setObjectName(QStringLiteral("goneTitle"));
    w->findChild<QWidget*>(QStringLiteral("pageGoneDetail"))->setObjectName(QStringLiteral("goneDetail"));
    return w;
}

} // namespace

PageWindow::PageWindow(AppModel& model, std::optional<QUuid> id, QWidget* parent, UrlOpener open,
                       EngineCheck engineProblem)
    : QWidget(parent, Qt::Window), m_model(model), m_id(std::move(id)), m_open(std::move(open)),
      m_engineProblem(engineProblem ? std::move(engineProblem) : EngineCheck([] { return webEngineProblem(); })) {
    setObjectName(QStringLiteral("pageWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(520, 480);
    resize(sizeHint());
    // The text background under the whole window; the page draws none of its own.
    setAutoFillBackground(true);
    followLook();
    closeWithCtrlW(this);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_gone = goneView();
    m_stack->addWidget(m_gone);
    // A page removed or ticked elsewhere: show what is stored now. A page
    // may leave the store without the active chat's list changing (its chat
    // was not the one on screen), so removals are heard on their own.
    connect(&m_model, &AppModel::artifactsChanged, this, &PageWindow::refresh);
    connect(&m_model, &AppModel::pagesRemoved, this, &PageWindow::refresh);
    refresh();
}

void PageWindow::followLook() {
    // Only the window colour is set here: every other role keeps following
    // the application's look.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QApplication::palette(this).color(QPalette::Base));
    if (pal != palette()) setPalette(pal);
}

void PageWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The look changed while the window is open: its background goes with it,
    // or the gone view's text would be light on white.
    if (kit::isPaletteChange(event)) followLook();
}

void PageWindow::showPage(std::optional<QUuid> id) {
    m_id = std::move(id);
    refresh();
}

bool PageWindow::isGone() const {
    return m_stack->currentWidget() == m_gone;
}

QString PageWindow::problem() const {
    if (!m_problem || m_stack->currentWidget() != m_problem) return {};
    return m_problem->findChild<QLabel*>(QStringLiteral("pageProblemDetail"))->text();
}

void PageWindow::showProblem(const QString& text) {
    // The window stays, with the reason, and the app keeps running.
    if (!m_problem) {
        m_problem = messageView(QStringLiteral("pageProblem"), QStringLiteral("This page can't be shown"), text);
        m_stack->addWidget(m_problem);
    }
    m_problem->findChild<QLabel*>(QStringLiteral("pageProblemDetail"))->setText(text);
    m_stack->setCurrentWidget(m_problem);
}

void PageWindow::refresh() {
    const std::optional<AdvisorArtifact> page = m_id ? m_model.artifact(*m_id) : std::nullopt;
    if (!page) {
        // The removed page's document stays loaded behind the gone view, but
        // nothing it sends is stored any more.
        if (m_web) m_web->bridge()->setHandler({});
        m_stack->setCurrentWidget(m_gone);
        // The title was the page's question: it went with the page, from the
        // title bar, the window lists and what a screen reader names.
        setWindowTitle(QStringLiteral("This page is gone"));
        return;
    }
    setWindowTitle(page->title);
    if (const std::optional<QString> problem = m_engineProblem()) {
        showProblem(*problem);
        return;
    }
    if (!m_web) {
        m_web = new ArtifactWebView(this, m_open);
        m_stack->addWidget(m_web);
        connect(m_web->page(), &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                    if (status == QWebEnginePage::NormalTerminationStatus) return;
                    showProblem(QStringLiteral("The page's web engine stopped. Close this window and open the "
                                               "page again."));
                });
        connect(m_web, &ArtifactWebView::cannotDraw, this,
                [this] { showProblem(QStringLiteral("This display's graphics could not draw it.")); });
    }
    const QUuid pageID = page->id;
    QPointer<AppModel> model(&m_model);
    // The document stays while the id does, so its HTML is made only for a new one.
    const QString html =
        m_web->loadedID() == pageID ? QString() : ArtifactPage::html(page->spec, page->checks);
    m_web->showPage(pageID, page->title, html, [model, pageID](const QString& check, bool on) {
        if (model) model->setArtifactCheck(pageID, check, on);
    });
    m_stack->setCurrentWidget(m_web);
}

PageWindows::PageWindows(AppModel& model, QObject* parent, UrlOpener open)
    : QObject(parent), m_model(model), m_open(std::move(open)) {}

PageWindows::~PageWindows() {
    closeAll();
}

PageWindow* PageWindows::open(const QUuid& id) {
    PageWindow* w = window(id);
    if (!w) {
        w = new PageWindow(m_model, id, nullptr, m_open);
        m_windows.insert(id, w);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

PageWindow* PageWindows::window(const QUuid& id) const {
    return m_windows.value(id).data();
}

void PageWindows::closeAll() {
    for (const QPointer<PageWindow>& w : std::as_const(m_windows))
        if (w) delete w.data();
    m_windows.clear();
}

} // namespace vitrel
