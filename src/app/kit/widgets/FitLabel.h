#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace vitrel::kit {

// One line of text that never wraps nor elides: when the width it gets is
// too small, the text is drawn smaller, down to `minimumScale` of its font
// (then it is clipped). Its preferred size is the text at full size.
class FitLabel : public QWidget {
    Q_OBJECT
public:
    FitLabel(QString text, const QFont& font, QColor color, double minimumScale, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QColor& color() const { return m_color; }
    // The point of the font the text is drawn at in `width` pixels.
    double scaleFor(int width) const;
    // The distance from the top to the baseline at full size.
    int ascent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_minimumScale;
};

} // namespace vitrel::kit
