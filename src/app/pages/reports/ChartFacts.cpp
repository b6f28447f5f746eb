/*
 * Shows, under a report chart, what its numbers rest on: caption lines for coverage and band,
 * notes on the value axis, and a link that opens the drawn values as text. The text comes from
 * static methods that take the series and pass the figures to ReportLinter, while the constructor
 * only turns it into labels. The series and range are kept as members because the values list is
 * built from them on opening and deleted on closing. The toggle's state lives in m_open, and
 * setValuesShown is the one place that changes it. AdaptiveGrid lays the list out in columns that
 * follow the width.
 */
#include "app/pages/reports/ChartFacts.h"

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/ItemListLayout.h"
#include "app/pages/reports/ReportControls.h"
#include "report/checks/ReportLinter.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

namespace {

// Cells in as many columns of at least `minimum` pixels as fit, filled row
// by row from the leading edge.
class AdaptiveGrid : public kit::ItemListLayout {
public:
    AdaptiveGrid(int minimum, int hSpace, int vSpace, QWidget* parent)
        : kit::ItemListLayout(parent), m_minimum(minimum), m_hSpace(hSpace), m_vSpace(vSpace) {
        setContentsMargins(0, 0, 0, 0);
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same arrange() that setGeometry places with, so the height promised for a
    // width is the height the rows take.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // At the minimum width exactly one column fits, so this height is that of all cells stacked in
    // a single column.
    QSize sizeHint() const override { return QSize(m_minimum, heightForWidth(m_minimum)); }
    QSize minimumSize() const override { return QSize(m_minimum, heightForWidth(m_minimum)); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

    // n columns need n * minimum + (n - 1) * gap, so one gap is added to the width before dividing
    // by minimum + gap. With 120 and 8, a width of 400 gives 408 / 128 = 3. A width below the
    // minimum still gives one column, which keeps arrange() from dividing by zero.
    int columns(int width) const { return std::max(1, (width + m_hSpace) / (m_minimum + m_hSpace)); }

private:
    // Walks the rows once, measuring each and, only when `apply` is set, placing its cells.
    // Returns the height used.
    int arrange(const QRect& rect, bool apply) const {
        const int n = columns(rect.width());
        // The width left after the gaps is shared equally: 400 wide in 3 columns gives (400 - 16)
        // / 3 = 128 each. A remainder of the division stays free at the trailing edge.
        const int cell = std::max(1, (rect.width() - (n - 1) * m_hSpace) / n);
        int y = rect.y();
        for (int row = 0; row * n < count(); ++row) {
            int tallest = 0;
            // The row's height must be known before any of its cells is placed, since each cell
            // gets the height of the tallest. The second condition ends a last row that is not
            // full.
            for (int c = 0; c < n && row * n + c < count(); ++c)
                tallest = std::max(tallest, itemHeight(items().at(row * n + c), cell));
            if (apply)
                for (int c = 0; c < n && row * n + c < count(); ++c)
                    items().at(row * n + c)->setGeometry(
                        QRect(rect.x() + c * (cell + m_hSpace), y, cell, tallest));
            y += tallest + m_vSpace;
        }
        // The last row added a gap that nothing follows, so it is taken off. Without items there
        // is no gap to take off, and the height is 0.
        return count() ? y - m_vSpace - rect.y() : 0;
    }

    int m_minimum;
    int m_hSpace;
    int m_vSpace;
};

// Names the kinds that get no axis note; a kind not listed here, even an unknown one, counts as
// one that may need it.
bool notedKind(const QString& kind) {
    return kind != u"bars" && kind != u"calendar_heatmap" && kind != u"scatter";
}

} // namespace

ChartFacts::ChartFacts(std::vector<ReportSeries> series, QString range, QString kind, Axis axis, QWidget* parent)
    : QWidget(parent), m_series(std::move(series)), m_range(std::move(range)), m_toggle(new QPushButton(this)) {
    setObjectName(QStringLiteral("chartFacts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Reads the members and not the parameters, which were moved from in the initialiser list.
    for (const QString& line : lines(m_series, m_range)) {
        QLabel* label = textLabel(line, kit::textFont(kit::TextStyle::Caption), this, kit::Tone::Secondary);
        label->setObjectName(QStringLiteral("factsLine"));
        layout->addWidget(label);
    }
    for (const QString& note : notes(m_series, kind, axis)) {
        QLabel* label = textLabel(note, kit::textFont(kit::TextStyle::Caption), this, kit::Tone::Secondary);
        label->setObjectName(QStringLiteral("axisNote"));
        layout->addWidget(label);
    }
    m_toggle->setObjectName(QStringLiteral("valuesToggle"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setFont(kit::textFont(kit::TextStyle::Caption));
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"
                                           "QPushButton:hover { text-decoration: underline; }"
                                           "QPushButton:focus { text-decoration: underline; }"));
    // The accent of the look shown, in the shade that reads on the card.
    kit::setTone(m_toggle, kit::Tone::Accent);
    m_toggle->setText(toggleText(false));
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setValuesShown(!m_open); });
}

QStringList ChartFacts::lines(const std::vector<ReportSeries>& series, const QString& range) {
    QStringList out;
    for (const ReportSeries& s : series) {
        out << ReportLinter::coverage(s, range);
        // The band line needs both a label and a lower band; a label alone says nothing here.
        if (s.bandLabel && s.bandLow) out << QStringLiteral("Band: ") + *s.bandLabel + QLatin1Char('.');
    }
    return out;
}

QStringList ChartFacts::notes(const std::vector<ReportSeries>& series, const QString& kind, Axis axis) {
    QStringList out;
    if (axis == Axis::fromZero || !notedKind(kind) || series.empty()) return out;
    if (kind == u"range_band") {
        for (const ReportSeries& s : series) {
            // Each panel has its own scale, so the domain is computed from this series alone.
            const auto domain = ReportLinter::lineDomain({s});
            if (!domain) continue;
            if (const auto note = ReportLinter::axisNote(s, domain->first, domain->second))
                out << (series.size() > 1 ? s.label + QStringLiteral(": ") + *note : *note);
        }
        return out;
    }
    // The panel is shared, so the domain spans all series, while the note is asked for once, with
    // the first series. The early return above for an empty list is what makes front() valid.
    const auto domain = ReportLinter::lineDomain(series);
    if (!domain) return out;
    if (const auto note = ReportLinter::axisNote(series.front(), domain->first, domain->second)) out << *note;
    return out;
}

QStringList ChartFacts::cells(const ReportSeries& series, const QString& range) {
    QStringList out;
    for (const ReportLinter::DayValue& v : ReportLinter::values(series, range))
        out << v.day + QStringLiteral(": ") + v.value;
    return out;
}

QString ChartFacts::toggleText(bool open) {
    return open ? QStringLiteral("Hide values") : QStringLiteral("Show values");
}

// Opening builds the list from the stored series and closing deletes it. The early return matters:
// opening twice would add a second list and lose the pointer to the first.
void ChartFacts::setValuesShown(bool open) {
    if (open == m_open) return;
    m_open = open;
    m_toggle->setText(toggleText(open));
    if (!open) {
        // Deleting at once works during a click because the sender, the toggle, is a sibling of
        // this widget and not its child. Qt takes the deleted widget out of the layout, and the
        // pointer is cleared so that it does not dangle.
        delete m_values;
        m_values = nullptr;
        return;
    }
    // Built when opened: three years of days are a thousand cells.
    m_values = new QWidget(this);
    m_values->setObjectName(QStringLiteral("valuesList"));
    auto* list = new QVBoxLayout(m_values);
    list->setContentsMargins(0, 2, 0, 0);
    list->setSpacing(6);
    const QFont font = kit::textFont(kit::TextStyle::Caption);
    for (const ReportSeries& s : m_series) {
        auto* grid = new QWidget(m_values);
        grid->setObjectName(QStringLiteral("valuesGrid"));
        auto* cells = new AdaptiveGrid(120, 8, 2, grid);
        for (const QString& cell : ChartFacts::cells(s, m_range)) {
            QLabel* label = textLabel(cell, font, grid, kit::Tone::Primary, false);
            label->setObjectName(QStringLiteral("valueCell"));
            cells->addWidget(label);
        }
        list->addWidget(grid);
    }
    // The cast holds because the constructor installed a QVBoxLayout. The list goes in last, so it
    // opens below the toggle.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_values);
}

} // namespace vitrel
