#include "app/kit/reader/TreeFaces.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QColor>
#include <QItemSelectionModel>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QWindow>

#include <utility>

namespace vitrel::kit {

namespace {

// The row shown at `row` of `tree`, counted as a tree's face counts its rows
// (every row on show above it, in every branch open); invalid for none.
QModelIndex rowAt(const QTreeView* tree, int row) {
    const QAbstractItemModel* model = tree->model();
    if (!model || row < 0) return {};
    QModelIndex at = model->index(0, 0, tree->rootIndex());
    for (int i = 0; at.isValid() && i < row; ++i)
        at = tree->indexBelow(at);
    return at;
}

// A row of a tree as a reader knows it: Qt's own face of the row, which
// also takes the keyboard when a reader or voice control asks (the bus's
// "grab focus"), as the arrows bring it there.
class RowFace : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowFace(QTreeView* tree, QAccessibleInterface* qt)
        : m_tree(tree), m_qt(qt), m_qtId(QAccessible::uniqueId(qt)) {}
    ~RowFace() override { QAccessible::deleteAccessibleInterface(m_qtId); }
    RowFace(const RowFace&) = delete;
    RowFace& operator=(const RowFace&) = delete;

    QAccessibleInterface* qt() const { return m_qt; }
    // Where the row shows, counted as `rowAt` counts; -1 while a closed
    // branch hides it, and for what is not a row (a column's header).
    int shownAt() const {
        QAccessibleTableCellInterface* cell = m_qt->tableCellInterface();
        return cell && m_qt->role() == QAccessible::TreeItem ? cell->rowIndex() : -1;
    }

    bool isValid() const override { return m_tree && m_qt->isValid(); }
    QObject* object() const override { return m_qt->object(); }
    QWindow* window() const override { return m_qt->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return m_qt->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return m_qt->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return m_qt->childAt(x, y); }
    QAccessibleInterface* parent() const override { return m_qt->parent(); }
    QAccessibleInterface* child(int index) const override { return m_qt->child(index); }
    int childCount() const override { return m_qt->childCount(); }
    int indexOfChild(const QAccessibleInterface* part) const override { return m_qt->indexOfChild(part); }
    QString text(QAccessible::Text t) const override { return m_qt->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { m_qt->setText(t, text); }
    QRect rect() const override { return m_qt->rect(); }
    QAccessible::Role role() const override { return m_qt->role(); }
    QAccessible::State state() const override { return m_qt->state(); }
    QColor foregroundColor() const override { return m_qt->foregroundColor(); }
    QColor backgroundColor() const override { return m_qt->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return m_qt->interface_cast(type);
    }

    QStringList actionNames() const override {
        QStringList names = qtActions() ? qtActions()->actionNames() : QStringList();
        if (takesFocus() && !names.contains(setFocusAction())) names << setFocusAction();
        return names;
    }
    void doAction(const QString& action) override {
        if (action == setFocusAction() && takesFocus()) return focusHere();
        if (qtActions()) qtActions()->doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        return qtActions() ? qtActions()->keyBindingsForAction(action) : QStringList();
    }

private:
    QAccessibleActionInterface* qtActions() const { return m_qt->actionInterface(); }
    bool takesFocus() const {
        return isValid() && m_tree->isEnabled() && (m_tree->focusPolicy() & Qt::TabFocus) && shownAt() >= 0;
    }
    // The keyboard to the tree, on this row: a row a person can pick is
    // picked, as the arrows pick it; the rest (a section's heading) only
    // takes the keyboard. What the pick does may make the rows anew, this
    // face with them: only the tree and the row are used from here on.
    void focusHere() {
        const QPointer<QTreeView> tree = m_tree;
        const QPersistentModelIndex row = rowAt(tree, shownAt());
        if (!row.isValid()) return;
        tree->setFocus(Qt::OtherFocusReason);
        if (!tree || !row.isValid()) return;
        if (tree->model()->flags(row) & Qt::ItemIsSelectable)
            tree->setCurrentIndex(row);
        else if (QItemSelectionModel* selection = tree->selectionModel())
            selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        if (tree && row.isValid()) tree->scrollTo(row);
    }

    QPointer<QTreeView> m_tree;
    QAccessibleInterface* m_qt;
    QAccessible::Id m_qtId;
};

// A tree's face hands out one face per row, the same for as long as its row
// is there, and deletes it as its row goes or the tree does: a reader that
// was told of a row (the one the keyboard is on) can read it for as long as
// it shows, however often the rows around it are made anew (the sidebar's
// chats, refreshed at each pick). Qt's own face of a tree (kept inside, and
// asked for all the rest) makes a new face for a row each time it is asked
// for one and never deletes it: each row an event or a reader named stays in
// Qt's cache for as long as the app runs, no longer valid once its row or its
// tree has gone, and the bridge calls it invalid when a reader asks about it.
class TreeFace : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    TreeFace(QTreeView* tree, QAccessibleInterface* qt)
        : m_tree(tree), m_qt(qt), m_qtId(QAccessible::uniqueId(qt)) {
        // Rows that move without rows coming or going.
        QObject::connect(tree, &QTreeView::expanded, &m_context, [this] { dropGone(); });
        QObject::connect(tree, &QTreeView::collapsed, &m_context, [this] { dropGone(); });
        if (QAbstractItemModel* model = tree->model())
            QObject::connect(model, &QAbstractItemModel::layoutChanged, &m_context, [this] { dropGone(); });
    }
    ~TreeFace() override {
        for (const QAccessible::Id id : std::exchange(m_rows, {}))
            QAccessible::deleteAccessibleInterface(id);
        QAccessible::deleteAccessibleInterface(m_qtId);
    }
    TreeFace(const TreeFace&) = delete;
    TreeFace& operator=(const TreeFace&) = delete;

