#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What a page window lets its page do. The page is generated here, but it is
// shown in a web engine that runs its script: it may load itself and jump to
// its own anchors, and nothing else. A click on a link to the maker's site
// opens that address in the person's browser; every other navigation (another
// site, a script, a form, a meta refresh, a new window) is cancelled.
namespace vitrel::PagePolicy {

enum class Kind { LinkClicked, Other };

struct Decision {
    bool allow = false;
    // Set when the address goes to the browser instead.
    std::optional<QUrl> openInBrowser;

    bool operator==(const Decision&) const = default;
};

// `ownLoad`: the request is the window's own loading of the page's HTML.
// `current`: the address of the document now shown (empty before the first).
Decision decide(const QUrl& url, Kind kind, bool mainFrame, bool ownLoad, const QUrl& current);

// An http or https address on the maker's site: its bare domain or "www.".
bool isMakersSite(const QUrl& url);

} // namespace vitrel::PagePolicy
