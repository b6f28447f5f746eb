#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "app/pages/reports/ReportMood.h"
#include "app/pages/reports/ReportParts.h"
#include "report/records/ReportFacts.h"

#include <QPalette>

namespace vitrel {

class ChartFacts;

// One series as a single large chart from zero, day by day over the whole
// series: bars (dots for clock times), crosses on days without a value, the
// earlier period dimmed, a small-sample warning and the values list.
class OnePicturePart : public PartCard {
    Q_OBJECT
public:
    OnePicturePart(const ReportSeries& series, const ReportMood& mood, QWidget* parent = nullptr);

    // The top of the value scale: 1.08 × the largest value, at least 0.0001;
    // 1.08 without a value.
    static double top(const ReportSeries& series);
    static bool smallSample(const ReportSeries& series);
    // The mark word the values list is given: "line" for clock times, else "bars".
    static QString markKind(const ReportSeries& series);
    // Whether a day's bar is dimmed as the earlier period.
    static bool dimmed(const ReportSeries& series, const ReportPoint& point);
    static kit::ChartSpec spec(const ReportSeries& series, const ReportMood& mood, const QPalette& palette);
    static std::vector<kit::ChartTip> tips(const ReportSeries& series, const ReportMood& mood);

    ChartFacts* facts() const { return m_facts; }

private:
    ChartFacts* m_facts;
};

} // namespace vitrel
