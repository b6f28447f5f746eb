#include "app/kit/ink/TextInk.h"
#include "app/CommonestColour.h"
#include "app/Palettes.h"
#include "app/kit/ink/HueApart.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/keys/Busy.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/InkLabel.h"
#include "app/kit/widgets/Panel.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

using namespace vitrel;

namespace {

// The hue of a colour as it lands on `ground`, in degrees (-1: grey).
int hueOn(const QColor& ink, const QColor& ground) {
    return kit::Design::blended(ink, ground).hsvHue();
}

TEST(TextInk, LargeIsTwentyFourPixelsOrEighteenPointSevenBold) {
    const struct {
        double px;
        bool bold;
        bool large;
    } rows[] = {
        {13, false, false},  {23.9, false, false}, {24, false, true},    {30, false, true},
        {18.5, true, false}, {18.7, true, true},   {18.7, false, false}, {22, true, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(kit::TextInk::isLarge(row.px, row.bold), row.large) << row.px << (row.bold ? " bold" : "");
        EXPECT_EQ(kit::TextInk::needed(row.px, row.bold), row.large ? 3.0 : 4.5) << row.px;
    }
    QFont big;
    big.setPixelSize(18);
    big.setWeight(QFont::Bold);
    EXPECT_FALSE(kit::TextInk::isLarge(big));
    big.setPixelSize(19);
    EXPECT_TRUE(kit::TextInk::isLarge(big));
    big.setWeight(QFont::Normal);
    EXPECT_FALSE(kit::TextInk::isLarge(big));
}

TEST(TextInk, AnInkMovesOnlyAsFarAsItMustAndKeepsItsHue) {
    const struct {
        const char* name;
        QColor ink;
        QColor ground;
        double px;
        bool bold;
        bool moves;
    } rows[] = {
        {"orange change on a cover's green", QColor(0xe8, 0x9a, 0x3c), QColor(0xe3, 0xf0, 0xe6), 13, false,
         true},
        {"green link on a dark card", QColor(0x3a, 0x9b, 0x64), QColor(0x3d, 0x3d, 0x3d), 13, false, true},
        {"orange word on white", QColor(0xe3, 0x9e, 0x33), Qt::white, 15, false, true},
        {"large orange word on white", QColor(0xe3, 0x9e, 0x33), Qt::white, 28, false, true},
        {"large bold orange word on white", QColor(0xe3, 0x9e, 0x33), Qt::white, 20, true, true},
        {"faint white caption on a green hero", QColor(255, 255, 255, 150), QColor(0x3a, 0x9b, 0x64), 11,
         false, true},
        {"the theme's green on white stays", QColor(30, 107, 63), Qt::white, 13, false, false},
        {"the warning orange on a light window stays", QColor(160, 82, 0), QColor(239, 239, 239), 13, false,
         false},
        {"secondary grey on white stays, alpha and all", QColor::fromRgbF(0, 0, 0, 0.55f), Qt::white, 13,
         false, false},
        {"large green on a dark card stays at 3:1", QColor(0x3a, 0x9b, 0x64), QColor(0x3d, 0x3d, 0x3d), 30,
         false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double need = kit::TextInk::needed(row.px, row.bold);
        const QColor shown = kit::TextInk::readable(row.ink, row.ground, row.px, row.bold);
        const double ratio = kit::Design::contrast(shown, row.ground);
        EXPECT_GE(ratio, need) << shown.name(QColor::HexArgb).toStdString();
        if (!row.moves) {
            EXPECT_EQ(shown, row.ink);
            continue;
        }
        EXPECT_NE(shown, row.ink);
        // Just far enough: a step back would not read.
        EXPECT_LT(ratio, need + 0.5) << shown.name().toStdString();
        const int hue = hueOn(row.ink, row.ground);
        if (hue >= 0) {
            EXPECT_LE(test::hueApart(shown.hsvHue(), hue), 4) << shown.name().toStdString();
        }
    }
}

TEST(TextInk, ASelectedRowsWordsTakeAnInkForTheSelection) {
    const QColor selection = kit::Design::selection(test::lightPalette());
    QFont body;
    body.setPixelSize(13);
    const struct {
        const char* name;
        QColor ink;
        bool white;
    } rows[] = {
        {"black title", Qt::black, true},
        {"grey subtitle", QColor::fromRgbF(0, 0, 0, 0.55f), true},
        {"orange warning", QColor(0xe8, 0x9a, 0x3c), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QColor shown = kit::TextInk::onSelection(row.ink, selection, body);
        EXPECT_GE(kit::Design::contrast(shown, selection), 4.5) << shown.name(QColor::HexArgb).toStdString();
        if (row.white) {
            EXPECT_LT(kit::Design::blended(shown, selection).hsvSaturation(), 40);
        } else {
            EXPECT_LE(test::hueApart(shown.hsvHue(), row.ink.hsvHue()), 4);
        }
    }
}

class TextInkWidgets : public ::testing::Test {
protected:
    QPalette original = QApplication::palette();
    void TearDown() override { QApplication::setPalette(original); }
};

// A kept label picks its ink where it lies, again when it moves, and the
// painter's ink reads on a holder's gradient.
TEST_F(TextInkWidgets, AKeptLabelReadsWhereverItIsPut) {
    QApplication::setPalette(test::lightPalette());
    QWidget window;
    window.resize(400, 300);
    auto* column = new QVBoxLayout(&window);
    auto* dark = new kit::Panel(QColor(0x3d, 0x3d, 0x3d), 8, &window);
    auto* light = new kit::Card(8, &window);
    column->addWidget(dark);
    column->addWidget(light);
    auto* label = new QLabel(QStringLiteral("Open report"), dark);
    label->resize(120, 20);
    const QColor green(30, 107, 63);
    kit::TextInk::keep(label, green);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    label->repaint();
    const auto ink = [&] { return label->palette().color(QPalette::Active, QPalette::WindowText); };
    EXPECT_GE(kit::Design::contrast(ink(), QColor(0x3d, 0x3d, 0x3d)), 4.5) << ink().name().toStdString();
    EXPECT_EQ(kit::TextInk::intended(label), green);
    // On the white card the green reads as it is.
    label->setParent(light);
    label->show();
    label->repaint();
    EXPECT_EQ(ink(), green);

    // Setting the same ink again changes nothing: no repaint without end.
    int paints = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } counter(&paints);
    label->installEventFilter(&counter);
    kit::TextInk::keep(label, green);
    kit::setTone(label, kit::Tone::Accent);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int settled = paints;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(paints, settled);

    // A painter's faint caption on a green hero's gradient: it reads at
    // every point the caption spans.
    kit::Panel hero(QColor(0x1e, 0x6b, 0x3f), QColor(0x0e, 0x3b, 0x1f), 8);
    hero.resize(300, 100);
    QFont caption;
    caption.setPixelSize(11);
    const QColor faint = kit::Design::white(0.6);
    const QRectF where(10, 10, 280, 80);
    const QColor drawn = kit::TextInk::at(&hero, where, faint, caption);
    for (const QPointF& p : {where.topLeft(), where.center(), where.bottomRight()})
        EXPECT_GE(kit::Design::contrast(drawn, hero.groundAt(p)), 4.5)
            << drawn.name(QColor::HexArgb).toStdString();
}

// An InkLabel and a toned label follow a change of look in the shade of
// their ink that reads there.
TEST_F(TextInkWidgets, InkLabelsAndTonesReadAfterAChangeOfLook) {
    for (const auto& palette : {test::lightPalette(), test::darkPalette()}) {
        QApplication::setPalette(palette);
        QWidget window;
        window.resize(300, 200);
        auto* column = new QVBoxLayout(&window);
        auto* dark = new kit::Panel(QColor(0x3d, 0x3d, 0x3d), 8, &window);
        column->addWidget(dark);
        auto* inner = new QVBoxLayout(dark);
        auto* link = new kit::InkLabel(QStringLiteral("Recovery"), QFont(), kit::accentInk(), dark);
        auto* hint = new QLabel(QStringLiteral("A hint"), dark);
        kit::setTone(hint, kit::Tone::Secondary);
        inner->addWidget(link);
        inner->addWidget(hint);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        for (QLabel* l : {static_cast<QLabel*>(link), hint})
            EXPECT_GE(kit::Design::contrast(l->palette().color(QPalette::Active, QPalette::WindowText),
                                            QColor(0x3d, 0x3d, 0x3d)),
                      4.5)
                << l->text().toStdString();
    }
}

// A page may set its ground beneath its words rather than around them (a
// wash behind its scroll area, as a sibling): a kept word picks its ink on
// that ground, not on the window's colour around it, and on every spot of a
// gradient it spans, not only at its middle.
TEST_F(TextInkWidgets, AKeptWordReadsOnTheGroundBeneathItWhereverItLies) {
    QPalette black = test::darkPalette();
    black.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    QApplication::setPalette(black);
    QWidget page;
    page.resize(400, 200);
    const QColor grey(0x3d, 0x3d, 0x3d);
    auto* beneath = new kit::Panel(grey, 0, &page);
    beneath->setGeometry(page.rect());
    auto* content = new QWidget(&page); // clear, as a scroll area's content over a wash
    content->setGeometry(page.rect());
    beneath->lower();
    auto* back = new QPushButton(QStringLiteral("\u2039 Lab"), content);
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    back->move(20, 20);
    const QColor green(0x3a, 0x9b, 0x64); // 5.9:1 on the window, 3.1:1 on the grey beneath
    kit::TextInk::keep(back, green);
    // A wide line across a gradient lying beneath it, lighter at its end.
    auto* strip = new kit::Panel(QColor(0x14, 0x17, 0x15), QColor(0x70, 0x70, 0x70), 0, &page);
    strip->setGeometry(0, 120, 400, 30);
    strip->stackUnder(content);
    auto* line =
        new QLabel(QStringLiteral("A line as wide as the page, over the whole of a gradient"), content);
    line->setGeometry(0, 120, 400, 30);
    kit::TextInk::keep(line, green);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    back->repaint();
    line->repaint();
    EXPECT_EQ(kit::InkOnFill::groundUnder(back, black.color(QPalette::Window)), grey);
    const QColor backInk = back->palette().color(QPalette::Active, QPalette::ButtonText);
    EXPECT_GE(kit::Design::contrast(backInk, grey), 4.5) << backInk.name().toStdString();
    const QColor lineInk = line->palette().color(QPalette::Active, QPalette::WindowText);
    for (const QPointF& at : {QPointF(1, 1), QPointF(200, 15), QPointF(398, 28)})
        EXPECT_GE(kit::Design::contrast(lineInk, strip->groundAt(at)), 4.5)
            << lineInk.name().toStdString() << " at " << at.x();
}

// A style that paints a tool button's face in a grey of its own, as a
// desktop theme may, whatever the palette's button colour says.
class ThemedFaces : public QProxyStyle {
public:
    ThemedFaces() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    static QColor face(bool hovered) { return hovered ? QColor(0x66, 0x66, 0x6a) : QColor(0x5a, 0x5a, 0x5d); }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_PanelButtonTool)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->fillRect(option->rect, face(option->state & State_MouseOver));
    }
};

// A style that paints a push button's face dark while the keys hold it
// busy and light otherwise: a control drawn by more than its look, as the
// kit's own style draws a busy control resting.
class BusyFaces : public QProxyStyle {
public:
    BusyFaces() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    static QColor face(bool busy) { return busy ? QColor(0x22, 0x22, 0x24) : QColor(0xee, 0xee, 0xf0); }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element != CE_PushButtonBevel) return QProxyStyle::drawControl(element, option, painter, widget);
        painter->fillRect(option->rect, face(kit::isBusy(widget)));
    }
};

