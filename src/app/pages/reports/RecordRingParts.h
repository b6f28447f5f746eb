#pragma once

#include "app/pages/reports/ReportMood.h"
#include "app/pages/reports/ReportParts.h"
#include "report/records/HydratedBlock.h"

namespace vitrel {

// A new record: a star badge, "A record", the record's label and how its
// value compares with the previous best.
class RecordPart : public PartCard {
    Q_OBJECT
public:
    RecordPart(const HydratedBlock::Record& part, const ReportMood& mood, QWidget* parent = nullptr);

    // "Now: 8 h 10. Before: 7 h 55, up to 3 Mar."
    static QString sentence(const ReportFact& record, const ReportFact& previous);
};

// Progress toward a target: a ring filled to the share reached with the
// percentage in its middle, and the value "of" the target beside it.
class RingPart : public PartCard {
    Q_OBJECT
public:
    RingPart(const HydratedBlock::Ring& part, const ReportMood& mood, QWidget* parent = nullptr);

    // The share of the target reached, 0 … 1; a target without a number
    // takes the value as the share itself.
    static double fraction(const ReportFact& value, const ReportFact& target);
    // "75 %".
    static QString percent(double fraction);
};

} // namespace vitrel
