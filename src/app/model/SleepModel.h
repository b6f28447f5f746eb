#pragma once

#include "app/model/FeatureModel.h"
#include "health/SleepNights.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

class AppModel;

// The sleep page's own state without widgets: which night the person picked
// and the one-time request another page leaves to open a given night. The
// nights come from the health board, newest first; the pick is forgotten
// each time the page comes on screen.
class SleepModel : public FeatureModel {
    Q_OBJECT
public:
    explicit SleepModel(AppModel& model);

    // The health board's nights, rebuilt first when the phone data changed.
    const std::vector<SleepNight>& nights();

    // The day key of the night the person chose; none shows the latest.
    const std::optional<QString>& selectedDate() const { return m_selectedDate; }
    void setSelectedDate(std::optional<QString> date);

    // The night on screen: the picked one, else the latest, else none.
    const SleepNight* night();

    // The page came on screen: the pick starts afresh, a waiting request for
    // a night that exists opens it, the request is cleared either way, and
    // without one the latest night is picked.
    void appear();

    // Starts a new chat and asks `question` in it.
    void ask(const QString& question);

    // ---- Pure rules ----
    // The first night with the picked date, else the first night, else none.
    static const SleepNight* shown(const std::vector<SleepNight>& nights,
                                   const std::optional<QString>& selected);
    // The pick after the page came on screen with `request` waiting.
    static std::optional<QString> appearSelection(const std::vector<SleepNight>& nights,
                                                  const std::optional<QString>& request);
    // Whether a night with this date exists.
    static bool has(const std::vector<SleepNight>& nights, const QString& date);

Q_SIGNALS:
    void selectedDateChanged();

private:
    std::optional<QString> m_selectedDate;
};

} // namespace vitrel
