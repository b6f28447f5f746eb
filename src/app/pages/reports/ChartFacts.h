#pragma once

#include "report/records/ReportFacts.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QPushButton;

namespace vitrel {

// The lines under a report chart: how much data stands behind each series
// and which band it shows, a warning when the value axis does not start at
// zero, and a link that opens every drawn value as a list of days.
class ChartFacts : public QWidget {
    Q_OBJECT
public:
    // Whether the chart's value axis may start above zero: a chart that
    // always draws from zero states no axis note.
    enum class Axis { byKind, fromZero };

    ChartFacts(std::vector<ReportSeries> series, QString range, QString kind, Axis axis = Axis::byKind,
               QWidget* parent = nullptr);

    // Coverage and band lines, series by series.
    static QStringList lines(const std::vector<ReportSeries>& series, const QString& range);
    // The axis notes: none for bars, heat maps, scatters and charts drawn
    // from zero; one per panel of a range-band chart, named by its series
    // when there are several, each stating that panel's own range; else one
    // for the whole chart.
    static QStringList notes(const std::vector<ReportSeries>& series, const QString& kind, Axis axis);
    // "4 Mar: 7 h 30", one cell per point of each series over the range.
    static QStringList cells(const ReportSeries& series, const QString& range);
    static QString toggleText(bool open);

    bool valuesShown() const { return m_open; }
    QPushButton* toggle() const { return m_toggle; }
    void setValuesShown(bool open);

private:
    std::vector<ReportSeries> m_series;
    QString m_range;
    bool m_open = false;
    QPushButton* m_toggle;
    QWidget* m_values = nullptr;
};

} // namespace vitrel
