#pragma once

#include "app/pages/reports/ReportMood.h"
#include "app/pages/reports/ReportParts.h"
#include "report/records/HydratedBlock.h"
#include "report/records/ReportRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace vitrel {

// "In numbers": a few labelled rows of the report's own facts under column
// headings; a cell whose fact is a change shows as a change label. Each row
// is a Tab stop that a reader hears whole.
class TablePart : public PartCard {
    Q_OBJECT
public:
    TablePart(const HydratedBlock::Table& part, const ReportMood& mood, const ReportRegistry& registry,
              QWidget* parent = nullptr);

    // The change fact behind the i-th cell of a row, when it is one.
    static const ReportFact* changeFact(const HydratedBlock::Row& row, qsizetype i,
                                        const ReportRegistry& registry);
    // Whether a fact id names a change: "_delta", "_change", "_gap", "_shift".
    static bool isChange(const QString& id);
    // What a reader hears of a row: its label, then each cell as it is read,
    // after its column's heading: "Sleep: This week 7 h 08 min, Before 7 h 20 min".
    static QString spokenRow(const QString& label, const QStringList& columns, const QStringList& cells);

protected:
    bool event(QEvent* event) override;

private:
    // How far a row's stop reaches past its words, sideways (half of it above and below).
    static constexpr int kRowRoom = 4;

    // A row's stop, laid under the words it is read by.
    struct RowStop {
        QWidget* stop;
        QList<QWidget*> words;
    };
    void placeRowStops();

    QList<RowStop> m_rows;
};

} // namespace vitrel
