#pragma once

#include "app/pages/reports/ReportMood.h"
#include "app/pages/reports/ReportParts.h"
#include "report/records/HydratedBlock.h"
#include "report/records/ReportRegistry.h"

namespace vitrel {

// "In numbers": a few labelled rows of the report's own facts under column
// headings; a cell whose fact is a change shows as a change label.
class TablePart : public PartCard {
    Q_OBJECT
public:
    TablePart(const HydratedBlock::Table& part, const ReportMood& mood, const ReportRegistry& registry,
              QWidget* parent = nullptr);

    // The change fact behind the i-th cell of a row, when it is one.
    static const ReportFact* changeFact(const HydratedBlock::Row& row, qsizetype i, const ReportRegistry& registry);
    // Whether a fact id names a change: "_delta", "_change", "_gap", "_shift".
    static bool isChange(const QString& id);
};

} // namespace vitrel
