#pragma once

#include "advisor/AdvisorModelKind.h"
#include "app/model/FeatureModel.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel {

class AppModel;

// The Routines page and its editor without widgets: which routines the list
// shows and how each row reads, which routine the editor opens, the rules of
// every editor card, and the edits handed to the app model. The selection
// itself is the app model's, so other pages can preselect a routine.
class RoutinesModel : public FeatureModel {
    Q_OBJECT
public:
    explicit RoutinesModel(AppModel& model);

    // ---- The list ----
    // The built-in routines, then the person's own, each in stored order.
    std::vector<ReportRoutine> builtInRows() const;
    std::vector<ReportRoutine> ownRows() const;
    // The row's second line, from the routine's newest stored run.
    QString subtitle(const ReportRoutine& routine) const;
    // The routine the editor shows for the present selection, if any.
    std::optional<ReportRoutine> shown() const;
    void select(const QString& id);

    // ---- Edits ----
    // Stores `after` when it differs from `before`; the starting value of an
    // editor is never stored. A failed write keeps the edit and sets the app
    // model's save message.
    void edit(const ReportRoutine& before, const ReportRoutine& after);
    // One past run as the editor shows it: what its row and the health card read.
    struct RunRow {
        QString id;
        QString ranAt;
        ReportRun::Status status = ReportRun::Status::silent;
        std::optional<bool> useful; // the person's verdict, when given
        QString headline;
        bool operator==(const RunRow&) const = default;
        static RunRow of(const ReportRun& run);
    };
    // The routine's stored runs, newest first, read in place (a run's headline
    // is read from its report once and kept).
    std::vector<RunRow> runRows(const QString& routineID);
    // Opens the run's report page unless navigation is held; a silent run has none.
    void openRun(const RunRow& run);

    // ---- Pure rules of the list ----
    static QString statusWord(ReportRun::Status status);
    // "Weekly · not run yet", "On demand · new report, Mon 3 Nov, 07:41".
    // `last` is the routine's newest run, or none.
    static QString subtitle(const ReportRoutine& routine, const ReportRun* last);
    // The editor's routine: the selected one when it exists and is not deleted.
    static std::optional<ReportRoutine> detail(const std::optional<QString>& selected,
                                               const std::optional<ReportRoutine>& found);

    // ---- Data, timing and actions ----
    // The data ids after switching `id`; absent when the switch-off is refused
    // (fewer than two ids are on).
    static std::optional<QStringList> toggledData(const QStringList& data, const QString& id, bool on);
    static QStringList toggledActions(const QStringList& actions, const QString& id, bool on);
    // "Last 7 nights", "Last 30 days".
    static QString periodLabel(ReportRoutine::Template routineTemplate, qint64 days);

    // ---- The gate ----
    struct SizeOption {
        QString title;
        double scale;
    };
    static const std::vector<SizeOption>& sizeOptions();
    // The template's change thresholds at this size, in one sentence.
    static QString sizeHint(ReportRoutine::Template routineTemplate, double scale);
    // "Nights with data at least" or "Days with data at least".
    static QString minimumDaysLabel(ReportRoutine::Template routineTemplate);
    // "12 weeks" for 90 days.
    static QString weeksText(qint64 cooldownDays);
    static constexpr qint64 kCooldownLow = 7;
    static constexpr qint64 kCooldownHigh = 182;

    // ---- Words and look ----
    struct ModelEntry {
        QString title;
        std::optional<QString> stored; // absent: the app's default model
        bool operator==(const ModelEntry&) const = default;
    };
    // `onDevice`: whether this computer has an on-device model to offer.
    // Without one, a default that falls back to it is no model: its entry
    // asks for one, as the chat's model menu does.
    static std::vector<ModelEntry> modelEntries(const AdvisorModelKind& defaultModel,
                                                const QStringList& ollamaModels, bool onDevice);
    // The model whose problem the card shows: the stored one when it reads as
    // a model, else the default.
    static AdvisorModelKind problemKind(const std::optional<QString>& stored,
                                        const AdvisorModelKind& defaultModel);
    static QString personalityHint(const std::optional<QString>& personality);
    // "4–11 blocks".
    static QString sizeLabel(const ReportBudget& budget);
    // The size stepper's range: from the larger of 3 and the stored minimum up to 8.
    static qint64 sizeLow(const ReportBudget& budget);
    static constexpr qint64 kSizeHigh = 8;

    // ---- Health and history ----
    struct Health {
        qint64 total = 0;
        qint64 shown = 0;
        qint64 recent = 0;
        qint64 quiet = 0;
        qint64 answers = 0;
        qint64 useful = 0;
        bool operator==(const Health&) const = default;
    };
    // Over the routine's runs, newest first.
    static Health health(const std::vector<RunRow>& runs);
    static QString usefulText(const Health& health);
    static QString runsText(const Health& health);
    static QString quietText(const Health& health);
    static QString lastRunText(const std::vector<RunRow>& runs);
    // "Nothing yet. Press Run now, or wait for the next weekly run."
    static QString emptyHistoryText(ReportRoutine::Cadence cadence);
    static QString historyHeadline(const ReportRun& run);

private:
    QHash<QString, QString> m_headlines; // by run id; a stored report never changes
};

} // namespace vitrel
