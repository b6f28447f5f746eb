#pragma once

#include <QLabel>
#include <QString>

#include <functional>

class QToolButton;

namespace vitrel::kit {

// The header row of a health page, 20 by 10 in from its edges: the title
// (title 3, bold) at the leading edge and "Open corpus file" at the trailing
// one. Named "<name>Toolbar", "<name>Title" and "<name>OpenCorpus".
struct PageToolbar {
    struct Tool {
        Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
        bool autoRaise = true;
    };
    QWidget* bar = nullptr;
    QLabel* title = nullptr;
    QToolButton* openCorpus = nullptr;
};

PageToolbar pageToolbar(const QString& name, const QString& title, std::function<void()> openCorpus,
                        PageToolbar::Tool tool, QWidget* parent);

} // namespace vitrel::kit