// Buttons alike each read their words on the face their style paints them:
// a busy one on its own dark face, and the resting ones on their light one,
// whichever of them was made first.
TEST_F(TextInkWidgets, ButtonsAlikeReadTheirWordsEachOnItsOwnFace) {
    QApplication::setPalette(test::lightPalette());
    BusyFaces style;
    QWidget window;
    window.resize(420, 80);
    const auto button = [&](int x) {
        auto* made = new QPushButton(QStringLiteral("Run now"), &window);
        made->setStyle(&style);
        made->setGeometry(x, 20, 120, 36);
        return made;
    };
    QPushButton* busy = button(10);
    kit::setBusy(busy, true);
    QPushButton* resting = button(150);
    QPushButton* alike = button(290);
    const QColor grey(0x55, 0x55, 0x55); // reads on the light face, not on the dark one
    for (QPushButton* b : {busy, resting, alike})
        kit::TextInk::keep(b, grey);
    const auto ink = [](const QPushButton* b) {
        return b->palette().color(QPalette::Active, QPalette::ButtonText);
    };
    EXPECT_GE(kit::Design::contrast(ink(busy), BusyFaces::face(true)), 4.5) << ink(busy).name().toStdString();
    EXPECT_EQ(ink(resting), grey) << ink(resting).name().toStdString();
    EXPECT_EQ(ink(alike), grey) << ink(alike).name().toStdString();
}

