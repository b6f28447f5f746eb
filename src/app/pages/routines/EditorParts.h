#pragma once

#include "app/kit/widgets/Tile.h"

#include <QAbstractButton>
#include <QPalette>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace vitrel {

namespace kit {
class Card;
class ClampedLabel;
} // namespace kit

// The small pieces the routine editor's cards are made of.
namespace routines {

// A card's title: caption, semibold, secondary, the text as given.
QLabel* cardLabel(const QString& text, QWidget* parent);
// A small note in the secondary colour that wraps and is never cut.
QLabel* note(const QString& text, QWidget* parent);
// The one card look of the editor: 16 inside, rows `spacing` apart.
kit::Card* editorCard(int spacing, QWidget* parent);

// A labelled row: the label at the leading edge (wrapping when narrow), the
// controls pushed to the trailing edge and kept on the label's first line.
class EditorRow : public QWidget {
    Q_OBJECT
public:
    EditorRow(const QString& label, QWidget* parent);
    // Adds a control at the trailing edge, 6 apart from the one before. A
    // wrapping text goes in without an alignment, so it gets the height it needs.
    void add(QWidget* control, Qt::Alignment alignment = Qt::AlignVCenter);
    QLabel* label() const { return m_label; }
    // The controls take their share of the spare width too.
    void shareWidth();

protected:
    bool event(QEvent* event) override;

private:
    void alignLabel();

    QLabel* m_label;
    QHBoxLayout* m_row;
    QHBoxLayout* m_content;
};

// A check box with a label that wraps instead of being cut; a click on the
// label switches the box.
class CheckRow : public QWidget {
    Q_OBJECT
public:
    CheckRow(const QString& text, QWidget* parent);
    QCheckBox* box() const { return m_box; }
    QLabel* text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* m_box;
    QLabel* m_text;
};

// A row of exclusive segments; `current` -1 marks none (a stored value that
// is none of the options).
class Segmented : public QWidget {
    Q_OBJECT
public:
    Segmented(const QStringList& titles, const QString& accessibleName, QWidget* parent);
    void setCurrent(int index);
    int current() const;
    QAbstractButton* segment(int index) const;

Q_SIGNALS:
    // The person picked a segment (never emitted by setCurrent).
    void picked(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The segments' colours, from `pal`: kept with the look.
    void restyle(const QPalette& pal);
    QButtonGroup* m_group;
};

// Shows the first of its widgets whose natural width fits, else the last.
class FirstThatFits : public QWidget {
    Q_OBJECT
public:
    FirstThatFits(std::vector<QWidget*> choices, QWidget* parent);
    QWidget* shown() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(int width);

    std::vector<QWidget*> m_choices;
    int m_shown = 0;
};

// A bordered text field that grows with its text from two to four lines and
// scrolls beyond.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(QWidget* parent);
    // The height for this many lines of the field's font.
    int heightFor(int lines) const;
    static constexpr int kMinLines = 2;
    static constexpr int kMaxLines = 4;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
};

// A past run of the history card: its time in a column of its own, its
// headline, and its status word at the trailing edge, on one line while the
// headline fits there whole. Where it does not, the headline goes under the
// time and the status word, across the whole row, and is cut only after two
// lines: a long status word never squeezes it to nothing.
class HistoryRow : public kit::Tile {
    Q_OBJECT
public:
    static constexpr int kTimeWidth = 140;
    static constexpr int kSpacing = 12;
    // The least room between the headline and the status word.
    static constexpr int kGap = 8;

    HistoryRow(const QString& time, const QString& headline, const QString& status, const QPalette& palette,
               QWidget* parent);

    // Whether a headline `headline` wide fits whole on one line `width` wide
    // beside the time and a status word `status` wide.
    static bool fitsOnOneLine(int width, int headline, int status);
    bool stacked() const { return m_stacked; }
    kit::ClampedLabel* headline() const { return m_headline; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool stacked);

    QGridLayout* m_grid;
    QLabel* m_time;
    kit::ClampedLabel* m_headline;
    QLabel* m_status;
    bool m_stacked = false;
};

} // namespace routines
} // namespace vitrel
