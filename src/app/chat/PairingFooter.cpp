/*
 * Lays out the sidebar's foot and keeps it in step with the session listener. The listener's
 * signals all lead to refresh, which reads every value again and then calls applyColors, so no
 * partial state has to be tracked. Colours are set on the widgets one by one and therefore have to
 * be set again when the palette changes; changeEvent does that for the footer, and an event filter
 * does it for the status line. The listener is held by reference and must outlive the footer.
 */
#include "app/chat/PairingFooter.h"

#include "app/kit/format/SyncTime.h"
#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/Divider.h"
#include "link/SessionListener.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel {

namespace {

// Left and right inset of the rows; the divider alone runs the full width.
constexpr int kSide = 14;

QFont codeFont() {
    // The fixed-width family comes from the system, while the size follows the app's Title3 text
    // so the code sits with the rest of the type.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(kit::textFont(kit::TextStyle::Title3).pixelSize());
    f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

void LayoutButton::paintEvent(QPaintEvent*) {
    // At rest nothing is painted and only the child labels show. Children paint after their
    // parent, so the hover fill stays behind the text.
    if (!underMouse() && !isDown()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::Design::fill(palette()));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
}

QColor PairingFooter::greyText(const QPalette& palette) {
    // The text is measured against the window with the hover fill laid over it, the background it
    // meets while a link is hovered. The Active group is named so that the result does not shift
    // when the window loses focus.
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    return kit::readableShade(kit::Design::secondary(palette),
                              kit::Design::blended(kit::Design::fill(palette), window), kit::ShadeNeed::word);
}

QString PairingFooter::groupedCode(const QString& code) {
    // The space is for display only. An empty code also passes through unchanged.
    if (code.size() != 6) return code;
    return code.left(3) + QLatin1Char(' ') + code.right(3);
}

QString PairingFooter::status(const QString& statusLine, const QString& lastError, const QString& updatedAt,
                              const QDateTime& now) {
    // An error hides the status and the sync time completely, which leaves its text the whole
    // label.
    if (!lastError.isEmpty()) return lastError;
    QStringList parts{statusLine};
    // Without a sync time the list has one part, so join adds no separator.
    if (!updatedAt.isEmpty()) parts << QStringLiteral("Last sync ") + kit::SyncTime::when(updatedAt, now);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString PairingFooter::phoneRequirement() {
    return QStringLiteral("Needs Vitrel ") + kPhoneVersion + QStringLiteral(" or later on iPhone.");
}

PairingFooter::PairingFooter(SessionListener& listener, Clock clock, QWidget* parent)
    : QWidget(parent), m_listener(listener), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("pairingFooter"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(kit::divider(this));

    auto* codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(kSide, 0, kSide, 0);
    auto* codeColumn = new QVBoxLayout;
    codeColumn->setSpacing(1);
    auto* caption = new QLabel(QStringLiteral("iPhone code"), this);
    caption->setObjectName(QStringLiteral("pairingCaption"));
    caption->setFont(kit::textFont(kit::TextStyle::Caption));
    // Left empty here; the refresh at the end of the constructor fills it.
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("pairingCode"));
    m_code->setFont(codeFont());
    m_code->setTextFormat(Qt::PlainText);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeColumn->addWidget(caption);
    codeColumn->addWidget(m_code);
    codeRow->addLayout(codeColumn);
    codeRow->addStretch(1);
    // A click only asks the listener for a new code. The label is not touched here: it follows
    // when a listener signal runs refresh.
    m_newCode = new QToolButton(this);
    m_newCode->setObjectName(QStringLiteral("newCode"));
    m_newCode->setText(QStringLiteral("New code"));
    m_newCode->setIcon(kit::symbolIcon(QStringLiteral("key.horizontal")));
    m_newCode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_newCode->setAutoRaise(true);
    m_newCode->setFont(kit::textFont(kit::TextStyle::Caption));
    m_newCode->setToolTip(QStringLiteral("Make a new pairing code. This does not refresh your data."));
    // A new code never asks first: the stored data stay, only the pairing changes.
    connect(m_newCode, &QToolButton::clicked, this, [this] { m_listener.regenerateCode(); });
    codeRow->addWidget(m_newCode);
    column->addLayout(codeRow);

    // Two lines is the starting limit; applyColors raises it to five while there is an error.
    m_status = new kit::ClampedLabel(2, this);
    m_status->setObjectName(QStringLiteral("pairingStatus"));
    m_status->setFont(kit::textFont(kit::TextStyle::Caption));
    m_status->setContentsMargins(kSide, 0, kSide, 0);
    column->addWidget(m_status);

    auto* links = new QHBoxLayout;
    links->setContentsMargins(kSide, 0, kSide, 10);
    links->setSpacing(8);
    links->setAlignment(Qt::AlignTop);
    m_version = new LayoutButton(this);
    m_version->setObjectName(QStringLiteral("versionLink"));
    m_version->setToolTip(QStringLiteral("What's New"));
    // The button has no text of its own, only child labels, so a screen reader needs this name.
    m_version->setAccessibleName(QStringLiteral("What's New in version ") + kVersion);
    m_version->setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves, without which the fill in
    // paintEvent could appear late or linger.
    m_version->setAttribute(Qt::WA_Hover);
    auto* versionColumn = new QVBoxLayout(m_version);
    versionColumn->setContentsMargins(0, 0, 0, 0);
    versionColumn->setSpacing(1);
    m_versionLine = new QLabel(QStringLiteral("Version ") + kVersion, m_version);
    m_versionLine->setObjectName(QStringLiteral("versionLine"));
    m_versionLine->setFont(kit::textFont(kit::TextStyle::Caption));
    m_requirement = new QLabel(phoneRequirement(), m_version);
    m_requirement->setObjectName(QStringLiteral("phoneRequirement"));
    m_requirement->setFont(kit::textFont(kit::TextStyle::Caption2));
    m_requirement->setWordWrap(true);
    // Mouse events pass through both labels to the button, so the two lines hover and click as
    // one.
    for (QLabel* label : {m_versionLine, m_requirement})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    versionColumn->addWidget(m_versionLine);
    versionColumn->addWidget(m_requirement);
    m_version->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_version, &QAbstractButton::clicked, this, [this] {
        // Read at the click, so the action may be set after construction; while none is set, a
        // click does nothing.
        if (m_onWhatsNew) m_onWhatsNew();
    });
    // The version block takes the spare width, which gives the wrapping requirement line room,
    // while the feedback button keeps its own size.
    links->addWidget(m_version, 1, Qt::AlignTop);
    links->addSpacing(4);
    m_feedback = new QToolButton(this);
    m_feedback->setObjectName(QStringLiteral("shareFeedback"));
    m_feedback->setText(QStringLiteral("Share feedback"));
    m_feedback->setAutoRaise(true);
    m_feedback->setFont(kit::textFont(kit::TextStyle::Caption));
    m_feedback->setToolTip(QStringLiteral("Send an anonymous note"));
    connect(m_feedback, &QToolButton::clicked, this, [this] {
        if (m_onFeedback) m_onFeedback();
    });
    links->addWidget(m_feedback, 0, Qt::AlignTop);
    column->addLayout(links);

    // The status line's own palette is made again whenever a change of look
    // reaches it, and the desktop's change reaches the widgets in no set
    // order: it keeps its colour by itself, not only through the footer's.
    m_status->installEventFilter(this);
    // All four signals share one slot; refresh takes no arguments and reads the new values from
    // the listener itself.
    for (auto signal : {&SessionListener::pairingCodeChanged, &SessionListener::statusLineChanged,
                        &SessionListener::lastErrorChanged, &SessionListener::corpusChanged})
        connect(&m_listener, signal, this, &PairingFooter::refresh);
    applyColors();
    // The signals report later changes only, so the first values are read here.
    refresh();
}

void PairingFooter::refresh() {
    m_code->setText(groupedCode(m_listener.pairingCode()));
    // The sync time is worded against the clock at this moment and stays as it is until the next
    // refresh.
    m_status->setFullText(
        status(m_listener.statusLine(), m_listener.lastError(), m_listener.corpus().updatedAt, m_clock()));
    // An error may have come or gone with the new text, and both the colour and the line limit
    // depend on it.
    applyColors();
}

QColor PairingFooter::statusColor() const {
    // Taken from the application's palette, since the widgets' own palettes carry the colours set
    // here and would feed them back into the calculation.
    const QPalette& app = QApplication::palette();
    return m_listener.lastError().isEmpty() ? greyText(app) : kit::warningOrange(app);
}

void PairingFooter::applyColors() {
    const bool warning = !m_listener.lastError().isEmpty();
    m_status->setProperty("warning", warning);
    // A problem says what to do about it, so it gets the room to say it.
    m_status->setMaxLines(warning ? 5 : 2);
    // The grey small print stays readable on the window and on a link's hover fill.
    const QColor grey = greyText(QApplication::palette());
    kit::setTextColor(m_status, statusColor());
    // The caption has no member and is found by its object name, so this name must match the one
    // given in the constructor.
    for (QWidget* w : std::initializer_list<QWidget*>{findChild<QLabel*>(QStringLiteral("pairingCaption")),
                                                      m_newCode, m_versionLine, m_requirement, m_feedback})
        kit::setTextColor(w, grey);
}

void PairingFooter::changeEvent(QEvent* event) {
    // This recolours the children and not the footer itself, so it does not set off another
    // palette change here.
    if (kit::isPaletteChange(event)) applyColors();
    QWidget::changeEvent(event);
}

bool PairingFooter::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the label does and still passes it on, so the label handles
    // its palette change as usual.
    if (watched == m_status && kit::isPaletteChange(event)) {
        const QColor wanted = statusColor();
        // Setting it is itself a palette change: only a colour that differs is set.
        if (kit::TextInk::intended(m_status) != wanted) kit::setTextColor(m_status, wanted);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vitrel
