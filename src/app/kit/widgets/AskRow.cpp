/*
 * Builds a clickable row of symbol, texts and chevron, and runs the given action when the card
 * reports a click. The mouse handlers keep two flags, hovered and pressed, and both the painting
 * and groundAt() read them, so the ground reported for the words has to follow the same choice of
 * fill as the one painted. A valid resting fill in the look switches both from the card to plain
 * fills.
 */
#include "app/kit/widgets/AskRow.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/HealthPage.h"
#include "app/kit/widgets/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vitrel::kit {

namespace {

// The symbol drawn in one colour.
QPixmap tintedSymbol(const QString& symbol, int size, const QColor& color) {
    QPixmap pixmap = symbolIcon(symbol).pixmap(size, size);
    QPainter p(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colour, so a themed icon of any colour
    // comes out as a flat silhouette.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace

AskRow::AskRow(const QString& title, const QString& subtitle, std::function<void()> action, QWidget* parent)
    : AskRow(title, subtitle, std::move(action), Look{}, parent) {}

AskRow::AskRow(const QString& title, const QString& subtitle, std::function<void()> action, Look look,
               QWidget* parent)
    : ClickableCard(14, parent), m_action(std::move(action)), m_look(std::move(look)) {
    connect(this, &ClickableCard::clicked, this, [this] {
        // An empty std::function throws when called, so a row made without an action ignores the
        // click.
        if (m_action) m_action();
    });
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // Replaces the even inset of 14 that the card's constructor set, since a look may ask for a
    // different margin on each side.
    content()->setContentsMargins(m_look.padding);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* bubble = new QLabel(this);
    bubble->setPixmap(
        tintedSymbol(m_look.symbol, m_look.symbolSize,
                     m_look.symbolColor.isValid() ? m_look.symbolColor : Design::accent(palette())));
    row->addWidget(bubble);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* heading = textLabel(title, textFont(TextStyle::Callout, QFont::DemiBold), this);
    heading->setObjectName(QStringLiteral("askTitle"));
    if (m_look.titleColor.isValid())
        setTextColor(heading, m_look.titleColor);
    else
        setTone(heading, Tone::Primary);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* detail = textLabel(subtitle, textFont(TextStyle::Caption), this);
        detail->setObjectName(QStringLiteral("askSubtitle"));
        setTone(detail, Tone::Secondary);
        texts->addWidget(detail);
    }
    row->addLayout(texts);
    row->addStretch(1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(
        tintedSymbol(QStringLiteral("chevron.right"), m_look.chevronSize,
                     m_look.chevronColor.isValid() ? m_look.chevronColor : Design::tertiary(palette())));
    row->addWidget(chevron);
    // The rows above must be complete by now: the loop below reaches just the labels that already
    // exist, and one added later would take the pointer itself.
    content()->addLayout(row);
    // The labels pass the pointer to the card, so the whole row is one target.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AskRow::paintEvent(QPaintEvent* event) {
    QPainterPath shape;
    // Half a pixel in on each side, which keeps the smoothed edge within the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius(), radius());
    if (m_look.fill.isValid()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, m_pressed ? m_look.pressedFill : m_hovered ? m_look.hoverFill : m_look.fill);
        return;
    }
    // Its own light, in place of the clickable card's.
    Card::paintEvent(event);
    // The tint goes over the finished card, border included. Without a fill of its own the row
    // shows a press only while it is hovered.
    if (!m_hovered) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, hoverTint());
}

QColor AskRow::hoverTint() const {
    return Design::withOpacity(Design::accent(palette()), m_pressed ? 0.12 : 0.06);
}

QColor AskRow::groundAt(const QPointF& at) const {
    if (m_look.fill.isValid())
        return m_pressed ? m_look.pressedFill : m_hovered ? m_look.hoverFill : m_look.fill;
    // Lit, its words lie on the tint over the card.
    const QColor card = Card::groundAt(at);
    // The tint is translucent, so it is blended with the card to give the colour that is really
    // seen behind the text.
    return m_hovered ? Design::blended(hoverTint(), card) : card;
}

void AskRow::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    ClickableCard::enterEvent(event);
}

void AskRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    // Dropping the press here means that a release after the pointer has left and come back does
    // not count as a click.
    m_pressed = false;
    ClickableCard::leaveEvent(event);
}

void AskRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    ClickableCard::mousePressEvent(event);
}

// A click is a press and a release both on the row.
void AskRow::mouseReleaseEvent(QMouseEvent* event) {
    // Read before it is cleared, as the test below needs the state from before this release. A
    // left release with no press on record is accepted and stops here; releases of other buttons
    // still go on to the base class.
    const bool pressed = m_pressed;
    m_pressed = false;
    update();
    if (event->button() == Qt::LeftButton && !pressed) {
        event->accept();
        return;
    }
    ClickableCard::mouseReleaseEvent(event);
}

} // namespace vitrel::kit
