#pragma once

#include "artifacts/Artifact.h"
#include "artifacts/PageNarrative.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace vitrel::PageBuilder {

// What the builder knows of one measure of the data slice.
struct Meta {
    QString name;
    QString unit;
    QString kind; // "bar" or "line"
    qint64 decimals = 0;
    QStringList words; // lower-case keywords tying a question to the measure

    bool operator==(const Meta&) const = default;
};

// The measures a page can show, keyed by their label in the slice's day lines.
const std::map<QString, Meta>& catalog();

// True when the slice holds at least one usable measure.
bool canBuild(const QString& slice);

// The page for one chat answer: the three measures of the slice that matter
// most to the question, with numbers written by the builder alone. The words
// come from the narrative once it passes the checks, else from the fallback.
// Absent when the slice holds no usable measure.
std::optional<ArtifactSpec> build(const QString& question, const QString& reply, const QString& slice,
                                  const std::optional<QString>& chip,
                                  const std::optional<Narrative>& narrative);

// Every usable series of the slice (three days or more, not all zero), in the
// order their labels first appear.
QList<ArtifactSeries> measures(const QString& slice);

// The series ordered by relevance: named in the question, then in the reply,
// then the rest; ties keep their order.
QList<ArtifactSeries> rank(const QList<ArtifactSeries>& series, const QString& question,
                           const QString& reply);

// The table of days, newest first, one column per series.
block::Days daysTable(const QList<ArtifactSeries>& series);

} // namespace vitrel::PageBuilder
