/*
 * Paints a title and an optional detail by hand on one shared baseline, with fonts and colours
 * looked up anew at each paint. The detail is measured and drawn first at the right edge, and the
 * title is elided into what remains. The size hints use the same two fonts, so what the layout
 * reserves agrees with what is painted.
 */
#include "app/kit/widgets/CardTitle.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

namespace {

constexpr double kGap = 8;

} // namespace

CardTitle::CardTitle(QString title, std::optional<QString> detail, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_detail(std::move(detail)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reads the members, because the parameters have already been moved from.
    setAccessibleName(m_detail ? m_title + QStringLiteral(", ") + *m_detail : m_title);
}

void CardTitle::setDetail(std::optional<QString> detail) {
    m_detail = std::move(detail);
    setAccessibleName(m_detail ? m_title + QStringLiteral(", ") + *m_detail : m_title);
    // The hint depends on the detail's width, so the layout must ask again; a null detail gives
    // its room and gap back to the title.
    updateGeometry();
    update();
}

QSize CardTitle::sizeHint() const {
    const QFontMetricsF head(textFont(TextStyle::Headline));
    const QFontMetricsF cap(textFont(TextStyle::Caption));
    double width = head.horizontalAdvance(m_title);
    if (m_detail) width += kGap + cap.horizontalAdvance(*m_detail);
    const double ascent = std::max(head.ascent(), cap.ascent());
    const double descent = std::max(head.descent(), cap.descent());
    return QSize(int(std::ceil(width)), int(std::ceil(ascent + descent)));
}

QSize CardTitle::minimumSizeHint() const {
    // Zero width lets a layout squeeze the row, and the title then elides.
    return QSize(0, sizeHint().height());
}

void CardTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont headFont = textFont(TextStyle::Headline);
    const QFont capFont = textFont(TextStyle::Caption);
    const QFontMetricsF head(headFont);
    const QFontMetricsF cap(capFont);
    const double baseline = std::max(head.ascent(), cap.ascent());
    double detailWidth = 0;
    if (m_detail) {
        detailWidth = cap.horizontalAdvance(*m_detail);
        p.setFont(capFont);
        p.setPen(TextInk::at(this, QRectF(width() - detailWidth, 0, detailWidth, height()),
                             Design::secondary(palette()), capFont));
        p.drawText(QPointF(width() - detailWidth, baseline), *m_detail);
    }
    p.setFont(headFont);
    p.setPen(TextInk::at(this, QRectF(0, 0, width(), height()), Design::primary(palette()), headFont));
    // In 300 pixels a 60-pixel detail leaves 300 - (60 + 8) = 232 for the title. The floor at 0
    // covers a row narrower than its detail.
    const double room = std::max(0.0, width() - (m_detail ? detailWidth + kGap : 0.0));
    p.drawText(QPointF(0, baseline), head.elidedText(m_title, Qt::ElideRight, room));
}

void CardTitle::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace vitrel::kit
