#pragma once

#include "app/model/FeatureModel.h"
#include "health/HealthBoard.h"

#include <QString>

namespace vitrel {

class AppModel;

// The BMI page's own state: which range the BMI trend shows (the last eight
// weeks of readings, or all), and the page's one question to the advisor.
// The range lives as long as the window, like the page, and is never stored.
class BmiModel : public FeatureModel {
    Q_OBJECT
public:
    static inline const QString kQuestion =
        QStringLiteral("What does my BMI mean next to my body fat, waist, and lean mass?");

    explicit BmiModel(AppModel& model) : FeatureModel(model) {}

    // The health board, rebuilt first when the phone data changed.
    const HealthBoard& board();

    // On: the trend shows the last 56 readings; off (the start): all of them.
    bool recent() const { return m_recent; }
    void setRecent(bool recent);

    // Starts a new chat and asks `kQuestion` in it.
    void ask();

Q_SIGNALS:
    void recentChanged();

private:
    bool m_recent = false;
};

} // namespace vitrel
