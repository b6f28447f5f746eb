#include "app/kit/widgets/Stepper.h"

#include "app/kit/ink/Typography.h"
#include "app/kit/keys/WheelGuard.h"
#include "app/kit/widgets/Labels.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace vitrel::kit {

Stepper::Stepper(double value, double low, double high, double step, Format format, int labelWidth,
                 QWidget* parent)
    : QWidget(parent), m_value(value), m_low(low), m_high(high), m_step(step), m_format(std::move(format)),
      m_label(new QLabel(this)), m_down(new QToolButton(this)), m_up(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_label->setMinimumWidth(labelWidth);
    m_label->setFont(styled(TextStyle::Callout));
    m_label->setObjectName(QStringLiteral("stepperValue"));
    m_down->setText(QStringLiteral("\u2212"));
    m_up->setText(QStringLiteral("+"));
    m_down->setObjectName(QStringLiteral("stepperDown"));
    m_up->setObjectName(QStringLiteral("stepperUp"));
    m_down->setAccessibleName(QStringLiteral("Decrease"));
    m_up->setAccessibleName(QStringLiteral("Increase"));
    for (QToolButton* b : {m_down, m_up})
        b->setFixedSize(24, 22);
    row->addWidget(m_label);
    row->addWidget(m_down);
    row->addWidget(m_up);
    row->addStretch();
    connect(m_down, &QToolButton::clicked, this, [this] { press(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { press(1); });
    wheelNeedsFocus(this);
    refresh();
}

void Stepper::setName(const QString& name) {
    // A reader calls it that, and reads its number as its value.
    setAccessibleName(name);
    m_down->setAccessibleName(name + QStringLiteral(": decrease"));
    m_up->setAccessibleName(name + QStringLiteral(": increase"));
}

double Stepper::moved(double value, double low, double high, double step, int direction) {
    const double next = std::clamp(value + direction * step, low, high);
    // A stored value past the end the key points to stays as it is: brought
    // into the range, it would move against the key.
    if ((direction > 0 && next < value) || (direction < 0 && next > value)) return value;
    return next;
}

void Stepper::press(int direction) {
    const double next = moved(m_value, m_low, m_high, m_step, direction);
    if (next == m_value) return;
    m_value = next;
    refresh();
    Q_EMIT edited(m_value);
}

void Stepper::setState(double value, double low, double high) {
    m_value = value;
    m_low = low;
    m_high = high;
    refresh();
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Plus) return press(1);
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Minus) return press(-1);
    QWidget::keyPressEvent(event);
}

QString Stepper::text() const {
    return m_label->text();
}

void Stepper::refresh() {
    const QString shown = m_format(m_value);
    const QString was = m_label->text();
    m_label->setText(shown);
    // Told as a change of its text: the desktop's bus carries no value text,
    // and a stepper's number is no number a reader could say alone.
    if (shown != was) {
        QAccessibleTextUpdateEvent event(this, 0, was, shown);
        QAccessible::updateAccessibility(&event);
    }
    m_down->setEnabled(m_value > m_low);
    m_up->setEnabled(m_value < m_high);
}

} // namespace vitrel::kit
