#pragma once

class QPushButton;

namespace vitrel {

// The filled accent look of a sheet's main action ("Download", "Send
// anonymously"), its white text reading on the fill in either look; dimmed
// while it is disabled.
void makeProminent(QPushButton* button);

} // namespace vitrel
