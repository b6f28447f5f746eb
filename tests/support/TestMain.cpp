#include "support/LoopbackOnly.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QtGlobal>

#ifdef VITREL_TEST_WIDGETS
#include "app/kit/reader/Faces.h"
#include "support/AtSpiBus.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <memory>

class TestApp : public QApplication {
public:
    using QApplication::QApplication;

    // On the accessibility bus, a key goes on at once (`keyPassedOn`).
    bool notify(QObject* receiver, QEvent* event) override {
        if (const std::unique_ptr<QKeyEvent> key = vitrel::test::atspi::keyPassedOn(event)) {
            const bool done = QApplication::notify(receiver, key.get());
            event->setAccepted(key->isAccepted());
            return done;
        }
        return QApplication::notify(receiver, event);
    }
};
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef VITREL_TEST_WIDGETS
    // A program run for its bus tests has an X server of its own, first.
    const vitrel::test::atspi::OwnDisplay display;
#endif
    // Test discovery runs the binary at build or test time without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VITREL_TEST_WIDGETS
    // The page window's web engine needs both before the application object:
    // shared GL contexts, and no sandbox (test machines run as root, and the
    // pages loaded are the tests' own).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    vitrel::test::fenceWebEngine();
#endif
    ::testing::InitGoogleMock(&argc, argv);
    TestApp app(argc, argv);
    TestApp::setOrganizationName(QStringLiteral("VitrelTests"));
    TestApp::setApplicationName(QStringLiteral("VitrelAdvisorTests"));
#ifdef VITREL_TEST_WIDGETS
    // As the app's start does.
    vitrel::kit::installFaces();
#endif
    QStandardPaths::setTestModeEnabled(true);
    vitrel::test::keepTestsOnThisMachine();
    return RUN_ALL_TESTS();
}
