#pragma once

#include "app/model/TrainingModel.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QListView;
class QStackedWidget;

namespace vitrel {

// The rows of the training list: a header per month, then its sessions. The
// rows hold copies of what they show, so a board rebuilt in the meantime
// never leaves them pointing at old sessions.
class TrainingListRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SubtitleRole, DurationRole, SymbolRole, HeaderRole, DetailRole };

    struct Row {
        bool header = false;
        QString id;       // a session's id; the month key for a header
        QString title;    // the workout's name, or the month's title
        QString subtitle; // "5 Mar · 07:30 · 142 bpm", or the month's "12 · 9h 30m"
        QString duration;
        QString symbol;
    };

    explicit TrainingListRows(QObject* parent = nullptr);

    void setMonths(const std::vector<TrainingModel::Month>& months);
    const std::vector<Row>& rows() const { return m_rows; }
    // The row of a session id, or -1.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Row> m_rows;
};

// Draws a session row (icon, name over subtitle, duration) or a month header.
class TrainingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The left column of the Training page: a kind filter over the sessions of
// the board grouped by month, newest first. Choosing a row selects that
// session for the whole app.
class TrainingList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    explicit TrainingList(TrainingModel& model, QWidget* parent = nullptr);

    QListView* view() const { return m_view; }
    QComboBox* filterBox() const { return m_filter; }
    QWidget* filterBar() const { return m_bar; }
    QLabel* countLabel() const { return m_count; }
    const TrainingListRows& rows() const { return *m_rows; }
    bool showsEmptyState() const;

public Q_SLOTS:
    // Lists the board's sessions again under the current filter.
    void rebuild();
    // Shows the app model's selection in the list.
    void syncSelection();

private:
    void fillFilter(const QStringList& types, const QString& filter);
    void onCurrentChanged(const QModelIndex& current);

    TrainingModel& m_model;
    QWidget* m_bar = nullptr;
    QComboBox* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QStackedWidget* m_body = nullptr;
    QListView* m_view = nullptr;
    TrainingListRows* m_rows = nullptr;
    bool m_syncing = false;
};

} // namespace vitrel
