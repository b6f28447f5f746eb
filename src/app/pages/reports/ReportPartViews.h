#pragma once

#include "app/pages/reports/ReportMood.h"
#include "report/records/HydratedBlock.h"
#include "report/records/ReportRegistry.h"

#include <QWidget>

// The views of the chart block and of the editorial parts other than the
// cover, one function per block kind; the block views call these and nothing
// else for them. Each returns a widget that frames itself (the editorial parts
// in a PartCard) and may be placed beside another part in a row of two. A
// person reads each as one, a Tab stop of its own; the table, row by row.
namespace vitrel::ReportPartViews {

QWidget* chart(const HydratedBlock::Chart& chart, QWidget* parent);
QWidget* thenVsNow(const HydratedBlock::ThenVsNow& part, const ReportMood& mood, QWidget* parent);
QWidget* weekTimeline(const HydratedBlock::Timeline& part, const ReportMood& mood, QWidget* parent);
QWidget* table(const HydratedBlock::Table& part, const ReportMood& mood, const ReportRegistry& registry,
               QWidget* parent);
QWidget* record(const HydratedBlock::Record& part, const ReportMood& mood, QWidget* parent);
QWidget* ring(const HydratedBlock::Ring& part, const ReportMood& mood, QWidget* parent);
QWidget* onePicture(const HydratedBlock::OnePicture& part, const ReportMood& mood, QWidget* parent);

} // namespace vitrel::ReportPartViews
