#pragma once

#include <QPalette>

namespace vitrel::test {

// A light and a dark palette, as a desktop in either mode would give.
inline QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(239, 239, 239));
    p.setColor(QPalette::WindowText, QColor(0, 0, 0));
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    p.setColor(QPalette::Button, QColor(239, 239, 239));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    return p;
}

inline QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(36, 36, 38));
    p.setColor(QPalette::WindowText, QColor(235, 235, 240));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    p.setColor(QPalette::Text, QColor(235, 235, 240));
    p.setColor(QPalette::Button, QColor(58, 58, 60));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    return p;
}

// A dark desktop whose cards are a lighter grey than the window (#3d3d3d, as
// some themes draw them) and whose buttons lighter still: the accent green
// lands at 3.1:1 on its cards unless it is moved.
inline QPalette greyCardPalette() {
    QPalette p = darkPalette();
    p.setColor(QPalette::Window, QColor(48, 48, 48));
    p.setColor(QPalette::Base, QColor(61, 61, 61));
    p.setColor(QPalette::AlternateBase, QColor(70, 70, 70));
    p.setColor(QPalette::Button, QColor(72, 72, 74));
    return p;
}

} // namespace vitrel::test
