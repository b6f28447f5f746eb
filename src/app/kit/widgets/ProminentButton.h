#pragma once

class QPushButton;

namespace vitrel::kit {

// The filled accent look of a sheet's main action ("Download", "Send
// anonymously"), its white text reading on the fill in either look, kept
// through a change of look. While it is disabled or busy its fill and its words are
// dimmed, as the desktop's disabled buttons are: the accent faded into what
// lies under it, and words in the fill's own hue at 3:1 on it, weaker than
// an enabled one's yet still legible.
void makeProminent(QPushButton* button);

} // namespace vitrel::kit
