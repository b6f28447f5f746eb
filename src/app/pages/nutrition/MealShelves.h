#pragma once

#include "app/kit/ink/InkOnFill.h"
#include "health/MealTemplates.h"
#include "health/NutritionBoard.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <vector>

// The lower cards of the nutrition page: "What you eat" with the favourites
// and the meals logged most as shelves of tiles, and the evenings set
// against the night after.
namespace vitrel {

// One meal: its mark (a star on a favourite, else the times logged), name,
// calories, macro bar, the three macros and a footnote. It tints on hover and
// has no click action; it reads as one element with the meal in words.
class MealTile : public QWidget, public kit::InkOnFill::Holder {
    Q_OBJECT
public:
    MealTile(const FoodTemplate& meal, bool favourite, QWidget* parent = nullptr);
    // The tile's own fill: its words read on it, not on the card.
    QColor groundAt(const QPointF& at) const override;

    const FoodTemplate& meal() const { return m_meal; }
    bool isFavourite() const { return m_favourite; }
    bool isHovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* mark();
    QWidget* macroFigure(const QString& label, qint64 grams, const QString& macroId);

    FoodTemplate m_meal;
    bool m_favourite;
    bool m_hovering = false;
};

// The meals card; "New meal" calls `onNewMeal`.
QWidget* mealsCard(const NutritionBoard& board, std::function<void()> onNewMeal, QWidget* parent);
QWidget* eveningsCard(const std::vector<EveningRow>& evenings, QWidget* parent);

} // namespace vitrel
