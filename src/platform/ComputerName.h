#pragma once

#include <QByteArray>
#include <QString>

namespace vitrel {

// The name a person gave this computer: PRETTY_HOSTNAME of /etc/machine-info
// (what `hostnamectl set-hostname --pretty` writes), else the host name.
QString computerName();

// PRETTY_HOSTNAME from the text of a machine-info file ("" when not set).
// Values follow shell quoting: "double", 'single' or bare, with backslash escapes.
QString prettyHostName(const QByteArray& machineInfo);

} // namespace vitrel
