#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vitrel {

// One day a model named for a context, with the words it quoted from the note.
struct LabContextDate {
    QString date;                    // a counted day of the test with a ticked note
    std::optional<QString> fragment; // only when the day's ticked notes hold it

    const QString& id() const { return date; }
    bool operator==(const LabContextDate&) const = default;
};

// A context the model saw across the ticked notes, kept only as far as the
// notes and the counted days bear it out. No text of it holds a number.
struct LabContextProposal {
    QString label;
    std::vector<LabContextDate> dates; // never empty, ascending, no date twice
    std::optional<QString> unclear;
    std::optional<QString> test;

    bool operator==(const LabContextProposal&) const = default;
};

// Asking a model whether the person's own notes share a context (late meals, a
// deadline) that could be left out in a follow-up test.
namespace LabContext {

inline const QString promptVersion = QStringLiteral("lab-context-1");
// The second consent, beyond the model's own, before notes go to a cloud model.
inline const QString consentKey = QStringLiteral("lab-notes");
extern const QString system;

// How many counted days of each side carry a note.
struct Coverage {
    qint64 withNoted = 0;
    qint64 withTotal = 0;
    qint64 withoutNoted = 0;
    qint64 withoutTotal = 0;

    // "Notes on 6 of 10 with-days and 2 of 10 without-days."
    QString line() const;
    // Said when notes sit mostly on one side: they may have been written to fit.
    std::optional<QString> warning() const;

    bool operator==(const Coverage&) const = default;
};

Coverage coverage(const LabExperiment& experiment, const LabResult& result);

// The receipt, then the ticked notes, one line each with its side of the test
// and what was logged that day (`labels` of the day key).
QString payload(const LabExperiment& experiment, const LabResult& result, const QString& receipt,
                const QSet<QString>& ticked, const std::function<QStringList(const QString&)>& labels);

// The model's JSON reply read leniently, keeping only counted days with a
// ticked note; absent when nothing usable remains.
std::optional<LabContextProposal> parse(const QString& reply, const LabExperiment& experiment,
                                        const LabResult& result, const QSet<QString>& ticked);

} // namespace LabContext

} // namespace vitrel
