/*
 * Puts a scripted model behind a ReportComposer: scripted() makes the Send function, and each call
 * to it logs the request in the shared Script and takes the answer at the same position. reply,
 * failure and document build answers, and passingFixture builds an input. A test fills the answers
 * before the run and can read the requests afterwards.
 */
#pragma once

#include "ReportTestSupport.h"
#include "RulePageFixtures.h"
#include "support/Printers.h"

#include "advisor/AdvisorError.h"
#include "advisor/AdvisorRequest.h"
#include "report/writer/ReportComposer.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportRun.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <ostream>
#include <vector>

namespace vitrel {

inline void PrintTo(ReportRun::Status s, std::ostream* os) {
    *os << ReportRun::rawValue(s).toStdString();
}

} // namespace vitrel

// A model that answers from a script and remembers every request it was sent.
namespace vitrel::test {

struct Script {
    std::vector<AdvisorResult<QString>> answers;
    std::vector<AdvisorRequest> requests;
};

// The pointer is taken by value so that the coroutine holds its own share and the Script outlives
// any suspension.
inline QCoro::Task<AdvisorResult<QString>> scriptedAnswer(std::shared_ptr<Script> script,
                                                          AdvisorRequest request) {
    script->requests.push_back(std::move(request));
    // Counted after the push, so n is the number of this call starting at 1: the first call reads
    // answers[0]. A call beyond the script is still logged, but gets an error instead of reading
    // past the end.
    const size_t n = script->requests.size();
    if (n > script->answers.size())
        co_return AdvisorResult<QString>(AdvisorError(QStringLiteral("Nothing scripted.")));
    co_return AdvisorResult<QString>(script->answers[n - 1]);
}

inline ReportComposer::Send scripted(const std::shared_ptr<Script>& script) {
    return [script](AdvisorRequest request) { return scriptedAnswer(script, std::move(request)); };
}

inline AdvisorResult<QString> reply(const QString& text) {
    return AdvisorResult<QString>(text);
}

inline AdvisorResult<QString> failure(const char* description) {
    return AdvisorResult<QString>(AdvisorError(QString::fromUtf8(description)));
}

// A report document with the given blocks, as a model would send it.
inline QString document(const QList<ReportBlock>& blocks) {
    return ReportDraft{
        ReportContract::schemaID, blocks, std::nullopt, std::nullopt, std::nullopt, std::nullopt}
        .json();
}

// A sleep-week fixture whose one finding passes the novelty gate.
inline Fixture passingFixture(ReportRoutine::Template t = ReportRoutine::Template::sleepWeek) {
    Fixture f = fixture(t);
    // The fixture holds this candidate twice, as top and as the first in the input, so both are
    // changed together to keep them equal. The list must not be empty.
    for (ReportCandidate* c : {&f.top, &f.input.candidates.front()}) {
        c->size = 30;
        c->threshold = 10;
        c->lastedDays = 7;
        c->neededDays = 3;
        c->actionability = 0.6;
        c->goalRelevance = 0.6;
    }
    f.input.source = QStringLiteral("iPhone sleep data");
    f.input.compareFrom = QStringLiteral("2026-03-01");
    f.input.compareTo = QStringLiteral("2026-03-07");
    return f;
}

} // namespace vitrel::test
