/*
 * Drives real page windows against a stored model: each test opens a window on a saved page, waits
 * for the engine's load signal, then acts through scripts in the document or through the model.
 * Ticks are followed from the checkbox to the model's artifact, navigations through the page's
 * request log and a recording opener. The engine answers asynchronously, so a test waits for a
 * load or a script's reply before it asserts that something did or did not happen. The later tests
 * remove pages under open windows and check what the window and a screen reader then say.
 */
#include "support/FakeHttpServer.h"
#include "support/Printers.h"

#include "app/model/ModelFixture.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "artifacts/ArtifactStore.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vitrel {
namespace {

// Milliseconds, as an upper limit: the waits end as soon as their condition holds, so a large
// value only slows a failing run.
constexpr int kWait = 20000;

// The two to-do items become the page's checkboxes, with the ids c0 and c1 in that order. The
// tests count two boxes and click them by id, so a change to this list changes what they must
// expect.
ArtifactSpec spec(const QString& title) {
    ArtifactSpec s;
    s.title = title;
    s.blocks.append(block::Intro{QStringLiteral("Sleep"), QStringLiteral("Your nights this week.")});
    s.blocks.append(block::Todo{QStringLiteral("Try"),
                                {QStringLiteral("Bed by 23:00"), QStringLiteral("No coffee late")}});
    return s;
}

// Two saved pages with different titles and sessions, so that a test can act on one and check that
// the other is left alone.
class PageWindowTest : public test::ModelFixture {
protected:
    // Addresses the windows hand to the opener, in order; no browser is started.
    QList<QUrl> opened;
    AdvisorArtifact first;
    AdvisorArtifact second;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        first = newArtifact(QUuid::createUuid(), spec(QStringLiteral("Sleep this week")), now);
        second = newArtifact(QUuid::createUuid(), spec(QStringLiteral("Training load")), now);
        // Saved before make(), because the tests look both pages up by id in the model straight
        // afterwards.
        ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({first, second}).ok());
        make();
    }

    UrlOpener opener() {
        return [this](const QUrl& u) { opened.append(u); };
    }

    // Turns the engine's asynchronous script call into a plain one by running the event loop until
    // the callback has come. Signals such as loadFinished are therefore delivered during the call
    // too. If no answer comes within kWait, the test fails but goes on, with an invalid QVariant
    // that reads as 0, false or empty text.
    static QVariant js(PageWebPage* page, const QString& code) {
        QVariant result;
        bool done = false;
        page->runJavaScript(code, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWait)) << code.toStdString();
        return result;
    }

    // Loads that showed a document: a cancelled navigation also ends in a
    // (failed) load signal.
    static int shownLoads(const QSignalSpy& loads) {
        // Each entry holds loadFinished's one argument, true on success. With one page shown and
        // two navigations refused, the spy holds three entries and this returns 1.
        int n = 0;
        for (const QList<QVariant>& args : loads)
            if (args.first().toBool()) ++n;
        return n;
    }

    // Runs `code`, which makes the page ask to go to `url`, and waits for the
    // asking and then for the load signal that ends that navigation, whether it
    // was refused or let through.
    static bool askedFor(PageWebPage* page, const QSignalSpy& loads, const QString& code,
                         const QString& url) {
        // Counted before the script runs, since the refused load's signal can already arrive while
        // js() waits for its answer; counted afterwards, that signal would be missed and the last
        // wait would time out.
        const qsizetype before = loads.size();
        js(page, code);
        const bool asked = QTest::qWaitFor(
            [&] {
                // The request log is searched from its start, so every call needs an address not
                // used before in the same window: an earlier request for it would match at once.
                for (const PageWebPage::Request& r : page->requests())
                    if (r.url.toString() == url) return true;
                return false;
            },
            kWait);
        return asked && QTest::qWaitFor([&] { return loads.size() > before; }, kWait);
    }

    // A script's round trip through the page: anything the window asked of the
    // page before it (a reload) has started by the time it is back.
    static void roundTrip(PageWebPage* page) { js(page, QStringLiteral("0")); }

    // What a screen reader names the window.
    static QString readerName(QWidget& window) {
        // Without an accessible interface the name is empty, which fails the comparison with the
        // expected title instead of crashing.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&window);
        return reader ? reader->text(QAccessible::Name) : QString();
    }
};

