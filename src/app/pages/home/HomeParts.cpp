/*
 * Holds the small parts the Home cards share: a warning ink, the capsule Pill and a label that
 * acts as one link. Their colours are worked out from the current palette when needed: Pill
 * resolves its inks in each paint, and the link label compares its coloured HTML with what it
 * shows and replaces it only if it differs. Mouse and keyboard both reach a link's action through
 * the same linkActivated signal.
 */
#include "app/pages/home/HomeParts.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/KeyboardFocus.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vitrel::HomeParts {

QColor lowInk(const QPalette& palette) {
    return kit::Theme::isDark(palette) ? kit::HomeColor::low() : kit::HomeColor::lowInk();
}

Pill::Pill(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(kit::textFont(kit::TextStyle::Caption, QFont::DemiBold));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setLook(const QString& text, kit::Ink ink, kit::Ink fill) {
    setText(text);
    setAccessibleName(text);
    m_ink = std::move(ink);
    m_fill = std::move(fill);
    // A new text changes the size hint, so the layout is told. The inks are read only while
    // painting, so new ones need the repaint even under the same text.
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const {
    const QFontMetricsF fm(font());
    // Rounded up so the text is not clipped, plus 10 at each side and 4 above and below: a text
    // 41.3 wide and 14.2 high gives 62 by 23.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 20, int(std::ceil(fm.height())) + 8};
}

QSize Pill::minimumSizeHint() const {
    return sizeHint();
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // Before setLook() both inks are empty: no capsule is drawn and the text takes the primary
    // colour.
    const QColor fill = m_fill ? m_fill(palette()) : QColor(Qt::transparent);
    if (m_fill) p.fillPath(capsule, fill);
    p.setPen(kit::InkOnFill::mark(this, m_ink ? m_ink(palette()) : kit::Design::primary(palette()), fill,
                                  kit::Design::card(palette())));
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, text());
}

void Pill::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) update();
    QLabel::changeEvent(event);
}

namespace {

// A label showing one link in the accent colour, kept right on palette
// changes, in the accent's shade that reads on what lies under it.
class LinkLabel : public QLabel {
public:
    LinkLabel(QString text, QWidget* parent) : QLabel(parent), m_text(std::move(text)) {
        setTextFormat(Qt::RichText);
        applyAccent();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
            applyAccent();
        QLabel::changeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        // What lies under the label can change without an event reaching it, so the shade is
        // checked again at each paint. This also picks up the font that linkLabel() sets after
        // construction.
        applyAccent();
        QLabel::paintEvent(event);
    }
    // The whole label is the one stop for its link: Return or Space follows it,
    // and Tab goes on to the next control.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            // Sends the same signal as a mouse click on the link, so one connection serves both.
            Q_EMIT linkActivated(QStringLiteral("ask"));
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    void applyAccent() {
        const QString colour =
            kit::TextInk::readable(
                kit::Design::accent(QApplication::palette()),
                kit::InkOnFill::groundUnder(this, QApplication::palette().color(QPalette::Window)), font())
                .name();
        // Escaping keeps a text such as "A < B" from being read as markup. Both values go into one
        // arg() call, so a "%1" inside the text is not taken for a placeholder.
        const QString html = QStringLiteral("<a href=\"ask\" style=\"color:%1; text-decoration:none\">%2</a>")
                                 .arg(colour, m_text.toHtmlEscaped());
        // Setting the text asks for a repaint, and painting calls this method; without the
        // comparison the label would repaint endlessly.
        if (text() != html) setText(html);
    }
    QString m_text;
};

} // namespace

QLabel* linkLabel(const QString& text, const QFont& font, std::function<void()> action, QWidget* parent) {
    auto* label = new LinkLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    // This call also resets the label's focus policy, so the policy has to be set after it, or Tab
    // would skip the link.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Reached by Tab, the kit's ring shows it, outside the label, clear of its text.
    label->setFocusPolicy(Qt::StrongFocus);
    kit::showKeyboardFocus();
    label->setCursor(Qt::PointingHandCursor);
    label->setAccessibleName(text);
    // With the label as context, the connection and the stored action go when the label does.
    QObject::connect(label, &QLabel::linkActivated, label, [action = std::move(action)](const QString&) {
        if (action) action();
    });
    return label;
}

} // namespace vitrel::HomeParts
