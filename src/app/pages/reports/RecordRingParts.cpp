/*
 * Builds two report cards with one shared layout: a round 96-pixel graphic on the left and three
 * lines of text on the right. Each constructor makes its graphic first, passes it to frame(), and
 * then adds its labels to the text column it gets back. The ring's arc, the percentage drawn
 * inside it and its accessible name all come from the same fraction(), so they cannot disagree.
 * The two graphics paint later from values they hold themselves, not from the part they were built
 * from.
 */
#include "app/pages/reports/RecordRingParts.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/pages/reports/ReportControls.h"
#include "common/Numbers.h"
#include "report/records/ReportFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vitrel {

namespace {

constexpr int kBadge = 96;

// A five-pointed star inside a circle of `radius` around `centre`.
QPainterPath star(const QPointF& centre, double radius) {
    QPainterPath path;
    // Ten corners 36° apart, alternating between the outer and the inner radius. The first angle
    // is -90°, which is straight up because y grows downward. With a radius of 17, corner 1 lies
    // at -54° and 7.14 from the centre.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? radius : radius * 0.42;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

class RecordBadge : public QWidget {
public:
    RecordBadge(const ReportMood& mood, QWidget* parent) : QWidget(parent), m_mood(mood) {
        setFixedSize(kBadge, kBadge);
        setObjectName(QStringLiteral("recordBadge"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, kBadge, kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::Design::withOpacity(m_mood.accent, 0.9));
        p.drawEllipse(box);
        // The inner ring is stroked inside its outline, 10 in from the edge.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(m_mood.deep, 2));
        // A pen straddles its path, so a 2-pixel line on a path 11 in covers 10 to 12.
        p.drawEllipse(box.adjusted(11, 11, -11, -11));
        // The star's height matches a 34-pixel glyph.
        p.fillPath(star(box.center(), 17), m_mood.deep);
    }

private:
    // Held by value: painting happens long after the constructor, when its reference may be gone.
    ReportMood m_mood;
};

class ProgressRing : public QWidget {
public:
    ProgressRing(double fraction, QColor art, QWidget* parent)
        : QWidget(parent), m_fraction(fraction), m_art(std::move(art)) {
        setFixedSize(kBadge, kBadge);
        setObjectName(QStringLiteral("progressRing"));
        // The percentage is painted rather than held in a label, so a reader needs it as the
        // widget's name.
        setAccessibleName(RingPart::percent(fraction));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        constexpr double width = 12;
        // The stroke is centred on its path, so the path is moved in by half the width. The circle
        // runs from 6 to 90 and the 12-pixel stroke ends exactly at 0 and 96, unclipped.
        const QRectF circle = QRectF(0, 0, kBadge, kBadge).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        p.setPen(QPen(kit::Design::withOpacity(kit::Design::secondary(palette()), 0.18), width, Qt::SolidLine,
                      Qt::FlatCap));
        p.drawEllipse(circle);
        // At zero the pale track stands alone, since round caps reach past the ends of an arc. A
        // fraction of 0.75 spans 0.75 × 360 × 16 = 4320 units, or 270°, and is negated to run
        // clockwise.
        if (m_fraction > 0) {
            p.setPen(QPen(m_art, width, Qt::SolidLine, Qt::RoundCap));
            // From the top, clockwise (Qt counts angles counter-clockwise in 1/16°).
            p.drawArc(circle, 90 * 16, -int(std::lround(m_fraction * 360 * 16)));
        }
        QFont font = kit::textFont(kit::TextStyle::Body, QFont::Black);
        font.setPixelSize(18);
        p.setFont(font);
        p.setPen(kit::Design::primary(palette()));
        p.drawText(QRectF(0, 0, kBadge, kBadge), Qt::AlignCenter, RingPart::percent(m_fraction));
    }

private:
    double m_fraction;
    QColor m_art;
};

// The frame both parts share: the graphic, then three lines of text.
QVBoxLayout* frame(PartCard* card, QWidget* graphic) {
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    row->addWidget(graphic, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);
    card->content()->addLayout(row);
    // The stretch takes any spare height, so the row stays at the top when the card is made taller
    // than its content. The returned column belongs to the row; callers add to it but do not
    // delete it.
    card->content()->addStretch(1);
    return texts;
}

QFont title3Heavy() {
    return kit::textFont(kit::TextStyle::Title3, QFont::Black);
}

} // namespace

RecordPart::RecordPart(const HydratedBlock::Record& part, const ReportMood& mood, QWidget* parent)
    : PartCard(parent) {
    setObjectName(QStringLiteral("record"));
    auto* badge = new RecordBadge(mood, this);
    badge->setAccessibleName(QString());
    QVBoxLayout* texts = frame(this, badge);
    texts->addWidget(makePartTitle(QStringLiteral("A record"), this));
    QLabel* label = textLabel(part.label, title3Heavy(), this);
    label->setObjectName(QStringLiteral("recordLabel"));
    texts->addWidget(label);
    QLabel* line = textLabel(sentence(part.record, part.previous), kit::textFont(kit::TextStyle::Callout),
                             this, kit::Tone::Secondary);
    line->setObjectName(QStringLiteral("recordSentence"));
    texts->addWidget(line);
}

QString RecordPart::sentence(const ReportFact& record, const ReportFact& previous) {
    QString text = QStringLiteral("Now: ") + record.display + QStringLiteral(". Before: ") + previous.display;
    // Without an end date for the previous record the sentence stops after its value; the closing
    // full stop is added either way.
    if (previous.to) text += QStringLiteral(", up to ") + ReportFormat::day(*previous.to);
    return text + QLatin1Char('.');
}

RingPart::RingPart(const HydratedBlock::Ring& part, const ReportMood& mood, QWidget* parent) : PartCard(parent) {
    setObjectName(QStringLiteral("ring"));
    QVBoxLayout* texts = frame(this, new ProgressRing(fraction(part.value, part.target), mood.art, this));
    texts->addWidget(makePartTitle(part.label, this));
    QLabel* value =
        textLabel(part.value.display + QStringLiteral(" of ") + part.target.display, title3Heavy(), this);
    value->setObjectName(QStringLiteral("ringValue"));
    texts->addWidget(value);
    QLabel* label =
        textLabel(part.value.label, kit::textFont(kit::TextStyle::Caption), this, kit::Tone::Secondary);
    label->setObjectName(QStringLiteral("ringLabel"));
    texts->addWidget(label);
}

double RingPart::fraction(const ReportFact& value, const ReportFact& target) {
    // A value without a number counts as 0, which gives an empty ring.
    const double v = value.value.value_or(0);
    double f = v;
    if (target.value) {
        const double t = *target.value;
        // The floor of 0.0001 avoids dividing by zero. 6 of 8 gives 0.75, while a value of 1
        // against a target of 0 gives 10000, which the last line cuts to a full ring.
        f = t > 0.0001 ? v / t : v / 0.0001;
    }
    // Written as a negation so that NaN, like zero and negative shares, ends as 0.
    if (!(f > 0)) return 0;
    return std::min(f, 1.0);
}

QString RingPart::percent(double fraction) {
    // 0.754 becomes 75. When roundedInt gives no number, the text falls back to 0.
    const auto p = roundedInt(fraction * 100);
    return QString::number(p.value_or(0)) + QStringLiteral(" %");
}

} // namespace vitrel