TEST_F(PageWindowTest, APageLoadsAndATickReachesTheStoreWithoutAReload) {
    PageWindow window(*model, first.id, nullptr, opener());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sleep this week"));
    EXPECT_GE(window.minimumWidth(), 520);
    EXPECT_GE(window.minimumHeight(), 480);
    ASSERT_TRUE(window.webView());
    // Created before the test next runs the event loop, so the first load's end is recorded and
    // can be waited for. The other tests keep the same order.
    QSignalSpy loads(window.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loads.wait(kWait));
    ASSERT_EQ(loads.size(), 1);
    EXPECT_TRUE(loads.first().first().toBool());
    PageWebPage* page = window.webView()->webPage();
    EXPECT_EQ(js(page, QStringLiteral("document.querySelectorAll('input[type=checkbox]').length")).toInt(),
              2);

    // Made after the first load has finished, so any entry here is a reload.
    QSignalSpy starts(window.webView(), &QWebEngineView::loadStarted);
    js(page, QStringLiteral("document.getElementById('c1').click()"));
    // The click travels from the page's script to the model asynchronously, so its result is
    // polled for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto a = model->artifact(first.id);
            return a && a->checks.value(QStringLiteral("c1")) == true;
        },
        kWait));
    // The tick belongs to one box of one page: neither the other box nor the other page gets an
    // entry.
    EXPECT_FALSE(model->artifact(first.id)->checks.contains(QStringLiteral("c0")));
    EXPECT_FALSE(model->artifact(second.id)->checks.contains(QStringLiteral("c1")));
    // A reload set off by the tick would only show once the engine has handled it, so an empty spy
    // means something only after this round trip.
    roundTrip(page);
    EXPECT_TRUE(starts.isEmpty()); // the tick did not reload the page
    EXPECT_EQ(loads.size(), 1);
    EXPECT_TRUE(js(page, QStringLiteral("document.getElementById('c1').checked")).toBool());

    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(window.grab().save(out.filePath(QStringLiteral("page-window.png"))));

    // Unticking is stored too; a reopened window shows the stored ticks.
    js(page, QStringLiteral("document.getElementById('c1').click()"));
    // value() gives false for a key that is absent as well, so this holds whether unticking stores
    // false or drops the entry. The earlier wait saw true, so the change is still noticed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model->artifact(first.id)->checks.value(QStringLiteral("c1")) == false; }, kWait));
    // Leaves c0 on and c1 off, the reverse of the first tick, so the reopened window can match
    // only by reading the latest state.
    js(page, QStringLiteral("document.getElementById('c0').click()"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model->artifact(first.id)->checks.value(QStringLiteral("c0")) == true; }, kWait));
    // A second window on the same page while the first is still open; its boxes can be right only
    // if they were filled from the stored checks.
    PageWindow again(*model, first.id, nullptr, opener());
    again.show();
    QSignalSpy againLoads(again.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(againLoads.wait(kWait));
    EXPECT_TRUE(
        js(again.webView()->webPage(), QStringLiteral("document.getElementById('c0').checked")).toBool());
    EXPECT_FALSE(
        js(again.webView()->webPage(), QStringLiteral("document.getElementById('c1').checked")).toBool());
}

