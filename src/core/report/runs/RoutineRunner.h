#pragma once

#include "phone/PhoneLibrary.h"
#include "report/records/GateRecords.h"
#include "report/writer/ReportComposer.h"
#include "report/records/ReportInput.h"
#include "report/records/ReportLook.h"
#include "report/gate/ReportMemory.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "report/records/ReportVisual.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// One run of one routine, from its computed input to a stored run and the
// memory after it: which facts a model may see, what the novelty gate lets
// through, who writes the page (the rules or a model), its look kept close to
// the routine's last report, fill-in and lint. Holds nothing between runs and
// never fails; the only wait is the model call.
namespace vitrel::RoutineRunner {

struct Outcome {
    ReportRun run;
    ReportMemory memory;

    bool operator==(const Outcome&) const = default;
};

// `now` is the run's instant as "yyyy-MM-ddThh:mm:ssZ", stored as ranAt; the
// data switches are read from `library` at that instant. `modelName` is the
// chosen model's menu title; `send` is absent when no model can be called.
// `lastLook` is the look of the routine's newest stored report that has one.
QCoro::Task<Outcome> run(ReportRoutine routine, ReportInput input, ReportMemory memory, ReportTrigger trigger,
                         QString today, QString now, PhoneLibrary library, std::optional<QString> modelName,
                         bool cloud, ReportVisual::Profile profile, std::optional<ReportShell::Look> lastLook,
                         std::optional<ReportComposer::Send> send);

} // namespace vitrel::RoutineRunner
