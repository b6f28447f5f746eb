/*
 * Makes the "Open corpus file" action, owned by the given parent, and runs the caller's callback
 * when it is triggered.
 */
#include "app/kit/widgets/OpenCorpusAction.h"

#include "app/kit/symbols/Symbols.h"

namespace vitrel::kit {

QAction* openCorpusAction(QObject* parent, std::function<void()> showImporter) {
    auto* action = new QAction(symbolIcon(QStringLiteral("square.and.arrow.down")),
                               QStringLiteral("Open corpus file"), parent);
    action->setObjectName(QStringLiteral("openCorpusFile"));
    action->setToolTip(QStringLiteral("Open a corpus file instead of a send from the iPhone"));
    action->setPriority(QAction::HighPriority);
    // The action is also the context of the connection, so the callback lives as long as the
    // action. An empty function is passed over, since calling it would throw.
    QObject::connect(action, &QAction::triggered, action, [showImporter = std::move(showImporter)] {
        if (showImporter) showImporter();
    });
    return action;
}

} // namespace vitrel::kit
