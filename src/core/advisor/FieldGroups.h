#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace vitrel {

// The data groups of a day that a question can be about.
enum class FieldGroup {
    sleep,
    heartRate,
    hrv,
    temperature,
    body,
    activity,
    bloodPressure,
    oxygen,
    bioAge, // can be matched and labelled, opens no day field
    nutrition,
};

const std::array<FieldGroup, 10>& allFieldGroups();
QString rawValue(FieldGroup g);
std::optional<FieldGroup> fieldGroup(QStringView raw);
// "Sleep", "Heart rate", "Blood pressure" ...
QString chipLabel(FieldGroup g);

// What one road of context selection hands back for a question.
struct SelectedContext {
    QString chip;      // which data was sent, for how many days
    QString text;      // the health-data text for the model
    QStringList topic; // the measure names of a metric slice; empty otherwise
    bool operator==(const SelectedContext&) const = default;
};

namespace ContextSelector {

// The groups a question mentions, in case order, each once.
std::vector<FieldGroup> matchCategories(const QString& question);

} // namespace ContextSelector

} // namespace vitrel
