// A page window on a real X server (the test command's own Xvfb, whose OpenGL is
// Mesa's software renderer, as virtual machines and remote desktops give):
// its first frame reaches the screen without a resize, through OpenGL as the
// server offers it and in software, in the app's light or dark look.
//
// The platform plugin is fixed for a process and the suite runs offscreen, so
// each case runs this program again on the X server with only itself
// selected; there the same test finds the display and does the work.
#include "app/CommonestColour.h"
#include "app/Palettes.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/kit/ink/Theme.h"
#include "app/model/ModelFixture.h"
#include "artifacts/ArtifactStore.h"
#include "artifacts/PageBuilder.h"
#include "support/Printers.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPalette>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRect>
#include <QScreen>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace vitrel;

namespace {

// What the case changes in the child's environment besides the display.
constexpr const char* kCaseVariable = "VITREL_PAGE_DISPLAY_CASE";

bool onTheDisplay() {
    return qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsSet(kCaseVariable);
}

// Runs the current test again in a program of its own on the X server. Empty
// when it passed there; else what went wrong, with the child's output.
std::optional<QString> runOnDisplay(const QByteArray& display, const std::map<QString, QString>& extra) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QString::fromLatin1(kCaseVariable), QString::fromUtf8(info->name()));
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    // Mesa's OpenGL driver is unloaded before the leak check runs, and leaves
    // it allocations it cannot name or tell apart; the app's own code is
    // checked for leaks by the tests that run offscreen.
    const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (sanitizer.isEmpty() ? QString() : sanitizer + QLatin1Char(':')) +
                   QStringLiteral("detect_leaks=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
    if (!child.waitForFinished(90000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("the page window's program did not end\n") +
               QString::fromLocal8Bit(child.readAll());
    }
    const QString out = QString::fromLocal8Bit(child.readAll());
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        out.contains(QStringLiteral("[  PASSED  ] 1 test.")) &&
                        !out.contains(QStringLiteral("[  SKIPPED ]"));
    if (passed) return std::nullopt;
    return QStringLiteral("on %1:\n%2").arg(QString::fromLocal8Bit(display), out);
}

// The page's own colours (its stylesheet's), light or dark.
struct PageLook {
    QRgb background;
    QRgb ink;  // the title
    QRgb line; // the rules between and around the stat tiles, over the background
};
constexpr PageLook kLight{qRgb(0xFF, 0xFF, 0xFF), qRgb(0x16, 0x18, 0x1A), qRgb(235, 235, 235)};
constexpr PageLook kDark{qRgb(0x1C, 0x1D, 0x1F), qRgb(0xF2, 0xF3, 0xF4), qRgb(48, 49, 51)};

bool sameColour(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How much of the page a grab shows: the share of its background, and how
// many pixels carry the title's ink or the tiles' lines.
struct PageGrab {
    double background = 0;
    int ink = 0;
    int lines = 0;
    bool shows(const PageLook&) const { return background > 0.5 && ink > 150 && lines > 300; }
};

PageGrab grabbed(const QImage& image, const PageLook& look) {
    PageGrab s;
    if (image.isNull()) return s;
    qint64 background = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (sameColour(p, look.background, 2))
                ++background;
            else if (sameColour(p, look.ink, 12))
                ++s.ink;
            else if (sameColour(p, look.line, 3))
                ++s.lines;
        }
    }
    s.background = double(background) / (qint64(image.width()) * image.height());
    return s;
}

std::ostream& operator<<(std::ostream& os, const PageGrab& s) {
    return os << "background share " << s.background << ", ink pixels " << s.ink << ", line pixels "
              << s.lines;
}

class PageOnDisplayTest : public test::ModelFixture {
protected:
    void TearDown() override {
        if (onTheDisplay()) QApplication::setPalette(m_before);
        ModelFixture::TearDown();
    }

    // Runs this test again on the test command's X server, or skips where
    // there is none.
    void runOnTheXServer() {
        const QByteArray display = qgetenv("VITREL_TEST_XDISPLAY");
        if (display.isEmpty())
            GTEST_SKIP() << "No X server: VITREL_TEST_XDISPLAY is not set (./build.sh test starts an Xvfb of "
                            "its own and sets it; where Xvfb cannot start, these tests cannot run)";
        if (const std::optional<QString> failure = runOnDisplay(display, m_extra))
            ADD_FAILURE() << failure->toStdString();
    }

