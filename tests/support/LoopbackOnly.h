#pragma once

namespace vitrel::test {

// Sends every connection to a host other than this machine's loopback to a
// closed local port, so a test (or a regressed guard in the code under test)
// can never reach the network. Installed by the shared test main.
void keepTestsOnThisMachine();

} // namespace vitrel::test
