#include "app/kit/reader/Faces.h"

#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/reader/NewsFaces.h"
#include "app/kit/reader/TabBarFaces.h"
#include "app/kit/reader/TreeFaces.h"
#include "app/kit/reader/ValueFaces.h"

#include <QAccessible>
#include <QCoreApplication>

namespace vitrel::kit {

namespace {

// Every factory of the reader's faces. Qt asks the one put in last first:
// the buttons' faces (a disclosure, a segment, a button that may be busy)
// answer for a menu button before the value controls' do.
constexpr QAccessible::InterfaceFactory kFaces[] = {valueFaces, buttonFaces, treeFaces, newsFaces,
                                                    tabBarFaces};

} // namespace

void installFaces() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    for (const QAccessible::InterfaceFactory factory : kFaces)
        QAccessible::installFactory(factory);
}

} // namespace vitrel::kit
