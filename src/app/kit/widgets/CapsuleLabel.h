#pragma once

#include <QColor>
#include <QLabel>
#include <QSize>
#include <QString>

namespace vitrel::kit {

// A short text on a filled capsule (a chip), with an optional border drawn
// inside its edge. The colours are fixed when it is made.
class CapsuleLabel : public QLabel {
    Q_OBJECT
public:
    struct Look {
        QColor text;
        QColor fill;
        QColor border; // invalid: none
        int horizontal = 6;
        int vertical = 2;
    };
    CapsuleLabel(const QString& text, const QFont& font, Look look, QWidget* parent = nullptr);
    const Look& look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace vitrel::kit