    bool isValid() const override { return m_tree && m_qt->isValid(); }
    QObject* object() const override { return m_tree; }
    QWindow* window() const override { return m_qt->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return m_qt->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return adopt(m_qt->focusChild()); }
    QAccessibleInterface* childAt(int x, int y) const override { return adopt(m_qt->childAt(x, y)); }
    QAccessibleInterface* parent() const override { return m_qt->parent(); }
    QAccessibleInterface* child(int index) const override {
        if (RowFace* row = keptAt(index)) return row;
        return adopt(m_qt->child(index));
    }
    int childCount() const override { return m_qt->childCount(); }
    int indexOfChild(const QAccessibleInterface* row) const override {
        // Qt's face reads a row's face as its own kind.
        if (const RowFace* kept = ownRow(row)) return m_qt->indexOfChild(kept->qt());
        return m_qt->indexOfChild(row);
    }
    QString text(QAccessible::Text t) const override { return m_qt->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { m_qt->setText(t, text); }
    QRect rect() const override { return m_qt->rect(); }
    QAccessible::Role role() const override { return m_qt->role(); }
    QAccessible::State state() const override { return m_qt->state(); }
    QColor foregroundColor() const override { return m_qt->foregroundColor(); }
    QColor backgroundColor() const override { return m_qt->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return m_qt->interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return table()->caption(); }
    QAccessibleInterface* summary() const override { return table()->summary(); }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return adopt(table()->cellAt(row, column));
    }
    int selectedCellCount() const override { return table()->selectedCellCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> out;
        for (QAccessibleInterface* cell : table()->selectedCells())
            if (QAccessibleInterface* kept = adopt(cell)) out << kept;
        return out;
    }
    QString columnDescription(int column) const override { return table()->columnDescription(column); }
    QString rowDescription(int row) const override { return table()->rowDescription(row); }
    int selectedColumnCount() const override { return table()->selectedColumnCount(); }
    int selectedRowCount() const override { return table()->selectedRowCount(); }
    int columnCount() const override { return table()->columnCount(); }
    int rowCount() const override { return table()->rowCount(); }
    QList<int> selectedColumns() const override { return table()->selectedColumns(); }
    QList<int> selectedRows() const override { return table()->selectedRows(); }
    bool isColumnSelected(int column) const override { return table()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return table()->isRowSelected(row); }
    bool selectRow(int row) override { return table()->selectRow(row); }
    bool selectColumn(int column) override { return table()->selectColumn(column); }
    bool unselectRow(int row) override { return table()->unselectRow(row); }
    bool unselectColumn(int column) override { return table()->unselectColumn(column); }
    // Rows came, went or were made anew: the faces of the rows gone go.
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        dropGone();
        table()->modelChange(event);
    }

private:
    QAccessibleTableInterface* table() const { return m_qt->tableInterface(); }

    // The kept faces of the rows, as they are now.
    QList<RowFace*> keptRows() const {
        QList<RowFace*> out;
        for (const QAccessible::Id id : std::as_const(m_rows))
            if (QAccessibleInterface* face = QAccessible::accessibleInterface(id))
                out << static_cast<RowFace*>(face);
        return out;
    }
    const RowFace* ownRow(const QAccessibleInterface* face) const {
        for (const RowFace* row : keptRows())
            if (row == face) return row;
        return nullptr;
    }
    // The kept face of the row at `index` (as the tree's face counts its children).
    RowFace* keptAt(int index) const {
        if (index < 0) return nullptr;
        for (RowFace* row : keptRows())
            if (row->isValid() && m_qt->indexOfChild(row->qt()) == index && row->shownAt() >= 0) return row;
        return nullptr;
    }

    // The kept face of the row of a face Qt's face made for one call, which
    // goes; else that face, kept as the row's from now on.
    QAccessibleInterface* adopt(QAccessibleInterface* made) const {
        if (!made || made == m_qt || ownRow(made)) return made;
        const int index = m_qt->indexOfChild(made);
        if (index < 0) return made;
        if (RowFace* kept = keptAt(index)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
            return kept;
        }
        auto* row = new RowFace(m_tree, made);
        m_rows << QAccessible::registerAccessibleInterface(row);
        return row;
    }

    void dropGone() {
        m_rows.removeIf([](QAccessible::Id id) {
            QAccessibleInterface* face = QAccessible::accessibleInterface(id);
            if (face && face->isValid()) return false;
            if (face) QAccessible::deleteAccessibleInterface(id);
            return true;
        });
    }

    QPointer<QTreeView> m_tree;
    QAccessibleInterface* m_qt;
    QAccessible::Id m_qtId;
    mutable QList<QAccessible::Id> m_rows;
    QObject m_context;
};

} // namespace

// Asked about every object a reader looks at: a tree's face wraps Qt's own.
QAccessibleInterface* treeFaces(const QString& className, QObject* object) {
    static bool askingQt = false;
    if (askingQt || !object ||
        (className != QLatin1String("QTreeView") && className != QLatin1String("QTreeWidget")))
        return nullptr;
    auto* tree = qobject_cast<QTreeView*>(object);
    if (!tree) return nullptr;
    askingQt = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(tree);
    askingQt = false;
    if (!qt || !qt->tableInterface()) return nullptr;
    return new TreeFace(tree, qt);
}

} // namespace vitrel::kit
