/*
 * Sets up the shared frame of the editorial parts and the small heading that opens them, so that
 * their padding, corners and type agree.
 */
#include "app/pages/reports/ReportParts.h"

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/model/ReportPageModel.h"

#include <QVBoxLayout>

namespace vitrel {

PartCard::PartCard(QWidget* parent) : kit::Card(kPadding, parent) {
    setObjectName(QStringLiteral("partCard"));
    setRadius(kPartRadius);
    content()->setSpacing(kSpacing);
    // Expanding in height too lets a short part fill its row beside a taller one.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QLabel* makePartTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("partTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setText(ReportPageModel::partTitle(text));
    QFont font = kit::textFont(kit::TextStyle::Caption, QFont::Black);
    // Absolute spacing adds 0.4 pixels after each letter, whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setFont(font);
    kit::setTone(label, kit::Tone::Secondary);
    return label;
}

} // namespace vitrel
