/*
 * Wraps the desktop's link handler as a replaceable function and tells web addresses from other
 * URLs by scheme and host.
 */
#include "app/shell/Browser.h"

#include <QDesktopServices>

namespace vitrel {

UrlOpener systemBrowser() {
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace vitrel
