#pragma once

#include <QUrl>

#include <functional>

namespace vitrel {

// Hands a web address to the person's default browser. Windows that open
// addresses take one of these, so tests can see what would have been opened.
using UrlOpener = std::function<void(const QUrl&)>;

// QDesktopServices: the desktop's handler for web addresses.
UrlOpener systemBrowser();

// A valid http or https address with a host.
bool isWebAddress(const QUrl& url);

} // namespace vitrel
