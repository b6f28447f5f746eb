/*
 * Runs a two-page dialog from three flags and the editor's text. send() sets the flags and starts
 * FeatureRequest::submit, whose callback records the result; refresh() turns flags and text into
 * what is shown and enabled, and runs after each text change, when a send starts and when it comes
 * back. The static canSend and statusLine hold the rules without touching a widget, so the Send
 * button and the guard in send() follow the same test.
 */
#include "app/shell/FeedbackSheet.h"

#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/ProminentButton.h"
#include "app/shell/FeatureRequest.h"
#include "app/shell/ToneLabel.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vitrel {

namespace {

constexpr int kSheetWidth = 440;
constexpr int kMargin = 24;

// Writes a colour for a style sheet, with alpha as a fraction from 0 to 1: opaque black gives
// "rgba(0, 0, 0, 1)".
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// The layout is always a QVBoxLayout, which the constructor relies on when it casts it back to
// call addLayout or addStretch.
QWidget* column(int spacing) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return w;
}

} // namespace

// A note of white space alone is refused, as it trims to nothing. Exactly 5,000 characters pass
// and 5,001 do not.
bool FeedbackSheet::canSend(const QString& text, bool submitting) {
    const QString note = FeatureRequest::trimmedNote(text);
    if (note.isEmpty() || FeatureRequest::isTooLong(note)) return false;
    return !submitting;
}

// An empty note gets no line of its own. After a failed send, a note made too long shows the
// length warning; once it is shortened the failure line returns, because m_failed stays set until
// the next send.
std::optional<QString> FeedbackSheet::statusLine(const QString& text, bool failed) {
    if (FeatureRequest::isTooLong(text)) return QStringLiteral("Keep it under 5,000 characters.");
    if (failed) return QStringLiteral("Couldn't send your feedback. Please try again.");
    return std::nullopt;
}

