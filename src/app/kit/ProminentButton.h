#pragma once

class QPushButton;

namespace vitrel {

// The filled accent look of a sheet's main action ("Download", "Send
// anonymously"); dimmed while it is disabled.
void makeProminent(QPushButton* button);

} // namespace vitrel
