#pragma once

#include "app/kit/VitrelWash.h"
#include "app/kit/chart/ChartTip.h"

#include <QString>

#include <memory>
#include <vector>

class QListWidget;
class QStackedWidget;

namespace vitrel {

class AppModel;
class PageColumn;
class Place;
class SleepModel;

// The sleep page: one night at a time in a scrolling column of cards, beside
// the list of every night. The night shown is the picked one, else the
// latest; each time the page comes on screen it starts afresh (see
// SleepModel::appear). Built from the health board's nights; the column is built again
// when the pick, the board or the appearance changes, never on a paint or a
// hover; the list only when the board or the appearance changes.
class SleepPage : public VitrelWash {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 860;
    static constexpr int kListWidth = 210;

    explicit SleepPage(AppModel& model, QWidget* parent = nullptr);

    SleepModel& sleep() const { return m_sleep; }
    bool showsEmptyState() const;
    QListWidget* nightList() const { return m_list; }
    // The date of the night the column shows ("" for none).
    const QString& shownDate() const { return m_shown; }
    // How many times the column was built (tests and the benchmark read it).
    quint64 builds() const { return m_builds; }

public Q_SLOTS:
    // Builds the list and the column again from the app model now.
    void rebuild();
    // Builds the column again for the night shown now.
    void rebuildColumn();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeToolbar();
    QWidget* makeEmptyState();
    void fillList();
    void syncList();
    void listSelectionChanged();
    void scheduleRebuild(bool all);
    void ask();

    AppModel& m_model;
    SleepModel& m_sleep;
    QStackedWidget* m_body = nullptr;
    PageColumn* m_scroll = nullptr;
    QListWidget* m_list = nullptr;
    QString m_shown;
    std::shared_ptr<const std::vector<chart::ChartTip>> m_historyTips; // per board and appearance
    bool m_pending = false;
    bool m_pendingAll = false;
    quint64 m_builds = 0;
};

// The sleep page for `place` (the sleep place).
QWidget* makeSleepPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
