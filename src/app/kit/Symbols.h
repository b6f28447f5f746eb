#pragma once

#include <QIcon>
#include <QString>

namespace vitrel {

// The icon of a symbol name the pages use ("square.and.arrow.down"): the
// desktop theme's icon for it when the theme has one, else a small drawn
// stand-in, so a button never goes blank.
QIcon symbolIcon(const QString& name);

} // namespace vitrel