// Has the document try to leave by script, form, refresh and new window. Each attempt is waited
// for until its navigation has ended, so the checks at the end cover finished refusals and not
// ones still under way.
TEST_F(PageWindowTest, ScriptsFormsRefreshesAndNewWindowsGoNowhere) {
    PageWindow window(*model, first.id, nullptr, opener());
    window.show();
    QSignalSpy loads(window.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loads.wait(kWait));
    PageWebPage* page = window.webView()->webPage();
    // The page is loaded from a data URL, which serves below both to recognise its own load in the
    // request log and to show that the view never moved.
    const QUrl shown = page->url();
    ASSERT_EQ(shown.scheme(), QStringLiteral("data"));

    EXPECT_TRUE(askedFor(page, loads, QStringLiteral("location.href = 'https://example.com/script'"),
                         QStringLiteral("https://example.com/script")));
    EXPECT_TRUE(askedFor(page, loads,
                         QStringLiteral("var f = document.createElement('form'); f.action = "
                                        "'https://example.com/form'; f.method = 'post'; "
                                        "document.body.appendChild(f); f.submit();"),
                         QStringLiteral("https://example.com/form")));
    EXPECT_TRUE(askedFor(page, loads,
                         QStringLiteral("var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                                        "m.content = '0;url=https://example.com/refresh'; "
                                        "document.head.appendChild(m);"),
                         QStringLiteral("https://example.com/refresh")));
    // The engine reports a script's move to another address as a link click,
    // so one to the maker's site would go to the browser; the page stays.
    EXPECT_TRUE(askedFor(page, loads, QStringLiteral("location.href = 'https://vitrel.app/by-script'"),
                         QStringLiteral("https://vitrel.app/by-script")));
    // A new window has no navigation to wait for in this page; the script itself sees the refusal,
    // as window.open returns null.
    EXPECT_TRUE(js(page, QStringLiteral("window.open('https://example.com/window') === null")).toBool());

    // The page's own load is in the log too and was allowed, so it is left out by its address.
    for (const PageWebPage::Request& r : page->requests())
        if (r.url != shown) {
            EXPECT_FALSE(r.allowed) << r.url.toString().toStdString();
        }
    EXPECT_EQ(page->url(), shown);
    // Refused navigations add failed entries to the spy, so its size cannot be compared with 1
    // here; only the successful loads are counted.
    EXPECT_EQ(shownLoads(loads), 1);
    // Holds for an empty list as well: the script's move to the site may open the browser, but no
    // other host may.
    for (const QUrl& u : opened)
        EXPECT_EQ(u.host(), QStringLiteral("vitrel.app")) << u.toString().toStdString();
    // The boxes are still there, so the document itself survived and not just its address.
    EXPECT_EQ(js(page, QStringLiteral("document.querySelectorAll('input[type=checkbox]').length")).toInt(),
              2);
}

