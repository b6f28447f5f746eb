#pragma once

#include <QColor>

#include <optional>

class QWidget;

// Text drawn on a coloured fill: badges, pills, chips and tags. Each maker
// draws its word in the ink `mark` hands back, which reads at 4.5:1 on the
// fill, and leaves the pair on the widget, so one check over a page's widgets
// finds every such text, a new badge included.
namespace vitrel::InkOnFill {

struct Pair {
    QColor ink;
    QColor fill; // opaque: what the text lands on
};

// `fill` is laid over `ground` (what the badge stands on) when it is not
// opaque. Records the pair on `badge` and returns the ink to draw with:
// `ink`, moved just far enough towards black or white to read on the fill.
QColor mark(QWidget* badge, const QColor& ink, const QColor& fill, const QColor& ground);
// The pair a maker recorded on the widget; none for other widgets.
std::optional<Pair> of(const QWidget* widget);

} // namespace vitrel::InkOnFill
