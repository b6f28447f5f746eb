/*
 * Gives tests of report computations a fixed today, routines cut to chosen data and period, and
 * helpers that read facts and id lists from a ReportInput. Dates count back from the fixed day, so
 * they do not depend on when the tests run. The helpers leave the input unchanged and keep its
 * order.
 */
#pragma once

#include "common/Days.h"
#include "report/records/ReportFacts.h"
#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace vitrel::test {

// Counting back crosses a February of 28 days: ago(10) is 2025-02-28.
inline const QString kToday = QStringLiteral("2025-03-10");

// The day `back` days before the fixtures' today.
inline QString ago(qint64 back) { return Days::shift(kToday, -back); }

inline ReportRoutine routineOf(ReportRoutine::Template t, QStringList data, qint64 periodDays,
                               qint64 minimumDays = 4) {
    ReportRoutine r;
    // Without a break the last built-in with this template wins; if none matches, r stays a
    // default routine and only gets the three values set below.
    for (const auto& b : ReportRoutine::builtIns())
        if (b.routineTemplate == t) r = b;
    r.data = std::move(data);
    r.periodDays = periodDays;
    r.gate.minimumDays = minimumDays;
    return r;
}

inline const ReportFact* factOf(const ReportInput& in, const QString& id) { return in.registry.fact(id); }

inline QString display(const ReportInput& in, const QString& id) {
    const ReportFact* f = in.registry.fact(id);
    // An unknown id gives a visible text, so a comparison fails readably instead of following a
    // null pointer.
    return f ? f->display : QStringLiteral("<none>");
}

inline QStringList factIds(const ReportInput& in) {
    QStringList ids;
    for (const auto& f : in.registry.facts) ids << f.id;
    return ids;
}

inline QStringList candidateKeys(const ReportInput& in) {
    QStringList keys;
    for (const auto& c : in.candidates) keys << c.key;
    return keys;
}

// The keys of the candidates a computation offered, in order.
inline QStringList keys(const ReportInput& in) {
    QStringList out;
    for (const ReportCandidate& c : in.candidates)
        out << c.key;
    return out;
}

// The ids of the facts a computation registered, in order.
inline QStringList ids(const ReportInput& in) {
    QStringList out;
    for (const ReportFact& f : in.registry.facts)
        out << f.id;
    return out;
}

} // namespace vitrel::test
