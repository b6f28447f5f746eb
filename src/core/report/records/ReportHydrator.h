#pragma once

#include "report/records/HydratedBlock.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportRegistry.h"

#include <QList>
#include <QString>

// Turns a page's blocks, which name facts and series only by id, into blocks
// that carry the values themselves. A block whose essential reference is
// missing is left out; nothing is reported (validation has done that).
namespace vitrel::ReportHydrator {

QList<HydratedBlock> hydrate(const QList<ReportBlock>& blocks, const ReportRegistry& registry);
// Every "{{fact_id}}" token replaced by the fact's display, "–" for an unknown id.
QString fill(const QString& text, const ReportRegistry& registry);
// The period the points cover, first to last as given; empty for no points.
// A weekly point stands for its day and the six after it, so the last week
// is covered to its end.
QString span(const std::vector<ReportPoint>& points, bool weekly = false);

} // namespace vitrel::ReportHydrator
