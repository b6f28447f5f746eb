// A web engine that cannot start leaves the page window with a reason and the
// app running; where no GPU is usable the engine draws in software.
#include "app/model/ModelFixture.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "artifacts/ArtifactStore.h"
#include "support/Printers.h"

#include <QLabel>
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

class EngineProblemTest : public test::ModelFixture {};

TEST_F(EngineProblemTest, ThePageWindowShowsTheReasonInsteadOfThePage) {
    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    const AdvisorArtifact page = newArtifact(QUuid::createUuid(), spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    const QString reason = QStringLiteral("The engine cannot start here.");
    PageWindow window(*model, page.id, nullptr, [](const QUrl&) {}, [reason] { return std::optional(reason); });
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
