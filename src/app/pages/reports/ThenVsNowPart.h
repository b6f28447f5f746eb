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
// days without a value are crosses along the bottom.
class ThenVsNowPart : public PartCard {
    Q_OBJECT
public:
    ThenVsNowPart(const HydratedBlock::ThenVsNow& part, const ReportMood& mood, QWidget* parent = nullptr);

    static QString scaleNote(const HydratedBlock::ThenVsNow& part);
    // "Small sample: 3 days" under a panel of fewer than five valued days.
    static std::optional<QString> smallSample(const HydratedBlock::Panel& panel);
    static QString coverageLine(const HydratedBlock::Panel& panel);
    static QString spoken(const HydratedBlock::Panel& panel, const QString& format);
    static QColor markColor(bool current, const ReportMood& mood, const QPalette& palette);
    static chart::ChartSpec spec(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel,
                                 bool current, const ReportMood& mood, const QPalette& palette);
    static std::vector<chart::ChartTip> tips(const HydratedBlock::ThenVsNow& part,
                                             const HydratedBlock::Panel& panel, const QColor& color);

private:
    QWidget* column(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel, bool current,
                    const ReportMood& mood, QStringList& spokenParts);
};

} // namespace vitrel
