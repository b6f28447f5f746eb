// The Tab walk's eye for a ring's shape: a control that rings a part of
// itself (a day of a grid, a text) must draw the ring whole, clear of what it
// rings, and once; a control the kit rings shows no mark of its own inside
// the ring. Each case draws its focus one way, in light and dark.
#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPushButton>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// How a case draws its ring around its part.
enum class RingWay { clear, cutAtTheCorner, onThePart, withAnEdgeToo, onItsOwnEdge, framedInsideTheKitsRing };

// A control with one part (a tile: in the ring's colour where the ring lies
// on it, as on a link's text; else a grey), ringed as `way` says: around the
// part, around the whole control on its own outline, or by the kit's ring
// with a frame of its own inside (as a style marks a field).
class RingedPart : public QWidget {
public:
    explicit RingedPart(RingWay way, QWidget* parent) : QWidget(parent), m_way(way) {
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("ringedPart"));
        setAccessibleName(QStringLiteral("Part"));
        if (way != RingWay::framedInsideTheKitsRing) kit::drawsOwnFocus(this);
        setFixedSize(160, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect part = m_way == RingWay::cutAtTheCorner ? QRect(0, 0, 60, 40) : QRect(30, 20, 100, 40);
        const QColor ring = kit::focusColor(palette());
        // A grey of another shade than the ring, so a border of the ring's colour shows on it.
        const QColor grey = kit::Theme::isDark(palette()) ? QColor(225, 225, 225) : QColor(160, 160, 160);
        p.fillRect(part, m_way == RingWay::onThePart ? ring : grey);
        if (m_way == RingWay::framedInsideTheKitsRing) {
            if (hasFocus()) {
                p.setPen(QPen(QColor(48, 140, 198), 1));
                p.drawRect(rect().adjusted(0, 0, -1, -1));
            }
            return;
        }
        if (!kit::focusShows(this)) return;
        if (m_way == RingWay::onItsOwnEdge) return kit::drawFocusRing(p, QRectF(rect()), 6, palette());
        const int out = m_way == RingWay::onThePart ? 1 : 3;
        kit::drawFocusRing(p, QRectF(part.adjusted(-out, -out, out, out)), 6, palette());
        // A border that turns the ring's colour too.
        if (m_way == RingWay::withAnEdgeToo) {
            p.setPen(ring);
            p.drawRect(part.adjusted(0, 0, -1, -1));
        }
    }

private:
    RingWay m_way;
};

struct RingCase {
    RingWay way;
    const char* problem; // what the walk says of it; empty: nothing
};

} // namespace

TEST(RingShapeTest, TheWalkFindsARingCutTouchingItsPartOrDrawnTwice) {
    const QPalette original = QApplication::palette();
    const RingCase cases[] = {
        {RingWay::clear, ""},
        {RingWay::cutAtTheCorner, "its ring is not whole"},
        {RingWay::onThePart, "its ring touches what it rings"},
        {RingWay::withAnEdgeToo, "draws a second ring inside its ring"},
        {RingWay::onItsOwnEdge, "its ring lies on its own edge"},
        {RingWay::framedInsideTheKitsRing, "shows a second mark of the focus inside its ring"},
    };
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}})
        for (const RingCase& c : cases) {
            SCOPED_TRACE(testing::Message() << name << " " << int(c.way));
            QApplication::setPalette(palette);
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(8, 8, 8, 8);
            auto* part = new RingedPart(c.way, &window);
            column->addWidget(part);
            column->addWidget(new QPushButton(QStringLiteral("Other"), &window));
            kit::showKeyboardFocus();
            window.resize(216, 156);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            focuswalk::settle();
            const FocusWalk walk = walkFocus(&window);
            const QString said = walk.problems.filter(QStringLiteral("ringedPart")).join(QLatin1Char('\n'));
            if (*c.problem)
                EXPECT_TRUE(said.contains(QLatin1String(c.problem))) << said.toStdString();
            else
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        }
    QApplication::setPalette(original);
}
