#pragma once

#include "app/pages/reports/ReportMood.h"
#include "report/records/HydratedBlock.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportRun.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace vitrel {

struct BlockContext;

// The shown blocks of one run in rows (wide blocks alone, small neighbours
// side by side), under a coverage banner when the routine had too little
// data, over a footer telling the page's look and how many numbers it used.
// Built once from its inputs; it keeps nothing but the widgets.
class ReportBody : public QWidget {
    Q_OBJECT
public:
    ReportBody(const ReportRun& run, const std::optional<ReportDraft>& draft, const QList<HydratedBlock>& blocks,
               bool showParts, bool dark, QWidget* parent = nullptr);

    const ReportMood& mood() const { return m_mood; }
    // The rows' widgets, in order: a block's view, or the pair holding two.
    const QList<QWidget*>& rowWidgets() const { return m_rows; }

private:
    QWidget* part(const HydratedBlock& block, const BlockContext& context, bool showParts, QWidget* parent);

    ReportMood m_mood;
    QList<QWidget*> m_rows;
};

} // namespace vitrel