TEST_F(PageWindowTest, LinksToTheSiteOpenInTheBrowserOthersDoNothing) {
    PageWindow window(*model, first.id, nullptr, opener());
    window.show();
    QSignalSpy loads(window.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loads.wait(kWait));
    PageWebPage* page = window.webView()->webPage();
    const QUrl shown = page->url();

    // The footer's link leads to the site, so the opener gets it and the page does not navigate.
    js(page, QStringLiteral("document.querySelector('footer a').click()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), QStringLiteral("https://vitrel.app/"));
    EXPECT_EQ(page->url(), shown);

    // askedFor returns only when the refused navigation has ended, so the count of opened
    // addresses below is not read too early. It stays at 1, from the footer's link.
    EXPECT_TRUE(
        askedFor(page, loads,
                 QStringLiteral("var a = document.createElement('a'); a.href = 'https://example.com/link';"
                                "document.body.appendChild(a); a.click();"),
                 QStringLiteral("https://example.com/link")));
    EXPECT_EQ(opened.size(), 1);

    // An anchor on the page itself still works.
    js(page, QStringLiteral("var b = document.createElement('a'); b.href = '#c1';"
                            "document.body.appendChild(b); b.click();"));
    // A jump within the page changes only the fragment, so the two addresses are compared without
    // it, and the number of shown documents stays at 1.
    EXPECT_EQ(js(page, QStringLiteral("location.hash")).toString(), QStringLiteral("#c1"));
    EXPECT_EQ(page->url().adjusted(QUrl::RemoveFragment), shown.adjusted(QUrl::RemoveFragment));
    EXPECT_EQ(shownLoads(loads), 1);
}

// Points an image, a fetch and an XMLHttpRequest at a listening local server. The server would
// answer, so an empty request list comes from the page's side and not from a dead address.
TEST_F(PageWindowTest, NothingOnThePageReachesTheNetwork) {
    test::FakeHttpServer server;
    server.respond(test::HttpResponse::json("{}"));
    PageWindow window(*model, first.id, nullptr, opener());
    window.show();
    QSignalSpy loads(window.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loads.wait(kWait));
    PageWebPage* page = window.webView()->webPage();
    const QString base = server.base().toString();
    // Each request ends in the page, failed or not; one that reached the
    // server was recorded there before it was answered.
    js(page, QStringLiteral("window.ended = 0; var end = function () { window.ended++; };"
                            "var i = new Image(); i.onload = end; i.onerror = end; i.src = '%1/image.png';"
                            "document.body.appendChild(i);"
                            "fetch('%1/fetch').then(end, end);"
                            "var x = new XMLHttpRequest(); x.onloadend = end;"
                            "try { x.open('GET', '%1/xhr'); x.send(); } catch (e) { end(); }")
                 .arg(base));
    // Three ends are expected, one for each kind of request. A call that throws at once is counted
    // by the catch, so the total is reached however a request is stopped, and only then is the
    // server's list worth reading.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return js(page, QStringLiteral("window.ended")).toInt() == 3; }, kWait));
    EXPECT_TRUE(server.requests().isEmpty());
    // The check still goes through.
    js(page, QStringLiteral("document.getElementById('c0').click()"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model->artifact(first.id)->checks.value(QStringLiteral("c0")) == true; }, kWait));
}

// Takes one window through the same page, another page and an unknown id, then opens a window with
// no id at all.
TEST_F(PageWindowTest, AnotherPageIdLoadsItsPageAndAMissingPageIsGone) {
    PageWindow window(*model, first.id, nullptr, opener());
    window.show();
    QSignalSpy loads(window.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loads.wait(kWait));
    EXPECT_FALSE(window.isGone());

    // Counts loads begun after the first, so that showing the same id again can be seen to start
    // none.
    QSignalSpy starts(window.webView(), &QWebEngineView::loadStarted);
    window.showPage(first.id); // the same id: nothing reloads
    roundTrip(window.webView()->webPage());
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_EQ(loads.size(), 1);

    window.showPage(second.id);
    // wait() returns on the next signal after the call, so this is the second page's load and not
    // the first one's, already in the spy.
    ASSERT_TRUE(loads.wait(kWait));
    EXPECT_EQ(window.webView()->loadedID(), second.id);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Training load"));
    EXPECT_EQ(js(window.webView()->webPage(), QStringLiteral("document.querySelector('h1').textContent"))
                  .toString(),
              QStringLiteral("Training load"));

    // A fresh id that no stored page has.
    window.showPage(QUuid::createUuid());
    EXPECT_TRUE(window.isGone());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("This page is gone")) << "a page never shown has no title";
    PageWindow none(*model, std::nullopt, nullptr, opener());
    EXPECT_TRUE(none.isGone());
    EXPECT_EQ(none.findChild<QLabel*>(QStringLiteral("goneTitle"))->text(),
              QStringLiteral("This page is gone"));
    EXPECT_EQ(none.findChild<QLabel*>(QStringLiteral("goneDetail"))->text(),
              QStringLiteral("It was removed with its chat."));
    // With no page to show, no web view is created, so callers must check webView() before using
    // it.
    EXPECT_FALSE(none.webView());
}

