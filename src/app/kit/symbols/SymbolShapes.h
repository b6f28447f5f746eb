#pragma once

#include <QPainterPath>
#include <QString>

namespace vitrel::kit {

// The desktop theme's icon name for a symbol; empty when there is none.
QString symbolThemeName(const QString& name);

// The outline of a symbol drawn on a 32 × 32 grid, for symbols the desktop
// theme lacks; false for a name without a drawing.
bool symbolShape(const QString& name, QPainterPath& path);
// The same for the symbols of the pages' cards.
bool pageSymbolShape(const QString& name, QPainterPath& path);
// The same for the Home page's event symbols; a ".fill" name gives the outline to fill.
bool homeSymbolShape(const QString& name, QPainterPath& path);

} // namespace vitrel::kit
