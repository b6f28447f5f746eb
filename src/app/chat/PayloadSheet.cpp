/*
 * Shows the text that is about to be sent and reports the person's decision through one of two
 * callbacks. Send and Cancel both end in done, which calls settle before the dialog closes. The
 * m_settled flag lets one outcome through: the first call decides, and later ones, including the
 * destructor's, do nothing. dismissSettled sets the same flag to close the sheet with neither
 * callback run.
 */
#include "app/chat/PayloadSheet.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vitrel {

namespace {

// The rounded, faintly filled box behind the payload text.
class PayloadBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, kit::Design::fill(palette()));
    }
};

} // namespace

QString PayloadSheet::capitalized(const QString& text) {
    // Lower case comes first, so "my SERVER" becomes "My Server". Only white space starts a new
    // word: "on-device model" becomes "On-device Model", and in "3d" the digit uses up the start,
    // so the letter stays small.
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

QString PayloadSheet::title(const QString& provider) {
    return QStringLiteral("Send this to ") + capitalized(provider) + QStringLiteral("?");
}

QString PayloadSheet::explanation(bool report) {
    if (report)
        return QStringLiteral(
            "A routine sends its question and these facts, worked out on this computer, nothing else. "
            "The model only words them. The key stays in the keyring.");
    return QStringLiteral("This is the exact text that leaves this computer. The key stays in the keyring.");
}

PayloadSheet::PayloadSheet(const QString& provider, const QString& payload, bool report,
                           std::function<void()> onCancel, std::function<void()> onSend, QWidget* parent)
    : QDialog(parent), m_onCancel(std::move(onCancel)), m_onSend(std::move(onSend)) {
    setObjectName(QStringLiteral("payloadSheet"));
    setWindowTitle(title(provider));
    // Blocks the parent's window while the sheet is open; the decision comes back through the
    // callbacks, not a return value.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(560, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto* titleLabel = new QLabel(title(provider), this);
    titleLabel->setObjectName(QStringLiteral("payloadTitle"));
    titleLabel->setFont(kit::textFont(kit::TextStyle::Title3, QFont::DemiBold));
    auto* note = new QLabel(explanation(report), this);
    note->setObjectName(QStringLiteral("payloadExplanation"));
    note->setWordWrap(true);
    kit::setTone(note, kit::Tone::Secondary);
    heading->addWidget(titleLabel);
    heading->addWidget(note);
    column->addLayout(heading);

    auto* box = new PayloadBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(box);
    m_text->setObjectName(QStringLiteral("payloadText"));
    m_text->setAccessibleName(QStringLiteral("The text that would be sent"));
    m_text->setReadOnly(true);
    // Set after setReadOnly, which resets these flags. Selecting by keyboard lets the text be read
    // and copied without a mouse.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    // payload() reads this text back, so it returns what the sheet displays.
    m_text->setPlainText(payload);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::textFont(kit::TextStyle::Callout).pixelSize());
    m_text->setFont(mono);
    // The inset belongs to the document and not to the layout, so the text scrolls right up to the
    // edge of the box.
    m_text->document()->setDocumentMargin(14);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Both the viewport and the style sheet leave the background clear, so the rounded fill
    // painted by PayloadBox shows through.
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    boxLayout->addWidget(m_text);
    column->addWidget(box, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("payloadCancel"));
    cancel->setAutoDefault(false);
    auto* send = new QPushButton(QStringLiteral("Send"), this);
    send->setObjectName(QStringLiteral("payloadSend"));
    send->setDefault(true);
    // The prominent button: white on the accent.
    send->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                       " padding: 5px 16px; }")
            .arg(kit::Design::accent(palette()).name()));
    // accept and reject both lead to done, as does the Escape key through reject, so the callbacks
    // are not connected to the buttons directly.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    column->addLayout(buttons);
    // Focus starts on Send, so Enter or Space sends straight after the sheet opens.
    send->setFocus();
}

// If no decision was made, the cancel callback runs from here, while the sheet is being destroyed,
// so it must not use the sheet. After Send or Cancel this does nothing.
PayloadSheet::~PayloadSheet() {
    // Torn down with its window while still open: the send is dropped, never left waiting.
    settle(false);
}

QString PayloadSheet::payload() const {
    return m_text->toPlainText();
}

void PayloadSheet::done(int result) {
    // Any result other than Accepted counts as a cancel. The callback runs before the dialog
    // closes and before its finished signal.
    settle(result == QDialog::Accepted);
    QDialog::done(result);
}

void PayloadSheet::dismissSettled() {
    if (m_settled) return; // already on its way out through Send or Cancel
    // Set before closing so that the destructor's settle finds the matter decided. The base
    // class's done is called directly, which leaves out settle and both callbacks.
    m_settled = true;
    QDialog::done(QDialog::Rejected);
}

void PayloadSheet::settle(bool send) {
    if (m_settled) return;
    // Set before the callback runs, so a callback that calls dismissSettled or closes the sheet
    // cannot trigger a second one.
    m_settled = true;
    const auto action = send ? m_onSend : m_onCancel;
    if (action) action();
}

} // namespace vitrel
