#pragma once

#include <QColor>

#include <vector>

// The one rule that makes a colour read on what lies under it: the words
// of every kind, the words on badges and the keyboard's focus ring all ask
// it, each at its own need. A colour that reads is left as it is; one that
// does not is moved towards black or white just far enough that it does,
// its hue kept.
namespace vitrel::kit {

// What a shade is for, and so what it must reach on its grounds.
enum class ShadeNeed {
    // Text of 13 px and more: 4.5:1.
    word,
    // Text of 11 and 12 px: 4.5:1, aimed a twentieth higher, as its strongest
    // pixels land a few hundredths short of its ink.
    smallWord,
    // Text under 11 px (the captions): 4.5:1, aimed 30 % higher, as the
    // strongest pixels of its roundest glyphs ("0", "%") land a fifth short.
    caption,
    // Text of 24 px, or 18.7 px bold: 3:1.
    largeWord,
    // The words of a control that is off: 3:1, legible yet plainly weaker
    // than the words of one that is on.
    dimmedWord,
    // A word on a coloured fill (a badge, pill, chip or tag): 4.5:1 and a
    // hair more, as a fill that is not opaque lands rounded to whole levels.
    badge,
    // The hint a field shows while it is empty: 4.5:1, found in twenty steps.
    hint,
    // The keyboard's focus ring: 3:1 on nearly all of what it covers (a few
    // stray pixels, a letter's tail or a corner's soft edge, may fall short).
    ring,
};

// The contrast `need` asks of a shade on its grounds, as a reader measures it.
double shadeRatio(ShadeNeed need);

// A colour a shade lies on, and how much of it: the pixels of it a ring
// covers, say.
struct ShadeGround {
    QColor colour;
    int weight = 1;
};

// `colour` on `ground` (opaque) as `need` asks: `colour` itself when it
// reads there; else the nearest shade of it, made opaque, on the way to
// black or to white, whichever reads sooner; where none reads, the shade
// that comes nearest.
QColor readableShade(const QColor& colour, const QColor& ground, ShadeNeed need);
// The same on every one of `grounds` at once (the points of a gradient, the
// faces a button shows), each counting alike.
QColor readableShade(const QColor& colour, const std::vector<QColor>& grounds, ShadeNeed need);
// The same on `grounds` counted by weight (a ring stands out on all but a
// small share of them by weight; a word on every one).
QColor readableShade(const QColor& colour, const std::vector<ShadeGround>& grounds, ShadeNeed need);

} // namespace vitrel::kit
