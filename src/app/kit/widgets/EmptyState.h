#pragma once

#include <QWidget>

namespace vitrel::kit {

// A symbol, a title and a description, centred.
class EmptyState : public QWidget {
public:
    EmptyState(const QString& symbol, const QString& title, const QString& description, int minHeight,
               QWidget* parent = nullptr);
};

} // namespace vitrel::kit
