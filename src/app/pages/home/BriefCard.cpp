/*
 * Builds the whole card once, in the constructor: a header row with the two buttons, then a
 * divider and a row for each line of the brief. The card keeps its own copy of the brief, while
 * clicks go straight to the HomeModel passed in, which therefore has to outlive the card. Nothing
 * refreshes the rows later, so a changed brief needs a new card.
 */
#include "app/pages/home/BriefCard.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Divider.h"
#include "app/model/HomeModel.h"
#include "app/pages/home/HomeParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel {

using namespace HomeParts;

QString BriefCard::signature(const Brief& brief) {
    return HomeModel::signature(brief);
}

// Takes the palette as an argument so that a label can hold this as a function and work out its
// ink from whichever palette it is given.
QColor BriefCard::areaColor(Finding::Severity severity, const QPalette& palette) {
    if (severity == Finding::Severity::notice || severity == Finding::Severity::watch) return HomeParts::lowInk(palette);
    return kit::Design::accent(palette);
}

BriefCard::BriefCard(const Brief& brief, HomeModel& home, QWidget* parent)
    : kit::Card(18, parent), m_brief(brief) {
    setObjectName(QStringLiteral("briefCard"));
    setMaximumWidth(kMaxWidth);
    auto* column = content();
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addWidget(new kit::InkLabel(QStringLiteral("Since your last sync"),
                                        kit::textFont(kit::TextStyle::Headline), primaryInk(), this));
    header->addStretch(1);
    auto* explain =
        new QPushButton(kit::symbolIcon(QStringLiteral("sparkles")), QStringLiteral("Explain"), this);
    explain->setObjectName(QStringLiteral("briefExplain"));
    explain->setToolTip(QStringLiteral("Ask the advisor what changed and what matters today"));
    connect(explain, &QPushButton::clicked, this, [&home] { home.ask(kExplainQuestion); });
    header->addWidget(explain);
    auto* hide = new QToolButton(this);
    hide->setObjectName(QStringLiteral("briefHide"));
    hide->setIcon(kit::symbolIcon(QStringLiteral("xmark")));
    hide->setAutoRaise(true);
    hide->setToolTip(QStringLiteral("Hide until something changes"));
    // The button shows only an icon, so this name is what a screen reader can announce.
    hide->setAccessibleName(QStringLiteral("Hide"));
    // The card goes away with the page's next build; the brief travels by value.
    connect(hide, &QToolButton::clicked, this, [&home, brief = m_brief] { home.hideBrief(brief); });
    header->addWidget(hide);
    column->addLayout(header);

    // Numbers the object names from 0 and counts each line, new or not. If only the third line is
    // new, its mark is briefNew2 and there is no briefNew0.
    int index = 0;
    for (const auto& line : m_brief.lines) {
        column->addWidget(kit::divider(this));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->setContentsMargins(0, 2, 0, 2);
        // Copied so that the ink function below owns its value and does not refer to the loop's
        // line.
        const Finding::Severity severity = line.severity;
        auto* area = new kit::InkLabel(
            line.area, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
            [severity](const QPalette& p) { return areaColor(severity, p); }, this);
        area->setObjectName(QStringLiteral("briefArea%1").arg(index));
        // Each row is a separate layout, so a fixed width is what makes the texts start at the
        // same x.
        area->setFixedWidth(110);
        area->setWordWrap(true);
        area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(area, 0, Qt::AlignTop);
        auto* text = new kit::InkLabel(line.text, kit::textFont(kit::TextStyle::Callout), primaryInk(), this);
        text->setObjectName(QStringLiteral("briefText%1").arg(index));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The text and the question share the spare width about 3 to 2, until the question reaches
        // its maximum of 300.
        row->addWidget(text, 3, Qt::AlignTop);
        if (line.isNew) {
            auto* fresh = new kit::InkLabel(QStringLiteral("New"),
                                            kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold),
                                            secondaryInk(), this);
            fresh->setObjectName(QStringLiteral("briefNew%1").arg(index));
            row->addWidget(fresh, 0, Qt::AlignTop);
        }
        // The question is captured by value because the click comes long after the loop variable
        // is gone.
        auto* ask = linkLabel(
            line.question, kit::textFont(kit::TextStyle::Callout),
            [&home, question = line.question] { home.ask(question); }, this);
        ask->setObjectName(QStringLiteral("briefQuestion%1").arg(index));
        ask->setMaximumWidth(300);
        ask->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(ask, 2, Qt::AlignTop);
        column->addLayout(row);
        ++index;
    }
}

} // namespace vitrel
