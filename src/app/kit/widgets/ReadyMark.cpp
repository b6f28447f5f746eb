/*
 * Sets an accent dot and a caption in a row without margins, both children of the mark, which
 * therefore deletes them.
 */
#include "app/kit/widgets/ReadyMark.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/InkLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vitrel::kit {

namespace {

// The accent dot before the words; it says nothing a reader misses.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Read from the palette at each paint, so no stored colour can go stale when the look
        // changes.
        p.setBrush(Design::accent(palette()));
        // Half a pixel in on each side leaves a 7 by 7 circle in the 8 by 8 widget, keeping its
        // softened edge from being clipped.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

ReadyMark::ReadyMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportReady"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Dot(this), 0, Qt::AlignVCenter);
    auto* words = new InkLabel(text(), textFont(TextStyle::Caption, QFont::DemiBold), accentInk(), this);
    words->setObjectName(QStringLiteral("reportReadyText"));
    row->addWidget(words, 0, Qt::AlignVCenter);
}

} // namespace vitrel::kit
