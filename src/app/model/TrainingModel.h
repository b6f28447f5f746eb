#pragma once

#include "app/model/FeatureModel.h"
#include "health/HealthBoard.h"
#include "health/TrainingSessions.h"
#include "health/WorkoutInsights.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel {

class AppModel;

// The Training page's own state and the rules of its list, without widgets:
// the kind filter of the list (which lasts while the page is on screen), the
// selected session (the app model's, so it survives leaving the page) and
// the session the detail beside the list shows. Texts live with the page.
class TrainingModel : public FeatureModel {
    Q_OBJECT
public:
    // The filter value of every kind.
    static inline const QString kAll = QStringLiteral("All");

    struct Month {
        QString key; // "yyyy-MM"
        std::vector<const TrainingSession*> sessions;
        qint64 minutes = 0; // the sum of the sessions' minutes
    };

    explicit TrainingModel(AppModel& model);

    // The health board, rebuilt first when the phone data changed.
    const HealthBoard& board();

    const QString& filter() const { return m_filter; }
    // Sets the filter and then repairs the selection, as every filter change does.
    void setFilter(const QString& filter);
    // The page came on screen: the filter starts again at every kind and the
    // selection is repaired.
    void appeared();

    // Makes `id` the selected session.
    void select(const QString& id);
    // Keeps a selection that is listed, else selects the newest listed session.
    void keepSelection();
    // The session the detail shows: the board's first session with the
    // selected id; null with no selection or no such session.
    const TrainingSession* selected();

    // Starts a new chat and asks `question` in it.
    void ask(const QString& question);

    // ---- Pure rules of the list ----
    // The kinds in order of first appearance (newest first).
    static QStringList types(const std::vector<TrainingSession>& sessions);
    // The filter as the list applies it: a kind no longer listed (a new send
    // dropped it) reads as every kind, so the list is never left empty with
    // no way back.
    static QString effectiveFilter(const QString& filter, const QStringList& types);
    // The sessions the filter lets through, in their order.
    static std::vector<const TrainingSession*> shown(const std::vector<TrainingSession>& sessions,
                                                     const QString& filter);
    // The shown sessions grouped by month, months in order of first meeting.
    static std::vector<Month> months(const std::vector<const TrainingSession*>& shown);
    // The selection after the repair: unchanged when a shown session has it,
    // else the first shown session's id, else none.
    static std::optional<QString> keptSelection(const std::vector<const TrainingSession*>& shown,
                                                const std::optional<QString>& selected);
    // The first session with the id, or null.
    static const TrainingSession* find(const std::vector<TrainingSession>& sessions,
                                       const std::optional<QString>& id);

Q_SIGNALS:
    void filterChanged();

private:
    QString m_filter = kAll;
};

} // namespace vitrel
