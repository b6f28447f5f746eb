#pragma once

class QString;
class QTabBar;

namespace vitrel {

// A tab bar as a screen reader sees it. Qt calls the whole bar by the name of
// its current tab, so a reader that lands on the bar reads that name twice:
// for the bar, then for the tab in it. A bar named here is read by `name`
// (what the tabs are), and each of its tabs by its text.
void nameTabBar(QTabBar* bar, const QString& name);

} // namespace vitrel
