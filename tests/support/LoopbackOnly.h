#pragma once

namespace vitrel::test {

// Sends every connection to a host other than this machine's loopback to a
// closed local port, so a test (or a regressed guard in the code under test)
// can never reach the network. Installed by the shared test main.
void keepTestsOnThisMachine();

// The web engine has a network stack of its own that the proxy factory above
// never sees: the same fence through its command line (a proxy on the closed
// port, and every host name but 127.0.0.1 resolving to nothing). Chromium
// reads its flags once, when the first page is made, so this comes first in
// main, before the application object.
void fenceWebEngine();

} // namespace vitrel::test
