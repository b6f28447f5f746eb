#pragma once

#include "home/BriefBaseline.h"
#include "home/Findings.h"

#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

// The home page's opening lines: at most four findings, most urgent first, each
// marked new when its finding changed in the latest change of the findings.
struct Brief {
    struct Line {
        QString id;
        QString area;
        QString text;
        QString question;
        Finding::Severity severity = Finding::Severity::info;
        bool isNew = false;

        bool operator==(const Line&) const = default;
    };

    std::vector<Line> lines; // 1 to 4, in display order

    bool operator==(const Brief&) const = default;

    static constexpr size_t maxLines = 4;

    // Every notice and watch finding, and a night or recovery finding that has
    // changed; sorted by severity, then new before seen, then `order`, then the
    // findings' own order. None when no finding qualifies.
    static std::optional<Brief> make(const std::vector<Finding>& findings, const BriefBaseline& baseline);

    // The area rank that settles equal severities: body signals, night,
    // recovery, HRV, anomalies, then everything else.
    static int order(const QString& id);
};

} // namespace vitrel
