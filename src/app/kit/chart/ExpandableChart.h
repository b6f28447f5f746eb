#pragma once

#include "app/kit/chart/ChartSheet.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

namespace vitrel::kit {

// A chart inside a card, `height` tall, with an "Open bigger" button in its
// top-trailing corner that shows only while the pointer is over the chart
// and opens the chart again in a ChartSheet.
class ExpandableChart : public QWidget {
    Q_OBJECT
public:
    ExpandableChart(QString title, int height, std::optional<int> expandedHeight, ChartFactory content,
                    QWidget* parent = nullptr);

    QWidget* chart() const { return m_chart; }
    QToolButton* expandButton() const { return m_button; }
    bool isHovering() const { return m_hovering; }
    bool isOpen() const { return m_open; }
    ChartSheet* sheet() const { return m_sheet; }

public Q_SLOTS:
    void open();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);

    QString m_title;
    std::optional<int> m_expandedHeight;
    ChartFactory m_content;
    QWidget* m_chart = nullptr;
    QToolButton* m_button = nullptr;
    bool m_hovering = false;
    bool m_open = false;
    QPointer<ChartSheet> m_sheet;
};

} // namespace vitrel::kit
