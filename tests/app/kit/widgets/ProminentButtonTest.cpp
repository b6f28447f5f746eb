// A prominent button reads as what it is in every look: enabled, white words
// on the accent; disabled, its fill and its words dimmed as the desktop's
// disabled buttons are, its words still legible. Read from a picture of the
// two side by side on the page's wash.
#include "app/kit/widgets/ProminentButton.h"
#include "app/CommonestColour.h"
#include "app/Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/widgets/VitrelWash.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace vitrel;

namespace {

// A button as painted: its fill (the commonest colour over it) and its words
// (the pixel furthest from the fill, and how far).
struct Painted {
    QColor fill;
    QColor words;
    double ratio = 0;
};

Painted painted(const QImage& image, const QPushButton* button) {
    // Inside its rounded corners.
    const QRect inner = button->geometry().adjusted(4, 3, -4, -3);
    Painted p;
    p.fill = test::commonestColour(image, inner, [](QRgb) { return true; });
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (const double r = kit::Design::contrast(QColor(image.pixel(x, y)), p.fill); r > p.ratio) {
                p.ratio = r;
                p.words = QColor(image.pixel(x, y));
            }
    return p;
}

bool near(const QColor& a, const QColor& b, int by) {
    return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
           std::abs(a.blue() - b.blue()) <= by;
}

class ProminentButtonTest : public ::testing::Test {
protected:
    QPalette original = QApplication::palette();
    void TearDown() override { QApplication::setPalette(original); }
};

} // namespace

// The same two buttons through every change of look: an enabled and a
// disabled one are told apart by their pixels in each.
TEST_F(ProminentButtonTest, ADisabledOneIsDimmedAndStillReadsInEveryLook) {
    QApplication::setPalette(test::lightPalette());
    kit::VitrelWash page;
    page.resize(360, 80);
    auto* next = new QPushButton(QStringLiteral("Next: when"), &page);
    auto* held = new QPushButton(QStringLiteral("Next: when"), &page);
    kit::makeProminent(next);
    kit::makeProminent(held);
    held->setEnabled(false);
    next->setGeometry(20, 20, 120, 30);
    held->setGeometry(180, 20, 120, 30);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QDir out(QCoreApplication::applicationDirPath());
    for (const auto& [look, palette] :
         {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()},
          std::pair{"grey-cards", test::greyCardPalette()}}) {
        SCOPED_TRACE(look);
        QApplication::setPalette(palette);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(out.filePath(QStringLiteral("prominent-%1.png").arg(QString::fromLatin1(look))));
        const QColor ground(image.pixel(160, 35));
        const Painted on = painted(image, next);
        const Painted off = painted(image, held);
        const auto name = [](const QColor& c) { return c.name().toStdString(); };
        // Enabled: the look's accent, white words reading on it.
        EXPECT_TRUE(near(on.fill, kit::Design::selection(palette), 2)) << name(on.fill);
        EXPECT_GE(on.ratio, 4.5) << name(on.words) << " on " << name(on.fill);
        // Disabled: the fill faded towards the ground ...
        EXPECT_LT(kit::Design::contrast(off.fill, ground), kit::Design::contrast(on.fill, ground))
            << name(off.fill) << " and " << name(on.fill) << " on " << name(ground);
        // ... and the words plainly weaker than the enabled one's, yet legible.
        EXPECT_LT(off.ratio, 0.8 * on.ratio)
            << name(off.words) << " on " << name(off.fill) << ": " << off.ratio << ", enabled " << on.ratio;
        EXPECT_GE(off.ratio, 3.0 * 0.99) << name(off.words) << " on " << name(off.fill);
    }
}

// A sheet's default action in the prominent style ("Add to favourites") is
// the plain accent under white words in every state a person sees it in:
// at rest, under the pointer, held down and with the keyboard on it (with
// the ring, and passed on to it without the ring, where the style lays its
// own mark of the focus over the face).
TEST_F(ProminentButtonTest, ADefaultOneIsThePlainAccentLitHeldAndWithTheKeyboard) {
    enum class State { rest, hovered, held, keyboard, keyboardWithoutRing };
    const struct {
        const char* name;
        State state;
    } states[] = {{"at rest", State::rest},
                  {"under the pointer", State::hovered},
                  {"held down", State::held},
                  {"with the keyboard", State::keyboard},
                  {"with the keyboard, without the ring", State::keyboardWithoutRing}};
    const QDir out(QCoreApplication::applicationDirPath());
    for (const auto& [look, palette] :
         {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()},
          std::pair{"grey-cards", test::greyCardPalette()}}) {
        QApplication::setPalette(palette);
        QDialog sheet;
        sheet.resize(360, 80);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &sheet);
        auto* add = new QPushButton(QStringLiteral("Add to favourites"), &sheet);
        add->setDefault(true);
        kit::makeProminent(add);
        cancel->setGeometry(20, 25, 100, 30);
        add->setGeometry(180, 25, 150, 30);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        for (const auto& row : states) {
            SCOPED_TRACE(std::string(look) + ", " + row.name);
            QTest::mouseMove(&sheet, row.state == State::hovered || row.state == State::held
                                         ? add->geometry().center()
                                         : QPoint(1, 1));
            if (row.state == State::held) QTest::mousePress(add, Qt::LeftButton, {}, add->rect().center());
            if (row.state == State::keyboard) {
                cancel->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(cancel, Qt::Key_Tab);
                ASSERT_TRUE(add->hasFocus());
            }
            if (row.state == State::keyboardWithoutRing) kit::passFocus(add, false);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            const QImage image = sheet.grab().toImage().convertToFormat(QImage::Format_RGB32);
            image.save(out.filePath(QStringLiteral("prominent-default-%1-%2.png")
                                        .arg(QString::fromLatin1(look), QString::fromLatin1(row.name))
                                        .replace(QLatin1Char(' '), QLatin1Char('-'))
                                        .remove(QLatin1Char(','))));
            if (row.state == State::held) QTest::mouseRelease(add, Qt::LeftButton, {}, add->rect().center());
            const Painted on = painted(image, add);
            const auto name = [](const QColor& c) { return c.name().toStdString(); };
            if (row.state != State::keyboardWithoutRing) {
                EXPECT_TRUE(near(on.fill, kit::Design::selection(palette), 2))
                    << name(on.fill) << ", the accent " << name(kit::Design::selection(palette));
            }
            EXPECT_GE(on.ratio, 4.5) << name(on.words) << " on " << name(on.fill);
            add->clearFocus();
        }
    }
}