// A reader in a page's window: where the keyboard is as the window opens
// (the scene the page is drawn into) is named by the page's title, and so is
// the document it reads; another page shown there renames both.
TEST_F(PageWindowTest, AReaderHearsThePageByItsTitleWhereTheKeyboardIsAndInItsDocument) {
    PageWindow window(*model, first.id, nullptr, opener());
    window.show();
    // Qt gives a focus widget only for the active window, so without this focusWidget() below
    // could stay null.
    QApplication::setActiveWindow(&window);
    QSignalSpy loads(window.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loads.wait(kWait));
    for (const AdvisorArtifact& page : {first, second}) {
        SCOPED_TRACE(page.title.toStdString());
        // The first page is already loaded by the constructor. Calling showPage with its id would
        // start no load, and the wait would run to its limit.
        if (window.webView()->loadedID() != page.id) {
            window.showPage(page.id);
            ASSERT_TRUE(loads.wait(kWait));
        }
        // Focus can settle after the load has finished, so it is waited for and then looked up
        // afresh for each page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, kWait));
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(window.isAncestorOf(keys));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(keys);
        ASSERT_TRUE(face);
        // The name is read from the widget that has the keyboard, not from the window, and must
        // change along with the page. The next two checks cover the document's title as the engine
        // and the page's script report it.
        EXPECT_EQ(face->text(QAccessible::Name), page.title) << keys->metaObject()->className();
        EXPECT_EQ(window.webView()->page()->title(), page.title);
        EXPECT_EQ(js(window.webView()->webPage(), QStringLiteral("document.title")).toString(), page.title);
    }
}

// A window open on a page whose chat is deleted says at once that the page is
// gone, whichever chat was on screen, and what the old document still sends
// is not stored.
TEST_F(PageWindowTest, APageWhoseChatIsDeletedIsGoneAtOnceAndItsTicksStoreNothing) {
    // Runs the deletion once with the deleted chat active and once with another chat active, since
    // the active chat decides whether activeIDChanged has a reason to fire.
    const struct {
        const char* name;
        bool chatOnScreen; // the deleted chat is the one the main window shows
    } cases[] = {{"its chat on screen", true}, {"another chat on screen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatSession mine = chatNamed(QStringLiteral("Sleep"));
        // The page belongs to a chat through its session id. Giving the chat that id is what makes
        // deleting it remove the page; the second chat is tied to the second page in the same way.
        mine.id = first.sessionID;
        ChatTurn reply = turn(QStringLiteral("assistant"), QStringLiteral("Here is your week."));
        reply.artifactID = first.id;
        mine.messages << turn(QStringLiteral("user"), QStringLiteral("Chart my sleep")) << reply;
        ChatSession other = chatNamed(QStringLiteral("Training"));
        other.id = second.sessionID;
        other.messages << turn(QStringLiteral("user"), QStringLiteral("Chart my training"))
                       << turn(QStringLiteral("assistant"), QStringLiteral("Here is your training."));
        model->setSessions({mine, other});
        model->navigate(Place::chat(c.chatOnScreen ? mine.id : other.id));
        // As the main window does: the page list follows the active chat.
        const QMetaObject::Connection follows = QObject::connect(
            model.get(), &AppModel::activeIDChanged, model.get(), [this] { model->reloadArtifacts(); });

        PageWindow window(*model, first.id, nullptr, opener());
        window.show();
        ASSERT_TRUE(window.webView());
        QSignalSpy loads(window.webView(), &QWebEngineView::loadFinished);
        ASSERT_TRUE(loads.wait(kWait));
        ASSERT_FALSE(window.isGone());
        // Posts straight to the bridge, where the page's own messages arrive, so a late tick can
        // be sent at a chosen moment. It is used after the page is gone as well, so the web view
        // and its bridge must still exist then.
        const PageBridge::CheckHandler stillSent = [&window](const QString& check, bool on) {
            QJsonObject message{{QStringLiteral("id"), check}, {QStringLiteral("checked"), on}};
            window.webView()->bridge()->post(message);
        };
        // Shows that this route does store a tick; without it, the unchanged file below could
        // simply mean that the messages went nowhere.
        stillSent(QStringLiteral("c0"), true); // stored while the page is there
        ASSERT_TRUE(model->artifact(first.id)->checks.value(QStringLiteral("c0")));

        model->deleteChat(mine.id);
        ASSERT_FALSE(model->artifact(first.id)) << "the page left the store with its chat";
        // At once, with no turn of the event loop in between.
        EXPECT_TRUE(window.isGone());
        const auto* title = window.findChild<QLabel*>(QStringLiteral("goneTitle"));
        const auto* detail = window.findChild<QLabel*>(QStringLiteral("goneDetail"));
        // Both labels must be found before they are read, as findChild returns null for an unknown
        // name.
        ASSERT_TRUE(title && detail);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->text(), QStringLiteral("This page is gone"));
        EXPECT_EQ(detail->text(), QStringLiteral("It was removed with its chat."));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("This page is gone")) << "the removed page's title stays";
        EXPECT_EQ(readerName(window), QStringLiteral("This page is gone"));

        // The old document's ticks, afterwards: the store is not written at all.
        const std::filesystem::path file = path(AppModel::kArtifactsFile).toStdString();
        const QByteArray before = test::readAll(path(AppModel::kArtifactsFile));
        // The file's time is set back an hour. A rewrite would bring it to the present, so even
        // one with identical bytes, or within the clock's resolution, is noticed.
        const auto stamp = std::filesystem::last_write_time(file) - std::chrono::hours(1);
        std::filesystem::last_write_time(file, stamp);
        // One tick the page never had and one change to a stored tick, so both adding and updating
        // are tried.
        stillSent(QStringLiteral("c1"), true);
        stillSent(QStringLiteral("c0"), false);
        // Gives any write queued by the two messages its chance to run before the file is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
        EXPECT_EQ(test::readAll(path(AppModel::kArtifactsFile)), before);
        EXPECT_FALSE(model->artifact(first.id));
        EXPECT_TRUE(model->artifact(second.id)->checks.isEmpty()) << "another page is left alone";

        // The model outlives the round, so without this the next round's connection would come on
        // top and reload the pages twice for each change.
        QObject::disconnect(follows);
        // The next round starts from both pages again.
        first = newArtifact(QUuid::createUuid(), spec(QStringLiteral("Sleep this week")), now);
        // The deletion took the first page out of the store, so a new one is saved together with
        // the second, whose checks were left empty.
        ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({first, second}).ok());
    }
}

