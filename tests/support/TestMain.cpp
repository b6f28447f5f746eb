#include "support/LoopbackOnly.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QtGlobal>

#ifdef VITREL_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // Test discovery runs the binary at build or test time without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VITREL_TEST_WIDGETS
    // The page window's web engine needs both before the application object:
    // shared GL contexts, and no sandbox (test machines run as root, and the
    // pages loaded are the tests' own).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    vitrel::test::fenceWebEngine();
#endif
    ::testing::InitGoogleMock(&argc, argv);
    TestApp app(argc, argv);
    TestApp::setOrganizationName(QStringLiteral("VitrelTests"));
    TestApp::setApplicationName(QStringLiteral("VitrelAdvisorTests"));
    QStandardPaths::setTestModeEnabled(true);
    vitrel::test::keepTestsOnThisMachine();
    return RUN_ALL_TESTS();
}
