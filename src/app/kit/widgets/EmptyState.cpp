/*
 * Builds a centred column once, in the constructor: symbol, heading and, if there is one, a
 * description. Equal stretches above and below keep the group in the middle of whatever height the
 * widget gets, which is at least the given minimum. The widgets are made with this one as parent,
 * so they go when it goes.
 */
#include "app/kit/widgets/EmptyState.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/Labels.h"

#include <QVBoxLayout>

namespace vitrel::kit {

EmptyState::EmptyState(const QString& symbolName, const QString& title, const QString& description,
                       int minHeight, QWidget* parent)
    : QWidget(parent) {
    setMinimumHeight(minHeight);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch();
    auto* icon = symbol(symbolName, 40, Design::secondary(palette()), this);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading =
        label(title, styled(TextStyle::Title2, QFont::Bold), Design::primary(palette()), true, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(heading);
    // An empty description adds no label, so no blank line or extra spacing pushes the group off
    // centre.
    if (!description.isEmpty()) {
        auto* text = label(description, styled(TextStyle::Callout), Design::secondary(palette()), true, this);
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QStringLiteral("emptyDescription"));
        column->addWidget(text);
    }
    column->addStretch();
}

} // namespace vitrel::kit
