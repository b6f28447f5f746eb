#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportChartFamily.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportLook.h"
#include "report/records/ReportRoutine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The page shell: a page's kind, framing and look, kept close to the last run's
// look, and the fixed page order. Who wrote the words does not matter here.
namespace vitrel::ReportShell {

enum class Kind { record, drift, link, steady, month, labDone };
QString rawValue(Kind k);

inline const QStringList personalities{QStringLiteral("calm"), QStringLiteral("analytical"),
                                       QStringLiteral("playful")};

// Never labDone: a Lab page is made elsewhere.
Kind kind(ReportRoutine::Template t, const GateOutcome& outcome);
QString framing(Kind k, const ReportCandidate* top);
QString hero(Kind k);
// The chart family a template shows when its page has no picture block.
QString defaultChartFamily(ReportRoutine::Template t);
Look look(const QList<ReportBlock>& blocks, const QString& framing, Kind k, ReportRoutine::Template t);
Look baseline(ReportRoutine::Template t);
// The fresh look, moved back towards the last one until at most two fields differ.
Look budget(const Look& fresh, const std::optional<Look>& last, Kind k, ReportRoutine::Template t);
// Every cover takes the look's illustration as its scene.
QList<ReportBlock> apply(const Look& look, const QList<ReportBlock>& blocks);
// Lead, first picture, takeaway, checklist, the rest, disclosure; stable within a rank.
QList<ReportBlock> order(const QList<ReportBlock>& blocks);
QString style(const std::optional<QString>& personality);
QString mood(const std::optional<QString>& personality);

} // namespace vitrel::ReportShell
