#pragma once

#include "app/kit/chart/Marks.h"

#include <QDate>
#include <QPainterPath>
#include <QPointF>

#include <vector>

// The axis marks every chart of the training, body and nutrition pages shares,
// and the curve their lines and areas are drawn with. A chart chooses where
// its marks go; these decide how one mark looks.
namespace vitrel::kit {

// A date axis: a label such as "3 Mar" under each mark, no vertical grid
// line. Labels that would touch a neighbour are left out when drawn.
Axis dateAxis(const std::vector<QDate>& days);
// About `desiredCount` marks over first ... last (every day, every 2nd, 7th,
// 14th day, else month starts).
Axis dateAxis(const QDate& first, const QDate& last, int desiredCount);

// A value axis on the trailing side: a faint grid line (the primary colour at
// 7 %) and the value's label at each mark.
Axis valueAxis(const std::vector<double>& values);
// About `desiredCount` marks at nice steps inside [lower, upper].
Axis valueAxis(double lower, double upper, int desiredCount);

// The path through `points` (device coordinates, x ascending) with `curve`.
// A monotone curve passes through every point, and between two points stays
// within their y values; where x does not increase, or for two points, the
// path is straight.
QPainterPath curvePath(const std::vector<QPointF>& points, Curve curve);

// Which of the labels at `centres` (with their widths, in the order drawn)
// can show without touching the one shown before it: the first always shows,
// a later one when at least `gap` points clear of the last one kept.
std::vector<bool> spacedLabels(const std::vector<double>& centres, const std::vector<double>& widths,
                               double gap);

} // namespace vitrel::kit
