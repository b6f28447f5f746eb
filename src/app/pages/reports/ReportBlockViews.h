#pragma once

#include "app/model/ReportPageModel.h"
#include "app/pages/reports/ReportMood.h"
#include "report/records/HydratedBlock.h"
#include "report/records/ReportRun.h"

#include <QWidget>

namespace vitrel {

// What every block view of one page shares.
struct BlockContext {
    const ReportRun& run;
    const ReportMood& mood;
    ReportPageModel::CoverContext cover;
};

// The view of one shown block: the six text blocks on the kit's card, the
// cover, the chart and the other editorial parts through their own views
// (ReportPartViews), and a hidden empty widget for a disclosure, whose facts
// the receipt lists. Each card a person reads (each tile of a row of tiles)
// is a Tab stop that a reader hears whole. Pure presentation: nothing here
// changes the run.
QWidget* makeBlockView(const HydratedBlock& block, const BlockContext& context, QWidget* parent);

} // namespace vitrel
