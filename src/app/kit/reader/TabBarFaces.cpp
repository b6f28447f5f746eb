/*
 * Gives a tab bar that was named through `nameTabBar` a face of its own for screen readers, with
 * one child face per tab. The name call leaves a mark on the bar, and the factory answers only for
 * marked bars. Qt keeps the face it first made for an object, so the mark has to be there before
 * anything asks for the bar's face. The bar's face makes tab faces on demand and owns them; a
 * tab's face stores just the bar and an index, and reads the rest from the bar at each call.
 */
#include "app/kit/reader/TabBarFaces.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTabBar>
#include <QWidget>
#include <QWindow>

namespace vitrel::kit {

namespace {

constexpr char kNamedBar[] = "vitrelNamedTabBar";

// One tab: read by its text, picked by the reader's press.
class TabAccess : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccess(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    // The face stands for a position, not for one particular tab: with three tabs, removing the
    // first leaves face 1 reading what was tab 2, and face 2 invalid until the count grows again.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    // A tab is no QObject, so no object's end frees this face; the bar's face does that.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) {
            const QString name = m_bar->accessibleTabName(m_index);
            // A mnemonic's mark is not read out: "&Files" becomes "Files".
            return name.isEmpty() ? QString(m_bar->tabText(m_index)).remove(QLatin1Char('&')) : name;
        }
        if (t == QAccessible::Description) return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = m_bar->currentIndex() == m_index;
        s.focusable = true;
        s.selectable = true;
        s.selected = current;
        // The keyboard focus belongs to the bar, so its current tab stands in for it, in step with
        // `focusChild` below.
        s.focused = current && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        return s;
    }
    // The cast picks the action base: a plain `this` passed as void* would point at the other
    // base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // Picked by a reader's press; given the keyboard by a reader (or voice
    // control) as Tab gives it: the bar takes it on this tab.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        if (!isValid()) return;
        if (action == pressAction()) m_bar->setCurrentIndex(m_index);
        if (action == setFocusAction() && m_bar->isTabEnabled(m_index)) {
            // Made current before the focus comes, so that `focusChild` already answers with this
            // tab when the bar gets the keyboard.
            m_bar->setCurrentIndex(m_index);
            m_bar->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// The bar: its own name, its tabs as its children, the current one focused
// while the bar has the focus.
class TabBarAccess : public QAccessibleWidget {
public:
    explicit TabBarAccess(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccess() override {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count()) return nullptr;
        // Id 0 means no face was made for this index yet; otherwise the same face is handed out
        // again.
        if (const QAccessible::Id id = m_tabs.value(index)) return QAccessible::accessibleInterface(id);
        auto* tab = new TabAccess(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // `tabAt` gives -1 beside the tabs, which `child` turns into null.
        return child(bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    mutable QHash<int, QAccessible::Id> m_tabs;
};

} // namespace

QAccessibleInterface* tabBarFaces(const QString& className, QObject* object) {
    // Qt asks again with each base class's name, so subclasses of QTabBar get here too.
    if (className != QLatin1String("QTabBar") || !object || !object->property(kNamedBar).toBool())
        return nullptr;
    return new TabBarAccess(static_cast<QTabBar*>(object));
}

void nameTabBar(QTabBar* bar, const QString& name) {
    // Marked first, since setting the name sends an accessibility event that can make Qt look up
    // the bar's face.
    bar->setProperty(kNamedBar, true);
    bar->setAccessibleName(name);
}

} // namespace vitrel::kit
