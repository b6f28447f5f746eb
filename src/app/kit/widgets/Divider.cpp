/*
 * Offers two ways to draw a one-pixel horizontal rule, which differ in when they read the line
 * colour: divider() reads it at every paint, hairline() stores it in its own palette when it is
 * made.
 */
#include "app/kit/widgets/Divider.h"

#include "app/kit/ink/Theme.h"

#include <QFrame>
#include <QPainter>

namespace vitrel::kit {

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Design::line(palette()));
    }
};

} // namespace

QWidget* divider(QWidget* parent) {
    return new Divider(parent);
}

QFrame* hairline(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("hairline"));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A child widget does not fill its background by default, and here that fill, in the Window
    // colour set below, is the line.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Design::line(pal));
    line->setPalette(pal);
    return line;
}

} // namespace vitrel::kit
