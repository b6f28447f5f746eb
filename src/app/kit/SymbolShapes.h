#pragma once

#include <QPainterPath>
#include <QString>

namespace vitrel {

// The outline of a symbol drawn on a 32 × 32 grid, for symbols the desktop
// theme lacks; false for a name without a drawing.
// The desktop theme's icon name for a symbol of the window and chat; empty when
// there is none.
QString symbolThemeName(const QString& name);

bool symbolShape(const QString& name, QPainterPath& path);

} // namespace vitrel
