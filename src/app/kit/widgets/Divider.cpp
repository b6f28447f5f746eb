#include "app/kit/widgets/Divider.h"

#include "app/kit/ink/Theme.h"

#include <QPainter>

namespace vitrel {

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

} // namespace vitrel
