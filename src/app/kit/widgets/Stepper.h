#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace vitrel::kit {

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

} // namespace vitrel::kit
