#pragma once

#include "../../core/report/ReportRunSupport.h"

#include "app/model/AppModel.h"
#include "report/records/ReportRun.h"
#include "report/runs/ReportBook.h"
#include "report/runs/RoutineRunner.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace vitrel::test {

// Puts one sleep-week report, as the rules alone make it, first in the model's book.
inline ReportRun addRuleMadeReport(AppModel& m) {
    const Fixture f = passingFixture(ReportRoutine::Template::sleepWeek);
    RoutineRunner::Outcome made = QCoro::waitFor(RoutineRunner::run(
        f.routine, f.input, ReportMemory{}, ReportTrigger::weekly, QStringLiteral("2026-12-13"),
        QStringLiteral("2026-12-13T07:30:00Z"), PhoneLibrary{}, std::nullopt, false,
        ReportVisual::Profile::rules, std::nullopt, scripted(std::make_shared<Script>())));
    made.run.question = f.routine.question;
    ReportBook book = m.reportBook();
    book.runs.insert(book.runs.begin(), made.run);
    m.setReportBook(std::move(book));
    return made.run;
}

} // namespace vitrel::test