FeedbackSheet::FeedbackSheet(QUrl endpoint, QWidget* parent)
    : QDialog(parent), m_endpoint(std::move(endpoint)) {
    setObjectName(QStringLiteral("feedbackSheet"));
    setWindowTitle(QStringLiteral("Share feedback"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // The dialog keeps to its layout's size hint and cannot be resized by hand, so it follows the
    // content when the status line appears or goes.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_pages = new QStackedWidget;
    // 440 - 2 * 24 = 392 px for the pages, which with the outer margins makes the sheet 440 wide.
    m_pages->setFixedWidth(kSheetWidth - 2 * kMargin);
    outer->addWidget(m_pages);

    // Writing.
    QWidget* writing = column(16);
    auto* heading = column(4);
    heading->layout()->addWidget(
        new ToneLabel(QStringLiteral("Share feedback"), kit::TextStyle::Title3, QFont::DemiBold));
    auto* about = new ToneLabel(
        QStringLiteral(
            "Anonymous. No account, no name, no device ID. It goes to the same inbox as the iPhone app."),
        kit::TextStyle::Body, kit::Tone::Secondary);
    about->setWordWrap(true);
    heading->layout()->addWidget(about);
    writing->layout()->addWidget(heading);

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("note"));
    m_editor->setFont(kit::textFont(kit::TextStyle::Body));
    m_editor->setMinimumHeight(140);
    m_editor->setPlaceholderText(QStringLiteral("What would you like to see in Vitrel?"));
    // A reader reads no placeholder: the box says what it asks by its name.
    m_editor->setAccessibleName(QStringLiteral("What would you like to see in Vitrel?"));
    // Tab goes on to the buttons, as in every field of a sheet.
    m_editor->setTabChangesFocus(true);
    m_editor->setFrameShape(QFrame::NoFrame);
    // The hint reads on the editor's own fill, laid over the sheet's ground.
    QPalette pal = m_editor->palette();
    const QColor ground =
        kit::Design::blended(kit::Design::fill(palette()), palette().color(QPalette::Window));
    pal.setColor(QPalette::PlaceholderText,
                 kit::readableShade(kit::TextInk::placeholder(pal), ground, kit::ShadeNeed::hint));
    m_editor->setPalette(pal);
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border-radius: 10px; padding: 8px; }")
            .arg(rgba(kit::Design::fill(palette()))));
    // refresh() uses m_status and both buttons, which are created further down. Nothing may change
    // the text before they exist, or the slot would run on null pointers.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &FeedbackSheet::refresh);
    writing->layout()->addWidget(m_editor);

    m_status = new ToneLabel(QString(), kit::TextStyle::Caption, kit::Tone::Warning);
    m_status->setObjectName(QStringLiteral("status"));
    writing->layout()->addWidget(m_status);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // A push button in a dialog is auto-default and would become the default while it has the
    // focus; turning that off keeps Send as the default.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_send = new QPushButton(QStringLiteral("Send anonymously"));
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setDefault(true);
    kit::makeProminent(m_send);
    connect(m_send, &QPushButton::clicked, this, &FeedbackSheet::send);
    row->addWidget(m_cancel);
    row->addWidget(m_send);
    qobject_cast<QVBoxLayout*>(writing->layout())->addLayout(row);
    // The order of the pages matters: writing is index 0 and thanked is index 1, the numbers
    // refresh() switches between.
    m_pages->addWidget(writing);

    // Thanked.
    QWidget* thanked = column(16);
    thanked->setObjectName(QStringLiteral("thanked"));
    thanked->layout()->addWidget(
        new ToneLabel(QStringLiteral("Got it — thank you"), kit::TextStyle::Title3, QFont::DemiBold));
    thanked->layout()->addWidget(new ToneLabel(QStringLiteral("Your anonymous note is in the inbox."),
                                               kit::TextStyle::Body, kit::Tone::Secondary));
    auto* doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    doneRow->addWidget(done);
    qobject_cast<QVBoxLayout*>(thanked->layout())->addLayout(doneRow);
    qobject_cast<QVBoxLayout*>(thanked->layout())->addStretch(1);
    m_pages->addWidget(thanked);

    // Sets the opening state from the empty editor: Send disabled, the status line hidden, the
    // writing page in front.
    refresh();
    // The sheet opens on the note, however and whenever its window comes to
    // the front, never on a holder around it.
    m_editor->setFocus(Qt::OtherFocusReason);
}

QString FeedbackSheet::text() const {
    return m_editor->toPlainText();
}

void FeedbackSheet::send() {
    const QString note = FeatureRequest::trimmedNote(text());
    // The button is disabled in these cases already, but the slot is public and can be called
    // directly. This also keeps a second send from starting while one is under way.
    if (!canSend()) return;
    m_submitting = true;
    // Cleared before the refresh, so the old failure line is gone while the new attempt runs.
    m_failed = false;
    refresh();
    // Lives on when the sheet is closed meanwhile; only the flags need the sheet.
    QCoro::connect(FeatureRequest::submit(note, m_endpoint), this, [this](const Result<void>& result) {
        if (result.ok())
            m_sent = true;
        else
            m_failed = true;
        // The flags settle and the widgets are updated before the signal goes out, so a handler of
        // sendFinished() finds isSubmitting() false and isSent() or hasFailed() already telling
        // the result.
        m_submitting = false;
        refresh();
        Q_EMIT sendFinished();
    });
}

// Derives everything from the flags and the text and changes neither, so it can be called at any
// point once the widgets exist.
void FeedbackSheet::refresh() {
    const QString current = text();
    const std::optional<QString> line = statusLine(current, m_failed);
    m_status->setText(line.value_or(QString()));
    m_status->setVisible(line.has_value());
    // Cancel is held back only while a send is under way; the editor is left enabled.
    m_cancel->setEnabled(!m_submitting);
    m_send->setEnabled(canSend(current, m_submitting));
    m_pages->setCurrentIndex(m_sent ? 1 : 0);
}

} // namespace vitrel
