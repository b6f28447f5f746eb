#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportRoutine.h"

#include <QString>

// The one fixed sentence a rule-made page opens with, and its tone, from the
// top finding the novelty gate passed (none when nothing passed).
namespace vitrel::ReportTemplates {

// "positive", "attention" or "neutral".
QString tone(const ReportCandidate* top);
QString stableHeadline(const ReportRoutine& routine);
QString headline(const ReportCandidate* top, const ReportRoutine& routine);

// A key cut at "." with empty pieces dropped.
QStringList keyPieces(const QString& key);

} // namespace vitrel::ReportTemplates
