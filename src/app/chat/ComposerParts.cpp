/*
 * Sizes and paints three controls: a text field that fixes its own height from its laid-out lines,
 * a round button, and a card button whose text wraps. The field refits on each text change and
 * after each key it hands to the base class, and it reports a submit by signal instead of acting
 * on it. The two buttons paint themselves whole and read their colours from the palette at each
 * paint, so they need no colours stored.
 */
#include "app/chat/ComposerParts.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace vitrel {

QuestionField::QuestionField(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("questionField"));
    setPlaceholderText(QStringLiteral("Ask about your data"));
    // A screen reader reads no placeholder: the field says what it is for itself.
    setAccessibleName(QStringLiteral("Question"));
    setFrameShape(QFrame::NoFrame);
    setFont(kit::textFont(kit::TextStyle::Body));
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // Only the background is its own: a style sheet would freeze the text
    // colour of the appearance it was polished in.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 9, 0, 9);
    connect(this, &QPlainTextEdit::textChanged, this, &QuestionField::fitHeight);
    fitHeight();
}

int QuestionField::heightForLines(int lines) const {
    // The 18 is the two 9-pixel viewport margins set in the constructor, so both must change
    // together. With a line spacing of 17, three lines give 3 * 17 + 18 + 2 = 71.
    return lines * fontMetrics().lineSpacing() + 18 + 2;
}

QSize QuestionField::sizeHint() const {
    return {200, height()};
}

QSize QuestionField::minimumSizeHint() const {
    return {60, heightForLines(1)};
}

// Counts laid-out lines rather than paragraphs, so one long wrapped paragraph grows the field too;
// a block with no layout yet counts as one. Twelve lines are clamped to kMaxLines, and the rest is
// reached by scrolling.
void QuestionField::fitHeight() {
    int lines = 0;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    setFixedHeight(heightForLines(std::clamp(lines, 1, kMaxLines)));
}

void QuestionField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift is the only modifier tested, so Return with another one submits if it reaches the
    // field. Returning before the base class runs keeps a line break out of the text.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    fitHeight();
}

SendButton::SendButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("sendButton"));
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Send"));
    setToolTip(QStringLiteral("Send"));
}

void SendButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = isEnabled() ? kit::Design::accent(palette())
                                    : kit::Design::withOpacity(kit::Design::secondary(palette()), 0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    // Placed from the centre, (14, 14) in a 28-pixel button: the shaft runs from y 20 up to y 8,
    // and the head's strokes start at y 13, 5 to either side.
    p.drawLine(QPointF(c.x(), c.y() + 6), QPointF(c.x(), c.y() - 6));
    p.drawLine(QPointF(c.x() - 5, c.y() - 1), QPointF(c.x(), c.y() - 6));
    p.drawLine(QPointF(c.x() + 5, c.y() - 1), QPointF(c.x(), c.y() - 6));
}

namespace {
// The text's insets. heightForWidth() and paintEvent() must use the same pair, or the text would
// wrap differently from the height kept for it.
constexpr int kChipH = 14;
constexpr int kChipV = 11;
} // namespace

SuggestionChip::SuggestionChip(const QString& question, QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("suggestionChip"));
    setText(question);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(kit::textFont(kit::TextStyle::Body));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SuggestionChip::heightForWidth(int width) const {
    // The 10000 only gives the wrapped text room to be measured. A width of 240 leaves 212 for
    // text; below 38 the text width stays at 10.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(10, width - 2 * kChipH), 10000),
                                               Qt::TextWordWrap | Qt::AlignLeft, text());
    return r.height() + 2 * kChipV;
}

QSize SuggestionChip::sizeHint() const {
    return {240, heightForWidth(240)};
}

QSize SuggestionChip::minimumSizeHint() const {
    return {10 + 2 * kChipH, fontMetrics().height() + 2 * kChipV};
}

void SuggestionChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(shape, kit::Design::card(palette()));
    if (underMouse() || isDown()) p.fillPath(shape, kit::Design::fill(palette()));
    QPainterPath border;
    // A stroke is centred on its path, so the path moves in by half of the 0.5 line to keep the
    // whole line inside the widget.
    border.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 9.75, 9.75);
    p.strokePath(border, QPen(kit::Design::withOpacity(kit::Design::line(palette()), 0.7), 0.5));
    p.setPen(kit::InkOnFill::mark(this, kit::Design::primary(palette()), kit::Design::card(palette()),
                                  kit::Design::card(palette())));
    p.drawText(rect().adjusted(kChipH, kChipV, -kChipH, -kChipV),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vitrel
