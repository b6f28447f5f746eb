#pragma once

#include "app/kit/Card.h"

#include <QString>

#include <functional>

namespace vitrel {

// A card that asks the chat a fixed question: a speech-bubble symbol, a
// title over a subtitle, and a chevron. The whole card takes the click (and
// Return or Space when it has the keyboard focus), shows the pointing hand
// and lights up while hovered.
class AskRow : public Card {
    Q_OBJECT
public:
    AskRow(const QString& title, const QString& subtitle, std::function<void()> action,
           QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void trigger();

    std::function<void()> m_action;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace vitrel
