#pragma once

class QAccessibleInterface;
class QObject;
class QString;
class QTabBar;

namespace vitrel::kit {

// A tab bar as a screen reader sees it. Qt calls the whole bar by the name of
// its current tab, so a reader that lands on the bar reads that name twice:
// for the bar, then for the tab in it. A bar named here is read by `name`
// (what the tabs are), and each of its tabs by its text.
void nameTabBar(QTabBar* bar, const QString& name);

// The faces of the bars named so: a factory for QAccessible, installed with
// the reader's other faces (see installFaces).
QAccessibleInterface* tabBarFaces(const QString& className, QObject* object);

} // namespace vitrel::kit
