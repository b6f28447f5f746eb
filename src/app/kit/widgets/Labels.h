#pragma once

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

namespace vitrel::kit {

// The labels of the pages: words in a text style and an ink, words cut
// short to a row, a symbol in one colour.

QFont styled(TextStyle style, QFont::Weight weight = QFont::Normal);

// Gives a widget's text one colour, in a button too.
void setInk(QWidget* widget, const QColor& color);

QLabel* label(const QString& text, const QFont& font, const QColor& color, bool wrap = true,
              QWidget* parent = nullptr);

// One line that ends in "…" where the width runs out (the whole text is its
// accessible name and tooltip), and shrinks with its row.
QLabel* elidedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

// A symbol drawn in one colour.
QPixmap tinted(const QString& symbol, int size, const QColor& color);

QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);

// A plain-text label in a text style; the colour comes from the palette
// (primary) unless given with `setTextColor` or `setTone`.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, bool wrap = false);

// The label given the tone's colour, or a fixed colour, and handed back.
QLabel* toned(QLabel* label, Tone tone);

QLabel* colored(QLabel* label, const QColor& color);

// Labels of different sizes in one row, bottom-aligned, standing on one text
// baseline: each gets a bottom margin of the largest descent less its own.
void lineUpBaselines(const std::vector<QLabel*>& labels);

} // namespace vitrel::kit
