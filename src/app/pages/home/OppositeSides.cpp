/*
 * Builds a card with one row per pair of opposite areas: both scores, a bar whose marker leans to
 * the higher one, and a note. The two scores are reduced to one signed number, right minus left,
 * and the static functions work out the marker's position and the stretch's colour from it. The
 * constructor reads the board once and keeps no copy, so a changed board needs a new card.
 */
#include "app/pages/home/OppositeSides.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/Divider.h"
#include "app/pages/home/HomeParts.h"
#include "app/pages/home/HomeText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vitrel {

using namespace HomeParts;

namespace {

// An area missing from the board and an area without a score both give none.
std::optional<qint64> scoreOf(const HomeBoard& home, HomeBoard::Kind kind) {
    const HomeBoard::Area* area = home.area(kind);
    return area ? area->score : std::nullopt;
}

// The 240 × 18 bar of one row: track, the stretch from the centre to the
// marker, the centre line and the marker.
class LeanBar : public QWidget {
public:
    LeanBar(qint64 gap, QWidget* parent) : QWidget(parent), m_gap(gap) {
        setFixedSize(int(OppositeSides::kBarWidth), 18);
        setAccessibleName(QString());
    }

protected:
    // The marker is painted last, over the stretch and the centre line. A gap of -10 in a bar 240
    // wide puts it at 86.4, so the stretch runs from there to the centre at 120 in the okStrong
    // colour.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double mid = height() / 2.0;
        const QColor primary = kit::Design::primary(palette());
        const auto capsule = [&](double x, double width, QColor color) {
            // A gap of 0 puts the marker on the centre, leaving no stretch to draw.
            if (width <= 0) return;
            QPainterPath path;
            path.addRoundedRect(QRectF(x, mid - 4, width, 8), 4, 4);
            p.fillPath(path, color);
        };
        capsule(0, w, kit::Design::withOpacity(primary, 0.07));
        const double x = OppositeSides::markerX(m_gap, w);
        capsule(std::min(w / 2, x), std::fabs(x - w / 2),
                OppositeSides::strong(m_gap) ? kit::HomeColor::lowStrong() : kit::HomeColor::okStrong());
        p.fillRect(QRectF(w / 2 - 0.5, mid - 8, 1, 16), kit::Design::withOpacity(primary, 0.3));
        p.setBrush(kit::Design::card(palette()));
        p.setPen(QPen(primary, 2));
        p.drawEllipse(QPointF(x, mid), 7, 7);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) update();
        QWidget::changeEvent(event);
    }

private:
    qint64 m_gap;
};

} // namespace

// Positive means the right side scores higher. With either score missing the result is 0, the same
// as a tie, so the marker sits in the middle; only the score texts tell the two apart.
qint64 OppositeSides::gap(const HomeBoard& home, const HomeBoard::Pair& pair) {
    const auto left = scoreOf(home, pair.left);
    const auto right = scoreOf(home, pair.right);
    if (!left || !right) return 0;
    return *right - *left;
}

// The limit is reached between 32 points (0.448) and 33. At 0.45 the marker's centre stays 12
// pixels from the end of a 240 bar, enough room for its radius of 7 and half its pen.
double OppositeSides::lean(qint64 gap) {
    return std::clamp(double(gap) * 0.014, -0.45, 0.45);
}

// A gap of 15 either way is not yet strong, 16 is.
bool OppositeSides::strong(qint64 gap) {
    return std::llabs(gap) > 15;
}

// A gap of 20 leans 0.28, so in a width of 240 the marker sits at 0.78 of it, 187.2.
double OppositeSides::markerX(qint64 gap, double width) {
    return (lean(gap) + 0.5) * width;
}

QString OppositeSides::rowText(const HomeBoard& home, const HomeBoard::Pair& pair) {
    return HomeBoard::title(pair.left) + u' ' + HomeText::score(scoreOf(home, pair.left)) + QStringLiteral(", ") +
           HomeText::score(scoreOf(home, pair.right)) + u' ' + HomeBoard::title(pair.right) +
           QStringLiteral(". ") + pair.note;
}

OppositeSides::OppositeSides(const HomeBoard& home, QWidget* parent) : kit::Card(20, parent) {
    setObjectName(QStringLiteral("oppositeSides"));
    auto* column = content();
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 6);
    header->addWidget(new kit::InkLabel(QStringLiteral("Opposite sides"),
                                        kit::textFont(kit::TextStyle::Headline), primaryInk(), this),
                      0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(new kit::InkLabel(QStringLiteral("The marker leans toward the stronger side"),
                                        kit::textFont(kit::TextStyle::Caption), secondaryInk(), this),
                      0, Qt::AlignBaseline);
    column->addLayout(header);

    const QFont callout = kit::textFont(kit::TextStyle::Callout);
    const QFont bold = kit::textFont(kit::TextStyle::Callout, QFont::DemiBold);
    int index = 0;
    for (const auto& pair : home.pairs) {
        column->addWidget(kit::divider(this));
        auto* rowWidget = new QWidget(this);
        rowWidget->setObjectName(QStringLiteral("oppositeRow%1").arg(index++));
        rowWidget->setAccessibleName(rowText(home, pair));
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 10, 0, 10);
        row->setSpacing(14);
        const auto left = scoreOf(home, pair.left);
        const auto right = scoreOf(home, pair.right);

        auto* leftBox = new QWidget(rowWidget);
        // Equal fixed boxes on both sides keep the bars of all rows in one column; the stretch in
        // each box pushes its texts toward the bar.
        leftBox->setFixedWidth(130);
        auto* leftRow = new QHBoxLayout(leftBox);
        leftRow->setContentsMargins(0, 0, 0, 0);
        leftRow->setSpacing(4);
        leftRow->addStretch(1);
        leftRow->addWidget(new kit::InkLabel(HomeBoard::title(pair.left), bold, primaryInk(), leftBox));
        leftRow->addWidget(
            new kit::InkLabel(HomeText::score(left), callout, left ? primaryInk() : secondaryInk(), leftBox));
        row->addWidget(leftBox, 0, Qt::AlignVCenter);

        row->addWidget(new LeanBar(gap(home, pair), rowWidget), 0, Qt::AlignVCenter);

        auto* rightBox = new QWidget(rowWidget);
        rightBox->setFixedWidth(130);
        auto* rightRow = new QHBoxLayout(rightBox);
        rightRow->setContentsMargins(0, 0, 0, 0);
        rightRow->setSpacing(4);
        rightRow->addWidget(new kit::InkLabel(HomeText::score(right), callout,
                                              right ? primaryInk() : secondaryInk(), rightBox));
        rightRow->addWidget(new kit::InkLabel(HomeBoard::title(pair.right), bold, primaryInk(), rightBox));
        rightRow->addStretch(1);
        row->addWidget(rightBox, 0, Qt::AlignVCenter);

        auto* note = new kit::InkLabel(pair.note, callout, secondaryInk(), rowWidget);
        // The note takes the width left over and wraps in it, down to 120 pixels.
        note->setWordWrap(true);
        note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        note->setMinimumWidth(120);
        row->addWidget(note, 1, Qt::AlignVCenter);
        column->addWidget(rowWidget);
    }
}

} // namespace vitrel
