#pragma once

#include <QWidget>

namespace vitrel {

// A one-pixel rule across its layout in the line colour, painted from the
// palette on every paint so it follows a switch between light and dark.
QWidget* divider(QWidget* parent = nullptr);

} // namespace vitrel
