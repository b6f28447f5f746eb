/*
 * Makes the view for each block kind and hands it back as a plain QWidget, so callers need none of
 * the concrete classes. Each view but the table passes through asOne on its way out.
 */
#include "app/pages/reports/ReportPartViews.h"

#include "app/kit/reader/ButtonFaces.h"
#include "app/pages/reports/OnePicturePart.h"
#include "app/pages/reports/RecordRingParts.h"
#include "app/pages/reports/ReportChartView.h"
#include "app/pages/reports/TablePart.h"
#include "app/pages/reports/ThenVsNowPart.h"
#include "app/pages/reports/TimelinePart.h"

namespace vitrel::ReportPartViews {

namespace {

// A part a person reads as one: the keys reach it, and a reader hears it whole.
QWidget* asOne(QWidget* part) {
    // The same pointer comes back, so a new view can be wrapped right where it is made.
    kit::readWhole(part);
    return part;
}

} // namespace

QWidget* chart(const HydratedBlock::Chart& chart, QWidget* parent) {
    return asOne(new ReportChartView(chart, parent));
}

QWidget* thenVsNow(const HydratedBlock::ThenVsNow& part, const ReportMood& mood, QWidget* parent) {
    return asOne(new ThenVsNowPart(part, mood, parent));
}

QWidget* weekTimeline(const HydratedBlock::Timeline& part, const ReportMood& mood, QWidget* parent) {
    return asOne(new TimelinePart(part, mood, parent));
}

// Left out of asOne because its rows are read one by one; reading it whole would make the entire
// table a single stop.
QWidget* table(const HydratedBlock::Table& part, const ReportMood& mood, const ReportRegistry& registry,
               QWidget* parent) {
    return new TablePart(part, mood, registry, parent);
}

QWidget* record(const HydratedBlock::Record& part, const ReportMood& mood, QWidget* parent) {
    return asOne(new RecordPart(part, mood, parent));
}

QWidget* ring(const HydratedBlock::Ring& part, const ReportMood& mood, QWidget* parent) {
    return asOne(new RingPart(part, mood, parent));
}

// The view gets only the series, so a field added to the block does not reach it without a change
// here.
QWidget* onePicture(const HydratedBlock::OnePicture& part, const ReportMood& mood, QWidget* parent) {
    return asOne(new OnePicturePart(part.series, mood, parent));
}

} // namespace vitrel::ReportPartViews
