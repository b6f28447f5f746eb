#pragma once

#include <QAction>

#include <functional>

namespace vitrel::kit {

// The toolbar action the health pages add to the window: open a corpus file
// from disk in place of a send from the phone. Triggering it only asks the
// window to show its importer (the callback raises the app model's flag).
QAction* openCorpusAction(QObject* parent, std::function<void()> showImporter);

} // namespace vitrel::kit
