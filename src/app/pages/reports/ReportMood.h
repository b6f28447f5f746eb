#pragma once

#include <QColor>
#include <QString>

namespace vitrel {

// The palette of one report page: six colours chosen by the report's mood
// word ("bright", "focused", anything else is calm) and the appearance. The
// cover, its scene and the editorial parts take their colours from it.
struct ReportMood {
    QColor surface; // the cover's background
    QColor ink;     // main text on the surface
    QColor soft;    // quieter text on the surface
    QColor accent;  // emphasis on the surface
    QColor art;     // the drawings
    QColor deep;    // the drawings' dark companion

    // The word is compared exactly: "Bright" or " bright" is calm.
    static ReportMood make(const QString& word, bool dark);

    bool operator==(const ReportMood&) const = default;
};

} // namespace vitrel
