/*
 * Draws the opening panel of a report: words on one side, a scene on the other, over a rounded
 * ground in the mood's surface colour. CoverPart builds the text column first and the scene
 * second, an order CoverLayout depends on because it finds them by index. CoverLayout decides from
 * the width whether they stand side by side or stacked, and derives the height from that. The hero
 * number is added to the text column only when the cover has one, in a style named by the context,
 * with a colour from coverTint. The mood is copied into the part, since painting needs it after
 * construction.
 */
#include "app/pages/reports/CoverPart.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/FitLabel.h"
#include "app/pages/reports/ReportScene.h"
#include "report/checks/ReportLinter.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vitrel {

// ---- CoverLayout ----

CoverLayout::CoverLayout(int sceneWidth, int stackBelow, QWidget* parent)
    : kit::ItemListLayout(parent), m_sceneWidth(sceneWidth), m_stackBelow(stackBelow) {}

// Stacked, the heights of text and scene add up. Side by side, the text wraps in what the scene
// column leaves, and the panel is at least 0.7 of the scene's width high: 252 for a scene of 360,
// 294 for one of 420. A taller text makes the panel taller.
QSize CoverLayout::sizeFor(int width) const {
    if (items().size() != 2) return {0, 0};
    if (stacked(width)) return {width, itemHeight(items()[0], width) + kStackedSceneHeight};
    const int text = itemHeight(items()[0], width - m_sceneWidth);
    return {width, std::max(text, int(std::ceil(0.7 * m_sceneWidth)))};
}

// Only the text's minimum width counts, not the scene's column, so the panel can get narrow enough
// to stack. The height is left at 0 because it depends on the width and comes from heightForWidth.
QSize CoverLayout::minimumSize() const {
    if (items().size() != 2) return {0, 0};
    return {items()[0]->minimumSize().width(), 0};
}

// Must split the width just as sizeFor does; otherwise the text would be placed at a width other
// than the one its height was measured for.
void CoverLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (items().size() != 2) return;
    QLayoutItem* text = items()[0];
    QLayoutItem* scene = items()[1];
    if (stacked(rect.width())) {
        // The scene goes on top although it is the second item; the item order gives the role, not
        // the position.
        scene->setGeometry(QRect(rect.x(), rect.y(), rect.width(), kStackedSceneHeight));
        text->setGeometry(
            QRect(rect.x(), rect.y() + kStackedSceneHeight, rect.width(), itemHeight(text, rect.width())));
        return;
    }
    const int textWidth = rect.width() - m_sceneWidth;
    const int height = itemHeight(text, textWidth);
    // Centred on the panel's middle, leading edge on its left.
    text->setGeometry(QRect(rect.x(), rect.y() + (rect.height() - height) / 2, textWidth, height));
    // QRect::right() is x + width - 1, hence the + 1. For a panel 900 wide at x 0 with a scene of
    // 360, this gives 899 + 1 - 360 = 540, exactly where the text column ends.
    scene->setGeometry(QRect(rect.right() + 1 - m_sceneWidth, rect.y(), m_sceneWidth, rect.height()));
}

// ---- CoverPart ----

namespace {

// Plain text is set before the text itself, so characters such as < or & in a report show as
// written and are not read as markup.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
              bool wrap = true) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    l->setWordWrap(wrap);
    kit::setTextColor(l, color);
    return l;
}

QFont heavy(int pixels) {
    return kit::displayFont(pixels, QFont::Black);
}

// The badge's disc with a star, 64 × 64; decoration only.
class StarBadge : public QWidget {
public:
    // The fixed size matches the 64 × 64 used in paintEvent, where the disc and star are drawn in
    // absolute coordinates.
    StarBadge(QColor disc, QColor star, QWidget* parent) : QWidget(parent), m_disc(disc), m_star(star) {
        setObjectName(QStringLiteral("coverBadge"));
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_disc);
        p.drawEllipse(QRectF(0, 0, 64, 64));
        QPainterPath star;
        constexpr double pi = 3.14159265358979323846;
        // Ten corners 36 degrees apart, alternating between the outer radius 13 and the inner
        // radius 5.5, make five points. The first angle is -90 degrees, which is up because y
        // grows downwards, so the star starts at (32, 20). Its centre is one pixel below the
        // disc's.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 13 : 5.5;
            const double a = -pi / 2 + i * pi / 5;
            const QPointF point(32 + r * std::cos(a), 33 + r * std::sin(a));
            if (i == 0)
                star.moveTo(point);
            else
                star.lineTo(point);
        }
        star.closeSubpath();
        p.fillPath(star, m_star);
    }

private:
    QColor m_disc;
    QColor m_star;
};

} // namespace

// Asks for the delta only after isDelta says the fact is a change. A plain number and a neutral
// change both end at the mood's accent.
QColor coverTint(const ReportFact& hero, const ReportMood& mood, const QPalette& palette) {
    if (!ReportLinter::isDelta(hero)) return mood.accent;
    switch (ReportLinter::delta(hero).tone) {
    case ReportLinter::Tone::good:
        return kit::Design::accent(palette);
    case ReportLinter::Tone::bad:
        return kit::HomeColor::lowStrong();
    case ReportLinter::Tone::neutral:
        break;
    }
    return mood.accent;
}

