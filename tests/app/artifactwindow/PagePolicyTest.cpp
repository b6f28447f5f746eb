/*
 * Checks, with no window or engine, the two gates between a page and the app. The first part feeds
 * a table of navigations to PagePolicy::decide and compares both halves of each answer: whether
 * the page may move, and which address goes to the browser instead. The second posts JSON messages
 * to a PageBridge and records what its handler receives, so a rejected message shows as a missing
 * entry.
 */
#include "support/Printers.h"

#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PagePolicy.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using PagePolicy::Decision;
using PagePolicy::Kind;

TEST(PagePolicy, OnlyItsOwnLoadAnchorsAndLinksToTheSiteDoAnything) {
    const QUrl current(QStringLiteral("data:text/html;charset=UTF-8,%3Chtml%3E"));
    // A refusal is the default Decision: not allowed, and no address to open. The third outcome,
    // written out in the rows below as {false, url}, also keeps the page where it is but hands the
    // address to the browser.
    const Decision allow{true, std::nullopt};
    const Decision cancel{};
    struct Case {
        const char* name;
        QUrl url;
        Kind kind;
        bool mainFrame;
        bool ownLoad;
        Decision expected;
    };
    // Used in three rows to show that the address alone does not decide: a click in the main frame
    // sends it to the browser, while Kind::Other or a sub-frame gets a plain refusal.
    const QUrl site(QStringLiteral("https://vitrel.app/about"));
    const Case cases[] = {
        {"own load", current, Kind::Other, true, true, allow},
        {"own load in a sub-frame", current, Kind::Other, false, true, cancel},
        {"anchor on the page", QUrl(current.toString() + QStringLiteral("#c0")), Kind::LinkClicked, true,
         false, allow},
        {"script to the same document without anchor", current, Kind::Other, true, false, cancel},
        {"link to the site", site, Kind::LinkClicked, true, false, {false, site}},
        {"link to www",
         QUrl(QStringLiteral("http://WWW.Vitrel.App/x")),
         Kind::LinkClicked,
         true,
         false,
         {false, QUrl(QStringLiteral("http://WWW.Vitrel.App/x"))}},
        {"link to a subdomain", QUrl(QStringLiteral("https://evil.vitrel.app/")), Kind::LinkClicked, true,
         false, cancel},
        {"link to a look-alike", QUrl(QStringLiteral("https://vitrel.app.example.com/")), Kind::LinkClicked,
         true, false, cancel},
        {"link to another site", QUrl(QStringLiteral("https://example.com/")), Kind::LinkClicked, true, false,
         cancel},
        {"javascript link", QUrl(QStringLiteral("javascript:alert(1)")), Kind::LinkClicked, true, false,
         cancel},
        {"file link", QUrl(QStringLiteral("file:///etc/passwd")), Kind::LinkClicked, true, false, cancel},
        {"script to the site", site, Kind::Other, true, false, cancel},
        {"script to another data page", QUrl(QStringLiteral("data:text/html,x")), Kind::Other, true, false,
         cancel},
        {"link in a sub-frame", site, Kind::LinkClicked, false, false, cancel},
    };
    for (const Case& c : cases) {
        const Decision d = PagePolicy::decide(c.url, c.kind, c.mainFrame, c.ownLoad, current);
        EXPECT_EQ(d.allow, c.expected.allow) << c.name;
        EXPECT_EQ(d.openInBrowser, c.expected.openInBrowser) << c.name;
    }
    // Before the first document there is no anchor to jump to.
    EXPECT_FALSE(
        PagePolicy::decide(QUrl(QStringLiteral("#x")), Kind::LinkClicked, true, false, QUrl()).allow);
}

TEST(PageBridge, OnlyCheckboxIdsWithABooleanReachTheHandler) {
    PageBridge bridge;
    QList<std::pair<QString, bool>> got;
    bridge.setHandler([&](const QString& id, bool on) { got.append({id, on}); });
    // An Undefined argument leaves its key out of the object, which is how a message with no
    // "checked" is made; other values go in with their JSON type unchanged.
    const auto message = [](QJsonValue id, QJsonValue checked) {
        QJsonObject o;
        if (!id.isUndefined()) o.insert(QStringLiteral("id"), id);
        if (!checked.isUndefined()) o.insert(QStringLiteral("checked"), checked);
        return QJsonValue(o);
    };
    bridge.post(message(QStringLiteral("c3"), true));
    bridge.post(message(QStringLiteral("c12"), false));
    bridge.post(message(QStringLiteral("c3"), QJsonValue::Undefined)); // no "checked"
    bridge.post(message(3, true));                                     // id not text
    // The number 1 and the text "true" below must not be converted: they would otherwise add
    // further entries for c3.
    bridge.post(message(QStringLiteral("c3"), 1));                     // not a Boolean
    bridge.post(message(QStringLiteral("c3"), QStringLiteral("true")));
    bridge.post(message(QStringLiteral("x1"), true)); // not the page's own form
    bridge.post(message(QStringLiteral("c"), true));
    bridge.post(message(QStringLiteral("c1 "), true));
    bridge.post(message(QStringLiteral("../c1"), true));
    bridge.post(QJsonValue(QStringLiteral("c1")));
    bridge.post(QJsonValue());
    // Two of the twelve messages get through, in the order posted. The list is compared with no
    // wait, so post() has to call the handler before it returns.
    const QList<std::pair<QString, bool>> expected{{QStringLiteral("c3"), true},
                                                   {QStringLiteral("c12"), false}};
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace vitrel
