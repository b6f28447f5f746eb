#pragma once

#include "app/kit/widgets/ClickableCard.h"

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QString>

#include <functional>

class QEnterEvent;
class QEvent;
class QMouseEvent;
class QPaintEvent;
class QWidget;

namespace vitrel::kit {

// A clickable card that asks the chat a fixed question: a speech-bubble
// symbol, a title over a subtitle, and a chevron. Lit in the accent while
// hovered, a little more while held. A row on a panel of its own colour (the
// sleep hero) gives a `Look` with its own symbol, colours and fills.
class AskRow : public ClickableCard {
    Q_OBJECT
public:
    struct Look {
        QString symbol = QStringLiteral("bubble.left.and.text.bubble.right");
        int symbolSize = 20;
        QColor symbolColor; // invalid: the accent
        QColor titleColor;  // invalid: the primary text colour
        int chevronSize = 14;
        QColor chevronColor; // invalid: the tertiary text colour
        // At rest, hovered and pressed: a plain rounded fill in place of the
        // card and its hover tint. Invalid at rest: the card.
        QColor fill;
        QColor hoverFill;
        QColor pressedFill;
        QMargins padding{14, 14, 14, 14};
    };

    // An empty `subtitle` leaves the line out.
    AskRow(const QString& title, const QString& subtitle, std::function<void()> action,
           QWidget* parent = nullptr);
    AskRow(const QString& title, const QString& subtitle, std::function<void()> action, Look look,
           QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // What lies under its words: its own fill, or the card with the tint it
    // takes while hovered or pressed.
    QColor groundAt(const QPointF& at) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor hoverTint() const;

    std::function<void()> m_action;
    Look m_look;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace vitrel::kit
