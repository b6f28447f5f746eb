#include "app/kit/SymbolShapes.h"

#include <QRectF>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// Every symbol the windows name has a drawing that fits the grid, so a desktop
// theme without the icon still shows something of the right kind.
TEST(SymbolShapes, EveryNamedSymbolIsDrawnInsideTheGrid) {
    for (const char* name : {"doc.text", "gearshape", "key", "doc.text.image", "doc.on.doc", "trash",
                             "square.and.arrow.down", "arrow.up.left.and.arrow.down.right",
                             "exclamationmark.circle", "key.horizontal"}) {
        QPainterPath path;
        ASSERT_TRUE(symbolShape(QString::fromLatin1(name), path)) << name;
        EXPECT_FALSE(path.isEmpty()) << name;
        EXPECT_TRUE(QRectF(0, 0, 32, 32).contains(path.boundingRect())) << name;
        EXPECT_FALSE(symbolThemeName(QString::fromLatin1(name)).isEmpty()) << name;
    }
    QPainterPath none;
    EXPECT_FALSE(symbolShape(QStringLiteral("no.such.symbol"), none));
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
} // namespace vitrel
