/*
 * Turns a mood word and the light or dark appearance into one of six fixed palettes.
 */
#include "app/pages/reports/ReportMood.h"

namespace vitrel {

namespace {

QColor rgb(int r, int g, int b) {
    return QColor::fromRgb(r, g, b);
}

} // namespace

// The values are given by position, in the order surface, ink, soft, accent, art, deep. All six
// are QColor, so reordering the struct's fields would still compile and silently swap colours.
// "focused" in the dark, for example, gives the surface (20, 36, 59) with white ink.
ReportMood ReportMood::make(const QString& word, bool dark) {
    const QColor white(Qt::white);
    if (word == QLatin1String("bright"))
        return dark ? ReportMood{rgb(42, 64, 18), white, rgb(213, 230, 184), rgb(227, 255, 107), rgb(196, 232, 106),
                                 rgb(23, 39, 8)}
                    : ReportMood{rgb(241, 249, 210), rgb(33, 59, 8), rgb(75, 94, 58), rgb(63, 106, 10),
                                 rgb(140, 198, 63), rgb(46, 74, 18)};
    if (word == QLatin1String("focused"))
        return dark ? ReportMood{rgb(20, 36, 59), white, rgb(197, 212, 238), rgb(156, 195, 255), rgb(110, 156, 240),
                                 rgb(11, 22, 38)}
                    : ReportMood{rgb(230, 238, 253), rgb(20, 36, 59), rgb(62, 79, 105), rgb(36, 70, 110),
                                 rgb(91, 141, 239), rgb(30, 58, 122)};
    // Any other word ends here: "Focused" with a capital matches neither test.
    return dark ? ReportMood{rgb(15, 62, 37), white, rgb(207, 227, 214), rgb(227, 255, 107), rgb(123, 197, 150),
                             rgb(11, 44, 26)}
                : ReportMood{rgb(227, 240, 230), rgb(15, 62, 37), rgb(61, 90, 71), rgb(30, 107, 63), rgb(60, 154, 99),
                             rgb(15, 62, 37)};
}

} // namespace vitrel
