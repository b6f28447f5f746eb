/*
 * Settles a navigation by ordered tests where the first match wins; a request that matches none
 * gets the default Decision, which refuses it.
 */
#include "app/artifactwindow/PagePolicy.h"

#include "artifacts/ArtifactPage.h"

namespace vitrel::PagePolicy {

namespace {

bool sameDocument(const QUrl& url, const QUrl& current) {
    // Before the first document there is nothing to jump within, and an address without a fragment
    // is a load, not a jump.
    if (current.isEmpty() || !url.hasFragment()) return false;
    return url.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
}

} // namespace

bool isMakersSite(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // The scheme test keeps an address of another kind from passing on its host alone.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) return false;
    static const QString site = QUrl(ArtifactPage::siteAddress).host().toLower();
    const QString host = url.host().toLower();
    return !site.isEmpty() && (host == site || host == QStringLiteral("www.") + site);
}

Decision decide(const QUrl& url, Kind kind, bool mainFrame, bool ownLoad, const QUrl& current) {
    if (!mainFrame) return {};
    if (ownLoad) return {true, std::nullopt};
    if (sameDocument(url, current)) return {true, std::nullopt};
    if (kind == Kind::LinkClicked && isMakersSite(url)) return {false, url};
    return {};
}

} // namespace vitrel::PagePolicy
