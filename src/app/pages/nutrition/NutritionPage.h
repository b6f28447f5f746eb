#pragma once

#include "app/kit/widgets/HealthPage.h"
#include "app/pages/nutrition/MealForm.h"
#include "health/NutritionBoard.h"

#include <QPointer>
#include <QString>

#include <optional>

class QButtonGroup;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class NutritionModel;
class Place;

// The nutrition page: a title bar with the corpus-file tool, then a scrolling
// column (at most 860 wide, centred) of the latest logged day's status, the
// ask row, the day, the week, notes, net energy, the month's logged days,
// the meals and the evenings, or the empty state when nothing is logged.
// Built from the app model's nutrition board; built again only when that
// board changes or the palette does, never on a paint or a hover.
class NutritionPage : public kit::HealthPage {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 860;

    explicit NutritionPage(AppModel& model, QWidget* parent = nullptr);

    // The month card's range: the last 7 logged days (the default) or all.
    bool recent() const { return m_recent; }
    void setRecent(bool recent);

    // Opens the new-meal form as a window-modal sheet; the open one, if any.
    void openMealForm();
    MealForm* mealForm() const { return m_form; }

    // Whether no logged day is shown (the meals card is, all the same).
    bool showsEmptyState() const;

    // The cards as the page builds them from a board; tests build them from fixtures.
    QWidget* header(const NutritionBoard& board);
    QWidget* dayCard(const NutritionBoard& board);
    QWidget* weekCard(const NutritionBoard& board);
    QWidget* netCard(const NetRead& net, const NutritionBoard& board);
    QWidget* monthCard(const NutritionBoard& board);

protected:
    bool build(QVBoxLayout* column) override;
    bool upToDate() const override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void boardMayHaveChanged();
    void replaceMonthCard();

    QWidget* askRow();
    QWidget* notesCard(const QString& notes);
    QWidget* trend(const QString& title, const std::vector<MetricPoint>& points, const QString& unit,
                   QWidget* parent);
    QWidget* emptyState();

    AppModel& m_model;
    NutritionModel& m_nutrition;
    bool m_recent = true;
    bool m_dirty = false;
    std::optional<NutritionBoard> m_shown;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    QWidget* m_monthCard = nullptr;
    QPointer<MealForm> m_form;
};

QWidget* makeNutritionPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
