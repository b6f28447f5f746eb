#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportBudget.h"
#include "report/records/ReportFacts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel {

// A saved question about the person's own data: which computation answers it,
// which parts of the data it looks at, how many days it covers, when it runs,
// how large its page may be, which actions it may suggest, how strict the
// novelty gate is for it and which model writes its words.
struct ReportRoutine {
    enum class Template {
        sleepWeek,
        trainingRecovery,
        caffeineBedtime,
        stackCheck,
        monthReview,
        fitness,
        strengthWeek,
        nutritionWeek,
    };

    enum class Cadence { onDemand, afterSync, daily, weekly, monthly };

    struct DataChoice {
        QString id;
        QString label;
        bool operator==(const DataChoice&) const = default;
    };

    QString id; // "builtin.<template>" for built-ins, else a UUID
    QString name;
    Template routineTemplate = Template::sleepWeek; // JSON key "template"
    bool builtIn = false;
    QString question;
    QString goal;     // empty when none
    QStringList data; // switched-on data-choice ids
    qint64 periodDays = 7;
    Cadence cadence = Cadence::onDemand;
    ReportBudget budget;
    QStringList actions; // action ids the report may suggest
    GateSettings gate;
    std::optional<QString> model;       // a model kind's stored text; absent: the default model
    bool notify = false;                // stored and edited only
    bool deleted = false;               // kept instead of removed; never due
    std::optional<QString> personality; // "calm", "analytical", "playful"

    // What the period is compared with ("The 7 nights before · your usual 30").
    QString comparisonText() const;
    // "Last 7 nights" for the sleep week, "Last 30 days" for the others.
    QString periodText() const;
    // The name a run of it is shown by: its own, or while that is blank (a
    // copy whose name is being typed) its template's, as the built-in one is
    // called: a run is never shown without a name.
    QString shownName() const;
    // A copy to edit: new id, " (copy)" after the name, not built in, on demand.
    ReportRoutine duplicate() const;
    // The template's actions that `actions` names, in the template's order, once each.
    std::vector<ReportAction> allowedActions() const;

    // The eight built-in routines, one per template, in template order.
    static const std::vector<ReportRoutine>& builtIns();

    bool operator==(const ReportRoutine&) const = default;
    QJsonObject toJson() const;
    // Every key but "model" and "personality" is required; an unknown
    // template or cadence text fails.
    static std::optional<ReportRoutine> fromJson(const QJsonValue& value);

    // The templates.
    static const std::vector<Template>& allTemplates();
    static QString rawValue(Template t);
    static std::optional<Template> templateFromRaw(const QString& raw);
    static QString title(Template t);
    static QString unit(Template t); // "nights" or "days"
    static const std::vector<qint64>& periodChoices(Template t);
    static const std::vector<DataChoice>& dataChoices(Template t);
    static const std::vector<ReportAction>& actionChoices(Template t);

    // The cadences.
    static const std::vector<Cadence>& allCadences();
    static QString rawValue(Cadence c);
    static std::optional<Cadence> cadenceFromRaw(const QString& raw);
    static QString title(Cadence c);
    static QString hint(Cadence c);
    static ReportTrigger trigger(Cadence c);
};

} // namespace vitrel
