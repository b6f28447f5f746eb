#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/widgets/HealthPage.h"

#include <QString>

#include <memory>
#include <vector>

class QListWidget;

namespace vitrel {

class AppModel;
class Place;
class SleepModel;

// The sleep page: one night at a time in a scrolling column of cards, beside
// the list of every night (at the trailing edge, gone with the empty state).
// The night shown is the picked one, else the latest; each time the page
// comes on screen it starts afresh (see SleepModel::appear). Built from the
// health board's nights; the column is built again when the pick, the board
// or the appearance changes, never on a paint or a hover; the list only when
// the board or the appearance changes.
class SleepPage : public kit::HealthPage {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 860;
    static constexpr int kListWidth = 210;

    explicit SleepPage(AppModel& model, QWidget* parent = nullptr);

    SleepModel& sleep() const { return m_sleep; }
    QListWidget* nightList() const { return m_list; }
    // The date of the night the column shows ("" for none).
    const QString& shownDate() const { return m_shown; }

public Q_SLOTS:
    // Builds the column again for the night shown now (the list too when the
    // board or the appearance changed since it was filled).
    void rebuildColumn() { rebuild(); }

protected:
    bool build(QVBoxLayout* column) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillList();
    void syncList();
    void listSelectionChanged();
    void boardChanged();
    void ask();

    AppModel& m_model;
    SleepModel& m_sleep;
    QListWidget* m_list = nullptr;
    QWidget* m_side = nullptr;
    QString m_shown;
    std::shared_ptr<const std::vector<kit::ChartTip>> m_historyTips; // per board and appearance
    bool m_listStale = true;
};

// The sleep page for `place` (the sleep place).
QWidget* makeSleepPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
