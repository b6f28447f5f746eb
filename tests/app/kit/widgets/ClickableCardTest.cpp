// The kit's clickable card, as a person and a screen reader meet it: a
// button by its class, whatever was set on it first, in the app and on the
// desktop's accessibility bus (the bridge asks for a control's face as it
// first hears of it, named or shown, and Qt keeps that face: a card asked
// for before it was a Tab stop was heard as a frame, with nothing to press);
// its keys, its click, the hand, the fill under the pointer (the ground its
// words are read on) and its ring.
#include "app/kit/widgets/ClickableCard.h"
#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/reader/ReaderEvents.h"
#include "support/AtSpiBus.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// A window holding a card (words on it, a button after it) that records
// the keys the card passes on.
class Holder : public QWidget {
public:
    Holder() {
        auto* column = new QVBoxLayout(this);
        card = new kit::ClickableCard(14, this);
        card->setObjectName(QStringLiteral("card"));
        card->content()->addWidget(new QLabel(QStringLiteral("Morning brief"), card));
        column->addWidget(card);
        column->addWidget(new QPushButton(QStringLiteral("Other"), this));
        QObject::connect(card, &kit::ClickableCard::clicked, card, [this] { ++clicks; });
        resize(320, 160);
    }

    kit::ClickableCard* card = nullptr;
    int clicks = 0;
    QList<int> passedOn;

protected:
    void keyPressEvent(QKeyEvent* event) override { passedOn << event->key(); }
};

// One thing done to a card as a page makes it: each may come first.
struct Step {
    const char* what;
    std::function<void(kit::ClickableCard*)> run;
};

const Step kSteps[] = {
    {"named",
     [](kit::ClickableCard* c) { c->setAccessibleName(QStringLiteral("Morning brief, all quiet")); }},
    {"shown", [](kit::ClickableCard* c) { c->show(); }},
    {"made a Tab stop", [](kit::ClickableCard* c) { c->setFocusPolicy(Qt::StrongFocus); }},
};

// Every order of the steps.
QList<QList<int>> orders() {
    QList<int> order{0, 1, 2};
    QList<QList<int>> out;
    do
        out << order;
    while (std::next_permutation(order.begin(), order.end()));
    return out;
}

QString said(const QList<int>& order) {
    QStringList out;
    for (const int i : order)
        out << QString::fromLatin1(kSteps[i].what);
    return out.join(QStringLiteral(", then "));
}

class ClickableCardOnTheBus : public OnTheBus<testing::Test> {
protected:
    std::unique_ptr<QWidget> window;
    QVBoxLayout* column = nullptr;
    QPushButton* before = nullptr;

    void SetUp() override {
        OnTheBus<testing::Test>::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        kit::guardReaderEvents();
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Cards"));
        column = new QVBoxLayout(window.get());
        before = new QPushButton(QStringLiteral("Before"), window.get());
        column->addWidget(before);
        window->resize(360, 240);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        before->setFocus(Qt::TabFocusReason);
        bus->settle();
    }
    void TearDown() override {
        window.reset();
        OnTheBus<testing::Test>::TearDown();
    }
};

} // namespace

// Named, shown and made a Tab stop in every order, its face asked after each
// step as a reader asks as it hears of it: a button, named as it was named,
// one a reader can press.
TEST(ClickableCard, ReadsAsAButtonHoweverItWasMade) {
    for (const QList<int>& order : orders()) {
        SCOPED_TRACE(said(order).toStdString());
        Holder window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* card = new kit::ClickableCard(14);
        card->setFocusPolicy(Qt::NoFocus);
        card->hide();
        card->content()->addWidget(new QLabel(QStringLiteral("Nothing new to act on."), card));
        window.layout()->addWidget(card);
        QObject::connect(card, &kit::ClickableCard::clicked, card, [&window] { ++window.clicks; });
        for (const int i : order) {
            kSteps[i].run(card);
            ASSERT_NE(QAccessible::queryAccessibleInterface(card), nullptr);
        }
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Morning brief, all quiet"));
        EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Nothing new to act on."));
        EXPECT_TRUE(face->state().focusable);
        QAccessibleActionInterface* actions = face->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(window.clicks, 1) << "a reader's press does not click it";
    }
}

// Return, Enter (the keypad's too) and Space click it; any other key goes on
// to what holds it (Escape closes a sheet, say).
TEST(ClickableCard, ReturnEnterAndSpaceClickItAndNoOtherKey) {
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool clicks;
    };
    const KeyCase cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},     {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},      {Qt::Key_Escape, Qt::NoModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},         {Qt::Key_Down, Qt::NoModifier, false},
        {Qt::Key_Backspace, Qt::NoModifier, false}, {Qt::Key_Delete, Qt::NoModifier, false},
    };
    Holder window;
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        window.card->setFocus(Qt::TabFocusReason);
        window.clicks = 0;
        window.passedOn.clear();
        QTest::keyClick(window.card, c.key, c.modifiers);
        EXPECT_EQ(window.clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(window.passedOn, c.clicks ? QList<int>{} : QList<int>{c.key});
    }
}

