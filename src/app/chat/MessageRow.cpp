/*
 * Shows one chat turn as a row: a question becomes a tinted plain-text bubble, an answer becomes
 * rich text above a line of buttons. The helpers in MessageText work from their arguments alone,
 * while the row keeps the turn and the plain text that its accessible names are built from. New
 * answer content runs from setTurn through renderAnswer to nameForReader. The page buttons depend
 * on state the host holds, so refreshActions asks for it again on each call. A question's row
 * builds no buttons, and null button pointers are how the shared methods tell the difference.
 */
#include "app/chat/MessageRow.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Spinner.h"
#include "artifacts/ArtifactDraft.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel {

namespace MessageText {

bool isUserTurn(const ChatTurn& turn) {
    return turn.role == QLatin1String("user");
}

QString answerText(const QString& content) {
    const QString prose = ArtifactDraft::split(content).prose;
    // An answer whose prose comes out empty shows its whole content, so the row is not left blank.
    return prose.isEmpty() ? content : prose;
}

void fill(QTextDocument& document, const ChatMarkdown::RichText& text, const QPalette& palette) {
    document.clear();
    QTextCursor cursor(&document);
    const QStringList fixed{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    for (const auto& run : text.runs) {
        // A new format for each run, so bold or link styling does not leak into the next one.
        QTextCharFormat format;
        if (run.style.strong) format.setFontWeight(QFont::Bold);
        if (run.style.emphasized) format.setFontItalic(true);
        if (run.style.strikethrough) format.setFontStrikeOut(true);
        if (run.style.code) {
            format.setFontFamilies(fixed);
            format.setBackground(kit::Design::fill(palette));
        }
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.link);
            format.setForeground(kit::Design::accent(palette));
            format.setFontUnderline(true);
        }
        // insertText takes the run literally, so angle brackets or entities in an answer show as
        // typed instead of acting as markup.
        cursor.insertText(run.text, format);
    }
    // Line spacing is a paragraph property, so it is applied once all the text is in, over a
    // selection of the whole document. Merging changes the line height alone and keeps the other
    // paragraph settings.
    QTextBlockFormat block;
    block.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(block);
}

bool opensLink(const QUrl& url) {
    // The host test also refuses relative links, and forms such as "https:page" that have a web
    // scheme but name no server.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {

// Who spoke the turn, and where it stands among theirs.
QString whose(bool user, int number) {
    // A number of 0 is left out: (true, 2) gives "Question 2", (false, 0) gives just "Answer".
    const QString kind = user ? QStringLiteral("Question") : QStringLiteral("Answer");
    return number > 0 ? kind + QLatin1Char(' ') + QString::number(number) : kind;
}

} // namespace

QString turnName(bool user, int number, const QString& plain) {
    return whose(user, number) + QStringLiteral(": ") + plain;
}

QString opening(const QString& plain) {
    constexpr qsizetype kLength = 60;
    // Line breaks and runs of spaces collapse first, so the length counts what is read out and the
    // result is one line.
    const QString text = plain.simplified();
    if (text.size() <= kLength) return text;
    // The search runs backwards from index 60, so a word that ends exactly at 60 characters is
    // kept whole. A space at 58 with a comma at 57 gives cut 58, and the loop below lowers it to
    // 57 to drop the comma. Text with no space in reach gives -1 and is cut hard at 60.
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), kLength);
    if (cut <= 0) cut = kLength;
    // No comma or colon left hanging before the ellipsis.
    while (cut > 1 && !text.at(cut - 1).isLetterOrNumber())
        --cut;
    return text.left(cut) + QStringLiteral("\u2026");
}

QString turnOfButtons(bool user, int number, const QString& plain) {
    return whose(user, number) + QStringLiteral(": ") + opening(plain);
}

QString plainAnswer(const QString& content) {
    return ChatMarkdown::attributed(answerText(content)).plainText();
}

QString answerReady(int number, const QString& plain, const QString& chat) {
    // The title is shortened like the answer. With number 2 and the title "Budget" the text
    // starts: Answer 2 is ready in “Budget”. Without a title that part disappears and the colon
    // follows "ready".
    const QString in = chat.isEmpty() ? QString() : QStringLiteral(" in \u201c%1\u201d").arg(opening(chat));
    return whose(false, number) + QStringLiteral(" is ready") + in + QStringLiteral(": ") + opening(plain);
}

