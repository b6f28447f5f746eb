/*
 * Draws a Lab test's status word on a rounded tag tinted in the word's own tone. Word and tone are
 * worked out once, at construction, so a new result needs a new badge. The static methods build on
 * each other: color gives the tone, fill lays it faintly over a card, and ink makes it readable
 * there.
 */
#include "app/pages/lab/LabBadge.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vitrel {

LabBadge::LabBadge(const LabExperiment& test, const LabResult& result, QWidget* parent)
    : QWidget(parent), m_style(LabWizardText::badge(test, result)) {
    setObjectName(QStringLiteral("labBadge"));
    setAccessibleName(m_style.word);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor LabBadge::color(LabWizardText::BadgeTone tone, const QPalette& palette) {
    switch (tone) {
    case LabWizardText::BadgeTone::accent:
        return kit::Design::accent(palette);
    case LabWizardText::BadgeTone::orange:
        return QColor(255, 149, 0);
    // Leaves the switch for the shared return, which also covers a value outside the enum.
    case LabWizardText::BadgeTone::secondary:
        break;
    }
    return kit::Design::secondary(palette);
}

QColor LabBadge::fill(LabWizardText::BadgeTone tone, const QPalette& palette) {
    return kit::Design::blended(kit::Design::withOpacity(color(tone, palette), 0.14),
                                kit::Design::card(palette));
}

QColor LabBadge::ink(LabWizardText::BadgeTone tone, const QPalette& palette) {
    return kit::InkOnFill::mark(nullptr, color(tone, palette), fill(tone, palette),
                                kit::Design::card(palette));
}

// Adds 7 at each side and 3 above and below: a word 40 wide gives 54. The font must match the one
// in paintEvent.
QSize LabBadge::sizeHint() const {
    const QFontMetrics metrics(kit::textFont(kit::TextStyle::Caption2, QFont::Bold));
    return {metrics.horizontalAdvance(m_style.word) + 14, metrics.height() + 6};
}

void LabBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // Must use the same 0.14 as fill, since the word's ink is picked against that blend.
    p.fillPath(shape, kit::Design::withOpacity(color(m_style.tone, palette()), 0.14));
    p.setFont(kit::textFont(kit::TextStyle::Caption2, QFont::Bold));
    p.setPen(kit::InkOnFill::mark(this, color(m_style.tone, palette()), fill(m_style.tone, palette()),
                                  kit::Design::card(palette())));
    p.drawText(rect(), Qt::AlignCenter, m_style.word);
}

} // namespace vitrel
