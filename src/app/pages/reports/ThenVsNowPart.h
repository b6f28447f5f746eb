#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "app/pages/reports/ReportMood.h"
#include "app/pages/reports/ReportParts.h"
#include "report/records/HydratedBlock.h"

#include <QPalette>

namespace vitrel {

// One measure in two or more small charts side by side on one vertical
// scale, so that heights compare: usually the period before and the current
// one (the last panel). Clock times are dots, everything else bars from zero;
// days without a value are crosses along the bottom. A series of one point a
// week draws one band per point, as wide in every panel, and counts weeks.
class ThenVsNowPart : public PartCard {
    Q_OBJECT
public:
    ThenVsNowPart(const HydratedBlock::ThenVsNow& part, const ReportMood& mood, QWidget* parent = nullptr);

    // How far apart the points are: a day, or a week when every two points
    // next to each other in date are seven days apart.
    enum class Spacing { days, weeks };
    static Spacing spacing(const HydratedBlock::ThenVsNow& part);
    // "1 day", "3 days", "1 week", "7 weeks".
    static QString count(qint64 n, Spacing spacing);

    static QString scaleNote(const HydratedBlock::ThenVsNow& part);
    // "Small sample: 3 days" under a panel of fewer than five valued points.
    static std::optional<QString> smallSample(const HydratedBlock::Panel& panel, Spacing spacing);
    // "Before: 6 of 7 days with data".
    static QString coverageLine(const HydratedBlock::Panel& panel, Spacing spacing);
    static QString spoken(const HydratedBlock::Panel& panel, const QString& format);
    static QColor markColor(bool current, const ReportMood& mood, const QPalette& palette);
    static kit::ChartSpec spec(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel,
                               bool current, const ReportMood& mood, const QPalette& palette);
    static std::vector<kit::ChartTip> tips(const HydratedBlock::ThenVsNow& part,
                                           const HydratedBlock::Panel& panel, const QColor& color);

private:
    QWidget* column(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel, bool current,
                    Spacing spacing, const ReportMood& mood, QStringList& spokenParts);
};

} // namespace vitrel
