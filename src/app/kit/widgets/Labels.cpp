/*
 * Builds plain-text labels and one-colour symbols, and sets colours on widgets that exist already.
 * Labels given a colour go through setInk, which writes the disabled text roles and leaves the
 * rest to TextInk::keep; textLabel sets none, so toned or colored can follow it. An elided label
 * keeps its full text apart from the text shown and cuts it again on each resize.
 */
#include "app/kit/widgets/Labels.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/symbols/Symbols.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace vitrel::kit {

QFont styled(TextStyle style, QFont::Weight weight) {
    return textFont(style, weight);
}

void setInk(QWidget* widget, const QColor& color) {
    // A label in a button draws in the button's text role: every text role
    // carries the ink, in its shade that reads on what lies under the widget.
    // The disabled roles first: the keeper picks the shade once, not again
    // for their change.
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, color);
    if (pal != widget->palette()) widget->setPalette(pal);
    TextInk::keep(widget, color);
}

// Plain text is set so that characters that look like markup show as they are.
QLabel* label(const QString& text, const QFont& f, const QColor& color, bool wrap, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(f);
    l->setWordWrap(wrap);
    setInk(l, color);
    return l;
}

namespace {

// One line, its full text as wide as it asks to be, ending in "…" where the
// row gives it less.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setAccessibleName(m_full);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setText(m_full);
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        // The one pixel more leaves room beyond the measured text: words 80 wide without margins
        // ask for 81, so a label granted its hint shows them uncut.
        return {fontMetrics().horizontalAdvance(m_full) + m.left() + m.right() + 1,
                fontMetrics().height() + m.top() + m.bottom()};
    }
    // The floor is one wide letter and the ellipsis, so a row can squeeze the label well below its
    // full text.
    QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + m.left() + m.right(),
                fontMetrics().height() + m.top() + m.bottom()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Cut from the full text, not from the text shown, so a label that grows wider gets its
        // words back. The size hint is measured from the full text too, so cutting does not change
        // what the label asks for.
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
        if (shown != text()) setText(shown);
        // The tooltip is there only while words are missing.
        setToolTip(shown == m_full ? QString() : m_full);
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // Both hints are measured in the font, so the layout has to ask for them again.
        if (event->type() == QEvent::FontChange) updateGeometry();
    }

private:
    QString m_full;
};

} // namespace

QLabel* elidedLabel(const QString& text, const QFont& f, const QColor& color, QWidget* parent) {
    auto* l = new ElidedLabel(text, parent);
    l->setFont(f);
    setInk(l, color);
    return l;
}

QPixmap tinted(const QString& name, int size, const QColor& color) {
    // Without an application object there is no ratio to ask for, and 1 is used.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap source = symbolIcon(name).pixmap(QSize(size, size), ratio);
    // The size counts device pixels. Where the icon gives a full pixmap, size 16 at ratio 2 makes
    // 32 by 32, and copying the ratio below makes it draw as 16 again.
    QPixmap out(source.size());
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, source);
    // SourceIn keeps the fill only where the symbol has already drawn, in proportion to its alpha,
    // so soft edges stay soft. The symbol must be drawn before this; its own colours are lost.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(tinted(name, size, color));
    l->setFixedSize(size, size);
    l->setAccessibleName(name);
    return l;
}

// Unlike `label`, this sets no ink and does not wrap unless asked.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

QLabel* toned(QLabel* label, Tone tone) {
    setTone(label, tone);
    return label;
}

QLabel* colored(QLabel* label, const QColor& color) {
    setTextColor(label, color);
    return label;
}

// The first pass finds the largest descent, the second pads each label up to it: descents of 3 and
// 5 give bottom margins of 2 and 0. Margins come from the fonts alone, so a second call gives the
// same result, but a changed font needs a new call. An empty list does nothing.
void lineUpBaselines(const std::vector<QLabel*>& labels) {
    int deepest = 0;
    for (QLabel* label : labels)
        deepest = std::max(deepest, QFontMetrics(label->font()).descent());
    for (QLabel* label : labels) {
        QMargins m = label->contentsMargins();
        m.setBottom(deepest - QFontMetrics(label->font()).descent());
        label->setContentsMargins(m);
    }
}

} // namespace vitrel::kit
