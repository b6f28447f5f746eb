/*
 * Draws a report series as a calendar of tiles, one row per week from Monday to Sunday, with
 * deeper colour for a higher share. The constructor turns points into cells and indexes them in
 * m_grid, which maps week * 7 + weekday to a position in m_cells, or -1 for a day without a cell.
 * Painting, tooltips and hover all look cells up through cellAt. rowTop and tileRect hold the
 * geometry, and tileAt reverses it for the mouse. m_hover is the only state that changes after
 * construction here.
 */
#include "app/pages/reports/CalendarHeat.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/pages/reports/ReportChart.h"
#include "common/Numbers.h"
#include "report/records/ReportFormat.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace vitrel {

namespace {

constexpr int kLegendTop = 4;
constexpr int kSwatchWidth = 14;
constexpr int kSwatchHeight = 10;

QColor shareColor(double share, const QPalette& palette) {
    // The negated test sends zero, negative and NaN shares to the faint grey. Anything above zero
    // starts at an opacity of 0.25, so a small share still differs from none: 0.5 gives 0.625, and
    // values over 1 are capped.
    if (!(share > 0)) return kit::Design::withOpacity(kit::Design::secondary(palette), 0.15);
    return kit::Design::withOpacity(kit::Design::accent(palette), 0.25 + 0.75 * std::min(share, 1.0));
}

QFont smallFont() {
    return kit::textFont(kit::TextStyle::Caption2);
}

void roundedFill(QPainter& p, const QRectF& r, double radius, const QColor& c) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, c);
}

} // namespace

// Members are initialised in the order they are declared, and m_weeks reads m_cells while m_grid
// reads m_weeks. The class must keep declaring them in that order.
CalendarHeat::CalendarHeat(std::optional<ReportSeries> series, QWidget* parent)
    : QWidget(parent), m_cells(cells(series)), m_weeks(weeks(m_cells)), m_grid(size_t(m_weeks) * 7, -1) {
    setObjectName(QStringLiteral("calendarHeat"));
    // The first cell of each tile wins; cells outside the grid are never drawn.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& c = m_cells[i];
        if (c.week < 0 || c.weekday < 0 || c.weekday > 6) continue;
        int& slot = m_grid[size_t(c.week * 7 + c.weekday)];
        if (slot < 0) slot = int(i);
    }
    // Without tracking, move events arrive only while a button is held, and the hover outline
    // would not follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

std::vector<CalendarHeat::Cell> CalendarHeat::cells(const std::optional<ReportSeries>& series) {
    std::vector<Cell> out;
    if (!series || series->points.empty()) return out;
    const auto first = ReportChart::date(series->points.front().date);
    if (!first) return out;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this steps back to the Monday of the
    // first point's week. If the first date cannot be read there is no anchor, and the calendar
    // stays empty.
    const QDate weekStart = first->addDays(-(first->dayOfWeek() - 1));
    for (const ReportPoint& p : series->points) {
        const auto d = ReportChart::date(p.date);
        if (!d) continue;
        // With a first point on a Thursday, the following Monday is 7 days from weekStart and
        // lands in week 1, weekday 0. A point before weekStart gets a negative week or weekday,
        // which the constructor leaves out of the grid.
        const qint64 days = weekStart.daysTo(*d);
        const qint64 week = days / 7;
        out.push_back(Cell{p.date, week, days - 7 * week, p.value});
    }
    return out;
}

qint64 CalendarHeat::weeks(const std::vector<Cell>& cells) {
    // Starting at 0 makes the result at least 1, so a calendar without cells still has one row of
    // space.
    qint64 last = 0;
    for (const Cell& c : cells)
        last = std::max(last, c.week);
    return last + 1;
}

std::optional<QColor> CalendarHeat::fill(const Cell* cell, const QPalette& palette) {
    if (!cell) return std::nullopt;
    // A cell without a share is drawn like a share of 0, whereas a day without a cell gets no tile
    // at all.
    return shareColor(cell->share.value_or(0), palette);
}

QString CalendarHeat::tip(const Cell* cell) {
    if (!cell) return {};
    const auto n = roundedInt(cell->share.value_or(0) * 100);
    return ReportFormat::day(cell->date) + QStringLiteral(": ") +
           (n ? QString::number(*n) + QStringLiteral(" %") : ReportFormat::missing());
}

const CalendarHeat::Cell* CalendarHeat::cellAt(qint64 week, qint64 weekday) const {
    if (week < 0 || week >= m_weeks || weekday < 0 || weekday > 6) return nullptr;
    const int i = m_grid[size_t(week * 7 + weekday)];
    // The pointer refers into m_cells, so it is valid only while that vector is left unchanged.
    // rowLabel also relies on this when it compares addresses to find the earlier cell.
    return i < 0 ? nullptr : &m_cells[size_t(i)];
}

QString CalendarHeat::rowLabel(qint64 week) const {
    // The first cell in the series' order, not the week's first weekday.
    const Cell* first = nullptr;
    for (int d = 0; d < 7; ++d)
        if (const Cell* c = cellAt(week, d); c && (!first || c < first)) first = c;
    return first ? ReportFormat::day(first->date) : QString();
}