// The order of the tests is the precedence: a page that exists wins over one being made, and that
// wins over the offer to make one. refreshActions relies on this order when it decides whether to
// ask the host.
PageSlot pageSlot(const ChatTurn& turn, const std::optional<QUuid>& pagingTurnID, bool canMakePage) {
    if (turn.artifactID) return PageSlot::Open;
    if (pagingTurnID && *pagingTurnID == turn.id) return PageSlot::Making;
    if (canMakePage) return PageSlot::Make;
    return PageSlot::None;
}

} // namespace MessageText

Bubble::Bubble(const QString& text, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("userBubble"));
    // Plain text keeps a question that contains tags from being read as HTML, which QLabel would
    // otherwise detect by itself.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A stop of its own: the keys reach the question and a reader reads it.
    setFocusPolicy(Qt::StrongFocus);
    // The same radius as the rounded shape in paintEvent; change both together.
    kit::setFocusRadius(this, 16);
    setContentsMargins(14, 9, 14, 9);
    setFont(kit::textFont(kit::TextStyle::Body));
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize Bubble::sizeHint() const {
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    const QMargins m = contentsMargins();
    const int width = std::min(kMaxWidth, widest + m.left() + m.right() + 2);
    return {width, heightForWidth(width)};
}

QSize Bubble::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // Lets a layout squeeze the bubble to 120 px, or less if its text is narrower, and to one line
    // plus the margins.
    return {std::min(sizeHint().width(), 120), fontMetrics().height() + m.top() + m.bottom()};
}

void Bubble::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QLabel starts its own on the same widget, since
        // Qt allows one active painter per device. The fill comes first so that the text lands on
        // top.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(shape, kit::Design::withOpacity(kit::Design::accent(palette()), 0.09));
    }
    QLabel::paintEvent(event);
}

MessageRow::MessageRow(const ChatTurn& turn, PageHost host, QWidget* parent)
    : QWidget(parent), m_turn(turn), m_host(std::move(host)) {
    setObjectName(QStringLiteral("messageRow"));
    setProperty("turnID", turn.id.toString(QUuid::WithoutBraces));
    // The kind of row is settled here once; setTurn later updates these widgets but builds no
    // others.
    if (MessageText::isUserTurn(turn)) {
        buildUser();
    } else {
        buildAnswer();
    }
}

void MessageRow::buildUser() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* bubble = new Bubble(m_turn.content, this);
    m_text = bubble;
    m_plain = m_turn.content;
    row->addWidget(bubble);
    nameForReader();
}

void MessageRow::buildAnswer() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("answerText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setFont(kit::textFont(kit::TextStyle::Body));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // A stop of its own that a reader reads whole, its ring a ring's width
    // clear of the words.
    m_text->setFocusPolicy(Qt::StrongFocus);
    m_text->setContentsMargins(2, 2, 2, 2);
    // With this off, QLabel emits linkActivated instead of opening the address itself, so each
    // click passes the opensLink test below.
    m_text->setOpenExternalLinks(false);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_text, &QLabel::linkActivated, this, [this](const QString& link) {
        const QUrl url(link);
        if (!MessageText::opensLink(url)) return;
        if (m_host.openLink) {
            m_host.openLink(url);
        } else {
            QDesktopServices::openUrl(url);
        }
    });
    column->addWidget(m_text);
    // The buttons do not exist yet, so the naming done in here covers the text alone;
    // nameForReader runs again below to describe them.
    renderAnswer();

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    const QFont small = kit::textFont(kit::TextStyle::Callout);
    // The open button, the progress note and the make button share one place in the row;
    // refreshActions shows at most one of them.
    m_openPage =
        new QPushButton(kit::symbolIcon(QStringLiteral("doc.text.image")), QStringLiteral("Open page"), this);
    m_openPage->setObjectName(QStringLiteral("openPage"));
    connect(m_openPage, &QPushButton::clicked, this, [this] {
        // The page is looked up at the click, so one that arrived later through setTurn is found.
        if (m_turn.artifactID && m_host.openPage) m_host.openPage(*m_turn.artifactID);
    });
    m_making = new QWidget(this);
    m_making->setObjectName(QStringLiteral("makingPage"));
    auto* making = new QHBoxLayout(m_making);
    making->setContentsMargins(0, 0, 0, 0);
    making->setSpacing(6);
    making->addWidget(new kit::Spinner(12, m_making));
    auto* makingText = new QLabel(QStringLiteral("Making the page\u2026"), m_making);
    makingText->setFont(kit::textFont(kit::TextStyle::Caption));
    kit::setTone(makingText, kit::Tone::Secondary);
    making->addWidget(makingText);
    m_makePage = new QPushButton(kit::symbolIcon(QStringLiteral("doc.text.image")),
                                 QStringLiteral("Make a page"), this);
    m_makePage->setObjectName(QStringLiteral("makePage"));
    m_makePage->setToolTip(QStringLiteral("Turn this answer into a page with charts from your data"));
    connect(m_makePage, &QPushButton::clicked, this, [this] {
        if (m_host.makePage) m_host.makePage(m_turn.id);
    });
    for (QPushButton* b : {m_openPage, m_makePage})
        b->setFont(small);
    m_copy = new QToolButton(this);
    m_copy->setObjectName(QStringLiteral("copyAnswer"));
    m_copy->setIcon(kit::symbolIcon(QStringLiteral("doc.on.doc")));
    m_copy->setAutoRaise(true);
    m_copy->setToolTip(QStringLiteral("Copy"));
    m_copy->setAccessibleName(QStringLiteral("Copy answer"));
    // The stored answer in full, page-spec block included.
    connect(m_copy, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_turn.content); });
    actions->addWidget(m_openPage);
    actions->addWidget(m_making);
    actions->addWidget(m_makePage);
    actions->addWidget(m_copy);
    actions->addStretch(1);
    column->addLayout(actions);
    nameForReader();
    // Must come after m_copy is created, because refreshActions returns early while it is null.
    refreshActions();
}

