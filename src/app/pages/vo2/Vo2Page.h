#pragma once

#include "app/kit/widgets/HealthPage.h"
#include "app/model/Vo2Model.h"

#include <QString>

class QVBoxLayout;

namespace vitrel {

class AppModel;
class Place;

// The VO2max page: the green hero with the latest reading, its standing
// among peers and its changes over 7, 30 and 90 days; the trend card; the
// benchmark, next-milestone and fitness-age cards (or, without age and sex in
// the profile, the card asking for them); three highlight tiles; the
// longevity card; and how it is all worked out. Without readings, "No VO₂max
// yet". Built from the app model's health board; never on a paint or a hover.
class Vo2Page : public kit::HealthPage {
    Q_OBJECT
public:
    static inline const QString kCaution =
        QStringLiteral("Single readings move \u00B11\u20132 on their own. Read the trend line, not one dot.");

    explicit Vo2Page(AppModel& model, QWidget* parent = nullptr);

protected:
    bool build(QVBoxLayout* column) override;

private:
    QWidget* hero(const Vo2Model::Reading& reading, const MetricPoint& latest);
    QWidget* trendCard(const Vo2Model::Reading& reading);
    QWidget* benchmark(const Fitness::Comparison& comparison);
    QWidget* milestoneRow(const Fitness::Comparison& comparison);
    QWidget* fitnessAgeCard(const Fitness::Comparison& comparison);
    QWidget* highlights(const Vo2Model::Reading& reading);
    QWidget* longevity(const Fitness::Comparison& comparison);
    QWidget* profileMissing();
    QWidget* method();

    AppModel& m_model;
    Vo2Model& m_vo2;
};

// The VO2max page for `place` (the VO2max place).
QWidget* makeVo2Page(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
