#pragma once

#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/HealthPage.h"
#include "health/BodyReport.h"
#include "health/MetricPoint.h"

#include <QString>

#include <vector>

class QButtonGroup;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class BmiModel;
class Place;

// The BMI page: the hero with the BMI, its band and what it was worked out
// from, the question to the advisor, "What BMI can't see", the BMI trend and
// the small weight and body-fat charts, and a footnote on what BMI is. Without
// a body history, "No body history yet". Built from the app model's health
// board, again when it changes; never on a paint or a hover.
class BmiPage : public kit::HealthPage {
    Q_OBJECT
public:
    static inline const QString kFootnote =
        QStringLiteral("BMI = weight (kg) \u00F7 height (m)\u00B2. A screening number for groups of people, "
                       "not a diagnosis for one.");
    static inline const QString kNoWaist = QStringLiteral(
        "No waist measurement in Health. Waist-to-height is the best single check BMI misses.");

    explicit BmiPage(AppModel& model, QWidget* parent = nullptr);

protected:
    bool build(QVBoxLayout* column) override;

private:
    QWidget* hero(const BodyReport& report);
    QWidget* signalsCard(const BodyReport& report);
    QWidget* smallCharts(const std::vector<MetricPoint>& weight, const std::vector<MetricPoint>& bodyFat);

    AppModel& m_model;
    BmiModel& m_bmi;
};

// The BMI trend card: "BMI over time" with the range switch ("8 weeks" or
// "All"), and the chart of the BMI readings over the healthy band. Switching
// the range redraws only the card's body, so the switch keeps its focus.
class BmiTrendCard : public kit::Card {
    Q_OBJECT
public:
    static inline const QString kOneReading =
        QStringLiteral("One reading so far. The trend appears with the second.");
    static inline const QString kNoReading = QStringLiteral("No BMI readings yet.");

    BmiTrendCard(std::vector<MetricPoint> series, BmiModel& bmi, QWidget* parent = nullptr);

private:
    void refreshBody();

    std::vector<MetricPoint> m_series;
    BmiModel& m_bmi;
    QButtonGroup* m_range = nullptr;
    QWidget* m_body = nullptr;
};

// The small chart card of one dated series (never empty): its title and
// latest value, the line, and how it moved across its readings.
QWidget* makeSmallChartCard(const QString& title, const std::vector<MetricPoint>& points, const QString& unit,
                            const QString& name, QWidget* parent);

// The BMI page for `place` (the BMI place).
QWidget* makeBmiPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
