#pragma once

#include <QWidget>

class QPushButton;

namespace vitrel::kit {

// The buttons of the pages: standard, prominent and link.

// The buttons of the pages: standard, prominent and link.
QPushButton* button(const QString& text, QWidget* parent = nullptr);

QPushButton* prominentButton(const QString& text, QWidget* parent = nullptr);

QPushButton* linkButton(const QString& text, QWidget* parent = nullptr);

} // namespace vitrel::kit
