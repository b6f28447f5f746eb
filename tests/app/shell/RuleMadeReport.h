#pragma once

#include "../../core/report/ReportRunSupport.h"

#include "app/model/AppModel.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "report/runs/ReportBook.h"
#include "report/runs/RoutineRunner.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace vitrel::test {

// Puts one report of the built-in routine (the sleep week unless told), as
// the rules alone make it, first in the model's book.
inline ReportRun addRuleMadeReport(AppModel& m,
                                   ReportRoutine::Template routine = ReportRoutine::Template::sleepWeek) {
    const Fixture f = passingFixture(routine);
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

// Home's report cards on show in `window`, in their row's order.
inline QList<QWidget*> homeReportCards(const QWidget* window) {
    QList<QWidget*> found;
    for (const QWidget* row : window->findChildren<QWidget*>(QStringLiteral("reportCards")))
        if (row->isVisible())
            for (QWidget* card : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (card->isVisible() && card->objectName().startsWith(QStringLiteral("reportCard-")))
                    found << card;
    std::sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return found;
}

} // namespace vitrel::test
