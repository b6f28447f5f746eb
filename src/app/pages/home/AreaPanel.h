#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "app/kit/widgets/Card.h"
#include "home/HomeBoard.h"

#include <QColor>
#include <QPalette>

#include <optional>
#include <vector>

namespace vitrel {

class HomeModel;

// The panel beside the week map: one life area's verdict against the usual,
// its score, note and facts, a 14-day bar chart of its day values with tips,
// and the buttons that open its page and ask the advisor about it.
class AreaPanel : public kit::Card {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kChartHeight = 72;

    // ---- Pure rules ----
    static QString verdict(const std::optional<qint64>& score, const std::optional<qint64>& usual);
    // Below usual: the warning ink on the low fill; otherwise the accent on the ok fill.
    static bool isLow(const std::optional<qint64>& score, const std::optional<qint64>& usual);
    static QColor verdictInk(bool low, const QPalette& palette);
    static QColor verdictFill(bool low);

    enum class BarTone { Accent, Low, Ok };
    struct Bar {
        int slot = 0;
        double value = 0;
        BarTone tone = BarTone::Ok;
        bool operator==(const Bar&) const = default;
    };
    struct Bars {
        double mean = 0;
        double floor = 0;
        std::vector<Bar> bars;
        // The value axis: the floor up to the highest bar, never empty.
        double lower = 0;
        double upper = 1;
        bool operator==(const Bars&) const = default;
    };
    static Bars bars(const HomeBoard::Area& area);
    // The tips of the bars: the day (or "n days back") and the value against the mean.
    static std::vector<kit::ChartTip> tips(const HomeBoard::Area& area, const QString& asOf,
                                           const QPalette& palette);
    static QString tipTitle(const QString& asOf, qsizetype count, qsizetype index);
    static kit::ChartSpec chartSpec(const HomeBoard::Area& area, const QPalette& palette);

    AreaPanel(const HomeBoard::Area& area, const QString& asOf, HomeModel& home, QWidget* parent = nullptr);

    const HomeBoard::Area& area() const { return m_area; }

private:
    void addHeader();
    void addScore();
    void addFacts();
    void addBars();
    void addActions();

    HomeBoard::Area m_area;
    QString m_asOf;
    HomeModel& m_home;
};

} // namespace vitrel