    // A page as the builder makes it from a week of data: a title, three stat
    // tiles, charts and a table of days.
    AdvisorArtifact storedPage(const QString& question) {
        QString slice;
        for (int day = 1; day <= 7; ++day)
            slice += QStringLiteral("2026-12-%1 | Sleep %2 | HRV %3 | Steps %4\n")
                         .arg(day, 2, 10, QLatin1Char('0'))
                         .arg(6.5 + day * 0.2)
                         .arg(40 + day)
                         .arg(7000 + day * 300);
        const std::optional<ArtifactSpec> spec = PageBuilder::build(
            question, QStringLiteral("Your sleep and HRV held steady all week, with longer nights lately."),
            slice, QStringLiteral("Sleep · 7 nights"), std::nullopt);
        EXPECT_TRUE(spec);
        return newArtifact(QUuid::createUuid(), spec.value_or(ArtifactSpec{}), now);
    }

    void setLook(bool dark) { QApplication::setPalette(dark ? test::darkPalette() : test::lightPalette()); }

    // What the X server holds at the window's place, as a person would see it.
    static QImage onScreen(PageWindow& window) {
        const QPoint at = window.mapToGlobal(QPoint(0, 0));
        return window.screen()
            ->grabWindow(0, at.x(), at.y(), window.width(), window.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Opens the page's window and waits, without touching the window, until
    // the screen shows the page in `look`; the grab is saved as `name` beside
    // this program.
    void expectDrawn(PageWindow& window, const PageLook& look, const QString& name) {
        window.resize(780, 860);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.webView()) << window.problem().toStdString();
        QSignalSpy loaded(window.webView(), &QWebEngineView::loadFinished);
        ASSERT_TRUE(loaded.wait(20000));
        QImage image;
        PageGrab s;
        const bool drawn = QTest::qWaitFor(
            [&] {
                image = onScreen(window);
                s = grabbed(image, look);
                return s.shows(look);
            },
            8000);
        image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        EXPECT_TRUE(drawn) << "the window does not show the page: " << s;
        EXPECT_TRUE(window.problem().isEmpty()) << window.problem().toStdString();
    }

    // The page's faint words in view (the charts' axes, the figures'
    // captions, the tiles' labels and details, the line over the title):
    // each with its place in the window.
    std::vector<std::pair<QString, QRect>> faintWords(PageWindow& window) {
        const QString script = QStringLiteral(
            "JSON.stringify(Array.from(document.querySelectorAll("
            "'svg text, figcaption .meta, .stat .label, .stat .detail, .eyebrow')).map(function (e) {"
            " var r = e.getBoundingClientRect(); return [e.textContent, r.left, r.top, r.right, r.bottom]; "
            "}))");
        // Shared with the callback, which may come after a wait given up.
        auto answer = std::make_shared<std::optional<QString>>();
        window.webView()->page()->runJavaScript(script,
                                                [answer](const QVariant& v) { *answer = v.toString(); });
        std::vector<std::pair<QString, QRect>> out;
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000)) return out;
        const QPoint offset = window.webView()->mapTo(&window, QPoint(0, 0));
        const QRect view(offset, window.webView()->size());
        for (const QJsonValue& v : QJsonDocument::fromJson(answer->value().toUtf8()).array()) {
            const QJsonArray w = v.toArray();
            const QRectF box(QPointF(w[1].toDouble(), w[2].toDouble()),
                             QPointF(w[3].toDouble(), w[4].toDouble()));
            const QRect at = box.toAlignedRect().translated(offset);
            if (!at.isEmpty() && view.contains(at)) out.emplace_back(w[0].toString(), at);
        }
        return out;
    }

    QSGRendererInterface::GraphicsApi sceneApi(PageWindow& window) {
        auto* scene = window.webView()->findChild<QQuickWidget*>();
        if (!scene || !scene->quickWindow()->rendererInterface()) return QSGRendererInterface::Unknown;
        return scene->quickWindow()->rendererInterface()->graphicsApi();
    }

    std::map<QString, QString> m_extra;
    QPalette m_before = QApplication::palette();
};

} // namespace

// The server's OpenGL is Mesa's software renderer: the engine draws through
// it, and the first frame shows.
TEST_F(PageOnDisplayTest, TheFirstFrameShowsThroughTheServersOpenGL) {
    if (!onTheDisplay()) return runOnTheXServer();
    ASSERT_TRUE(glContextUsable()) << "this X server offers no OpenGL: the case needs Mesa's";
    setLook(false);
    const AdvisorArtifact page = storedPage(QStringLiteral("How did I sleep this week?"));
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    PageWindow window(*model, page.id, nullptr, [](const QUrl&) {});
    expectDrawn(window, kLight, QStringLiteral("page-display-opengl.png"));
    EXPECT_EQ(sceneApi(window), QSGRendererInterface::OpenGL);
}

