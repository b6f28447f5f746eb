#pragma once

#include "app/kit/Panel.h"
#include "app/kit/Typography.h"
#include "app/model/LabWizardText.h"

#include <QAbstractButton>
#include <QColor>
#include <QLayout>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The small widgets the Lab page is made of.
namespace vitrel::lab {

// Equal columns, as many as fit at `minColumn` wide; items fill rows in order
// and sit at the top of their cells.
class FlowGrid : public QLayout {
public:
    FlowGrid(int minColumn, int spacing, QWidget* parent = nullptr);
    ~FlowGrid() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int columns(int width) const;

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_minColumn;
};

// A clickable surface drawn as a rounded shape (a capsule for radius < 0),
// with a hover tint and a focus ring. Its children never take the clicks.
class Tile : public QAbstractButton {
    Q_OBJECT
public:
    explicit Tile(QWidget* parent = nullptr);
    void setLook(QColor fill, QColor border, double borderWidth, double radius);
    // Call once the content is in: the children pass their mouse on.
    void finish();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
    double m_borderWidth = 0.5;
    double m_radius = 12;
};

// A filled circle with a short text in it.
class Dot : public QWidget {
public:
    Dot(int diameter, QColor fill, QColor ink, QString text, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    QColor m_fill;
    QColor m_ink;
    QString m_text;
};

// A value with a minus and a plus button. The value is shown as it is, even
// outside the range; a press moves it by one step and into the range.
class Stepper : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;
    Stepper(double value, double low, double high, double step, Format format, int labelWidth,
            QWidget* parent = nullptr);
    double value() const { return m_value; }
    // Shows another stored value or range without emitting `edited`.
    void setState(double value, double low, double high);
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

// The present values as a line between their lowest and highest.
class Sparkline : public QWidget {
public:
    Sparkline(std::vector<std::optional<double>> values, QColor color, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::optional<double>> m_values;
    QColor m_color;
};

// One bar per day, oldest on the left, filled where the change was logged.
class DayStrip : public QWidget {
public:
    DayStrip(std::vector<bool> days, bool chosen, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<bool> m_days;
    bool m_chosen;
};

// The plan as a bar of its parts.
class TimelineBar : public QWidget {
public:
    explicit TimelineBar(LabWizardText::Timeline timeline, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabWizardText::Timeline m_timeline;
};

// ---- Helpers ----
// A column layout without margins.
QVBoxLayout* column(QWidget* host, int spacing);
QFont styled(TextStyle style, QFont::Weight weight = QFont::Normal);
QFont titleFont(); // the page title: large and bold
QLabel* label(const QString& text, const QFont& font, const QColor& color, bool wrap = true,
              QWidget* parent = nullptr);
// Rich text of pieces: strong runs bold, or semibold in `strongColor` when given.
QString html(const LabWizardText::Pieces& pieces, const std::optional<QColor>& strongColor = std::nullopt);
QLabel* richLabel(const LabWizardText::Pieces& pieces, const QFont& font, const QColor& color,
                  const std::optional<QColor>& strongColor = std::nullopt, QWidget* parent = nullptr);
// A symbol drawn in one colour.
QPixmap tinted(const QString& symbol, int size, const QColor& color);
QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);
// The buttons of the pages: standard, prominent and link.
QPushButton* button(const QString& text, QWidget* parent = nullptr);
QPushButton* prominentButton(const QString& text, QWidget* parent = nullptr);
QPushButton* linkButton(const QString& text, QWidget* parent = nullptr);
QColor orange();
// Removes every item of a layout; its widgets are hidden, unparented and
// deleted on the next pass of the event loop.
void clear(QLayout* layout);

// `l`, named `name` so that tests and styles can find it.
QLabel* named(QLabel* l, const QString& name);

} // namespace vitrel::lab
