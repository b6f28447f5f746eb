#pragma once

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/ItemListLayout.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The small widgets and helpers the pages are made of (the Lab, the routines).
namespace vitrel::kit {

// Equal columns, as many as fit at `minColumn` wide; items fill rows in order
// and sit at the top of their cells. Its height follows the width it is given
// (heightForWidth); its minimum is one item's.
class FlowGrid : public ItemListLayout {
public:
    FlowGrid(int minColumn, int spacing, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int columns(int width) const;

private:
    int place(const QRect& rect, bool apply) const;

    int m_minColumn;
};

// A clickable surface drawn as a rounded shape (a capsule for radius < 0),
// with a hover tint; the kit's ring shows its focus, around its shape. Its children never take the clicks.
// Return and Enter click it as Space does.
class Tile : public QAbstractButton, public InkOnFill::Holder {
    Q_OBJECT
public:
    explicit Tile(QWidget* parent = nullptr);
    void setLook(QColor fill, QColor border, double borderWidth, double radius);
    QColor groundAt(const QPointF& at) const override;
    // Call once the content is in: the children pass their mouse on.
    void finish();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
    double m_borderWidth = 0.5;
    double m_radius = 12;
};

// A value with a minus and a plus button. The value is shown as it is, even
// outside the range; a press moves it by one step and into the range, never
// against its direction: past the end it points to, the value stays. A click
// or Tab gives it the focus (the arrow keys step it then); a wheel over it
// scrolls the page and steps nothing.
class Stepper : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;
    Stepper(double value, double low, double high, double step, Format format, int labelWidth,
            QWidget* parent = nullptr);
    double value() const { return m_value; }
    // The value as it is shown: what a reader reads as its value.
    QString text() const;
    // Shows another stored value or range without emitting `edited`.
    void setState(double value, double low, double high);
    // What a screen reader calls it (say, "Days before"; its number is its
    // value) and its two buttons after it, so two steppers' buttons never
    // read the same.
    void setName(const QString& name);
    QToolButton* down() const { return m_down; }
    QToolButton* up() const { return m_up; }
    // What one press does, as a pure rule.
    static double moved(double value, double low, double high, double step, int direction);

Q_SIGNALS:
    void edited(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(int direction);
    void refresh();

    double m_value;
    double m_low;
    double m_high;
    double m_step;
    Format m_format;
    QLabel* m_label;
    QToolButton* m_down;
    QToolButton* m_up;
};

// A symbol, a title and a description, centred.
class EmptyState : public QWidget {
public:
    EmptyState(const QString& symbol, const QString& title, const QString& description, int minHeight,
               QWidget* parent = nullptr);
};

// ---- Helpers ----
// A column layout without margins.
QVBoxLayout* column(QWidget* host, int spacing);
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
// The buttons of the pages: standard, prominent and link.
QPushButton* button(const QString& text, QWidget* parent = nullptr);
QPushButton* prominentButton(const QString& text, QWidget* parent = nullptr);
QPushButton* linkButton(const QString& text, QWidget* parent = nullptr);
// Removes every item of a layout; its widgets are hidden, unparented and
// deleted on the next pass of the event loop. The keyboard on one of them
// waits on the widget around the layout, never passing to a stop outside it,
// for the caller to give on (else to the control made in its place, or the
// first of what holds it, once the new ones are shown).
void clear(QLayout* layout);
// Shows and lays out at once the widgets just added to a layout of a shown
// widget (all but those hidden on purpose). Qt shows them one pass of the event
// loop later, and a layout worked out before then counts them as empty: a
// scroll area would drop its scroll bar and lay the page out wider for a
// moment, so the page jumps.
void showAdded(QLayout* layout);

} // namespace vitrel::kit
