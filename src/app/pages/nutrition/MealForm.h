#pragma once

#include "app/pages/nutrition/MealFormRules.h"
#include "stores/MacFavorites.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vitrel {

// The new-meal sheet: a name, the calories and three macros, four optional
// nutrients behind a disclosure, a hint that relates the calories to the
// macros, and "Add to favourites", enabled only while the texts make a
// favourite. Saving hands the favourite to `onSave` and closes the sheet;
// Cancel and Escape close it and keep nothing.
class MealForm : public QDialog {
    Q_OBJECT
public:
    using OnSave = std::function<void(const MacFavorite&)>;
    using Clock = std::function<QDateTime()>;

    MealForm(OnSave onSave, Clock clock, QWidget* parent = nullptr);

    // The nine texts as typed.
    MacMealDraft draft() const;
    bool isMoreOpen() const;

public Q_SLOTS:
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* numberField(const QString& title, const QString& unit, const QString& name, QWidget* tint,
                           QWidget* parent, QGridLayout* grid, int row, int column);
    void refresh();
    void useEstimate();

    OnSave m_onSave;
    Clock m_clock;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_calories = nullptr;
    QLineEdit* m_protein = nullptr;
    QLineEdit* m_carbs = nullptr;
    QLineEdit* m_fat = nullptr;
    QLineEdit* m_satFat = nullptr;
    QLineEdit* m_fiber = nullptr;
    QLineEdit* m_sugar = nullptr;
    QLineEdit* m_sodium = nullptr;
    QWidget* m_hintRow = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_use = nullptr;
    std::optional<qint64> m_useValue;
    QToolButton* m_more = nullptr;
    QWidget* m_moreBox = nullptr;
    QLabel* m_invalid = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace vitrel
