/*
 * Builds the whole dialog in the constructor: a header that stays in place, then a scroll area
 * whose content holds one block for each entry of Changelog::entries(), in the list's own order.
 * The entry at index 0 is passed down as the current one, through entryBlock and changeRow to each
 * dot, and that flag alone decides on the extra badge and the dot colour. The helpers return
 * widgets without a parent; the layouts they are added to take them over.
 */
#include "app/shell/ChangelogView.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/Divider.h"
#include "app/shell/Changelog.h"
#include "app/shell/ToneLabel.h"
#include "common/AppVersion.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vitrel {

namespace {

// A text on a capsule: the version pill and the beta badge.
class Pill : public QLabel {
public:
    Pill(const QString& text, const QFont& font, QColor fill, QColor ink, int padX, int padY)
        : m_fill(fill), m_ink(ink) {
        // Plain text stops QLabel from guessing at rich text, so a string such as "<b>" would show
        // as written.
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(font);
        // The margins count towards the label's size hint, so the capsule drawn over rect() leaves
        // this padding around the text.
        setContentsMargins(padX, padY, padX, padY);
        // With a fixed policy the layout cannot stretch the pill, which would draw the capsule
        // wider than its text needs.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // The capsule goes down first and QLabel then draws the text over it. The painter has to end
    // before the base call, because QLabel opens its own painter on the same widget and only one
    // may be active at a time.
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        const QRectF r = QRectF(rect());
        // A radius of half the height makes both ends half circles: a pill 20 px high gets a
        // radius of 10.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.end();
        kit::InkOnFill::markLabel(this, m_ink, m_fill, palette().color(QPalette::Window));
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
    QColor m_ink;
};

// The 6-point dot beside a change line.
class ChangeDot : public QWidget {
public:
    explicit ChangeDot(bool current) : m_current(current) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colours are looked up at paint time, not stored, so a new palette needs nothing more
        // than the repaint that changeEvent asks for.
        p.setBrush(m_current ? kit::Design::accent(palette())
                             : kit::Design::withOpacity(kit::Design::secondary(palette()), 0.45));
        p.drawEllipse(QRectF(0, 0, 6, 6));
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) update();
        QWidget::changeEvent(event);
    }

private:
    bool m_current;
};

// One change line: the dot sits level with the first line of text, its
// baseline guide at three quarters of its height.
QWidget* changeRow(const QString& text, bool current) {
    // The row has no parent until the caller puts it into a layout.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* label = new ToneLabel(text, kit::TextStyle::Callout);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    const double ascent = QFontMetricsF(label->font()).ascent();
    auto* dotColumn = new QVBoxLayout;
    // The guide lies 6 * 0.75 = 4.5 px below the dot's top, so a top margin of ascent - 4.5 brings
    // it onto the first baseline. An ascent of 12.6 gives 8.1, rounded to 8; a font with an ascent
    // under 4.5 stops at 0 instead of giving a negative margin.
    dotColumn->setContentsMargins(0, std::max(0, int(std::lround(ascent - 6 * 0.75))), 0, 0);
    dotColumn->addWidget(new ChangeDot(current));
    // When the text wraps, the row grows and this stretch takes the extra height, so the dot stays
    // by the first line.
    dotColumn->addStretch(1);
    h->addLayout(dotColumn);
    h->addWidget(label, 1);
    return row;
}

// Stacks the badge row, the title, the phone requirement and the change lines. An entry without
// changes still gets the first three.
QWidget* entryBlock(const Changelog::Entry& entry, bool current) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("entry-") + entry.version);
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(8);
    // The block has no parent yet, so this palette is the application's, not one inherited from
    // the dialog.
    const QColor accent = kit::Design::accent(block->palette());
    auto* version =
        new Pill(QStringLiteral("v") + entry.version, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
                 kit::Design::withOpacity(accent, 0.14), kit::Design::primary(block->palette()), 8, 3);
    version->setObjectName(QStringLiteral("version"));
    badges->addWidget(version, 0, Qt::AlignVCenter);
    if (current) {
        auto* beta = new Pill(QStringLiteral("BETA"), kit::textFont(kit::TextStyle::Caption2, QFont::Bold),
                              accent, Qt::white, 7, 3);
        beta->setObjectName(QStringLiteral("beta"));
        badges->addWidget(beta, 0, Qt::AlignVCenter);
    }
    badges->addWidget(new ToneLabel(entry.date, kit::TextStyle::Caption, kit::Tone::Secondary), 0,
                      Qt::AlignVCenter);
    badges->addStretch(1);
    v->addLayout(badges);

    auto* title = new ToneLabel(entry.title, kit::TextStyle::Title3, QFont::DemiBold);
    title->setWordWrap(true);
    v->addWidget(title);
    auto* needs = new ToneLabel(AppVersion::phoneRequirement(entry.requiresIos), kit::TextStyle::Callout,
                                kit::Tone::Secondary);
    needs->setWordWrap(true);
    v->addWidget(needs);

    auto* changes = new QVBoxLayout;
    changes->setSpacing(8);
    for (const QString& line : entry.changes)
        changes->addWidget(changeRow(line, current));
    v->addLayout(changes);
    return block;
}

} // namespace

ChangelogView::ChangelogView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("changelogView"));
    setWindowTitle(QStringLiteral("What's New"));
    setMinimumSize(520, 460);
    // The sizeHint() override already answers here, giving 560 by 640, which is above the minimum
    // set before it.
    resize(sizeHint());

    // The notes stand 4 px in from the window's edges, so the focus ring has
    // room around them; the header and the notes' text keep 24 px.
    constexpr int kNotesInset = 4;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kNotesInset, 0, kNotesInset, kNotesInset);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    // The outer layout already adds 4 px at each side, so 24 - 4 = 20 here puts the header 24 px
    // from the window's edge. The content column below does the same sum, for its bottom edge too.
    header->setContentsMargins(24 - kNotesInset, 22, 24 - kNotesInset, 8);
    header->addWidget(new ToneLabel(QStringLiteral("What's New"), kit::TextStyle::Title2, QFont::DemiBold), 0,
                      Qt::AlignBaseline);
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done, 0, Qt::AlignBaseline);
    outer->addLayout(header);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("changelogContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24 - kNotesInset, 12, 24 - kNotesInset, 24 - kNotesInset);
    column->setSpacing(28);
    const QList<Changelog::Entry>& entries = Changelog::entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        column->addWidget(entryBlock(entries.at(i), i == 0));
        // Dividers stand between entries only: three entries get two, and an empty list gets none
        // and leaves just the footer.
        if (i + 1 < entries.size()) column->addWidget(kit::divider());
    }
    auto* footer = new ToneLabel(QStringLiteral("Experimental beta · More updates coming soon"),
                                 kit::TextStyle::Caption, kit::Tone::Secondary);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setContentsMargins(0, 4, 0, 0);
    column->addWidget(footer);
    // If the notes are shorter than the viewport, this takes the spare height and keeps the blocks
    // at the top.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("changelogScroll"));
    // It takes the focus, so the keys scroll the notes: a reader names it so.
    scroll->setAccessibleName(QStringLiteral("Release notes"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is what makes the long lines wrap; with the
    // horizontal bar off, anything wider could not be scrolled to. The vertical bar is always
    // shown, so its coming and going never changes the width the text wraps to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content has its layout by now, as QScrollArea requires, and the scroll area takes
    // ownership of it.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

} // namespace vitrel
