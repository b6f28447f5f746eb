// The arrow keys between parts: an area read part by part (a report's cards,
// a chat's turns) and a row of its own (the segments of a row a person picks
// one of), pressed as a person presses them, in the middle, at either end,
// past a part hidden or disabled, and on the controls that keep their arrows.
#include "app/kit/keys/PartArrows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

using namespace vitrel;

namespace {

// Each control's name, by the reason its last focus came for.
class ArrowFocusReasons : public QObject {
public:
    using QObject::QObject;
    QMap<QString, Qt::FocusReason> last;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            last[watched->objectName()] = static_cast<QFocusEvent*>(event)->reason();
        return false;
    }
};

// A window: a button outside; an area read part by part that holds a button
// above four parts (labels that take the focus, as a chat's turns), a row of
// four segments of its own, a spin box and a button below; and an area with
// two buttons and no part.
struct PartsWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QMap<QString, QWidget*> controls;
    ArrowFocusReasons reasons;

    PartsWindow() {
        auto* column = new QVBoxLayout(window.get());
        add(new QPushButton(QStringLiteral("Outside")), QStringLiteral("outside"), column);
        auto* area = new QWidget(window.get());
        auto* inArea = new QVBoxLayout(area);
        column->addWidget(area);
        add(new QPushButton(QStringLiteral("Above")), QStringLiteral("above"), inArea);
        for (int i = 1; i <= 4; ++i) {
            auto* part = new QLabel(QStringLiteral("Part %1").arg(i));
            part->setFocusPolicy(Qt::StrongFocus);
            kit::PartArrows::markPart(part);
            add(part, QStringLiteral("p%1").arg(i), inArea);
        }
        auto* row = new QHBoxLayout;
        inArea->addLayout(row);
        QList<QWidget*> segments;
        for (int i = 1; i <= 4; ++i) {
            auto* segment = new QPushButton(QStringLiteral("Segment %1").arg(i));
            segment->setCheckable(true);
            segments << add(segment, QStringLiteral("s%1").arg(i), row);
        }
        new kit::PartArrows(
            segments, kit::PartArrows::Keys::allFour,
            [segments](QWidget* to) {
                for (QWidget* s : segments)
                    static_cast<QPushButton*>(s)->setChecked(s == to);
            },
            area);
        auto* spin = new QSpinBox;
        spin->setValue(5);
        add(spin, QStringLiteral("spin"), inArea);
        add(new QPushButton(QStringLiteral("Below")), QStringLiteral("below"), inArea);
        new kit::PartArrows(area);

        auto* plain = new QWidget(window.get());
        auto* inPlain = new QHBoxLayout(plain);
        column->addWidget(plain);
        add(new QPushButton(QStringLiteral("Plain 1")), QStringLiteral("plain1"), inPlain);
        add(new QPushButton(QStringLiteral("Plain 2")), QStringLiteral("plain2"), inPlain);
        new kit::PartArrows(plain);
    }

    QWidget* add(QWidget* w, const QString& name, QBoxLayout* layout) {
        w->setObjectName(name);
        w->installEventFilter(&reasons);
        layout->addWidget(w);
        return controls[name] = w;
    }
    QWidget* operator[](const char* name) const { return controls.value(QString::fromLatin1(name)); }
    // The control that holds `focus` (a spin box its field).
    QWidget* holding(QWidget* focus) const {
        while (focus && !controls.values().contains(focus))
            focus = focus->parentWidget();
        return focus;
    }
};

struct ArrowCase {
    const char* what;
    const char* from;
    Qt::Key key;
    const char* lands;
    // What the case changes before the key (a part hidden or disabled).
    std::function<void(PartsWindow&)> before = {};
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void hidePart(PartsWindow& w, const char* name) {
    w[name]->hide();
}
void disablePart(PartsWindow& w, const char* name) {
    w[name]->setEnabled(false);
}

} // namespace

