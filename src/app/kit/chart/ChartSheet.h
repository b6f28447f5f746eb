#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vitrel::kit {

// Builds a chart with its tips attached; called once for the card and again
// for the larger sheet, so each has its own hover and pin.
using ChartFactory = std::function<QWidget*()>;

// The larger sheet of a chart: a title with "Done" (Return), the chart, and a
// hint line. With a height the chart is exactly that tall; without one it
// fills the sheet.
class ChartSheet : public QDialog {
    Q_OBJECT
public:
    ChartSheet(const QString& title, std::optional<int> height, const ChartFactory& content,
               QWidget* parent = nullptr);

    static QSize minimumFor(std::optional<int> height);
    static QSize idealFor(std::optional<int> height);

    QWidget* chart() const { return m_chart; }

private:
    QWidget* m_chart = nullptr;
};

} // namespace vitrel::kit
