#pragma once

#include "report/records/ReportFacts.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace vitrel {

// One daily share as a calendar: a row per week, a column per weekday from
// Monday, each day a tile whose green strength is its share, with the day and
// its percentage as a tooltip and a small legend below. Drawn as one widget.
class CalendarHeat : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        QString date;
        qint64 week = 0;    // 0 for the first point's week
        qint64 weekday = 0; // 0 Monday ... 6 Sunday
        std::optional<double> share;
        bool operator==(const Cell&) const = default;
    };

    static constexpr int kLabelWidth = 56;
    static constexpr int kTileWidth = 28;
    static constexpr int kTileHeight = 22;
    static constexpr int kColumnGap = 4;
    static constexpr int kRowGap = 6;

    explicit CalendarHeat(std::optional<ReportSeries> series, QWidget* parent = nullptr);

    static std::vector<Cell> cells(const std::optional<ReportSeries>& series);
    // Rows drawn: one past the last week, at least one.
    static qint64 weeks(const std::vector<Cell>& cells);
    // A tile's fill: nothing without a cell, a faint grey without a share
    // above zero, else the accent stronger with the share (capped at 1).
    static std::optional<QColor> fill(const Cell* cell, const QPalette& palette);
    // "4 Mar: 63 %"; empty without a cell.
    static QString tip(const Cell* cell);
    // The first cell of a week and weekday, as drawn.
    const Cell* cellAt(qint64 week, qint64 weekday) const;
    // The first cell of a week gives its row label ("4 Mar").
    QString rowLabel(qint64 week) const;

    QRect tileRect(qint64 week, qint64 weekday) const;
    QString tipAt(const QPoint& position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int headerHeight() const;
    int rowTop(qint64 week) const;
    std::optional<std::pair<qint64, qint64>> tileAt(const QPoint& position) const;

    std::vector<Cell> m_cells;
    qint64 m_weeks;
    std::vector<int> m_grid; // week * 7 + weekday -> the first cell drawn there, or -1
    std::optional<std::pair<qint64, qint64>> m_hover;
};

} // namespace vitrel
