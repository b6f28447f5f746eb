#pragma once

// What the page benchmarks share: an app model over a temporary data folder
// that holds the library a phone sent, on a fixed clock, with its boards made
// before the timing starts; the one over three years of phone data most pages
// read; the pass of the event loop each round ends with; and the main that
// runs the benchmarks offscreen.

#include "../BenchLibrary.h"
#include "app/kit/reader/Faces.h"
#include "app/model/AppModel.h"
#include "common/Settings.h"
#include "phone/PhoneSettings.h"
#include "support/MemoryKeyring.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace vitrel::bench {

inline const QDateTime kPageNow(QDate(2026, 12, 14), QTime(9, 30), QTimeZone::utc());

// library.json as the app keeps it: one object of the phone's texts.
inline QByteArray libraryFile(const PhoneLibrary& library) {
    QJsonObject o;
    for (const auto& [key, text] : library)
        o.insert(key, text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

struct PageWorld {
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    std::unique_ptr<AppModel> model;

    // `library` is written as library.json before the model starts (none when
    // empty); `prepare` then adds what the page needs beyond the phone's data.
    // An empty `clock` is the system's.
    explicit PageWorld(
        const QByteArray& library, const std::function<void(AppModel&)>& prepare = {},
        Clock clock = [] { return kPageNow; }) {
        AppModel::Dependencies d;
        d.dataFolder = dir.path();
        d.settings = settings.get();
        d.keyring = std::make_shared<test::MemoryKeyring>();
        d.keyringService = QStringLiteral("vitrel.bench");
        if (clock) d.clock = std::move(clock);
        d.listener.address = QHostAddress::LocalHost;
        if (!library.isEmpty()) {
            QFile file(QDir(dir.path()).filePath(QStringLiteral("library.json")));
            if (file.open(QIODevice::WriteOnly)) file.write(library);
        }
        model = std::make_unique<AppModel>(std::move(d));
        if (!library.isEmpty()) model->boards();
        if (prepare) prepare(*model);
    }
};

// Three years of phone data (a month in the smoke run) up to the fixed clock's
// day, with the person's birth date: made once per program.
inline PageWorld& threeYearWorld() {
    static PageWorld w([] {
        PhoneLibrary lib = realisticLibrary(3 * 365 + 1, kPageNow.date());
        lib[PhoneSettings::birthDateKey] = QStringLiteral("\"1988-06-15\"");
        return libraryFile(lib);
    }());
    return w;
}

// What the app's event loop does between two frames: every queued event
// delivered (layouts, updates, queued calls) and the widgets let go deleted.
// Each round ends with it, so that nothing piles up from one round to the
// next and a figure is the page's own.
inline void drainEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the benchmarks offscreen. CTest's smoke run (--benchmark_min_time=0.001)
// only checks that they still run, so it asks for the small data sizes.
inline int runPageBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--benchmark_min_time=0.0")) qputenv("VITREL_BENCH_SMOKE", "1");
    QApplication app(argc, argv);
    // As the app's start does.
    kit::installFaces();
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vitrel::bench