// Builds the answer in a temporary document and hands it to the label as HTML, taking the reader's
// plain text from the same document. The accent and fill colours are written into that HTML, so a
// palette change needs a new render.
void MessageRow::renderAnswer() {
    if (!m_text || MessageText::isUserTurn(m_turn)) return;
    QTextDocument document;
    // toHtml writes the document's default font into its output, so it has to match the label's
    // font.
    document.setDefaultFont(m_text->font());
    MessageText::fill(document, ChatMarkdown::attributed(MessageText::answerText(m_turn.content)), palette());
    m_text->setText(document.toHtml());
    m_plain = document.toPlainText();
    nameForReader();
}

void MessageRow::setNumber(int number) {
    if (number == m_number) return;
    m_number = number;
    nameForReader();
}

void MessageRow::nameForReader() {
    const bool user = MessageText::isUserTurn(m_turn);
    // Qt tells a reader of every name given, the same one too.
    if (const QString name = MessageText::turnName(user, m_number, m_plain); m_text->accessibleName() != name)
        m_text->setAccessibleName(name);
    const QString of = MessageText::turnOfButtons(user, m_number, m_plain);
    // The pointers are null in a question's row and during an answer's first render, so each is
    // tested before use.
    for (QWidget* button : {static_cast<QWidget*>(m_openPage), static_cast<QWidget*>(m_makePage),
                            static_cast<QWidget*>(m_copy)})
        if (button && button->accessibleDescription() != of) button->setAccessibleDescription(of);
}

void MessageRow::setTurn(const ChatTurn& turn) {
    // An equal turn still refreshes the buttons, because the paging state lives with the host and
    // can change while the turn does not.
    if (turn == m_turn) {
        refreshActions();
        return;
    }
    const bool contentChanged = turn.content != m_turn.content;
    // Stored before the text is redrawn, since renderAnswer and nameForReader read m_turn.
    m_turn = turn;
    if (contentChanged) {
        if (MessageText::isUserTurn(m_turn)) {
            m_text->setText(m_turn.content);
            m_plain = m_turn.content;
            nameForReader();
        } else {
            renderAnswer();
        }
    }
    refreshActions();
}

void MessageRow::refreshActions() {
    if (!m_copy) return;
    const std::optional<QUuid> paging = m_host.pagingTurnID ? m_host.pagingTurnID() : std::nullopt;
    // The host is asked canMakePage only when the answer can matter: not for a turn that has its
    // page or is getting it. A missing callback counts as no.
    const auto slot = MessageText::pageSlot(m_turn, paging,
                                            !m_turn.artifactID && !(paging && *paging == m_turn.id) &&
                                                m_host.canMakePage && m_host.canMakePage(m_turn));
    m_openPage->setVisible(slot == MessageText::PageSlot::Open);
    m_making->setVisible(slot == MessageText::PageSlot::Making);
    m_makePage->setVisible(slot == MessageText::PageSlot::Make);
    // While another turn's page is being made, this button stays visible but disabled, so a second
    // page cannot be started from here.
    m_makePage->setEnabled(!paging.has_value());
}

void MessageRow::changeEvent(QEvent* event) {
    // A question needs nothing here: renderAnswer returns at once for it, and its bubble reads the
    // palette each time it paints.
    if (kit::isPaletteChange(event)) renderAnswer();
    QWidget::changeEvent(event);
}

} // namespace vitrel
