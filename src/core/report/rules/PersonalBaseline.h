#pragma once

#include <QString>

#include <map>
#include <optional>

namespace vitrel {

// The person's usual level and week-to-week swing of one daily number over the
// weeks before a period. A candidate's threshold is the larger of the metric's
// floor and the scaled swing.
struct PersonalBaseline {
    double mean = 0;   // of the weekly means
    double spread = 0; // sample standard deviation of the weekly means
    qint64 weeks = 0;  // weekly means used
    QString from;      // first day of the look-back window
    QString to;        // last day of the look-back window: the day before the period

    bool operator==(const PersonalBaseline&) const = default;

    // Weekly means of 7-day blocks ending on the day before `before` and every
    // 7 days back while the block end is not before the window's first day
    // (blocks are not cut there). A block counts with at least 4 values; with
    // fewer than 4 blocks there is no baseline.
    static std::optional<PersonalBaseline> make(const std::map<QString, double>& values,
                                                const QString& before, qint64 days);

    // The larger of the floor and the scaled swing.
    double threshold(double floor, double scale) const;
    // The scaled distance from the mean is at most that threshold.
    bool contains(double value, double floor, double scale) const;
};

} // namespace vitrel
