#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace vitrel::kit {

// For as long as it lives, while controls of `area` are made anew (a page
// drawn again for new data, a new look, a change it asked for): if the
// keyboard is in `area`, the focus waits on `area` (a control hidden with
// the focus would hand it on to the next stop outside, perhaps the sidebar,
// or a text field that then selects its text for the next keys to replace).
// At the end it goes to the control made in the focused one's place, as a
// `FocusPlace` finds it (its kind, name and `placeName`; of several
// alike, the one at the same rank; else the one in its place in its row),
// shown as before, and every scrolling area around it stays where it was,
// down and sideways, the control where it stood (an area made anew with the
// rest, as when a page is replaced in its place, is scrolled as the one
// before it was). While
// another window is in front, the control the keyboard comes back to is
// kept the same way. `kept` and the controls in it are made once and keep
// the focus themselves. Nothing changes while the keyboard is elsewhere (the
// sidebar, another page).
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* area, const QWidget* kept = nullptr);
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    // Whether the keyboard was in `area` and waits there.
    bool holds() const { return m_held != nullptr; }
    // The new drawing starts at its top: the scrolling areas are left as it set them.
    void startAtTop();
    // Hands the keyboard on now (else when the keeper goes): the new
    // controls are shown and laid out first. Returns the control that took
    // it, or null (nothing to take it, or the program moved it meanwhile).
    QWidget* finish();

private:
    struct Held;
    QPointer<QWidget> m_area;
    std::unique_ptr<Held> m_held;
};

} // namespace vitrel::kit