int CalendarHeat::headerHeight() const {
    return QFontMetrics(smallFont()).height();
}

int CalendarHeat::rowTop(qint64 week) const {
    return headerHeight() + kRowGap + int(week) * (kTileHeight + kRowGap);
}

QRect CalendarHeat::tileRect(qint64 week, qint64 weekday) const {
    return QRect(kLabelWidth + kColumnGap + int(weekday) * (kTileWidth + kColumnGap), rowTop(week), kTileWidth,
                 kTileHeight);
}

std::optional<std::pair<qint64, qint64>> CalendarHeat::tileAt(const QPoint& position) const {
    const int x = position.x() - kLabelWidth - kColumnGap;
    const int y = position.y() - rowTop(0);
    // Negative offsets must be rejected before dividing, since integer division rounds toward zero
    // and would place them in the first row or column.
    if (x < 0 || y < 0) return std::nullopt;
    const qint64 weekday = x / (kTileWidth + kColumnGap);
    const qint64 week = y / (kTileHeight + kRowGap);
    // The division counts the gap after a tile as part of it; the contains test rules the gap out.
    if (weekday > 6 || week >= m_weeks || !tileRect(week, weekday).contains(position)) return std::nullopt;
    return std::pair{week, weekday};
}

QString CalendarHeat::tipAt(const QPoint& position) const {
    const auto tile = tileAt(position);
    return tile ? tip(cellAt(tile->first, tile->second)) : QString();
}

QSize CalendarHeat::sizeHint() const {
    const QFontMetrics fm(smallFont());
    // Must agree with the legend's position and line height in paintEvent, or the legend is cut
    // off at the bottom.
    const int legend = kLegendTop + std::max(fm.height(), kSwatchHeight);
    const int width = kLabelWidth + 7 * (kColumnGap + kTileWidth);
    return QSize(width, rowTop(m_weeks) + legend);
}

void CalendarHeat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QFont font = smallFont();
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(kit::Design::secondary(pal));
    static const char* letters[] = {"M", "T", "W", "T", "F", "S", "S"};
    for (int d = 0; d < 7; ++d)
        p.drawText(QRect(tileRect(0, d).left(), 0, kTileWidth, headerHeight()), Qt::AlignCenter,
                   QLatin1String(letters[d]));
    for (qint64 w = 0; w < m_weeks; ++w) {
        const QRect row(0, rowTop(w), kLabelWidth, kTileHeight);
        const QString label = rowLabel(w);
        if (!label.isEmpty()) {
            // Set again for each label because the hover outline in an earlier row may have
            // changed the pen.
            p.setPen(kit::Design::secondary(pal));
            p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, label);
        }
        for (int d = 0; d < 7; ++d) {
            const auto color = fill(cellAt(w, d), pal);
            if (!color) continue;
            const QRectF tile = tileRect(w, d);
            roundedFill(p, tile, 4, *color);
            if (m_hover && m_hover->first == w && m_hover->second == d) {
                p.setPen(QPen(kit::Design::primary(pal), 1.5));
                p.setBrush(Qt::NoBrush);
                // The 1.5 wide pen is centred on its path, so an inset of 0.75 keeps the outline
                // inside the tile.
                p.drawRoundedRect(tile.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
            }
        }
    }
    // The legend: Less, four swatches, All items.
    const int top = rowTop(m_weeks) + kLegendTop;
    const int line = std::max(fm.height(), kSwatchHeight);
    int x = 0;
    p.setPen(kit::Design::secondary(pal));
    const QString less = QStringLiteral("Less");
    p.drawText(QRect(x, top, fm.horizontalAdvance(less), line), Qt::AlignVCenter, less);
    x += fm.horizontalAdvance(less) + 6;
    // The swatches use the same shareColor as the tiles, so the legend follows any change to the
    // scale.
    for (const double v : {0.0, 0.34, 0.67, 1.0}) {
        roundedFill(p, QRectF(x, top + (line - kSwatchHeight) / 2.0, kSwatchWidth, kSwatchHeight), 3,
                    shareColor(v, pal));
        x += kSwatchWidth + 6;
    }
    p.setPen(kit::Design::secondary(pal));
    const QString all = QStringLiteral("All items");
    p.drawText(QRect(x, top, fm.horizontalAdvance(all) + 2, line), Qt::AlignVCenter, all);
}

bool CalendarHeat::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tipAt(help->pos());
        // Over a gap or a day without a cell the text is empty, and a tooltip left from another
        // tile is hidden.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void CalendarHeat::mouseMoveEvent(QMouseEvent* event) {
    auto tile = tileAt(event->position().toPoint());
    // A day without a cell has no tile to outline, so it counts as no hover. Repainting happens
    // only when the hovered tile changes, not on each mouse move.
    if (tile && !cellAt(tile->first, tile->second)) tile.reset();
    if (tile != m_hover) {
        m_hover = tile;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CalendarHeat::leaveEvent(QEvent* event) {
    // Move events stop once the pointer is outside, so the last outline has to be cleared here.
    if (m_hover) {
        m_hover.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

} // namespace vitrel
