#pragma once

#include "health/HealthBoard.h"
#include "health/TrainingSessions.h"
#include "health/WorkoutInsights.h"

#include <functional>

class QVBoxLayout;
class QWidget;

// The blocks of one session's page, top to bottom. Each is made once from
// values; none keeps state or reads the app model.
namespace vitrel::TrainingCards {

// The gradient block: name and source, when, the big number with its load
// badge, and the key facts.
QWidget* hero(const TrainingSession& session, QWidget* parent);
// The card that asks the chat about the session.
QWidget* askRow(std::function<void()> ask, QWidget* parent);
// Heart rate over the session with the zones behind it, and the time in each
// zone; null when the session has neither a curve nor zone minutes.
QWidget* effort(const TrainingSession& session, const PersonProfile& profile, QWidget* parent);
// What the night after cost against the usual nights.
QWidget* cost(const WorkoutInsights::Cost& cost, QWidget* parent);
QWidget* recovery(const TrainingSession& session, QWidget* parent);
QWidget* compare(const TrainingSession& session, const WorkoutInsights::Comparison& comparison,
                 QWidget* parent);
QWidget* week(const TrainingSession& session, const std::vector<TrainingSession>& sessions, QWidget* parent);
// How it felt; null without an effort and without notes.
QWidget* felt(const TrainingSession& session, QWidget* parent);

// Every block of the session's page, in order, into `column` (the layout of
// `parent`): those that apply to the session and the board only.
void addAll(QVBoxLayout* column, QWidget* parent, const TrainingSession& session, const HealthBoard& board,
            std::function<void()> ask);

} // namespace vitrel::TrainingCards
