#pragma once

// What the tests of the health pages share: the realistic library
// as library.json holds it, waiting on the event loop, and pictures of a page
// in light and dark at two widths, saved in the build folder for a look.

#include "../../../bench/BenchLibrary.h"
#include "app/Palettes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace vitrel::test {

// The profile settings are written as the phone's settings store keeps them
// (a bare value), so the pages can place the person among their peers. Four
// months by default: every card and chart of a page has its days, at a
// fraction of three years' making.
inline QByteArray realisticLibraryFile(int days = 120) {
    const PhoneLibrary lib = bench::realisticLibrary(days);
    QJsonObject o;
    for (const auto& [k, v] : lib)
        o.insert(k, v);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Runs the event loop until `done` holds, for at most five seconds.
inline bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

inline void settleEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Saves `<name>-<light|dark>-<width>.png` of pages made by `make`, each
// resized to show its whole scrolling content.
inline void savePageShots(const std::function<std::unique_ptr<QWidget>()>& make, const QString& name,
                          const QString& scrollContent) {
    const QPalette before = QApplication::palette();
    const QString folder = QDir::current().filePath(QStringLiteral("health-page-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        for (int width : {1100, 760}) {
            std::unique_ptr<QWidget> page = make();
            page->resize(width, 900);
            page->show();
            settleEvents();
            if (auto* holder = page->findChild<QWidget*>(scrollContent); holder && holder->isVisible()) {
                page->resize(width, holder->sizeHint().height() + 80);
                settleEvents();
            }
            const QImage shot = page->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            const QString file =
                QDir(folder).filePath(QStringLiteral("%1-%2-%3.png").arg(name, mode).arg(width));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
    }
    QApplication::setPalette(before);
}

} // namespace vitrel::test
