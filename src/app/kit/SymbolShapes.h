#pragma once

#include <QPainterPath>
#include <QString>

namespace vitrel {

// The outline of a symbol drawn on a 32 × 32 grid, for symbols the desktop
// theme lacks; false for a name without a drawing.
bool symbolShape(const QString& name, QPainterPath& path);

} // namespace vitrel
