#pragma once

#include <QWidget>

class QFrame;

namespace vitrel::kit {

// A one-pixel rule across its layout in the line colour, painted from the
// palette on every paint so it follows a switch between light and dark.
QWidget* divider(QWidget* parent = nullptr);

// A thin horizontal line between the entries of a card.
QFrame* hairline(QWidget* parent);

} // namespace vitrel::kit
