#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>

#include <optional>
#include <vector>

class QLabel;
class QWidget;

// Text drawn on a coloured fill: badges, pills, chips and tags. Each maker
// draws its word in the ink `mark` hands back, which reads at 4.5:1 on the
// fill as it lands on what lies under the badge (a card, a hero's green, a
// tinted panel), and leaves the pair on the widget, so one check over a
// page's widgets finds every such text, a new badge included.
namespace vitrel::kit::InkOnFill {

struct Pair {
    QColor ink;
    QColor fill; // opaque: what the text lands on
};

// A widget that paints a ground behind the widgets on it (a card, a panel, a
// hero, the page's wash) says what it paints, so that a badge on it picks
// its ink against that and not against a colour its maker guessed.
class Holder {
public:
    virtual ~Holder() = default;
    // The colour painted at `at`, in the holder's own coordinates. One that
    // is not opaque is laid over what lies under the holder.
    virtual QColor groundAt(const QPointF& at) const = 0;
};

// The colour a linear gradient paints at `at` (padded past its ends).
QColor colorAt(const QLinearGradient& gradient, const QPointF& at);

// What is painted at `at` (in `widget`'s coordinates) before `widget`'s own
// drawing: the grounds of the holders there (a widget that fills its
// background, a window, paints its palette's colour), laid one over another
// from the nearest opaque one up; `fallback` under them when none is opaque
// (a badge not yet in a window). Opaque. The holders are those it lies in
// and those that lie beneath it or beneath one of them in the stacking order
// (a page's wash set behind its scroll area as a sibling), and `widget`
// itself when `withSelf`.
QColor groundBeneath(const QWidget* widget, const QPointF& at, bool withSelf, const QColor& fallback);
// `groundBeneath` at each of `points` (a word's middle and corners), read in
// one walk down from `widget`.
std::vector<QColor> groundsBeneath(const QWidget* widget, const std::vector<QPointF>& points, bool withSelf,
                                   const QColor& fallback);

// What lies under the middle of `widget`: `groundBeneath` there, without the
// widget itself.
QColor groundUnder(const QWidget* widget, const QColor& fallback);

// `fill` laid over what lies under `badge` (`fallback` where nothing under
// it is known). Records the pair on `badge` and returns the ink to draw with:
// `ink`, moved just far enough towards black or white to read on the fill.
// Called as the badge is painted, so it follows the badge wherever it is put.
QColor mark(QWidget* badge, const QColor& ink, const QColor& fill, const QColor& fallback);
// For a label that paints its fill and then lets the label draw its text:
// gives the label the ink `mark` picks. Called from its paint, before the
// text is drawn.
void markLabel(QLabel* badge, const QColor& ink, const QColor& fill, const QColor& fallback);
// The pair a maker recorded on the widget; none for other widgets.
std::optional<Pair> of(const QWidget* widget);

} // namespace vitrel::kit::InkOnFill
