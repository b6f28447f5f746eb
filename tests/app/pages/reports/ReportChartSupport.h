#pragma once

#include "../../Palettes.h"

#include "app/kit/chart/Marks.h"
#include "app/pages/reports/ReportBody.h"
#include "report/records/HydratedBlock.h"

#include <QLayout>

#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vitrel::test {

// "2026-03-dd": the days of March 2026 the chart tests draw.
inline QString key(int day) {
    return QString::asprintf("2026-03-%02d", day);
}

// A series of March days, each with or without a value.
inline ReportSeries series(const char* id, const char* label, const char* format,
                           const std::vector<std::pair<int, std::optional<double>>>& days) {
    ReportSeries s;
    s.id = QString::fromUtf8(id);
    s.label = QString::fromUtf8(label);
    s.format = QString::fromUtf8(format);
    for (const auto& [day, value] : days)
        s.points.push_back(ReportPoint{key(day), value, std::nullopt, std::nullopt});
    return s;
}

inline HydratedBlock::Chart chartOf(const char* kind, std::vector<ReportSeries> series, const char* range = "full") {
    HydratedBlock::Chart c;
    c.kind = QString::fromUtf8(kind);
    c.series = std::move(series);
    c.range = QString::fromUtf8(range);
    return c;
}

// The block views of a report body, in page order: a view's name, or the
// names of the two in a pair.
inline QStringList shownViews(const ReportBody* body) {
    QStringList names;
    for (QWidget* row : body->rowWidgets()) {
        if (row->objectName() != QLatin1String("reportPair")) {
            names << row->objectName();
            continue;
        }
        for (int i = 0; i < row->layout()->count(); ++i)
            names << row->layout()->itemAt(i)->widget()->objectName();
    }
    return names;
}

// The marks of one kind in a chart, in drawing order.
template <typename M> std::vector<M> marksOf(const kit::ChartSpec& spec) {
    std::vector<M> out;
    for (const kit::Mark& m : spec.marks)
        if (const auto* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
}

} // namespace vitrel::test
