#pragma once

#include "app/shell/Browser.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace vitrel {

class AppModel;
class ArtifactWebView;

// A generated page in a window of its own. The page is looked up in the
// stored pages each time the window shows it, so a page of any chat can be
// shown; a page that is no longer stored shows "This page is gone". Ticks go
// straight to the app model, which stores them.
class PageWindow : public QWidget {
    Q_OBJECT
public:
    // Why the web engine cannot start here, or nothing (default: this process's answer).
    using EngineCheck = std::function<std::optional<QString>()>;

    PageWindow(AppModel& model, std::optional<QUuid> id, QWidget* parent = nullptr,
               UrlOpener open = systemBrowser(), EngineCheck engineProblem = {});

    const std::optional<QUuid>& pageID() const { return m_id; }
    // Shows another page in this window (or the same one again: then the
    // document is kept as it is).
    void showPage(std::optional<QUuid> id);
    // Whether the "This page is gone" view is up.
    bool isGone() const;
    // The reason shown in place of the page when the web engine cannot show it; else empty.
    QString problem() const;
    ArtifactWebView* webView() const { return m_web; }

    QSize sizeHint() const override { return QSize(780, 860); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void followLook();
    void refresh();
    void showProblem(const QString& text);

    AppModel& m_model;
    std::optional<QUuid> m_id;
    UrlOpener m_open;
    EngineCheck m_engineProblem;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_gone = nullptr;
    QWidget* m_problem = nullptr;
    ArtifactWebView* m_web = nullptr;
};

// The open page windows, one per page: opening a page that already has a
// window raises that window.
class PageWindows : public QObject {
    Q_OBJECT
public:
    explicit PageWindows(AppModel& model, QObject* parent = nullptr, UrlOpener open = systemBrowser());
    ~PageWindows() override;

    PageWindow* open(const QUuid& id);
    PageWindow* window(const QUuid& id) const;
    void closeAll();

private:
    AppModel& m_model;
    UrlOpener m_open;
    QHash<QUuid, QPointer<PageWindow>> m_windows;
};

} // namespace vitrel