// The left button released on it clicks it; another button, or a press
// dragged off it before it is let go, does not.
TEST(ClickableCard, ALeftClickOnItClicksIt) {
    Holder window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    kit::ClickableCard* card = window.card;
    const QPoint middle = card->rect().center();
    const QPoint off(card->width() + 20, card->height() / 2);
    QTest::mouseClick(card, Qt::LeftButton, {}, middle);
    EXPECT_EQ(window.clicks, 1);
    QTest::mouseClick(card, Qt::RightButton, {}, middle);
    QTest::mouseClick(card, Qt::MiddleButton, {}, middle);
    EXPECT_EQ(window.clicks, 1);
    QTest::mousePress(card, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(card, Qt::LeftButton, {}, off);
    EXPECT_EQ(window.clicks, 1);
}

// The pointing hand over it; under the pointer the fill lies over it, and
// what it says lies under its words is what is painted there, in light and
// dark; once the pointer leaves, the card again.
TEST(ClickableCard, UnderThePointerItsFillIsTheGroundItsWordsAreReadOn) {
    const QPalette original = QApplication::palette();
    for (const auto& [name, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        Holder window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        kit::ClickableCard* card = window.card;
        EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
        // Left of the words, inside the padding.
        const QPoint ground(6, card->height() / 2);
        const auto painted = [&] { return card->grab().toImage().pixelColor(ground); };
        const QColor cardColor = kit::Design::card(card->palette());
        QTest::mouseMove(&window, QPoint(1, window.height() - 1));
        focuswalk::settle();
        ASSERT_FALSE(card->underMouse());
        EXPECT_EQ(card->groundAt(ground), cardColor);
        EXPECT_EQ(painted().rgb(), cardColor.rgb());

        QTest::mouseMove(&window, card->mapTo(&window, card->rect().center()));
        focuswalk::settle();
        ASSERT_TRUE(card->underMouse());
        const QColor lit = kit::Design::blended(kit::Design::fill(card->palette()), cardColor);
        EXPECT_NE(lit.rgb(), cardColor.rgb());
        EXPECT_EQ(card->groundAt(ground), lit);
        const QColor shown = painted();
        EXPECT_LE(std::abs(shown.red() - lit.red()) + std::abs(shown.green() - lit.green()) +
                      std::abs(shown.blue() - lit.blue()),
                  3)
            << shown.name().toStdString() << " painted, " << lit.name().toStdString() << " said";

        QTest::mouseMove(&window, QPoint(1, window.height() - 1));
        focuswalk::settle();
        EXPECT_EQ(card->groundAt(ground), cardColor);
        EXPECT_EQ(painted().rgb(), cardColor.rgb());
    }
    QApplication::setPalette(original);
}

// Walked with Tab in light and dark: the card is a stop with one whole ring
// around it, clear of it and standing out, named by what it shows.
TEST(ClickableCard, TabShowsItsRingAndItsName) {
    const QPalette original = QApplication::palette();
    for (const auto& [name, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        kit::showKeyboardFocus();
        Holder window;
        window.layout()->setContentsMargins(10, 10, 10, 10);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const FocusWalk walk = walkFocus(&window);
        EXPECT_EQ(walk.stops.filter(QStringLiteral("card")).size(), 1)
            << walk.stops.join(u'\n').toStdString();
        const QStringList problems = walk.problems.filter(QStringLiteral("card"));
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        EXPECT_EQ(focuswalk::spokenName(window.card), QStringLiteral("Morning brief"));
    }
    QApplication::setPalette(original);
}

// Named, shown and made a Tab stop in every order, the bus settled after
// each step: read over the bus, and as the keyboard comes to it, a push
// button named as it was named.
TEST_F(ClickableCardOnTheBus, IsHeardAsAButtonHoweverItWasMade) {
    for (const QList<int>& order : orders()) {
        SCOPED_TRACE(said(order).toStdString());
        auto* card = new kit::ClickableCard(14, window.get());
        card->setObjectName(QStringLiteral("card"));
        card->setFocusPolicy(Qt::NoFocus);
        card->hide();
        card->content()->addWidget(new QLabel(QStringLiteral("Nothing new to act on."), card));
        column->addWidget(card);
        bus->settle();
        for (const int i : order) {
            kSteps[i].run(card);
            bus->settle();
        }
        const AtSpiRead read = bus->read(card);
        EXPECT_EQ(read.role, QStringLiteral("push button")) << read.error.toStdString();
        EXPECT_EQ(read.name, QStringLiteral("Morning brief, all quiet"));
        const AtSpiEvents heard = bus->hearOn([&] { card->setFocus(Qt::TabFocusReason); });
        const std::optional<AtSpiEvent> focus = heard.lastFocus();
        ASSERT_TRUE(focus.has_value()) << heard.text();
        EXPECT_EQ(focus->object.data(), static_cast<QObject*>(card)) << heard.text();
        EXPECT_EQ(focus->source.role, QStringLiteral("push button")) << heard.text();
        EXPECT_EQ(focus->source.name, QStringLiteral("Morning brief, all quiet")) << heard.text();
        // Its first action, a reader's press, clicks it.
        int clicks = 0;
        QObject::connect(card, &kit::ClickableCard::clicked, card, [&clicks] { ++clicks; });
        const QStringList actions = bus->actions(card);
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_TRUE(bus->doAction(card, actions.front())) << actions.join(u' ').toStdString();
        bus->settle();
        EXPECT_EQ(clicks, 1) << actions.join(u' ').toStdString();
        before->setFocus(Qt::TabFocusReason);
        delete card;
        bus->settle();
    }
}