// Where no OpenGL context can be made, the page is drawn in software.
TEST_F(PageOnDisplayTest, TheFirstFrameShowsInSoftware) {
    m_extra = {{QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none")}};
    if (!onTheDisplay()) return runOnTheXServer();
    ASSERT_FALSE(glContextUsable());
    setLook(false);
    const AdvisorArtifact page = storedPage(QStringLiteral("How did I sleep this week?"));
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    PageWindow window(*model, page.id, nullptr, [](const QUrl&) {});
    expectDrawn(window, kLight, QStringLiteral("page-display-software.png"));
    EXPECT_EQ(sceneApi(window), QSGRendererInterface::Software);
}

// A dark app shows its pages dark from the first; after a switch, the next
// page window follows the app's look.
TEST_F(PageOnDisplayTest, PagesFollowTheAppsLightOrDarkLook) {
    if (!onTheDisplay()) return runOnTheXServer();
    setLook(true);
    const AdvisorArtifact first = storedPage(QStringLiteral("How did I sleep this week?"));
    const AdvisorArtifact second = storedPage(QStringLiteral("Show me my HRV this week"));
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({first, second}).ok());
    make();
    {
        SCOPED_TRACE("dark from the start");
        PageWindow window(*model, first.id, nullptr, [](const QUrl&) {});
        expectDrawn(window, kDark, QStringLiteral("page-display-dark.png"));
    }
    setLook(false);
    {
        SCOPED_TRACE("switched to light");
        PageWindow window(*model, second.id, nullptr, [](const QUrl&) {});
        expectDrawn(window, kLight, QStringLiteral("page-display-switched.png"));
    }
}

// The page's faint words, the charts' axes and the figures' captions among
// them, reach 4.5:1 as painted on the page's ground, in light and dark, at
// the window's first size and narrower, where the charts' words shrink with
// them.
TEST_F(PageOnDisplayTest, TheFaintWordsReadAsPainted) {
    if (!onTheDisplay()) return runOnTheXServer();
    const AdvisorArtifact page = storedPage(QStringLiteral("How did I sleep this week?"));
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    const QDir out(QCoreApplication::applicationDirPath());
    for (const bool dark : {false, true}) {
        setLook(dark);
        PageWindow window(*model, page.id, nullptr, [](const QUrl&) {});
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        expectDrawn(window, dark ? kDark : kLight, QStringLiteral("page-words-%1-shown.png").arg(look));
        for (const int width : {780, 680}) {
            const std::string where = look.toStdString() + ", " + std::to_string(width) + " wide";
            window.resize(width, 860);
            // Read again until every word reads, or a while has passed: the
            // page lays itself out anew, and the test command's other windows
            // on the same X server may cover this one for a moment.
            QImage image;
            QStringList failing;
            int axis = 0;
            for (int attempt = 0; attempt < 20; ++attempt) {
                if (attempt > 0) QTest::qWait(500);
                window.raise();
                const auto words = faintWords(window);
                image = onScreen(window);
                failing.clear();
                axis = 0;
                for (const auto& [text, at] : words) {
                    const QColor ground = test::commonestColour(image, at, [](QRgb) { return true; });
                    double strongest = 0;
                    QColor pixel;
                    for (int y = at.top(); y <= at.bottom(); ++y)
                        for (int x = at.left(); x <= at.right(); ++x)
                            if (const double r = kit::Design::contrast(QColor(image.pixel(x, y)), ground);
                                r > strongest) {
                                strongest = r;
                                pixel = QColor(image.pixel(x, y));
                            }
                    if (text.contains(QStringLiteral("Dec"))) ++axis;
                    if (strongest < 4.5 * 0.99)
                        failing << QStringLiteral("\"%1\": its strongest pixel %2 on %3 reads %4:1")
                                       .arg(text, pixel.name(), ground.name())
                                       .arg(strongest, 0, 'f', 2);
                }
                if (failing.isEmpty() && axis >= 3) break;
            }
            image.save(out.filePath(QStringLiteral("page-words-%1-%2.png").arg(look).arg(width)));
            EXPECT_TRUE(failing.isEmpty()) << where << ": " << failing.size() << " words do not read\n"
                                           << failing.join(QLatin1Char('\n')).toStdString();
            // A walk that reads no axis proves nothing.
            EXPECT_GE(axis, 3) << where;
        }
    }
}
