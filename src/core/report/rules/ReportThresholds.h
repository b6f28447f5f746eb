#pragma once

#include <QString>

#include <map>

// The change floors every report shares (the smallest change of a metric that
// may count at all, whatever the person's history says) and a few fixed
// parameters of the report computations kept in the same table.
namespace vitrel::ReportThresholds {

struct Entry {
    double floor = 0;
    QString unit;        // as written in sentences; may be empty
    QString label;       // what the value is, as written in sentences
    bool verify = false; // still to be checked against the literature

    bool operator==(const Entry&) const = default;
};

// Metric key -> row; built once on first use, read-only afterwards.
const std::map<QString, Entry>& floors();

// The row's floor; 0 for a key not in the table.
double floor(const QString& metric);

inline constexpr int baselineDays = 60;   // days of history a personal baseline looks at
inline constexpr int blockDays = 7;       // one baseline block
inline constexpr int minimumBlocks = 4;   // fewest blocks a baseline needs
inline constexpr int minimumPerBlock = 4; // fewest values a block needs
inline constexpr double spreadMultiplier = 1.0;
inline constexpr double hrvBandK = 0.75; // half-width of the usual HRV range, in SDs
inline constexpr int minimumPerSide = 4; // fewest values each side of a comparison needs

} // namespace vitrel::ReportThresholds