// The layout is made with this widget as parent, which installs it. A poster gets a scene column
// of 420 instead of 360; both stack below a width of 640, so at 640 itself the columns still stand
// side by side.
CoverPart::CoverPart(const HydratedBlock::Cover& cover, const ReportMood& mood,
                     const ReportPageModel::CoverContext& context, QWidget* parent)
    : QWidget(parent), m_mood(mood), m_layout(new CoverLayout(context.poster ? 420 : 360, 640, this)) {
    setObjectName(QStringLiteral("coverPart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A person reads it as one: the keys reach it, and a reader hears it
    // whole; the keyboard's ring follows its rounded shape.
    kit::readWhole(this);
    kit::setFocusRadius(this, kRadius);
    // The text has to be added before the scene, since CoverLayout takes item 0 as the text and
    // item 1 as the scene.
    m_layout->addWidget(textColumn(cover, context));
    m_layout->addWidget(new ReportSceneView(cover.scene, context.variant, mood, this));
}

// Builds the kicker and sentence, then hands the column to addHero. It reads m_mood, so the
// constructor must have set that first.
QWidget* CoverPart::textColumn(const HydratedBlock::Cover& cover,
                               const ReportPageModel::CoverContext& context) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("coverText"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(12);
    QFont kickerFont = kit::textFont(kit::TextStyle::Caption, QFont::Black);
    kickerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel* kicker = label(context.kicker, kickerFont, m_mood.soft, box);
    kicker->setObjectName(QStringLiteral("coverKicker"));
    column->addWidget(kicker);
    QLabel* sentence = label(cover.text, heavy(context.poster ? 40 : 32), m_mood.ink, box);
    sentence->setObjectName(QStringLiteral("coverSentence"));
    column->addWidget(sentence);
    if (cover.hero) addHero(column, *cover.hero, context);
    return box;
}

// Adds the hero in the style the context names: "quiet" is one line of text, "badge" a star beside
// the number with the label below, and any other name gives the large number with words at its
// side. The first two return early, so the last one is also the fallback.
void CoverPart::addHero(QVBoxLayout* column, const ReportFact& hero,
                        const ReportPageModel::CoverContext& context) {
    // The column is the top layout of the text box, so its parent widget is that box, and the new
    // labels become its children.
    QWidget* box = column->parentWidget();
    const bool change = ReportLinter::isDelta(hero);
    // Stays empty for a plain number; the styles below test it before they show words of change.
    const std::optional<ReportLinter::Delta> delta =
        change ? std::optional(ReportLinter::delta(hero)) : std::nullopt;
    const QColor tint = coverTint(hero, m_mood, palette());
    const QString lowerLabel = hero.label.toLower();

    // The tint is not used here: the line takes the mood's soft colour even when the fact is a
    // good or bad change.
    if (context.hero == QLatin1String("quiet")) {
        QLabel* quiet = label(hero.label + QStringLiteral(": ") + hero.display,
                              kit::textFont(kit::TextStyle::Title3, QFont::DemiBold), m_mood.soft, box);
        quiet->setObjectName(QStringLiteral("coverHeroQuiet"));
        column->addWidget(quiet);
        return;
    }

    if (context.hero == QLatin1String("badge")) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        QColor disc = m_mood.accent;
        disc.setAlphaF(0.9f);
        row->addWidget(new StarBadge(disc, m_mood.deep, box), 0, Qt::AlignVCenter);
        auto* number = new kit::FitLabel(hero.display, heavy(context.poster ? 60 : 50), tint, 0.5, box);
        number->setObjectName(QStringLiteral("coverHeroNumber"));
        row->addWidget(number, 1, Qt::AlignVCenter);
        column->addLayout(row);
        QString line = lowerLabel;
        // The change follows the label on the same line, as in "sleep · ↑ 12 min more"; without a
        // change the label stands alone.
        if (delta) line += QStringLiteral(" \u00B7 ") + delta->text();
        QLabel* below = label(line, kit::textFont(kit::TextStyle::Callout), m_mood.soft, box);
        below->setObjectName(QStringLiteral("coverHeroLabel"));
        column->addWidget(below);
        return;
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* number = new kit::FitLabel(hero.display, heavy(context.poster ? 68 : 56), tint, 0.5, box);
    number->setObjectName(QStringLiteral("coverHeroNumber"));
    row->addWidget(number, 0, Qt::AlignTop);
    // Its top margin is set last, from the two ascents: a number ascent of 50 and a callout ascent
    // of 12 push the first line down by 38. The margin stops at 0 if the number's ascent is the
    // smaller one.
    auto* side = new QVBoxLayout;
    side->setSpacing(2);
    const QFont callout = kit::textFont(kit::TextStyle::Callout);
    // Room for a few words a line beside the number, which shrinks to give
    // it (else a wide figure leaves the side a word a line).
    const int least = QFontMetrics(callout).averageCharWidth() * 14;
    // The words of change come first and so take the line level with the number; for a plain
    // number the label takes it.
    if (delta) {
        QLabel* words =
            label(delta->text(), kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), tint, box);
        words->setObjectName(QStringLiteral("coverHeroChange"));
        words->setMinimumWidth(least);
        side->addWidget(words);
    }
    QLabel* name = label(lowerLabel, callout, m_mood.soft, box);
    name->setObjectName(QStringLiteral("coverHeroLabel"));
    name->setMinimumWidth(least);
    side->addWidget(name);
    // The first line of the side column sits on the number's baseline.
    side->setContentsMargins(0, std::max(0, number->ascent() - QFontMetrics(callout).ascent()), 0, 0);
    row->addLayout(side, 1);
    column->addLayout(row);
}

// The point is ignored because paintEvent fills the whole panel with this one colour. The two must
// stay the same, or text colours would be chosen for the wrong ground.
QColor CoverPart::groundAt(const QPointF&) const {
    return m_mood.surface;
}

// Fills only the rounded shape; the corners outside it are left unpainted, so what lies behind the
// panel shows there.
void CoverPart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, m_mood.surface);
}

} // namespace vitrel
