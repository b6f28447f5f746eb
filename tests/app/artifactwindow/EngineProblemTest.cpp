// A web engine that cannot start leaves the page window with a reason and the
// app running; where no GPU is usable the engine and its view draw in
// software, and a page that still cannot be drawn says so.
#include "app/Palettes.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/model/ModelFixture.h"
#include "artifacts/ArtifactPage.h"
#include "artifacts/ArtifactStore.h"
#include "support/Printers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vitrel;

TEST(WebEngineProblem, OnlyRootWithTheSandboxOnCannotStartIt) {
    const QString root = QStringLiteral(
        "Pages can't be shown while Vitrel Advisor runs as root. Start it as your own user to see them.");
    const struct {
        const char* name;
        bool root;
        QByteArray disableSandbox;
        QByteArray flags;
        std::optional<QString> problem;
    } rows[] = {
        {"an ordinary user", false, "", "", std::nullopt},
        {"root with the sandbox on", true, "", "", root},
        {"root, the sandbox switch set to 0", true, "0", "", root},
        {"root without the sandbox", true, "1", "", std::nullopt},
        {"root with --no-sandbox among other flags", true, "", "--disable-gpu --no-sandbox", std::nullopt},
        {"root with a flag that only looks alike", true, "", "--no-sandboxing", root},
    };
    for (const auto& row : rows)
        EXPECT_EQ(webEngineProblem(row.root, row.disableSandbox, row.flags), row.problem) << row.name;
}

TEST(WebEngineProblem, SoftwareRenderingOnlyWithoutAUsableGpu) {
    EXPECT_EQ(softwareRenderingFlags(true, ""), QByteArray());
    EXPECT_EQ(softwareRenderingFlags(false, ""), QByteArray("--disable-gpu --disable-gpu-compositing"));
    EXPECT_EQ(softwareRenderingFlags(false, "--no-sandbox --disable-gpu"), QByteArray()) << "already off";
}

// Qt 6.4 has no colour-scheme setting: the engine is told by a flag when it
// starts, and a page shown after the app switched its look settles the choice
// in its own stylesheet.
TEST(WebEngineProblem, PagesTakeTheAppsLightOrDarkLook) {
    EXPECT_EQ(colorSchemeFlags(false, ""), QByteArray());
    EXPECT_EQ(colorSchemeFlags(true, ""), QByteArray("--force-dark-mode"));
    EXPECT_EQ(colorSchemeFlags(true, "--no-sandbox --force-dark-mode"), QByteArray()) << "already dark";

    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    // The page's words are its own, even where they look like the stylesheet.
    const QString words = QStringLiteral("Styled by @media (prefers-color-scheme: dark) in light dark");
    spec.blocks.append(block::Intro{QStringLiteral("Sleep"), words});
    const QString html = ArtifactPage::html(spec, {});
    ASSERT_EQ(html.count(QStringLiteral("@media (prefers-color-scheme: dark)")), 2);
    const QString dark = withLook(html, true);
    const QString light = withLook(html, false);
    for (const QString& page : {dark, light}) {
        EXPECT_EQ(page.count(QStringLiteral("prefers-color-scheme")), 1) << "only the words keep it";
        EXPECT_FALSE(page.contains(QStringLiteral("color-scheme: light dark")));
        EXPECT_TRUE(page.contains(words));
    }
    EXPECT_TRUE(dark.contains(QStringLiteral("@media all {")));
    EXPECT_TRUE(dark.contains(QStringLiteral("color-scheme: dark;")));
    EXPECT_TRUE(light.contains(QStringLiteral("@media not all {")));
    EXPECT_TRUE(light.contains(QStringLiteral("color-scheme: light;")));
}

class EngineProblemTest : public test::ModelFixture {};

TEST_F(EngineProblemTest, ThePageWindowShowsTheReasonInsteadOfThePage) {
    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    const AdvisorArtifact page = newArtifact(QUuid::createUuid(), spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    const QString reason = QStringLiteral("The engine cannot start here.");
    PageWindow window(
        *model, page.id, nullptr, [](const QUrl&) {}, [reason] { return std::optional(reason); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.problem(), reason);
    EXPECT_EQ(window.webView(), nullptr) << "no engine was started";
    EXPECT_FALSE(window.isGone());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sleep this week"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("pageProblemTitle"))->text(),
              QStringLiteral("This page can't be shown"));

    // A page removed meanwhile still says so.
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({}).ok());
    window.showPage(page.id);
    EXPECT_TRUE(window.isGone());
    EXPECT_TRUE(window.problem().isEmpty());
}

namespace {

// How many pixels differ from the top-left one: a page that drew nothing is
// one colour.
int inkedPixels(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != background) ++n;
    return n;
}

} // namespace

// Whether or not this display offers OpenGL (the tests' offscreen one offers
// none), the page is drawn: in software where no context can be made.
TEST_F(EngineProblemTest, APageIsDrawnWithOrWithoutOpenGL) {
    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    spec.blocks.append(block::Intro{QStringLiteral("Sleep"), QStringLiteral("Your nights this week.")});
    const AdvisorArtifact page = newArtifact(QUuid::createUuid(), spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    PageWindow window(*model, page.id, nullptr, [](const QUrl&) {});
    window.resize(780, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.webView());
    QSignalSpy loaded(window.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loaded.wait(20000));
    auto* scene = window.webView()->findChild<QQuickWidget*>();
    ASSERT_TRUE(scene) << "the engine draws through a Qt Quick widget";
    ASSERT_TRUE(scene->quickWindow()->rendererInterface());
    if (!glContextUsable()) {
        EXPECT_EQ(scene->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    }

    // What the display shows of the window, not what the scene thinks it drew:
    // a page that fails to reach the screen is a white window there.
    QImage drawn;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            drawn = window.screen()->grabWindow(window.winId()).toImage();
            return !drawn.isNull() && inkedPixels(drawn) > 200;
        },
        20000))
        << "the page stayed blank";
    EXPECT_TRUE(window.problem().isEmpty());
    EXPECT_TRUE(
        drawn.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("page-drawn.png"))));

    // A scene that cannot draw after all leaves the reason, not a white window.
    Q_EMIT window.webView()->cannotDraw(QStringLiteral("Failed to create QRhi"));
    EXPECT_EQ(window.problem(), QStringLiteral("This display's graphics could not draw it."));
    EXPECT_FALSE(window.isGone());
}

// The reason in place of the page, as a person sees it in light and dark,
// saved beside the test program.
TEST_F(EngineProblemTest, TheReasonReadsWholeInLightAndDark) {
    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    const AdvisorArtifact page = newArtifact(QUuid::createUuid(), spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? test::darkPalette() : test::lightPalette());
        PageWindow window(
            *model, page.id, nullptr, [](const QUrl&) {},
            [] { return std::optional(QStringLiteral("This display's graphics could not draw it.")); });
        window.resize(520, 480); // the smallest it gets
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* detail = window.findChild<QLabel*>(QStringLiteral("pageProblemDetail"));
        ASSERT_TRUE(detail);
        EXPECT_GE(detail->height(), detail->heightForWidth(detail->width())) << "the reason is cut";
        const QString name =
            dark ? QStringLiteral("page-problem-dark.png") : QStringLiteral("page-problem.png");
        EXPECT_TRUE(window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }
    QApplication::setPalette(before);
}
