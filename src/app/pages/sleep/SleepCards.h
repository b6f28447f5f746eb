#pragma once

#include "app/kit/chart/ChartTip.h"
#include "health/SleepNights.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The cards of the sleep page's night column, each made from the shown night
// and the page's nights (newest first). Their texts and numbers come from
// SleepRules; these functions only lay them out.
namespace vitrel::SleepCards {

// The dark hero: score ring, time asleep, span, five facts and the ask row.
QWidget* hero(const SleepNight& night, std::function<void()> ask, QWidget* parent);
// "The night, stage by stage": hypnogram, stage bars against the usual, landmarks.
QWidget* stages(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent);
// "Restorative sleep": deep and REM together and their share of the night.
QWidget* restorative(const SleepNight& night, QWidget* parent);
// "Overnight vitals" against the 14 nights before.
QWidget* vitals(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent);
// "What it bought you": the next morning's recovery.
QWidget* morning(const MorningRecovery& recovery, QWidget* parent);
// "The week": need, the week's nights against it, the debt.
QWidget* week(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent);
// "How it compares"; null when there are too few recent nights.
QWidget* compare(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent);
// Every night's stage minutes; a click on a night hands its date to `pick`.
// The tips (SleepRules::historyTips) do not change with the night shown, so
// the page makes them once per board.
QWidget* history(const std::vector<SleepNight>& nights, const QString& shownDate,
                 std::shared_ptr<const std::vector<kit::ChartTip>> tips,
                 std::function<void(const QString&)> pick, QWidget* parent);

} // namespace vitrel::SleepCards

namespace vitrel {

// A short text on a faint capsule of its own colour.
class SleepChip : public QLabel {
    Q_OBJECT
public:
    SleepChip(const QString& text, const QColor& color, QWidget* parent = nullptr);
    const QColor& color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace vitrel
