#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QString>
#include <QStringList>

#include <array>

// Plain guidance while a test runs.
namespace vitrel::LabSteward {

// Words in a day's note that suggest leaving the day out.
const std::array<QString, 8>& leaveOutWords();

// At most three lines about the with side: why with days are lost, how many
// count so far, and whether it is on course.
QStringList lines(const LabExperiment& test, const LabResult& result, const QString& today);

// Whether the note names sickness or travel, as a whole word.
bool noteSuggestsLeaveOut(const QString& text);

} // namespace vitrel::LabSteward
