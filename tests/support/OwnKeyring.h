#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vitrel::test {

// Whether the tests run beside a keyring of their own: ./build.sh test starts
// a private session bus with an unlocked gnome-keyring and says so in
// VITREL_TEST_KEYRING. Any other session bus may be a person's own, whose
// keyring the tests never touch.
inline bool onOwnKeyring() {
    return qgetenv("VITREL_TEST_KEYRING") == "1" && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace vitrel::test
