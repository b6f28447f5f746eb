/*
 * Decides which night the sleep page shows. The pick is held as a date, not a pointer: appear()
 * sets it afresh, and night() looks it up in the health board's present nights. The static
 * functions hold both rules and touch no state.
 */
#include "app/model/SleepModel.h"

#include "app/model/AppModel.h"

#include <algorithm>

namespace vitrel {

SleepModel::SleepModel(AppModel& model) : FeatureModel(model) {
    // The picked night was one of the forgotten ones.
    connect(&model, &AppModel::everythingForgotten, this, [this] { setSelectedDate(std::nullopt); });
}

const std::vector<SleepNight>& SleepModel::nights() {
    return app().boards().health().nights;
}

void SleepModel::setSelectedDate(std::optional<QString> date) {
    // An empty date counts as no pick, so the comparison below knows one form of none.
    if (date && date->isEmpty()) date.reset();
    if (m_selectedDate == date) return;
    m_selectedDate = std::move(date);
    Q_EMIT selectedDateChanged();
}

// The pointer leads into the board's own list, so use it before the nights are rebuilt.
const SleepNight* SleepModel::night() {
    return shown(nights(), m_selectedDate);
}

void SleepModel::appear() {
    // A copy, so clearing the app model's request cannot empty it too.
    const std::optional<QString> request = app().selectedNightDate();
    app().setSelectedNightDate(std::nullopt);
    setSelectedDate(appearSelection(nights(), request));
}

void SleepModel::ask(const QString& question) {
    (void)app().newChat();
    app().setDraft(question);
    (void)app().sendAsk(std::nullopt, QString());
}

bool SleepModel::has(const std::vector<SleepNight>& nights, const QString& date) {
    return std::any_of(nights.begin(), nights.end(), [&](const SleepNight& n) { return n.date == date; });
}

const SleepNight* SleepModel::shown(const std::vector<SleepNight>& nights,
                                    const std::optional<QString>& selected) {
    if (nights.empty()) return nullptr;
    if (selected)
        for (const SleepNight& n : nights)
            if (n.date == *selected) return &n;
    // A picked date that has left the list also ends here, while m_selectedDate keeps it.
    return &nights.front();
}

std::optional<QString> SleepModel::appearSelection(const std::vector<SleepNight>& nights,
                                                   const std::optional<QString>& request) {
    if (request && !request->isEmpty() && has(nights, *request)) return request;
    if (nights.empty()) return std::nullopt;
    return nights.front().date;
}

} // namespace vitrel
