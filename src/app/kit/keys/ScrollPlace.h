#pragma once

#include <QPointer>

#include <optional>

class QScrollArea;
class QWidget;

namespace vitrel::kit {

// Where the scrolling page around a widget stands, kept while the widget's
// parts are made anew: for a moment they are gone and the page is short, and
// the view would drop back to its top and stay there.
class ScrollPlace {
public:
    // The scroll area around `inside` (on show), how far it is scrolled down
    // and sideways, and where `at` (the control the keyboard is on, if any)
    // stands in its view.
    explicit ScrollPlace(QWidget* inside, QWidget* at = nullptr);
    // Scrolled back as it was, down and sideways, and on down so that `held`
    // (the control that has the keyboard now) stands where `at` stood; now
    // and again once the layouts still waiting have run. The keyboard stayed
    // in its place, so nothing the person had not scrolled to comes into view.
    // Where the area went with what it held (a page made anew in its
    // place), `instead` (the area made in its place) is scrolled so.
    void restore(QWidget* held = nullptr, QScrollArea* instead = nullptr) const;

private:
    QPointer<QScrollArea> m_area;
    int m_value = 0;
    int m_sideways = 0;
    std::optional<int> m_at;
};

} // namespace vitrel::kit
