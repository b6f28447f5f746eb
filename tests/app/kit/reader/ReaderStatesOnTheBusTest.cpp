// Every state a control shows reaches the desktop's accessibility bus when
// it changes, as a screen reader hears it there: the ones Qt's bridge tells
// (checked, disabled) and the ones it drops (expanded, selected, pressed,
// mixed), each on its own even when one change holds several, from the
// control's own place on the bus, with the value it reads now. A change of a
// control out of sight or behind another window still tells nothing.
#include "app/kit/reader/ReaderEvents.h"
#include "support/AtSpiBus.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// A control whose face reads whatever state the test gives it.
constexpr char kProbe[] = "vitrelStateProbe";
class StateProbe : public QWidget {
public:
    explicit StateProbe(QWidget* parent) : QWidget(parent) { setProperty(kProbe, true); }
    QAccessible::State shows;
};

class ProbeFace : public QAccessibleWidget {
public:
    explicit ProbeFace(StateProbe* probe) : QAccessibleWidget(probe, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QAccessible::State& shown = static_cast<StateProbe*>(widget())->shows;
        s.checkable = s.expandable = true;
        s.checked = shown.checked;
        s.expanded = shown.expanded;
        s.collapsed = !shown.expanded;
        s.selected = shown.selected;
        s.pressed = shown.pressed;
        s.checkStateMixed = shown.checkStateMixed;
        s.disabled = shown.disabled;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QStringLiteral("Probe") : QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* probeFace(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->property(kProbe).toBool())
        return nullptr;
    return new ProbeFace(static_cast<StateProbe*>(object));
}

// A change told, and what the bus must carry of it: each state by its name
// on the bus, with the value it reads after the change.
struct Change {
    const char* what;
    void (*change)(QAccessible::State&); // the states that change
    void (*now)(QAccessible::State&);    // what the control shows after
    std::vector<QPair<QString, int>> carried;
};

const Change kChanges[] = {
    {"checked",
     [](QAccessible::State& s) { s.checked = true; },
     [](QAccessible::State& s) { s.checked = true; },
     {{QStringLiteral("checked"), 1}}},
    {"expanded",
     [](QAccessible::State& s) { s.expanded = s.collapsed = true; },
     [](QAccessible::State& s) { s.expanded = true; },
     {{QStringLiteral("expanded"), 1}}},
    {"collapsed",
     [](QAccessible::State& s) { s.expanded = true; },
     [](QAccessible::State&) {},
     {{QStringLiteral("expanded"), 0}}},
    {"selected",
     [](QAccessible::State& s) { s.selected = true; },
     [](QAccessible::State& s) { s.selected = true; },
     {{QStringLiteral("selected"), 1}}},
    {"pressed",
     [](QAccessible::State& s) { s.pressed = true; },
     [](QAccessible::State& s) { s.pressed = true; },
     {{QStringLiteral("pressed"), 1}}},
    {"mixed",
     [](QAccessible::State& s) { s.checkStateMixed = true; },
     [](QAccessible::State& s) { s.checkStateMixed = true; },
     {{QStringLiteral("indeterminate"), 1}}},
    {"checked, expanded and disabled at once",
     [](QAccessible::State& s) { s.checked = s.expanded = s.disabled = true; },
     [](QAccessible::State& s) { s.checked = s.expanded = s.disabled = true; },
     {{QStringLiteral("checked"), 1}, {QStringLiteral("enabled"), 0}, {QStringLiteral("expanded"), 1}}},
};

class ReaderStatesOnTheBus : public OnTheBus<testing::Test> {
protected:
    std::unique_ptr<QWidget> window;
    StateProbe* probe = nullptr;
    StateProbe* hidden = nullptr;

    void SetUp() override {
        OnTheBus<testing::Test>::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        static bool installed = false;
        if (!installed) QAccessible::installFactory(probeFace);
        installed = true;
        kit::guardReaderEvents();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        probe = new StateProbe(window.get());
        probe->setObjectName(QStringLiteral("probe"));
        probe->setFocusPolicy(Qt::StrongFocus);
        probe->setMinimumSize(40, 20);
        column->addWidget(probe);
        hidden = new StateProbe(window.get());
        hidden->setObjectName(QStringLiteral("hidden"));
        column->addWidget(hidden);
        hidden->hide();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        probe->setFocus(Qt::TabFocusReason);
        bus->settle();
    }
    void TearDown() override {
        window.reset();
        OnTheBus<testing::Test>::TearDown();
    }
};

} // namespace

TEST_F(ReaderStatesOnTheBus, EveryStateIsCarriedOnItsOwnWithTheValueItReadsNow) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.what);
        QAccessible::State changed;
        c.change(changed);
        probe->shows = QAccessible::State();
        c.now(probe->shows);
        const AtSpiEvents heard = bus->hearOn([&] {
            QAccessibleStateChangeEvent event(probe, changed);
            QAccessible::updateAccessibility(&event);
        });
        const AtSpiEvents states = heard.ofType(u"object:state-changed:");
        QList<QPair<QString, int>> got;
        for (const AtSpiEvent& e : states) {
            EXPECT_EQ(e.object, probe) << "carried from another place on the bus: " << e.line().toStdString();
            // Enabled and sensitive say the same to a reader.
            if (e.detail != QLatin1String("sensitive")) got << qMakePair(e.detail, e.detail1);
        }
        QList<QPair<QString, int>> wanted(c.carried.begin(), c.carried.end());
        std::sort(got.begin(), got.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(got, wanted) << heard.text();
    }
}

// Out of sight, a change tells a reader nothing, whatever the state.
TEST_F(ReaderStatesOnTheBus, AChangeOutOfSightIsNotCarried) {
    QAccessible::State changed;
    changed.expanded = changed.selected = changed.checked = true;
    hidden->shows = changed;
    const AtSpiEvents heard = bus->hearOn([&] {
        QAccessibleStateChangeEvent event(hidden, changed);
        QAccessible::updateAccessibility(&event);
    });
    EXPECT_TRUE(heard.ofType(u"object:state-changed:").isEmpty()) << heard.text();
}
