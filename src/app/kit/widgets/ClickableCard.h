#pragma once

#include "app/kit/widgets/Card.h"

#include <QColor>
#include <QObject>
#include <QPointF>

class QEnterEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QWidget;

namespace vitrel::kit {

// A card that is one button: the whole card takes the click, and Return,
// Enter or Space while it has the keyboard, and says so with `clicked`. It
// is a Tab stop that shows the kit's ring, shows the pointing hand, and
// lays the fill over itself while the pointer is on it. A screen reader
// hears the button it is, named by the name it is given or else by the
// words it shows, whatever was set on it first: its face comes with its
// class (the reader's faces), not with what it was when a reader first
// looked.
class ClickableCard : public Card {
    Q_OBJECT
public:
    explicit ClickableCard(int padding, QWidget* parent = nullptr);
    // Under the pointer, its words lie on the fill over the card.
    QColor groundAt(const QPointF& at) const override;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vitrel::kit
