#pragma once

#include "app/kit/ink/ReadableShade.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QPointF>
#include <QRectF>

class QWidget;

// The ink of every word the app draws, as InkOnFill is for badges: a word
// reads 4.5:1 on what really lies under it (3:1 when it is large: 24 px, or
// 18.7 px bold), in its own colour where that reads, else in that colour
// moved towards black or white just far enough (its hue kept), as
// kit::readableShade finds it for the word's need. The grounds come from the
// holders a word lies on (cards, panels, heroes, the wash), so a word picks
// its ink wherever it is put.
namespace vitrel::kit::TextInk {

// The contrast a text of this size needs.
bool isLarge(double pixelSize, bool bold);
bool isLarge(const QFont& font);
double needed(double pixelSize, bool bold);
double needed(const QFont& font);

// What a text of this size asks of its ink: a word's, a large word's, or,
// for the small sizes, whose thin strokes land on the screen lighter than
// their ink, more than a word's, so that what is painted reads too.
kit::ShadeNeed need(double pixelSize, bool bold);
kit::ShadeNeed need(const QFont& font);

// `ink` as text on the opaque `ground`, in the shade that reads there at
// the need of its size.
QColor readable(const QColor& ink, const QColor& ground, double pixelSize, bool bold);
QColor readable(const QColor& ink, const QColor& ground, const QFont& font);

// What is painted at `at` (in `widget`'s coordinates): `widget` itself when
// it is a holder, then the holders it lies on or over, as
// InkOnFill::groundBeneath.
QColor groundAt(const QWidget* widget, const QPointF& at, const QColor& fallback = {});

// For text a widget paints itself with a painter: the ink for a text in
// `font` inside `rect` (in `widget`'s coordinates), read against what lies
// there (the middle and the corners, for a gradient), with `fill` (what the
// widget painted under the text first, if anything) laid over it.
QColor at(const QWidget* widget, const QRectF& rect, const QColor& ink, const QFont& font,
          const QColor& fill = Qt::transparent);

// A selected row's words: on the selection's fill, the plain text tones
// turn to white (at their own strength) and a colour keeps its hue; then
// made to read there.
QColor onSelection(const QColor& ink, const QColor& selection, const QFont& font);

// A list row's words, painted by its delegate for `list` (a view, or the
// widget the row is painted on): on the selection's fill as `onSelection`,
// else read against what lies under the list's rows with `rowFill` (a
// hover's tint, if any) laid over it.
QColor inRow(const QWidget* list, const QRectF& rect, const QColor& ink, const QFont& font,
             const QColor& rowFill, bool selected);

// For a label, button or link that draws its own text: draws it in `ink`
// made readable on what lies under it, all over the widget (its words may
// lie anywhere in it, over any spot of a gradient), picked again each time
// it is painted, so it holds wherever the widget is put and whatever it
// lies on.
// A push button that paints a face reads its words on that face, at rest,
// lit and held. The widget's text roles (window text, text, button text)
// carry the ink shown. Calling it again with the same ink changes nothing.
void keep(QWidget* widget, const QColor& ink);
// For a field drawn over what lies under it (its base not opaque, as on a
// plate of its own): its hint while empty is the secondary tone, and what is
// typed the primary one, each in the shade that reads on the field's ground
// there, picked again each time it is painted.
void keepField(QWidget* field);
// The glyph of every control shown as an icon alone (a tool button or a
// push button without words): its shape drawn in the faint text tone, in
// the shade that reads on what lies around it and on its face as the style
// paints it (at rest, hovered or pressed), picked again each time it is
// painted. Its strokes are thin and land lighter than their ink, so the ink
// aims at a word's need for the glyph to reach its own (3:1). Installed
// once for the application; an icon the control is given later is taken up
// as its new shape.
void keepGlyphsReadable();
// `control` is drawn from more than its style's look, its size and what
// lies under it (a control the keys mark busy is drawn resting): the faces
// its words and glyph are read on are painted for it alone, never taken
// from controls alike.
void paintsOwnFaces(QWidget* control);
// The ink `keep` was given (invalid when none).
QColor intended(const QWidget* widget);
// `widget`'s kept ink picked again now (keep does it at every paint).
void refresh(QWidget* widget);

// The hint a field shows while empty ("Choose a model"): the secondary
// tone, in the shade that reads 4.5:1 on every ground a field or picker is
// drawn on (the base, the button colour and a style's lighter shade of it).
QColor placeholder(const QPalette& palette = QGuiApplication::palette());
// Once for the application (later calls do nothing): its palette's
// placeholder colour is `placeholder`, now and after every change of look.
void keepPlaceholdersReadable();

} // namespace vitrel::kit::TextInk
