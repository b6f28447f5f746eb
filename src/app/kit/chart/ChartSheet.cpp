/*
 * Builds a window-modal dialog around a chart that a factory makes. The constructor stacks header,
 * chart and hint in one column, then takes its minimum and starting size from the two static size
 * functions. The same optional height drives both the chart's layout and those sizes, so the two
 * have to agree.
 */
#include "app/kit/chart/ChartSheet.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vitrel::kit {

namespace {

QLabel* sheetLabel(const QString& text, const QFont& font, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Plain text keeps a title that contains markup characters from being rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setObjectName(name);
    return l;
}

} // namespace

ChartSheet::ChartSheet(const QString& title, std::optional<int> height, const ChartFactory& content,
                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("chartSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->addWidget(sheetLabel(title, textFont(TextStyle::Title3, QFont::DemiBold),
                                 QStringLiteral("chartSheetTitle"), this));
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("chartSheetDone"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    column->addLayout(header);

    // Without a factory an empty widget stands in; a factory must return a widget, as the result
    // is used at once.
    m_chart = content ? content() : new QWidget;
    m_chart->setParent(this);
    if (height) {
        m_chart->setFixedHeight(*height);
        column->addWidget(m_chart);
    } else {
        // The stretch gives the chart the height left over when the sheet grows.
        column->addWidget(m_chart, 1);
    }

    auto* hint = sheetLabel(QStringLiteral("Hover to read a value. Click to keep it."),
                            textFont(TextStyle::Caption), QStringLiteral("chartSheetHint"), this);
    QPalette pal = hint->palette();
    pal.setColor(QPalette::WindowText, Design::secondary(palette()));
    hint->setPalette(pal);
    column->addWidget(hint);

    setMinimumSize(minimumFor(height));
    resize(idealFor(height));
}

QSize ChartSheet::minimumFor(std::optional<int> height) {
    // A chart 300 tall gives 420 here and in `idealFor`, so only the widths differ.
    return QSize(860, height ? *height + 120 : 520);
}

QSize ChartSheet::idealFor(std::optional<int> height) {
    return QSize(1040, height ? *height + 120 : 620);
}

} // namespace vitrel::kit
