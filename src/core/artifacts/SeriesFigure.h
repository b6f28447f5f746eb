#pragma once

#include "artifacts/Artifact.h"

#include <QList>
#include <QString>

namespace vitrel::ArtifactPage {

// One series as an inline SVG figure: caption, grid, bars or a line over an
// area, the average line and up to three day labels. A primary figure is
// drawn taller. With `isoDates` the labels are day keys shown as "7 Mar".
// The empty text when no point has a finite value.
QString seriesFigure(const ArtifactSeries& series, bool primary, bool isoDates);

// The values of the grid lines between low and high: at most six, on a step
// of 1, 2, 2.5 or 5 times a power of ten.
QList<double> ticks(double low, double high);

// The text beside one grid line.
QString tickLabel(double value, const ArtifactSeries& series);

} // namespace vitrel::ArtifactPage
