/*
 * Builds a page's header row and hands back pointers to its parts. The title and the button are
 * children of the bar, and the bar belongs to the given parent, so the returned struct owns
 * nothing and its pointers last only as long as those widgets.
 */
#include "app/kit/widgets/PageToolbar.h"

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/Labels.h"
#include "app/kit/widgets/OpenCorpusAction.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vitrel::kit {

PageToolbar pageToolbar(const QString& name, const QString& title, std::function<void()> openCorpus,
                        PageToolbar::Tool tool, QWidget* parent) {
    PageToolbar made;
    made.bar = new QWidget(parent);
    made.bar->setObjectName(name + QStringLiteral("Toolbar"));
    auto* row = new QHBoxLayout(made.bar);
    row->setContentsMargins(20, 10, 20, 10);
    made.title = textLabel(title, textFont(TextStyle::Title3, QFont::Bold), made.bar);
    made.title->setObjectName(name + QStringLiteral("Title"));
    setTone(made.title, Tone::Primary);
    row->addWidget(made.title);
    // The stretch between the two pushes the button to the trailing edge.
    row->addStretch(1);
    made.openCorpus = new QToolButton(made.bar);
    made.openCorpus->setObjectName(name + QStringLiteral("OpenCorpus"));
    // The button takes its icon, text and tooltip from the action, and a click triggers it. The
    // action is the button's child and goes with it.
    made.openCorpus->setDefaultAction(openCorpusAction(made.openCorpus, std::move(openCorpus)));
    made.openCorpus->setToolButtonStyle(tool.style);
    made.openCorpus->setAutoRaise(tool.autoRaise);
    row->addWidget(made.openCorpus);
    return made;
}

} // namespace vitrel::kit
