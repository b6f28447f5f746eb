/*
 * Paints a comparison as a horizontal scale, working from the copy of it taken at construction.
 * Vo2Rules::Scale turns that copy and the current width into bands, ticks and the reading's place,
 * and the paint code turns those into shapes and centred text. No geometry or colour is kept
 * between paints, so a new width or palette needs a repaint and no other step.
 */
#include "app/pages/vo2/DistributionScale.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/pages/vo2/Vo2Rules.h"
#include "common/Numbers.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vitrel {

namespace S = Vo2Rules::Scale;

DistributionScale::DistributionScale(Fitness::Comparison comparison, QWidget* parent)
    : QWidget(parent), m_comparison(std::move(comparison)) {
    setObjectName(QStringLiteral("vo2Distribution"));
    setFixedHeight(int(S::kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The words are painted and not held in child labels, so this name is what gives a screen
    // reader the figure and its category.
    setAccessibleName(QStringLiteral("You ") + fixed(m_comparison.vo2, 1) + QStringLiteral(", ") +
                      m_comparison.category);
}

QSize DistributionScale::sizeHint() const {
    return {600, int(S::kHeight)};
}

QSize DistributionScale::minimumSizeHint() const {
    return {200, int(S::kHeight)};
}

void DistributionScale::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double w = width();
    const QColor accent = kit::Design::accent(pal);
    const QColor secondary = kit::Design::secondary(pal);

    // Each word in the shade of its ink that reads on the card.
    const auto word = [&](const QRectF& at, const QFont& font, const QColor& ink) {
        // Sets only the font and the pen, so a call belongs right before the drawText it serves,
        // with the same rectangle and font.
        p.setFont(font);
        p.setPen(kit::TextInk::at(this, at, ink, font));
    };
    QFont small = kit::textFont(kit::TextStyle::Caption, QFont::DemiBold);
    small.setPixelSize(10);
    for (const S::CategoryBand& band : S::bands(m_comparison, w)) {
        QPainterPath box;
        box.addRoundedRect(QRectF(band.left, S::kBandTop, band.width, S::kBandHeight), 3, 3);
        p.fillPath(box, kit::Design::withOpacity(accent, band.opacity));
        // The band is already filled here; without a label it loses only its text.
        if (!band.showsLabel) continue;
        const QRectF labelAt(band.left, 40, band.width, 14);
        word(labelAt, small, secondary);
        p.drawText(labelAt, Qt::AlignHCenter | Qt::AlignTop, band.label);
    }

    QFont plain = small;
    plain.setWeight(QFont::Normal);
    const double line = QFontMetricsF(small).height();
    for (const S::Tick& tick : S::ticks(m_comparison, w)) {
        // Half of the 60 wide text boxes, so centred text sits on the tick: a centre of 100 gives
        // a box from 70 to 130.
        const double left = tick.centre - 30;
        p.fillRect(QRectF(tick.centre - 0.5, 56, 1, 6), kit::Design::withOpacity(secondary, 0.6));
        const QRectF valueAt(left, 63, 60, line);
        word(valueAt, small, kit::Design::primary(pal));
        p.drawText(valueAt, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, tick.valueText);
        const QRectF labelAt(left, 63 + line, 60, line);
        word(labelAt, plain, secondary);
        p.drawText(labelAt, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, tick.label);
    }

    // The marker and the label above it are placed separately: x is the reading's exact spot,
    // while the label's left edge comes from valueLabelLeft.
    const double x = S::x(m_comparison.vo2, S::bounds(m_comparison), w);
    const QRectF youAt(S::valueLabelLeft(m_comparison, w), 0, 80, 16);
    word(youAt, kit::textFont(kit::TextStyle::Caption, QFont::Bold), accent);
    p.drawText(youAt, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("You ") + fixed(m_comparison.vo2, 1));
    QPainterPath marker;
    // Reaches 1.5 to each side of x, so at 120 it covers 118.5 to 121.5. Painted last, it cannot
    // be covered by the bands.
    marker.addRoundedRect(QRectF(x - 1.5, 17, 3, 24), 1.5, 1.5);
    p.fillPath(marker, accent);
}

void DistributionScale::changeEvent(QEvent* event) {
    // The colours are read from the palette while painting, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace vitrel
