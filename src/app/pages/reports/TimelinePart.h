#pragma once

#include "app/pages/reports/ReportMood.h"
#include "app/pages/reports/ReportParts.h"
#include "report/records/HydratedBlock.h"

#include <QPalette>

namespace vitrel {

// A week day by day: each day's value as text and a small bar, its weekday,
// and the events logged that day as tinted chips.
class TimelinePart : public PartCard {
    Q_OBJECT
public:
    static constexpr double kTallest = 110; // the bar of a value at the scale's top
    static constexpr double kLowest = 4;

    TimelinePart(const HydratedBlock::Timeline& part, const ReportMood& mood, QWidget* parent = nullptr);

    // The day's display text; "no data" under a series, a blank line without one.
    static QString valueText(const HydratedBlock::Day& day, const std::optional<QString>& format);
    static double barHeight(const HydratedBlock::Day& day, double high);
    static QColor chipColor(const QString& kind, const ReportMood& mood, const QPalette& palette);
    // "Mon"; empty for a key that is not a day.
    static QString weekday(const QString& key);
    // What hovering a day's column tells: its day, value and events.
    static QString dayTip(const HydratedBlock::Day& day);

private:
    QWidget* column(const HydratedBlock::Timeline& part, const HydratedBlock::Day& day, const ReportMood& mood,
                    double tallest);
};

} // namespace vitrel
