#pragma once

#include "lab/LabCatalog.h"
#include "lab/LabChange.h"
#include "lab/LabExperiment.h"
#include "lab/LabMetric.h"
#include "lab/LabProposal.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

// The plan of a new Lab test while the wizard builds it. The Lab page owns
// one and replaces it on each way into the wizard; the steps edit it, and
// saving turns it into a stored test. Pure values: no view is needed.
struct LabDraft {
    std::optional<LabChange> change;
    std::optional<LabMetric> metric;
    std::vector<LabMetric> also;
    LabExperiment::Mode mode = LabExperiment::Mode::fresh;
    QDateTime startDate;          // a fresh plan starts on its calendar day
    std::optional<QString> since; // a look back: the change's first logged day
    qint64 without = 14;          // fresh: days without; look back: days before
    qint64 with = 14;             // fresh: days with; look back: days since
    bool gap = false;             // fresh: a 3-day break between the parts
    QString name;                 // empty: the automatic name
    std::vector<LabChange> exclude;
    std::optional<QString> basedOn;

    bool operator==(const LabDraft&) const = default;

    // ---- The six ways in; each starts from a blank draft made `now` ----
    static LabDraft blank(const QDateTime& now);
    static LabDraft fromProposal(const LabProposal& proposal, const QDateTime& now);
    static LabDraft fromLookBack(const LabLookBack& lookBack, const LabCatalog& catalog,
                                 const QDateTime& now);
    static LabDraft again(const LabExperiment& test, const QDateTime& now);
    static LabDraft described(const LabChange& change, LabMetric metric, const QString& name,
                              const LabCatalog& catalog, const QDateTime& now);
    static LabDraft unmatched(const QString& sentence, const QDateTime& now);

    // ---- The plan's dates ----
    // `since` for a look back that has one, else the day of `startDate`.
    QString startKey() const;
    // 3 for a fresh plan with the break on, else 0.
    qint64 breakDays() const;
    qint64 totalDays() const;
    // The plan's last day.
    QString endKey() const;

    // The change's label and the metric's; empty until both are chosen.
    QString autoName() const;

    // ---- Edits the steps make ----
    // A picked change card: the change, a name that was the automatic name
    // emptied, and a look back moved to the new change's first logged day.
    void pickChange(const LabChange& picked, const LabCatalog& catalog);
    // Replaces the change without touching the name (the measure builder).
    void setChange(const LabChange& next, const LabCatalog& catalog);
    // A picked number: it leaves the extra numbers.
    void pickMetric(LabMetric picked);
    // An extra number's chip: on removes it, off adds it while fewer than two.
    void toggleAlso(LabMetric m);
    bool alsoChipDisabled(LabMetric m) const;
    // Step 2's mode cards: a switch to a look back reads `since` from the
    // change's first logged day (none when it has none); a switch to a fresh
    // plan keeps it.
    void setMode(LabExperiment::Mode next, const LabCatalog& catalog);
    // Step 2 coming on screen: a look back without `since` takes the first logged day.
    void fillSince(const LabCatalog& catalog);

    // The test saved from the draft; nothing without a change and a metric.
    std::optional<LabExperiment> experiment(LabExperiment::Status status, const QString& id,
                                            const QString& now) const;
};

// The wizard's builder of a "day when" change: a number, a direction and a
// threshold value, written into the draft as a measure change.
struct LabMeasureBuilder {
    LabMetric metric = LabMetric::workoutMinutes;
    bool atLeast = true;
    double value = 30;

    LabChange change() const { return LabChange::measure(metric, atLeast, value); }
    double step() const { return stepSize(metric); }
    // Takes the draft's threshold when its change is one; false otherwise.
    bool load(const LabDraft& draft);
    // When the builder comes on screen: loads a threshold from the draft, or
    // starts from the catalogue's measure of its metric (else the first one).
    // True when the draft is to take `change()`.
    bool sync(const LabDraft& draft, const LabCatalog& catalog);
    // The value back to the typical day of the builder's metric, when offered.
    void resetValue(const LabCatalog& catalog);
    bool operator==(const LabMeasureBuilder&) const = default;
};

// The first logged day of the draft's change in the catalogue, if any.
std::optional<QString> firstLoggedDay(const std::optional<LabChange>& change, const LabCatalog& catalog);

} // namespace vitrel