// The strongest pixel of a glyph in the icon's square at the middle of
// `button`, against `face`.
double glyphOn(QToolButton* button, const QColor& face) {
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect icon(QPoint(), button->iconSize());
    icon.moveCenter(button->rect().center());
    double most = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            most = std::max(most, kit::Design::contrast(QColor(image.pixel(x, y)), face));
    return most;
}

// An icon shown alone reads by its glyph, 3:1 on the face its style paints
// at rest and under the pointer, not on the palette's button colour.
TEST_F(TextInkWidgets, AnIconsGlyphReadsOnTheFaceItsStylePaints) {
    QPalette dark = test::darkPalette();
    dark.setColor(QPalette::Button, QColor(0x1e, 0x1e, 0x1e));
    QApplication::setPalette(dark);
    kit::TextInk::keepGlyphsReadable();
    ThemedFaces style;
    QWidget window;
    window.resize(120, 80);
    auto* open = new QToolButton(&window);
    open->setStyle(&style);
    open->setIcon(kit::symbolIcon(QStringLiteral("square.and.arrow.down")));
    open->setIconSize(QSize(20, 20));
    open->setGeometry(40, 20, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    open->repaint();
    EXPECT_GE(glyphOn(open, ThemedFaces::face(false)), 3.0) << "at rest";
    QTest::mouseMove(&window, QPoint(1, 1));
    QTest::mouseMove(&window, open->geometry().center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(open->underMouse());
    open->repaint();
    EXPECT_GE(glyphOn(open, ThemedFaces::face(true)), 3.0) << "under the pointer";
}

// A glyph reads by its strongest pixels, 3:1 on the face around it,
// whatever its shape's own strokes: a theme's faint lines, or thin ones
// scaled down to a small icon, land in the ink and not a shade of it. The
// sleep page's "Open corpus file", a bordered icon alone, at rest and under
// the pointer, in the light and the dark look.
TEST_F(TextInkWidgets, AGlyphsStrokesLandInItsInkHoweverFaintItsShape) {
    // A shape drawn at less than half strength, as a theme's thin lines land.
    QPixmap faint(32, 32);
    faint.fill(Qt::transparent);
    {
        QPainter p(&faint);
        kit::paintSymbol(p, QStringLiteral("square.and.arrow.down"), QRectF(0, 0, 32, 32),
                         QColor(0, 0, 0, 110));
    }
    kit::TextInk::keepGlyphsReadable();
    const QDir out(QCoreApplication::applicationDirPath());
    QWidget window;
    window.resize(120, 80);
    auto* open = new QToolButton(&window);
    open->setObjectName(QStringLiteral("sleepOpenCorpus"));
    open->setIcon(QIcon(faint));
    open->setToolButtonStyle(Qt::ToolButtonIconOnly);
    open->setAutoRaise(false);
    open->setGeometry(40, 20, 28, 28);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto& [look, palette] :
         {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()}}) {
        QApplication::setPalette(palette);
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(std::string(look) + (hovered ? ", under the pointer" : ", at rest"));
            QTest::mouseMove(&window, hovered ? open->geometry().center() : QPoint(1, 1));
            QCoreApplication::processEvents();
            ASSERT_EQ(open->underMouse(), hovered);
            open->repaint();
            const QImage image = open->grab().toImage().convertToFormat(QImage::Format_RGB32);
            image.save(out.filePath(QStringLiteral("glyph-faint-%1-%2.png")
                                        .arg(QString::fromLatin1(look),
                                             hovered ? QStringLiteral("hovered") : QStringLiteral("rest"))));
            const QColor face = test::commonestColour(image, image.rect(), [](QRgb) { return true; });
            EXPECT_GE(glyphOn(open, face), 3.0) << "on " << face.name().toStdString();
        }
    }
}

} // namespace