TEST(PartArrows, UpAndDownGoFromPartToPartAndStayAtEitherEnd) {
    const ArrowCase cases[] = {
        {"Down on a part in the middle", "p2", Qt::Key_Down, "p3"},
        {"Up on a part in the middle", "p3", Qt::Key_Up, "p2"},
        {"Up on the first part stays, no wrap to the last", "p1", Qt::Key_Up, "p1"},
        {"Down on the last part stays, no wrap to the first nor on to the row", "p4", Qt::Key_Down, "p4"},
        {"Down past a hidden part", "p1", Qt::Key_Down, "p3", [](PartsWindow& w) { hidePart(w, "p2"); }},
        {"Up past a disabled part", "p4", Qt::Key_Up, "p2", [](PartsWindow& w) { disablePart(w, "p3"); }},
        {"Down where the last part is hidden stays", "p3", Qt::Key_Down, "p3",
         [](PartsWindow& w) { hidePart(w, "p4"); }},
        {"Up where the first part is disabled stays", "p2", Qt::Key_Up, "p2",
         [](PartsWindow& w) { disablePart(w, "p1"); }},
        {"Down on a button above the parts", "above", Qt::Key_Down, "p1"},
        {"Up on a button above the parts stays", "above", Qt::Key_Up, "above"},
        {"Up on a button below the parts", "below", Qt::Key_Up, "p4"},
        {"Down on a button below the parts stays", "below", Qt::Key_Down, "below"},
        {"Right on a part is not the area's", "p2", Qt::Key_Right, "p2"},
        {"Ctrl+Down on a part is not the area's", "p2", Qt::Key_Down, "p2", {}, Qt::ControlModifier},
        {"A spin box keeps its arrows", "spin", Qt::Key_Up, "spin"},
        {"A button outside the area keeps Qt's arrows", "outside", Qt::Key_Down, "above"},
        {"Buttons in an area with no part keep Qt's arrows", "plain1", Qt::Key_Down, "plain2"},
        // A row of its own: all four arrows go along it, whatever takes Tab.
        {"Right along a row", "s2", Qt::Key_Right, "s3"},
        {"Left along a row", "s3", Qt::Key_Left, "s2"},
        {"Down along a row as Right", "s2", Qt::Key_Down, "s3"},
        {"Up along a row as Left", "s2", Qt::Key_Up, "s1"},
        {"Left on a row's first stays, no wrap", "s1", Qt::Key_Left, "s1"},
        {"Right on a row's last stays, no wrap nor on to the spin box", "s4", Qt::Key_Right, "s4"},
        {"Up on a row's first stays, not back to the parts", "s1", Qt::Key_Up, "s1"},
        {"Right past a hidden segment", "s2", Qt::Key_Right, "s4", [](PartsWindow& w) { hidePart(w, "s3"); }},
        {"Left past a disabled segment", "s4", Qt::Key_Left, "s2",
         [](PartsWindow& w) { disablePart(w, "s3"); }},
        {"Right where the last segment is disabled stays", "s3", Qt::Key_Right, "s3",
         [](PartsWindow& w) { disablePart(w, "s4"); }},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        PartsWindow w;
        w.window->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        if (c.before) c.before(w);
        QWidget* from = w[c.from];
        QWidget* lands = w[c.lands];
        ASSERT_TRUE(from && lands);
        from->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(w.holding(QApplication::focusWidget()), from);
        w.reasons.last.clear();
        const int spun = static_cast<QSpinBox*>(w["spin"])->value();

        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);

        QWidget* now = w.holding(QApplication::focusWidget());
        EXPECT_EQ(now, lands) << "on " << (now ? now->objectName().toStdString() : "nothing");
        if (lands != from) {
            // Given as Tab gives it going on, and as Shift+Tab going back.
            const bool back = c.key == Qt::Key_Up || c.key == Qt::Key_Left;
            EXPECT_EQ(w.reasons.last.value(lands->objectName(), Qt::OtherFocusReason),
                      back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
        // A segment the keys come to is picked, and only then.
        if (auto* segment = qobject_cast<QPushButton*>(lands); segment && segment->isCheckable()) {
            EXPECT_EQ(segment->isChecked(), lands != from) << "picked only where the keys came to it";
        }
        EXPECT_EQ(static_cast<QSpinBox*>(w["spin"])->value(),
                  spun + (QLatin1String(c.from) == "spin" ? 1 : 0))
            << "the spin box took another's arrow, or lost its own";
    }
}
