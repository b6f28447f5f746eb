#pragma once

#include "report/records/GateRecords.h"
#include "report/rulemade/ReportBuilders.h"
#include "report/records/ReportDraft.h"
#include "report/rulemade/ReportHeadline.h"
#include "report/records/ReportInput.h"
#include "report/rulemade/ReportPageParts.h"
#include "report/records/ReportRoutine.h"

#include <QList>
#include <QString>

// The report page the desktop writes by rules alone: what every user without
// a model sees, and the fallback of every model run.
namespace vitrel::ReportTemplates {

// A plain page of headline, tiles, chart, comparison, takeaway, checklist,
// question and disclosure; never empty. Shown for a stored run without blocks.
QList<ReportBlock> blocks(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome);

struct Page {
    QList<ReportBlock> blocks; // in page order
    QString style;
    QString mood;
    bool operator==(const Page&) const = default;
};

// The complete rule-made page of a run, right after the novelty gate.
Page page(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome);

} // namespace vitrel::ReportTemplates