// The page's title is its question: after "Forget Everything" a window still
// open on it names it nowhere, for the eye or for a screen reader.
TEST_F(PageWindowTest, AWindowOpenAtTheForgetDropsThePagesTitle) {
    PageWindow window(*model, first.id, nullptr, opener());
    window.show();
    ASSERT_FALSE(window.isGone());
    // Establishes that the reader hears the title beforehand, so the later check shows a change.
    ASSERT_EQ(readerName(window), QStringLiteral("Sleep this week"));

    // The checks follow with no wait, so the window has to drop the title during this call.
    model->forgetLocalFiles();
    EXPECT_TRUE(window.isGone());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("This page is gone"));
    EXPECT_EQ(readerName(window), QStringLiteral("This page is gone"));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("goneTitle"))->isVisible());
}

// PageWindows keeps one window for each page id: opening an id again returns the window already
// there, until that one is closed.
TEST_F(PageWindowTest, OpeningAnOpenPageRaisesItsWindow) {
    PageWindows windows(*model, nullptr, opener());
    PageWindow* a = windows.open(first.id);
    PageWindow* b = windows.open(second.id);
    EXPECT_NE(a, b);
    EXPECT_EQ(windows.open(first.id), a);
    // The pointer must not be used after this. The reopened window is therefore only checked for
    // null, as a new object may even get the old address.
    a->close(); // deletes itself
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.window(first.id), nullptr);
    EXPECT_NE(windows.open(first.id), nullptr);
}

} // namespace
} // namespace vitrel
