#include "kit/chart/ExpandableChart.h"

#include "kit/Symbols.h"
#include "kit/Theme.h"
#include "kit/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel::chart {

namespace {

QLabel* label(const QString& text, const QFont& font, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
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
    header->addWidget(
        label(title, textFont(TextStyle::Title3, QFont::DemiBold), QStringLiteral("chartSheetTitle"), this));
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("chartSheetDone"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    column->addLayout(header);

    m_chart = content ? content() : new QWidget;
    m_chart->setParent(this);
    if (height) {
        m_chart->setFixedHeight(*height);
        column->addWidget(m_chart);
    } else {
        column->addWidget(m_chart, 1);
    }

    auto* hint = label(QStringLiteral("Hover to read a value. Click to keep it."),
                       textFont(TextStyle::Caption), QStringLiteral("chartSheetHint"), this);
    QPalette pal = hint->palette();
    pal.setColor(QPalette::WindowText, Design::secondary(palette()));
    hint->setPalette(pal);
    column->addWidget(hint);

    setMinimumSize(minimumFor(height));
    resize(idealFor(height));
}

QSize ChartSheet::minimumFor(std::optional<int> height) {
    return QSize(860, height ? *height + 120 : 520);
}

QSize ChartSheet::idealFor(std::optional<int> height) {
    return QSize(1040, height ? *height + 120 : 620);
}

ExpandableChart::ExpandableChart(QString title, int height, std::optional<int> expandedHeight,
                                 ChartFactory content, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_expandedHeight(expandedHeight),
      m_content(std::move(content)) {
    setObjectName(QStringLiteral("expandableChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chart = m_content ? m_content() : new QWidget;
    m_chart->setParent(this);
    m_chart->setFixedHeight(height);
    layout->addWidget(m_chart);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("openBigger"));
    m_button->setIcon(symbolIcon(QStringLiteral("arrow.up.left.and.arrow.down.right")));
    m_button->setIconSize(QSize(10, 10));
    m_button->setAutoRaise(true);
    m_button->setToolTip(QStringLiteral("Open bigger"));
    m_button->setAccessibleName(QStringLiteral("Open bigger"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->adjustSize();
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &ExpandableChart::open);
}

void ExpandableChart::open() {
    if (m_open) return;
    m_open = true;
    m_sheet = new ChartSheet(m_title, m_expandedHeight, m_content, window());
    connect(m_sheet, &QDialog::finished, this, [this] { m_open = false; });
    connect(m_sheet, &QDialog::finished, m_sheet, &QObject::deleteLater);
    m_sheet->open();
}

void ExpandableChart::setHovering(bool hovering) {
    m_hovering = hovering;
    m_button->setVisible(hovering);
    if (hovering) m_button->raise();
}

void ExpandableChart::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void ExpandableChart::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void ExpandableChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A child cannot reach past its parent's edge, so the button sits in the corner.
    m_button->move(width() - m_button->width(), 0);
}

} // namespace vitrel::chart
