#include "app/kit/symbols/SymbolShapes.h"
#include "app/kit/format/HealthFormat.h"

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
        ASSERT_TRUE(kit::symbolShape(QString::fromLatin1(name), path)) << name;
        EXPECT_FALSE(path.isEmpty()) << name;
        EXPECT_TRUE(QRectF(0, 0, 32, 32).contains(path.boundingRect())) << name;
        EXPECT_FALSE(kit::symbolThemeName(QString::fromLatin1(name)).isEmpty()) << name;
    }
    QPainterPath none;
    EXPECT_FALSE(kit::symbolShape(QStringLiteral("no.such.symbol"), none));
    EXPECT_TRUE(none.isEmpty());
}

// Every workout kind the training list can show is drawn: its own figure, or
// the general workout symbol for the kinds without one.
TEST(SymbolShapes, EveryWorkoutKindHasADrawnSymbol) {
    for (const char* kind : {"Running", "cycling", "Strength", "yoga", "Swimming", "walking", "Rowing",
                             "HIIT", "boxing", "Long run", "Tennis", "Elliptical", ""}) {
        const QString symbol = kit::HealthFormat::symbol(QString::fromUtf8(kind));
        QPainterPath path;
        ASSERT_TRUE(kit::symbolShape(symbol, path)) << kind << " " << symbol.toStdString();
        EXPECT_FALSE(path.isEmpty()) << kind;
        EXPECT_TRUE(QRectF(0, 0, 32, 32).contains(path.boundingRect())) << kind;
    }
    QPainterPath general;
    QPainterPath yoga;
    ASSERT_TRUE(kit::symbolShape(QStringLiteral("figure.mixed.cardio"), general));
    ASSERT_TRUE(kit::symbolShape(QStringLiteral("figure.yoga"), yoga));
    EXPECT_EQ(yoga, general);
}

} // namespace
} // namespace vitrel
